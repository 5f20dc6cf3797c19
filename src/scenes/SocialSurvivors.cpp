// The social listeners that live for the whole process, made by the start scene:
// the review prompt (shown over the menu only), the wheel reminder and the
// comment events.
#include <filesystem>

#include "engine/Graphic.h"
#include "platform/Notifications.h"
#include "scenes/Scenes.h"
#include "scenes/menu/Overlays.h"
#include "social/Comment.h"
#include "social/IntentManager.h"
#include "social/NotificationManager.h"
#include "ui/Kit.h"
#include "ui/SpriteManager.h"

namespace scenes {
using namespace engine;
namespace Palette = UI::Palette;

// Runs once from the start scene. The root is tagged and kept across scene loads, so the
// components added here keep running after that scene is gone, and the pointers stored below stay
// valid with them.
void BuildSocialSurvivors(Scene& s) {
    auto* root = s.CreateRoot("Social");
    root->SetTag("Undestroyable");
    root->SetDontDestroyOnLoad(true);
    root->Stretch();
    // Sorts above the welcome root at 80 and below the connection panels at 90, so a lost
    // connection still covers the review prompt.
    root->SetSortingOrder(85);
    root->AddComponent<Comment>();
    root->AddComponent<NotificationManager>();
    // The reminder's large icon from the game's pictures; the emblem when it has none.
    const std::string assets = CurrentConfig().assetsDir;
    // The resolver is called later, after this function has returned, so it captures the assets
    // folder by value and looks the sprite manager up on each call. An empty string means no
    // picture could be found. The path is made absolute so that it does not depend on the reader's
    // working directory.
    platform::SetNotificationIconResolver([assets](const std::string& name) {
        auto* sprites = Manager::SpriteManager::Instance;
        if (!sprites) return std::string();
        std::string file = sprites->Named(name);
        if (file.empty() || file == sprites->notFound) file = sprites->Named("emblem");
        if (file.empty()) return std::string();
        return std::filesystem::absolute(std::filesystem::path(assets) / file).string();
    });

    auto* intent = root->AddComponent<IntentManager>();
    auto* panel = root->AddChild("Review Panel");
    panel->Stretch();
    panel->AddComponent<Image>()->SetColor(Palette::Dim);
    auto* card = UI::Card(panel, "Card", {0.5f, 0.5f}, {900, 700}, {0, 0}, Palette::Card, 56);
    Object* c = &card->gameObject();
    c->AddComponent<UI::PopIn>();
    UI::Picture(c, "Icon", "icon_star", {0.5f, 0}, {150, 150}, {0, 120})->SetColor(Palette::Gold);
    UI::PlacedLabel(c, "Title", "از بازی راضی هستی؟", 58, Palette::Ink, {0.5f, 0}, {820, 100},
                    {0, 260})
        ->SetBold(true);
    UI::PlacedLabel(c, "Message", "با امتیاز و نظرت در بازار کمک کن بازی بهتر شود.", 42,
                    Palette::SoftInk, {0.5f, 0}, {820, 140}, {0, 370})
        ->SetWrap(true);
    // Buttons are bound by method name in a string, so renaming a method of IntentManager needs
    // the same change here.
    UI::MakeButton(c, "Review", "امتیاز می‌دهم", UI::ButtonStyle::Primary, {0.5f, 1},
                   {380, 130}, {200, -90})
        ->Bind(intent, "OpenMarketReview");
    UI::MakeButton(c, "Later", "بعدا", UI::ButtonStyle::Secondary, {0.5f, 1}, {380, 130},
                   {-200, -90})
        ->Bind(intent, "CloseReviewPanel");
    // The prompt starts hidden, and IntentManager gets the pointer through which it can reach it.
    panel->SetActive(false);
    intent->reviewPanel = panel;
}

}  // namespace scenes
