#pragma once
// Deployment secrets of the local store. The app fills these from its
// settings file; the defaults are the build's shipped values.
#include <string>

namespace Data {

struct SecuritySettings {
    // Password of the protected preference entries (27 printable ASCII characters).
    std::string protectedEntryPassword = "F&5CUk34bw4ya~&t+tBbSK!9!m3";
    // Password and salt of the AES text utilities (36 characters, 13 bytes).
    std::string utilityPassword = "EML~KK-OHL1bV1LRjXgS=kiE5gPzY-dT&_m7";
    std::string utilitySalt = "a4os9NyAMkCsa";

    // The process-wide values; tests and the app replace them.
    static SecuritySettings& Current() {
        static SecuritySettings s;
        return s;
    }
};

}  // namespace Data
