/*
 * Wraps SecurePrefs so that callers name entries by enumerator and read and write them under one
 * password.
 */
#include "account/PrefManager.h"

#include "account/SecurePrefs.h"
#include "engine/Prefs.h"

namespace Data {

std::string_view PrefManager::KeyName(Keys key) {
    switch (key) {
        case Keys::buyCoin:
            return "buyCoin";
    }
    return "";
}

void PrefManager::Save(std::string_view value, Keys key) const {
    SecurePrefs::SetString(std::string(KeyName(key)), value, password);
    engine::Prefs::Save();
}

std::string PrefManager::Read(Keys key, const std::string& def) const {
    return SecurePrefs::GetString(std::string(KeyName(key)), def, password);
}

// Needs no password, unlike Save and Read, but flushes as Save does so that the removal is written
// out.
void PrefManager::Delete(Keys key) const {
    SecurePrefs::DeleteKey(std::string(KeyName(key)));
    engine::Prefs::Save();
}

}  // namespace Data
