#include "platform/Device.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <random>

#include "engine/Prefs.h"

namespace platform {

std::string Device::Id() {
    if (!override_.empty()) return override_;
    std::string id = engine::Prefs::GetString("deviceIdentifier");
    if (!id.empty()) return id;
    // A random identifier, made once per installation.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += hex[rd() % 16];
    engine::Prefs::SetString("deviceIdentifier", id);
    return id;
}

bool Device::NetworkReachable() {
    if (forced_ >= 0) return forced_ == 1;
    // Any interface that is up will do, loopback included: the reference server
    // usually runs on this very machine.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;
    bool up = false;
    for (auto* a = list; a; a = a->ifa_next)
        if (a->ifa_flags & IFF_UP) up = true;
    freeifaddrs(list);
    return up;
}

}  // namespace platform
