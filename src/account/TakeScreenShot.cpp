#include "account/TakeScreenShot.h"

#include <atomic>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tweening.h"

namespace Initialize {

void KeepScreenShot::Awake() {
    Instance = this;
    gameObject().SetDontDestroyOnLoad(true);
}

void KeepScreenShot::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TakeScreenShot::Grab() {
    StartRoutine(Capture());
}

engine::Routine TakeScreenShot::Capture() {
    co_await engine::EndOfFrame{};
    auto* e = engine::Engine::Current();
    if (!e || directory.empty() || !KeepScreenShot::Instance) co_return;
    // Without a window nobody sees the fade, and an off-screen render costs a
    // whole renderer's memory.
    if (e->GetBackend().Headless()) co_return;
    // A new name per capture: the backend caches pictures by file name.
    static std::atomic<int> counter{0};
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(directory) / "captures";
    fs::create_directories(dir, ec);
    const std::string previous = KeepScreenShot::Instance->file;
    const std::string file = (dir / ("loading_" + std::to_string(++counter) + ".png")).string();
    if (!e->GetBackend().Screenshot(file)) {
        engine::Log::Warning("loading screen capture failed");
        co_return;
    }
    // Pictures are named relative to the assets folder.
    fs::path named = assets.empty() ? fs::path(file) : fs::relative(file, assets, ec);
    if (ec || named.empty()) named = file;
    KeepScreenShot::Instance->LoadedLoading(named.string());
    KeepScreenShot::Instance->file = file;
    if (!previous.empty()) fs::remove(previous, ec);
}

void LoadLoadingImage::Start() {
    auto* keep = KeepScreenShot::Instance;
    if (!image || !keep || keep->picture.empty()) {
        gameObject().SetActive(false);
        return;
    }
    image->SetTexture(keep->picture);
    image->SetAlpha(1);
    engine::Object* o = &gameObject();
    engine::RawImage* shown = image;
    engine::TweenAlpha(
        *image, 0,
        {.duration = fadeSeconds, .ease = engine::Ease::InQuad, .onComplete = [o, shown] {
             // Faded out: let go of the picture so its texture goes too.
             shown->SetTexture("");
             o->SetActive(false);
         }});
}

}  // namespace Initialize
