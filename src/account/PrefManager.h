#pragma once
// The owner-held access to the protected entries, under the configured password.
#include <string>
#include <string_view>

#include "account/Settings.h"

namespace Data {

class PrefManager {
  public:
    enum class Keys { buyCoin = 0 };

    std::string password = SecuritySettings::Current().protectedEntryPassword;

    // The entry's name is the enumerator's name.
    static std::string_view KeyName(Keys key);
    // Stores the protected entry and flushes the store.
    void Save(std::string_view value, Keys key) const;
    // The entry, or `def` when it does not exist (empty text when unreadable).
    std::string Read(Keys key, const std::string& def) const;
    void Delete(Keys key) const;
};

}  // namespace Data
