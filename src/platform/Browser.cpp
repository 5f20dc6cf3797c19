/*
 * Checks an address and passes it on, either to a replacement function or to xdg-open as a child
 * process; true means handed over, not that a page appeared.
 */
#include "platform/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace platform {

bool Browser::Allowed(const std::string& url) {
    // Bytes are read as unsigned so that UTF-8 text, 0x80 and up, is not taken for control
    // characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    for (const char* scheme : {"https://", "http://", "mailto:", "bazaar://"})
        if (url.rfind(scheme, 0) == 0 && url.size() > std::char_traits<char>::length(scheme))
            return true;
    return false;
}

namespace {
std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}
}  // namespace

void Browser::SetOpener(std::function<void(const std::string&)> opener) {
    Opener() = std::move(opener);
}

bool Browser::OpenUrl(const std::string& url) {
    if (!Allowed(url)) return false;
    if (Opener()) {
        Opener()(url);
        return true;
    }
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The opener detaches by itself; reap it without waiting for the page.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

}  // namespace platform
