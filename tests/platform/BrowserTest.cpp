// Which addresses the system opener may be handed.
#include "platform/Browser.h"

#include <gtest/gtest.h>

namespace {

TEST(Browser, OnlyWebMailAndStoreAddressesWithoutControlCharactersAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.org/help", true},
        {"http://example.org", true},
        {"mailto:support@example.org?subject=&body=", true},
        {"bazaar://details?id=com.example.game", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.org/\nrm -rf", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Browser::Allowed(c.url), c.allowed) << c.url;
    // The opener applies the refusal itself and reports false, so callers need not ask Allowed
    // first.
    EXPECT_FALSE(platform::Browser::OpenUrl("file:///etc/passwd"));
}

}  // namespace
