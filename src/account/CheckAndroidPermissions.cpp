/*
 * Keeps the shared flag that Account::SignIn polls before it connects: Start sets it and, if the
 * permission is lacking, shows a box whose button requests it, while FixedUpdate keeps it current.
 */
#include "account/CheckAndroidPermissions.h"

#include "engine/Prefs.h"
#include "platform/Permissions.h"
#include "ui/MessageBox.h"

namespace {
constexpr const char* kAskText = "پیش از شروع به مجوز برای برای ذخیره حساب کاربری نیاز داریم";

// A stored device identity needs no permission any more.
bool IdentityStored() {
    return engine::Prefs::HasKey("OSIMEI");
}
}  // namespace

void CheckAndroidPermissions::Awake() {
    RegisterAction("OK", [this] { OK(); });
}

void CheckAndroidPermissions::Start() {
    if (IdentityStored()) {
        AllRequiredPermissionsGranted = true;
        return;
    }
    if (platform::Permissions::Current().IsGranted(Permission)) {
        AllRequiredPermissionsGranted = true;
        return;
    }
    AllRequiredPermissionsGranted = false;
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage(
            1, kAskText, Tools::MessageBox::MessageType::Alert, "باشه", [this] { OK(); }, true,
            true);
}

// Request hands back no result here, so this poll is what notices the player's answer and lets
// SignIn go on. A stored identity keeps the flag true even if the permission is withdrawn.
void CheckAndroidPermissions::FixedUpdate() {
    AllRequiredPermissionsGranted =
        IdentityStored() || platform::Permissions::Current().IsGranted(Permission);
}

void CheckAndroidPermissions::OK() {
    platform::Permissions::Current().Request(Permission);
}
