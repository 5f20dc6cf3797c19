/*
 * Measures round-trip time with one coroutine per ICMP echo. FixedUpdate sends an echo, records it
 * in waiting and starts Measure, which checks on each physics step for its answer or a time-out.
 * Both call Collect, which moves answers from the pinger into answered, keyed by sequence number.
 */
#include "net/GetPing.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/Log.h"
#include "engine/Time.h"

namespace TcpClientKit {
namespace {

class SystemPinger : public IPinger {
  public:
    ~SystemPinger() override {
        if (fd >= 0) ::close(fd);
    }
    bool Open(const std::string& address, std::string& error) override {
        target = {};
        target.sin_family = AF_INET;
        // Only numeric addresses pass; a host name is refused, not resolved.
        if (::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) {
            error = "not an IPv4 address: " + address;
            return false;
        }
        // A datagram ICMP socket needs no privilege where ping_group_range allows it.
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    bool SendEcho(std::uint16_t sequence) override {
        icmphdr h{};
        h.type = ICMP_ECHO;
        h.un.echo.sequence = htons(sequence);  // the kernel fills id and checksum
        return ::sendto(fd, &h, sizeof h, 0, reinterpret_cast<sockaddr*>(&target), sizeof target) ==
               static_cast<ssize_t>(sizeof h);
    }
    std::vector<std::uint16_t> TakeAnswers() override {
        std::vector<std::uint16_t> out;
        for (;;) {
            unsigned char buf[256];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // The socket does not block, so recv returns -1 once the queue is empty, which ends
            // the loop.
            if (n < static_cast<ssize_t>(sizeof(icmphdr))) break;
            icmphdr h;
            std::memcpy(&h, buf, sizeof h);
            if (h.type == ICMP_ECHOREPLY) out.push_back(ntohs(h.un.echo.sequence));
        }
        return out;
    }

  private:
    int fd = -1;
    sockaddr_in target{};
};

std::atomic<bool> unavailableLogged{false};

}  // namespace

std::unique_ptr<IPinger> MakeSystemPinger() {
    return std::make_unique<SystemPinger>();
}

void GetPing::OnEnable() {
    if (!pinger) pinger = MakeSystemPinger();
    std::string error;
    available = pinger->Open(serverIp, error);
    // The flag is shared by the whole process, so several components or repeated enabling give one
    // warning.
    if (!available && !unavailableLogged.exchange(true))
        engine::Log::Warning("Ping unavailable: " + error);
}

void GetPing::OnDisable() {
    waiting.clear();
    answered.clear();
    available = false;
}

// Whichever routine calls this first drains answers for the others too, so they are kept by
// sequence. Answers to echoes no longer waiting are dropped, and a duplicate keeps the first time.
void GetPing::Collect() {
    const auto now = std::chrono::steady_clock::now();
    for (std::uint16_t s : pinger->TakeAnswers())
        if (waiting.count(s) && !answered.count(s)) answered[s] = now;
}

void GetPing::FixedUpdate() {
    if (!available) return;
    Collect();
    if (InFlight() >= maxInFlight) return;
    // The number wraps from 65535 to 0. A failed send uses up a number but takes no slot.
    const std::uint16_t s = nextSequence++;
    if (!pinger->SendEcho(s)) return;
    // The entry must exist before the routine starts, as Measure copies its send time from it.
    waiting[s] = Sent{std::chrono::steady_clock::now(), engine::Time::unscaledTime()};
    StartRoutine(Measure(s));
}

engine::Routine GetPing::Measure(std::uint16_t sequence) {
    const auto sent = waiting[sequence];
    for (;;) {
        co_await engine::FixedStep{};
        Collect();
        // The answer is checked before the time-out, so one collected in the same step still
        // counts. Milliseconds are truncated: 12.9 becomes 12.
        if (auto it = answered.find(sequence); it != answered.end()) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(it->second - sent.at).count();
            ping_time = static_cast<std::int32_t>(ms);
            answered.erase(it);
            waiting.erase(sequence);
            co_return;
        }
        if (engine::Time::unscaledTime() - sent.unscaledAt > timeoutSeconds) {
            // An unanswered echo gives its slot back.
            engine::Log::Warning(" PING TIMED OUT " + serverIp);
            // With the entry gone, Collect ignores a late answer; ping_time keeps its last value.
            waiting.erase(sequence);
            co_return;
        }
    }
}

}  // namespace TcpClientKit
