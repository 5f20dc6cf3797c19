#pragma once
// The shop's navigation and the pen-pack shortcut: opens the shop tab at the pen,
// coin or avatar section, and buys pens with coins in one tap (the server decides).
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Layout.h"

namespace Shop {

class ShopUI : public engine::Component {
  public:
    static constexpr const char* kNotEnoughCoins = "به اندازه کافی سکه ندارید";
    static inline ShopUI* instance = nullptr;

    // The shortcut buttons and the pen packs they buy.
    engine::Button* onePen = nullptr;
    engine::Button* threePen = nullptr;
    engine::Button* ultimatePen = nullptr;
    std::int32_t onePenPack = 100, threePenPack = 101, ultimatePenPack = 104;
    engine::ScrollRect* shopScroll = nullptr;
    // Vertical positions of the sections, 1 at the top, 0 at the bottom; taken from
    // the section objects instead when they are given, as the slots decide the heights.
    float penScrollValue = 1, coinScrollValue = 0.8f, avatarScrollValue = 0.6f;
    engine::Object *penSection = nullptr, *coinSection = nullptr, *avatarSection = nullptr,
                   *keyboardSection = nullptr;

    void BuyPen(std::int32_t packId);
    void BuyPenResult(const std::string& data);
    // Captions of the shortcut buttons from the catalog's packs.
    void RefreshShortcut();
    void OpenShopPen();
    void OpenShopCoin();
    void OpenShopAvatar();
    void OpenShopKeyboard();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

  private:
    void OpenShop(float scrollValue, engine::Object* section);
};

}  // namespace Shop
