#pragma once
// Ad network A as the game sees it: initialised once with its app key, ads requested by
// zone and answered with a response id that shows them. Every callback runs on the main
// thread; none runs after the request's owner said it no longer wants it (see Requests).
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace platform {

// What an opened native banner carries; pictures are picture names of the app.
struct NativeBannerContent {
    std::string title, description, callToAction, iconImage, landscapeImage;
};

class IAdNetworkA {
  public:
    virtual ~IAdNetworkA() = default;
    // `done(ok, text)`: text is the network's name on success, else the error.
    virtual void Initialize(const std::string& appKey,
                            std::function<void(bool ok, const std::string& text)> done) = 0;
    virtual void SetGdprConsent(bool granted) = 0;

    // `done(responseId, error)`: exactly one of the two is non-empty.
    using RequestDone =
        std::function<void(const std::string& responseId, const std::string& error)>;
    virtual void RequestNativeBanner(const std::string& zoneId, RequestDone done) = 0;
    virtual void RequestRewardedVideo(const std::string& zoneId, RequestDone done) = 0;

    struct NativeListener {
        std::function<void(const NativeBannerContent&)> onOpened;
        std::function<void(const std::string& message)> onError;
    };
    virtual void ShowNativeBanner(const std::string& responseId, engine::Object* container,
                                  NativeListener listener) = 0;
    // The views that show the banner's image, headline, call to action and body; a tap on
    // any of them counts as a click.
    virtual void RegisterViews(const std::string& responseId,
                               std::vector<engine::Object*> views) = 0;

    struct VideoListener {
        std::function<void()> onOpened, onRewarded, onClosed;
        std::function<void(const std::string& message)> onShowError;
    };
    virtual void ShowRewardedVideo(const std::string& responseId, VideoListener listener) = 0;
};

}  // namespace platform
