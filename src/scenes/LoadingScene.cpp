// The loading scene (build index 1): the sign-in controller, the permission
// check, the load bar with its animations, the error-report button after a long
// wait, and the connection-problem panels.
#include "ProjectVersion.h"
#include "account/Account.h"
#include "account/CheckAndroidPermissions.h"
#include "account/DataManager.h"
#include "account/Loading.h"
#include "account/LoadingControls.h"
#include "account/ShowUserId.h"
#include "account/TakeScreenShot.h"
#include "engine/Animator.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "platform/Device.h"
#include "scenes/Scenes.h"
#include "scenes/StartupShared.h"
#include "ui/Kit.h"
#include "ui/MessageBox.h"
#include "ui/PanelManager.h"
#include "ui/PopupMessageBox.h"

#include <vector>

namespace scenes {
using namespace engine;
namespace Palette = UI::Palette;

namespace {

// The track is 16 larger than this both ways, which leaves a margin of 8 around the full bar.
constexpr float kBarWidth = 760, kBarHeight = 44;

// A gentle endless bob of an object, as a looping tween owned by it.
void Bob(Object* o, float by, double seconds) {
    // Without a current engine there is no tween list to join, and the object simply stays still.
    auto* e = Engine::Current();
    if (!e) return;
    // The rest position is read once, at the call, and each step is added to it. Calling Bob again
    // during a bob would take the shifted position as the new base.
    const Vec2 base = o->AnchoredPosition();
    TweenSpec tween;
    tween.target = o;
    tween.owner = o;
    tween.from = 0;
    tween.to = by;
    tween.duration = seconds;
    // Endless loops with yoyo run the value from 0 to by and back. With by = -18 the object moves
    // between its base and 18 units above it, since y grows downwards here.
    tween.loops = -1;
    tween.yoyo = true;
    tween.realTime = true;
    tween.ease = Ease::InOutSine;
    tween.step = Initialize::Loading::kAnimationStep;
    tween.set = [o, base](float v) { o->SetAnchoredPosition({base.x, base.y + v}); };
    e->GetTweens().Start(std::move(tween));
}

// Tells in words how far the bar has come.
class LoadingStatus : public Component {
  public:
    // Both pointers are set by BuildLoading after the component is added; until then Update does
    // nothing.
    Text* text = nullptr;
    Initialize::Loading* loading = nullptr;

  protected:
    void Update() override {
        // The text is set only when the tenth changes, not on every frame.
        if (!text || !loading || loading->Tenths() == shown) return;
        shown = loading->Tenths();
        // Tenths 0 and 1 show the connecting text, 2 to 9 the entering text, and 10 or more the
        // ready text. The highest limit is tested first, so the order of the cases matters.
        text->SetText(shown >= 10  ? "آماده‌ای!"
                      : shown >= 2 ? "در حال ورود به بازی…"
                                   : "در حال اتصال به سرور…");
    }

