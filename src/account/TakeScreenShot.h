#pragma once
// The look of the finished loading screen carried into the menu: a capture at
// the end of a frame, kept over the scene change, shown and faded by the menu.
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Initialize {

class KeepScreenShot : public engine::Component {
  public:
    static inline KeepScreenShot* Instance = nullptr;
    std::string picture;  // the last capture as a picture name; empty when none
    std::string file;     // the same capture's file
    void LoadedLoading(const std::string& file) { picture = file; }

  protected:
    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
};

class TakeScreenShot : public engine::Component {
  public:
    std::string directory;  // where captures are written
    std::string assets;     // the assets folder, which pictures are named relative to
    void Grab();

  protected:
    bool WantsUpdate() const override { return false; }

  private:
    engine::Routine Capture();
};

class LoadLoadingImage : public engine::Component {
  public:
    engine::RawImage* image = nullptr;
    double fadeSeconds = 0.35;

  protected:
    void Start() override;
    bool WantsUpdate() const override { return false; }
};

}  // namespace Initialize
