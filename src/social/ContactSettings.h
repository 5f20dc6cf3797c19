#pragma once
// Deployment settings of the contact and review links: the store's package id,
// the review address prefix, the support e-mail and the product web site.
#include <string>

namespace Social {

struct ContactSettings {
    std::string packageId = "ir.parvok.esmfamil";
    std::string reviewAddressPrefix = "bazaar://details?id=";
    std::string supportEmail = "support@example.org";
    std::string webSite = "https://example.org/";

    std::string ReviewLink() const { return reviewAddressPrefix + packageId; }

    // The process-wide values; the app fills them from its settings file.
    static ContactSettings& Current() {
        static ContactSettings s;
        return s;
    }
};

}  // namespace Social