  private:
    // Starts below the bar's first tenth, so that the first Update at 0 still counts as a change
    // and writes the text.
    int shown = -1;
};

}  // namespace

// Builds and wires the objects only; the progress itself comes from the Loading component through
// the slider. The device id source is set at the top, before the Account component is created near
// the end.
void BuildLoading(Scene& s) {
    const Config& config = CurrentConfig();
    // The desktop's installation id stands for both phone identifiers.
    Data::DataManager::SetDeviceIdSource([] { return platform::Device::Id(); });

    auto* canvas = Backdrop(s, "Canvas");
    TapSound(canvas);
    UI::Picture(canvas, "Emblem", "emblem", {0.5f, 0}, {420, 420}, {0, 560});
    UI::PlacedLabel(canvas, "Title", "اسم فامیل", 120, Palette::White, {0.5f, 0}, {900, 170},
                    {0, 860})
        ->SetBold(true);
    UI::PlacedLabel(canvas, "Subtitle", "بازی آنلاین کلمه‌ها", 48,
                    {1, 1, 1, 0.85f}, {0.5f, 0}, {900, 80}, {0, 970});

    // The two loading animations; one of them is picked at start.
    auto* controls = canvas->AddChild("Loading Controls");
    controls->Place({0.5f, 0}, {400, 160}, {0, 1150});
    auto* lc = controls->AddComponent<Initialize::LoadingControls>();
    auto* pens = controls->AddChild("Pens");
    pens->Stretch();
    std::vector<Object*> penIcons;
    for (int i = 0; i < 3; ++i)
        penIcons.push_back(&UI::Picture(pens, "Pen " + std::to_string(i + 1), "icon_pen",
                                        {0.5f, 0.5f}, {96, 96},
                                        {-120.0f + 120.0f * static_cast<float>(i), 0})
                                ->gameObject());
    auto* pa = pens->AddComponent<Animator>();
    // The icon list is captured by copy because the local vector is gone by the time the state
    // plays.
    pa->AddState("PenAnimation", [penIcons](Object&) {
        for (std::size_t i = 0; i < penIcons.size(); ++i) {
            // Pens start at 0, 0.18 and 0.36 seconds. The same delay is added to the bob time
            // below, giving 0.6, 0.78 and 0.96 seconds, so the pens drift apart instead of moving
            // as one.
            const double delay = 0.18 * static_cast<double>(i);
            penIcons[i]->SetLocalScale({0.6f, 0.6f});
            TweenScale(*penIcons[i], {1, 1},
                       {.duration = 0.5,
                        .ease = Ease::OutBack,
                        .delay = delay,
                        .step = Initialize::Loading::kAnimationStep});
            Bob(penIcons[i], -18, 0.6 + delay);
        }
    });
    // Slot i of animators and slot i of pens describe the same animation: 0 is the pens, 1 is the
    // snoring text. Both arrays must be filled with the same order.
    lc->animators[0] = pa;
    lc->pens[0] = pens;
    auto* zz = controls->AddChild("Zz");
    zz->Stretch();
    UI::Label(zz, "Text", "خُرّ و پُف…", 80, Palette::White);
    auto* zza = zz->AddComponent<Animator>();
    zza->AddState("ZzAnimation", [zz](Object&) { Bob(zz, -24, 0.9); });
    lc->animators[1] = zza;
    lc->pens[1] = zz;

    // The bar: a slider holds the value, two rounded cards draw it right to left.
    auto* barBack = UI::Card(canvas, "Load Bar", {0.5f, 0}, {kBarWidth + 16, kBarHeight + 16},
                             {0, 1340}, {1, 1, 1, 0.22f}, (kBarHeight + 16) / 2);
    // Starts with width 0, its anchor at the track's right edge and 8 units inside it.
    auto* fill = UI::Card(&barBack->gameObject(), "Fill", {1, 0.5f}, {0, kBarHeight}, {-8, 0},
                          Palette::Gold, kBarHeight / 2);
    // With the pivot on the right edge that edge stays put when the width changes, so the bar
    // grows to the left. A centred pivot would make it grow both ways and leave the track.
    fill->gameObject().SetPivot({1, 0.5f});
    auto* sliderObj = barBack->gameObject().AddChild("Slider");
    sliderObj->Stretch();
    // The slider is only a holder of the value: alpha 0 hides it, and switching interaction off
    // keeps the player from dragging it.
    sliderObj->AddComponent<CanvasGroup>()->SetAlpha(0);
    auto* slider = sliderObj->AddComponent<Slider>();
    slider->SetInteractable(false);
    Object* fillObj = &fill->gameObject();
    // Turns the value into a width: 0.5 gives 760 * 0.5 = 380. Clamping keeps a value outside 0 to
    // 1 from drawing past the track or getting a negative width.
    slider->onValueChanged.Add([fillObj](float v) {
        fillObj->SetSize({kBarWidth * Clamp01(v), kBarHeight});
    });
    // Begins with the same words as the lowest stage in LoadingStatus, so the first update causes
    // no visible change; edit both together.
    auto* status = UI::PlacedLabel(canvas, "Status", "در حال اتصال به سرور…", 42, {1, 1, 1, 0.9f},
                                   {0.5f, 0}, {900, 80}, {0, 1430});
    auto* loadingObj = canvas->AddChild("Loading");
    auto* loading = loadingObj->AddComponent<Initialize::Loading>();
    loading->slider = slider;
    auto* words = loadingObj->AddComponent<LoadingStatus>();
    words->text = status;
    words->loading = loading;

    auto* report = UI::MakeButton(canvas, "Error Report", "ارسال گزارش خطا",
                                  UI::ButtonStyle::Secondary, {0.5f, 1}, {520, 140}, {0, -200});
    // The handler lives on an object of its own, so hiding the button below does not switch the
    // handler off too. It keeps the button's object in order to reach it while hidden.
    auto* handler = canvas->AddChild("Loading Handler")->AddComponent<Initialize::LoadingHandler>();
    handler->ErrorReportButton = &report->gameObject();
    report->Bind(handler, "SendErrorReport");
    report->gameObject().SetActive(false);

    UI::PlacedLabel(canvas, "Version", std::string("نسخه ") + PROJECT_VERSION, 34, {1, 1, 1, 0.6f},
                    {0.5f, 1}, {600, 60}, {0, -70});

    // The id arrives with the sign-in replies, before the menu exists.
    auto* idObj = canvas->AddChild("User Id");
    idObj->Place({0.5f, 1}, {600, 50}, {0, -20});
    auto* idText = UI::Label(idObj, "Text", "", 28, {1, 1, 1, 0.45f});
    auto* showId = idObj->AddComponent<ShowUserId>();
    showId->textUserId = idText;
    showId->prefix = "شناسه بازیکن: ";

    // A root of its own, outside the canvas; its two folders come from the configuration.
    auto* shot = s.CreateRoot("Take ScreenShot")->AddComponent<Initialize::TakeScreenShot>();
    shot->directory = config.dataDir;
    shot->assets = config.assetsDir;

    auto* panels = canvas->AddComponent<Tools::PanelManager>();
    (void)panels;

    s.CreateRoot("Permissions")->AddComponent<CheckAndroidPermissions>();
    s.CreateRoot("Account")->AddComponent<Server::Account>();

    UI::BuildMessageBox(s.CreateRoot("Message Box"));
    UI::BuildPopupMessageBox(s.CreateRoot("Popup Message Box"));
    UI::BuildExitMessageBox(s.CreateRoot("Exit Message Box"));
}

}  // namespace scenes
