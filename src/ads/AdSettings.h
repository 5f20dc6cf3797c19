#pragma once
// Deployment settings of the ad networks, the house advert and the store: app keys,
// zone ids, provider words, the advert's link and the store's public key. Each has a
// fixed format; a malformed one is logged at start and its placement stays empty.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Ads {

struct AdSettings {
    // Ad network A: an app key of 70 lowercase letters, zone ids of 24 hexadecimal digits.
    std::string networkAKey =
        "dgfrbuvomnxabhoqdpreguouteonedqpdgfrbuvomnxabhoqdpreguouteonedqpdgfrbu";
    std::string zoneAMenuNative = "5f1a00000000000000000001";
    std::string zoneAInGameNative = "5f1a00000000000000000002";
    std::string zoneAFreeCoin = "5f1a00000000000000000003";
    std::string zoneAExtraCoin = "5f1a00000000000000000004";
    std::string zoneAInterstitialBanner = "5f1a00000000000000000005";
    // Ad network B: an app key and zone ids that are 36-character GUIDs.
    std::string networkBKey = "0b1e0000-0000-4000-8000-000000000000";
    std::string zoneBMenuNative = "0b1e0000-0000-4000-8000-000000000001";
    std::string zoneBInGameNative = "0b1e0000-0000-4000-8000-000000000002";
    std::string zoneBFreeCoin = "0b1e0000-0000-4000-8000-000000000003";
    std::string zoneBExtraCoin = "0b1e0000-0000-4000-8000-000000000004";
    std::string zoneBWheel = "0b1e0000-0000-4000-8000-000000000005";
    std::string zoneBInterstitial = "0b1e0000-0000-4000-8000-000000000006";
    // The words that name the providers in "AdsData".
    std::string providerWordB = "adnetb";
    std::string providerWordA = "adneta";
    // The provider the layout starts with: 0 ad network B, 1 ad network A.
    int initialProvider = 0;
    std::string houseAdLink = "https://esmfamil.example/ads";
    // The store's public key handed to billing: Base64 text of 216 characters.
    std::string storeKey =
        "JWJDnWsx60IDGoRUk8hn/oT2hwXZX80NCuCsVHufgNwLmBckF94EApN02I7nz05gKbNx/"
        "p+QX86MFtlGMPW509IQ4zKs2G5l4l+"
        "YOZxEpBAgM8hTiAi1ERlpujjC4Uhwt04yFk2GlDn3dSAUbEjPdOUsdiU4ZKj6wFlzfk/Aw/khXoWe/"
        "9DYp6rd1315xvhVL39efP+hlWKk1aREwZ1JfpBz";

    static AdSettings& Current() {
        static AdSettings s;
        return s;
    }

    static bool IsKeyA(const std::string& s);
    static bool IsZoneA(const std::string& s);
    static bool IsGuid(const std::string& s);
    static bool IsStoreKey(const std::string& s);

    // Fills the fields named in a settings file's "ads" object. Unknown keys and values
    // of the wrong type are reported in `problems`; formats are checked by Validate.
    void Apply(const nlohmann::json& ads, std::vector<std::string>& problems);
    // One line per malformed setting, naming it (never its value: keys are secrets).
    std::vector<std::string> Problems() const;
    // Logs the problems once per process.
    void LogProblemsOnce() const;
};

}  // namespace Ads
