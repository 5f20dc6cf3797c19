/*
 * Holds the format checks of the ad and store settings, fills the settings from JSON, and lists
 * the malformed ones. The kFields table ties a key to its field and its check, and both Apply and
 * Problems walk it. Apply tests only the JSON type, so a text of the wrong format is stored and
 * then shows up in Problems. Call Apply before LogProblemsOnce, which reports a single time.
 */
#include "ads/AdSettings.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace Ads {

namespace {
// One row of the table. The member pointer lets the same row read or write that field in whichever
// AdSettings object is at hand.
struct Field {
    const char* key;
    std::string AdSettings::*member;
    bool (*valid)(const std::string&);
};

// With position 0, rfind compares only the start of the text, so a scheme further along does not
// count.
bool Link(const std::string& s) {
    return s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0;
}
bool Word(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// A new text setting needs a row here; without one Apply reports its key as unknown and Problems
// never checks it.
const Field kFields[] = {
    {"networkAKey", &AdSettings::networkAKey, AdSettings::IsKeyA},
    {"zoneAMenuNative", &AdSettings::zoneAMenuNative, AdSettings::IsZoneA},
    {"zoneAInGameNative", &AdSettings::zoneAInGameNative, AdSettings::IsZoneA},
    {"zoneAFreeCoin", &AdSettings::zoneAFreeCoin, AdSettings::IsZoneA},
    {"zoneAExtraCoin", &AdSettings::zoneAExtraCoin, AdSettings::IsZoneA},
    {"zoneAInterstitialBanner", &AdSettings::zoneAInterstitialBanner, AdSettings::IsZoneA},
    {"networkBKey", &AdSettings::networkBKey, AdSettings::IsGuid},
    {"zoneBMenuNative", &AdSettings::zoneBMenuNative, AdSettings::IsGuid},
    {"zoneBInGameNative", &AdSettings::zoneBInGameNative, AdSettings::IsGuid},
    {"zoneBFreeCoin", &AdSettings::zoneBFreeCoin, AdSettings::IsGuid},
    {"zoneBExtraCoin", &AdSettings::zoneBExtraCoin, AdSettings::IsGuid},
    {"zoneBWheel", &AdSettings::zoneBWheel, AdSettings::IsGuid},
    {"zoneBInterstitial", &AdSettings::zoneBInterstitial, AdSettings::IsGuid},
    {"providerWordB", &AdSettings::providerWordB, Word},
    {"providerWordA", &AdSettings::providerWordA, Word},
    {"houseAdLink", &AdSettings::houseAdLink, Link},
    {"storeKey", &AdSettings::storeKey, AdSettings::IsStoreKey},
};
}  // namespace

bool AdSettings::IsKeyA(const std::string& s) {
    if (s.size() != 70) return false;
    for (char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}

bool AdSettings::IsZoneA(const std::string& s) {
    if (s.size() != 24) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool AdSettings::IsGuid(const std::string& s) {
    if (s.size() != 36) return false;
    // Dashes at 8, 13, 18 and 23 split the 36 characters into groups of 8, 4, 4, 4 and 12
    // hexadecimal digits, in either letter case.
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// Checks length and alphabet only; nothing is decoded, and the position of '=' is not examined.
bool AdSettings::IsStoreKey(const std::string& s) {
    if (s.size() != 216) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
            return false;
    return true;
}

void AdSettings::Apply(const nlohmann::json& ads, std::vector<std::string>& problems) {
    if (!ads.is_object()) {
        problems.push_back("\"ads\" must be a JSON object");
        return;
    }
    for (auto& [key, value] : ads.items()) {
        // The one integer setting is handled apart from the table of texts. A JSON 1.0 or true is
        // refused, and a refused value leaves the current provider in place.
        if (key == "initialProvider") {
            if (value.is_number_integer() && (value == 0 || value == 1))
                initialProvider = value.get<int>();
            else
                problems.push_back("ads.initialProvider must be 0 or 1");
            continue;
        }
        const Field* f = nullptr;
        for (const auto& k : kFields)
            if (key == k.key) f = &k;
        if (!f) {
            problems.push_back("unknown key \"ads." + key + "\" ignored");
            continue;
        }
        // A value of the wrong type is skipped, so the field keeps what it had and the remaining
        // keys are still applied.
        if (!value.is_string()) {
            problems.push_back("ads." + key + " must be a text");
            continue;
        }
        this->*(f->member) = value.get<std::string>();
    }
}

std::vector<std::string> AdSettings::Problems() const {
    std::vector<std::string> out;
    for (const auto& f : kFields)
        if (!f.valid(this->*(f.member)))
            out.push_back(std::string("ads: setting ") + f.key +
                          " is malformed; its placement stays empty");
    return out;
}

void AdSettings::LogProblemsOnce() const {
    // The flag is shared by all AdSettings objects, so problems that arise after the first call
    // are not logged.
    static bool logged = false;
    if (logged) return;
    logged = true;
    for (const auto& p : Problems()) engine::Log::Warning(p);
}

}  // namespace Ads
