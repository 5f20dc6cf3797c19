/*
 * Forwards video and purchase requests to the installed provider. Without one, ShowVideo and
 * Purchase show the player a notice, while the wheel calls do nothing and WheelVideoLoaded answers
 * false.
 */
#include "economy/VideoAds.h"

#include "engine/Log.h"
#include "ui/MessageBox.h"

namespace Shop {

void VideoAds::TellNotAvailable(const char* text) {
    engine::Log::Info(std::string("not available: ") + text);
    // The log line above is written even when no message box exists yet, so the refusal still
    // leaves a trace.
    if (auto* mb = Tools::MessageBox::Instance)
        mb->ShowMessage(text, Tools::MessageBox::MessageType::Normal, true);
}

void VideoAds::ShowVideo() {
    if (!provider_) return TellNotAvailable(kVideoNotAvailable);
    provider_->ShowVideo();
}

bool VideoAds::Purchase(const std::string& productId) {
    if (!provider_) {
        TellNotAvailable(kStoreNotAvailable);
        return false;
    }
    return provider_->Purchase(productId);
}

bool VideoAds::WheelVideoLoaded() {
    return provider_ && provider_->WheelVideoLoaded();
}

void VideoAds::RequestWheelVideo() {
    if (provider_) provider_->RequestWheelVideo();
}

void VideoAds::ShowWheelVideo() {
    if (provider_) provider_->ShowWheelVideo();
}

}  // namespace Shop
