#include "Admin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "Log.h"
#include "Text.h"

namespace devserver {

namespace {
// Server-initiated events the console may send.
const char* const kEvents[] = {
    "Message",     "PopupMessage",           "ShowPanel",        "HidePanel",
    "ShowConsole", "ShowReviewPanel",        "WelCome",          "PinChat",
    "DisableChat", "ShowInterstitialBanner", "OpenCommentPanel", "OpenCommentDirectly"};

const char* kHelp =
    "commands:\n"
    "  list                                  connections: id, user, address, moderator\n"
    "  send all|USERID|conn:ID EVENT [TEXT]  send a server event; EVENT is one of\n"
    "      Message PopupMessage ShowPanel HidePanel ShowConsole ShowReviewPanel WelCome\n"
    "      PinChat DisableChat ShowInterstitialBanner OpenCommentPanel OpenCommentDirectly\n"
    "  mod USERID | unmod USERID             make or unmake a chat moderator\n"
    "  unban USERID                          let a banned player (and their devices) chat again\n"
    "  ads [ZONE fill 0..1 | ZONE fail on|off]  list the ad zones or change one\n"
    "  paid ORDER                            a store order was paid (the player's game reports "
    "it)\n"
    "  shutdown                              stop the server\n";

// Cuts the first word off rest and returns it, or an empty view when nothing is left. Just one
// separator after the word is dropped, so "Message  hi" with two spaces leaves " hi". The views
// point into the caller's line and must not outlive it.
std::string_view NextWord(std::string_view& rest) {
    rest = TrimAscii(rest);
    size_t end = rest.find_first_of(" \t");
    std::string_view w = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return w;
}
}  // namespace

std::string WriteAdminToken(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());  // 0600, and never an existing file
    auto fail = [&](const char* what) {
        std::string msg = std::string("cannot ") + what + " the admin token file " + path + ": " +
                          std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        throw std::runtime_error(msg);
    };
    if (fd < 0) fail("create");
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) fail("protect");
    const std::string token = HexEncode(RandomBytes(32));
    const std::string text = token + "\n";
    if (::write(fd, text.data(), text.size()) != ssize_t(text.size())) fail("write");
    if (::fsync(fd) != 0) fail("write");
    if (::close(fd) != 0) {
        fd = -1;
        fail("write");
    }
    fd = -1;
    if (::rename(tmp.c_str(), path.c_str()) != 0) fail("replace");
    return token;
}

bool SameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

std::string Admin::Execute(std::string_view line) {
    std::string_view rest = line;
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    std::string_view cmd = NextWord(rest);
    if (cmd.empty()) return "ok\n";
    if (!IsValidUtf8(line)) return "error: not UTF-8\n";
    if (cmd == "help") return std::string(kHelp) + "ok\n";
    if (cmd == "list") {
        std::ostringstream out;
        for (const auto& [id, p] : ctx_.hub.Peers()) {
            out << "conn " << id << " user " << p->userId << " " << p->remote;
            if (ctx_.IsModerator(p->userId)) out << " moderator";
            out << "\n";
        }
        out << "ok " << ctx_.hub.Peers().size() << " connections\n";
        return out.str();
    }
    if (cmd == "mod" || cmd == "unmod" || cmd == "unban") {
        auto user = ParseInt(NextWord(rest));
        if (!user || *user <= 0 || !ctx_.store.Load(*user)) return "error: unknown user\n";
        if (cmd == "unban") {
            ctx_.store.Update(*user, ctx_.now(), "unban", 0, [&](Account& a, Store::Tx&) {
                a.chatBanned = false;
                ctx_.store.LiftDeviceBans(a.id);
                return true;
            });
        } else {
            ctx_.store.SetModerator(*user, cmd == "mod");
        }
        Log("admin: " + std::string(cmd) + " user " + std::to_string(*user));
        return "ok\n";
    }
    if (cmd == "send") {
        std::string_view target = NextWord(rest);
        std::string_view event = NextWord(rest);
        std::string_view text = rest;
        bool known = false;
        for (const char* e : kEvents) known = known || event == e;
        if (!known) return "error: unknown event; see help\n";
        if (text.find("<eof>") != std::string_view::npos)
            return "error: text contains the terminator\n";
        std::vector<Peer*> to;
        if (target == "all") {
            for (const auto& [id, p] : ctx_.hub.Peers())
                if (p->userId) to.push_back(p);
        } else if (target.substr(0, 5) == "conn:") {
            auto id = ParseInt(target.substr(5));
            if (id && *id > 0) {
                auto it = ctx_.hub.Peers().find(uint64_t(*id));
                if (it != ctx_.hub.Peers().end()) to.push_back(it->second);
            }
        } else if (auto user = ParseInt(target); user && *user > 0) {
            ctx_.hub.ForUser(*user, [&](Peer& p) { to.push_back(&p); });
        } else {
            return "error: target is all, a user id or conn:ID\n";
        }
        for (Peer* p : to) p->Send(event, text);
        Log("admin: sent " + std::string(event) + " to " + std::to_string(to.size()) +
            " connections");
        return "ok sent to " + std::to_string(to.size()) + "\n";
    }
    if (cmd == "ads" && adsCommand) return adsCommand(rest);
    if (cmd == "paid" && paidCommand) return paidCommand(rest);
    if (cmd == "orders" && ordersCommand) return ordersCommand();
    if (cmd == "shutdown") {
        if (onShutdown) onShutdown();
        return "ok\n";
    }
    return "error: unknown command; try help\n";
}

}  // namespace devserver
