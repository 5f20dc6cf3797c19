#pragma once
// The phone-state permission that the stored device identity depends on; the
// start-up waits until it is granted.
#include "engine/Component.h"

class CheckAndroidPermissions : public engine::Component {
  public:
    // Permissions change only through the player.
    double UpdateDueIn() const override { return kOnOtherFrames; }
    static constexpr const char* Permission = "android.permission.READ_PHONE_STATE";
    static inline bool AllRequiredPermissionsGranted = false;

    // The message box's button: asks the platform for the permission.
    void OK();

  protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
};
