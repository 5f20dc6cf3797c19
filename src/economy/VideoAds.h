#pragma once
// The one door from the economy screens to rewarded videos and store purchases.
// The ads and billing layer installs a provider; until one is installed every
// call tells the player, in Persian, that the service is not available yet.
#include <functional>
#include <string>

namespace Shop {

class VideoAds {
  public:
    static constexpr const char* kVideoNotAvailable = "تماشای ویدیو هنوز در این نسخه فعال نیست";
    static constexpr const char* kStoreNotAvailable = "خرید از فروشگاه هنوز در این نسخه فعال نیست";

    struct Provider {
        virtual ~Provider() = default;
        // The free-coin rewarded video of the shop's video pack.
        virtual void ShowVideo() = 0;
        // A store purchase of a product id; false when none could start.
        virtual bool Purchase(const std::string& productId) = 0;
        // The wheel's own rewarded video: loaded, request one, show it. Its reward
        // and close notifications go to WheelReward and WheelClosed.
        virtual bool WheelVideoLoaded() = 0;
        virtual void RequestWheelVideo() = 0;
        virtual void ShowWheelVideo() = 0;
    };

    static void Install(Provider* provider) { provider_ = provider; }
    static bool Available() { return provider_ != nullptr; }

    static void ShowVideo();
    // False when the purchase did not start (the player has been told why).
    static bool Purchase(const std::string& productId);
    static bool WheelVideoLoaded();
    static void RequestWheelVideo();
    static void ShowWheelVideo();

    // Set by the wheel page while it exists; called by the provider.
    static inline std::function<void()> WheelReward;
    static inline std::function<void()> WheelClosed;

    // The coins of the store purchase in progress, for the purchase report.
    static inline int CoinPriceTemp = 0;

    // Shows a "not available" message box.
    static void TellNotAvailable(const char* text);

  private:
    static inline Provider* provider_ = nullptr;
};

}  // namespace Shop
