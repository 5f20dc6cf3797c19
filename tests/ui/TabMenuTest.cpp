// The menu's carousel (slides, double slides, callbacks, the focus lock), the
// ring chart's shares and the Base64 pair.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/Animator.h"
#include "engine/Graphic.h"
#include "ui/CircleChart.h"
#include "ui/ExpandPanel.h"
#include "ui/SoundManager.h"
#include "ui/TabGroup.h"
#include "ui/TabMenu.h"
#include "ui/VelExtensions.h"
#include "ui/VelTabMenu.h"

using namespace engine;

namespace {

// Three tabs with a panel each, wired to an animator and the sound log. The fixture's own panels
// array keeps the order of creation, while menu->panels goes by place on screen and changes with
// the slides, so the tests use the first for identity and the second for order.
struct CarouselTest : UiFixture {
    UI::VelTabMenu* menu = nullptr;
    Animator* anim = nullptr;
    std::vector<int> changes;
    std::array<Object*, 3> panels{};

    void SetUp() override {
        UiFixture::SetUp();
        auto* sound = engine.CreateObject("Sound");
        auto* sm = sound->AddComponent<Manager::SoundManager>();
        sm->sfxClips = {{"Swipe", {"sounds/swipe.ogg"}}, {"Blob", {"sounds/blob.ogg"}}};
        auto* root = engine.CreateObject("Tabs");
        root->Stretch();
        menu = root->AddComponent<UI::VelTabMenu>();
        anim = root->AddComponent<Animator>();
        menu->tabsAnim = anim;
        for (const char* st : {"Tab1Selected", "Tab2Selected", "Tab3Selected", "Tab4Selected",
                               "Tab5Selected", "Reset"})
            anim->AddState(st);
        const float xs[3] = {-1080, 0, 1080};
        for (int i = 0; i < 3; ++i) {
            panels[i] = root->AddChild("Panel " + std::to_string(i + 1));
            panels[i]->Place({0.5f, 0.5f}, {1080, 1400}, {xs[i], 0});
            auto* t = panels[i]->AddComponent<UI::VelTab>();
            t->tabMenu = menu;
            menu->panels[i] = t;
            menu->onSprite[i] = panels[i]->AddChild("On");
            menu->offSprite[i] = panels[i]->AddChild("Off");
        }
        menu->OnTabChanged = [this](int t) { changes.push_back(t); };
        // Start-up runs in these frames, and the log is cleared afterwards so that Swipes counts
        // what the test itself causes.
        Frames(2);
        backend.audioLog.clear();
    }
    int Swipes() const {
        int n = 0;
        for (auto& a : backend.audioLog) n += a.find("swipe") != std::string::npos;
        return n;
    }
};

TEST_F(CarouselTest, StartsOnTabTwoWithItsMarkersAndTheStartState) {
    EXPECT_EQ(menu->CurrentTabIndex(), 2);
    EXPECT_EQ(anim->History().front(), "Tab5Selected");
    // Tab numbers start at 1 and the marker arrays at 0, so tab 2 has its markers at index 1.
    EXPECT_TRUE(menu->onSprite[1]->ActiveSelf());
    EXPECT_FALSE(menu->offSprite[1]->ActiveSelf());
    EXPECT_FALSE(menu->onSprite[0]->ActiveSelf());
}

TEST_F(CarouselTest, TwoTabsAwaySlidesTwiceWithOneSoundAndTwoCallbacks) {
    menu->OpenTab(3);
    RunFor(1);
    ASSERT_EQ(menu->CurrentTabIndex(), 3);
    changes.clear();
    // Puts a known entry in the animation history. If the double slide played one state instead of
    // two, the entry before the last would be Reset and the check below would fail.
    anim->Play("Reset");
    backend.audioLog.clear();

    // Tab 3 to tab 1 is two slides by way of tab 2, so the callback reports 2 and then 1. The
    // animator does not show the stop at tab 2: it plays Tab4Selected and then Tab1Selected.
    menu->OpenTab(1);
    EXPECT_FALSE(menu->canSwipe);
    menu->OpenTab(2);  // ignored while sliding
    RunFor(1.5);
    EXPECT_EQ(menu->CurrentTabIndex(), 1);
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));
    EXPECT_EQ(Swipes(), 1);
    const auto& h = anim->History();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h[h.size() - 2], "Tab4Selected");
    EXPECT_EQ(h.back(), "Tab1Selected");
    EXPECT_TRUE(menu->canSwipe);
    EXPECT_FALSE(menu->doubleSwipe);
    // Tab 1's panel is now in the middle, the others at the two sides.
    EXPECT_EQ(menu->panels[1]->gameObject().Name(), "Panel 1");
    // Each slide moves the panels by one width, and the one pushed out comes back on the far side.
    // With panel 3 in the middle, the first slide gives 1, 2, 3 from left to right and the second
    // gives 3, 1, 2.
    EXPECT_EQ(panels[0]->AnchoredPosition().x, 0);
    EXPECT_EQ(panels[2]->AnchoredPosition().x, -1080);
    EXPECT_EQ(panels[1]->AnchoredPosition().x, 1080);
    for (auto* p : menu->panels) EXPECT_FALSE(p->DoubleSpeed);
}

TEST_F(CarouselTest, OpeningTheShownTabDoesNothing) {
    menu->OpenTab(2);
    RunFor(0.5);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(Swipes(), 0);
}

TEST_F(CarouselTest, FromTabOneRightTwiceGoesThroughTabTwo) {
    menu->OpenTab(1);
    RunFor(1);
    changes.clear();
    menu->OpenTab(3);
    RunFor(1.5);
    // The callbacks prove that the menu does not wrap from tab 1 straight round to tab 3 but
    // passes tab 2.
    EXPECT_EQ(changes, (std::vector<int>{2, 3}));
    EXPECT_EQ(anim->History().back(), "Tab3Selected");
}

TEST_F(CarouselTest, TapsKeepThePanelOrderAndBottomEdgeReleasesAreIgnored) {
    Tap(540, 800);  // a tap sends the panels back to rest
    RunFor(0.5);
    EXPECT_EQ(menu->panels[1]->gameObject().Name(), "Panel 2");
    menu->OpenTab(3);
    RunFor(1);
    EXPECT_EQ(menu->panels[1]->gameObject().Name(), "Panel 3");
    // Pushed 40 px off its rest position by hand: had the next tap been taken, the panel would
    // have been sent back to 0.
    panels[2]->SetAnchoredPosition({40, 0});
    Tap(540, 1800);  // within 250 px of the bottom: no re-target
    RunFor(0.5);
    EXPECT_EQ(panels[2]->AnchoredPosition().x, 40);
}

TEST_F(CarouselTest, FocusLockTakesEffectAfterATenthOfASecond) {
    menu->ChangeFocus(false);
    EXPECT_TRUE(menu->unLocked);
    // The delay applies both ways. Waits of 0.15 s and 0.05 s fall on either side of it, so the
    // test does not depend on the exact frame in which the lock changes.
    RunFor(0.15);
    EXPECT_FALSE(menu->unLocked);
    menu->ChangeFocus(true);
    RunFor(0.05);
    EXPECT_FALSE(menu->unLocked);
    RunFor(0.1);
    EXPECT_TRUE(menu->unLocked);
}

struct ChartTest : UiFixture {
    UI::CircleChart* chart = nullptr;
    std::vector<Image*> rings;
    std::vector<Text*> labels;
    void SetUp() override {
        UiFixture::SetUp();
        auto* o = engine.CreateObject("Ring");
        chart = o->AddComponent<UI::CircleChart>();
        for (int i = 0; i < 3; ++i) {
            rings.push_back(o->AddChild("R" + std::to_string(i))->AddComponent<Image>());
            labels.push_back(o->AddChild("L" + std::to_string(i))->AddComponent<Text>());
            // The fill of 0.77 and the old text match no result expected below, so a ring or label
            // that was left alone can be told apart.
            rings.back()->SetFillAmount(0.77f);
            labels.back()->SetText("old");
        }
        chart->circlesImage = rings;
        chart->circleText = labels;
    }
};

TEST_F(ChartTest, SharesFillTheRingsAndLabelTheArcs) {
    struct Case {
        int draws, losses, wins;
        float fill0, fill1;
        const char *l0, *l1, *l2;
        bool shown0;
    };
    // Fills add up while labels show single shares. With 1 draw, 1 loss and 2 wins, ring 0 is 1/4
    // and ring 1 is 2/4, but the labels read 25, 25 and 50. With no draws the first label is set
    // to 0 and hidden. The thirds show that the text is the float share, unrounded.
    const Case cases[] = {
        {1, 1, 2, 0.25f, 0.5f, "25", "25", "50", true},
        {0, 1, 3, 0.0f, 0.25f, "0", "25", "75", false},
        {1, 1, 1, 1.0f / 3, 2.0f / 3, "33.333332", "33.333332", "33.333332", true},
    };
    for (const auto& c : cases) {
        chart->ChangeValue(c.draws, c.losses, c.wins);
        EXPECT_NEAR(rings[0]->FillAmount(), c.fill0, 1e-5);
        EXPECT_NEAR(rings[1]->FillAmount(), c.fill1, 1e-5);
        EXPECT_EQ(rings[2]->FillAmount(), 0.77f);  // the last ring keeps its own fill
        EXPECT_EQ(labels[0]->GetText(), c.l0);
        EXPECT_EQ(labels[1]->GetText(), c.l1);
        EXPECT_EQ(labels[2]->GetText(), c.l2);
        EXPECT_EQ(labels[0]->gameObject().ActiveSelf(), c.shown0);
    }
}

TEST_F(ChartTest, NoGamesLeavesRingsAndLabelsUnchanged) {
    // With a total of zero the shares would be a division by zero, so nothing may change; the
    // extra frames also catch a late update.
    chart->ChangeValue(0, 0, 0);
    Frames(3);
    EXPECT_EQ(labels[0]->GetText(), "old");
    EXPECT_EQ(rings[0]->FillAmount(), 0.77f);
}

TEST(VelExtensions, Base64RoundTripsPersianAndRefusesNonsense) {
    using Vel::Tools::VelExtensions;
    // Three bytes become four characters, so two bytes need one padding sign and a single byte
    // needs two.
    EXPECT_EQ(VelExtensions::Base64Encode("Ma"), "TWE=");
    EXPECT_EQ(VelExtensions::Base64Encode("Man"), "TWFu");
    EXPECT_EQ(VelExtensions::Base64Encode("M"), "TQ==");
    // These letters are stored as UTF-8 bytes with the top bit set, so the round trip would break
    // if the code treated such bytes as negative numbers.
    const std::string persian = "سلام دنیا";
    EXPECT_EQ(VelExtensions::Base64Decode(VelExtensions::Base64Encode(persian)), persian);
    // In order: a length that is not a multiple of four, padding before the last character, a
    // character outside the alphabet, and padding at the start.
    for (const char* bad : {"abc", "ab=c", "a*bc", "=abc"})
        EXPECT_THROW(VelExtensions::Base64Decode(bad), std::invalid_argument) << bad;
    EXPECT_EQ(VelExtensions::XDistanceTo({3, 4, 5}, 1), 2);
    EXPECT_EQ(VelExtensions::ChangeY(Vel::Tools::Vec3{1, 2, 3}, 9), (Vel::Tools::Vec3{1, 9, 3}));
}

}  // namespace

namespace {

// A strip of three tabs over three panels, and a scroll view inside them.
struct StripTest : UiFixture {
    UI::TabMenu* strip = nullptr;
    ScrollRect* scroll = nullptr;
    Object* parent = nullptr;

    void SetUp() override {
        UiFixture::SetUp();
        auto* root = engine.CreateObject("Strip");
        root->Stretch();
        parent = root->AddChild("Panels");
        // Three 1080-wide panels side by side make 3240, anchored at the left edge so that panel i
        // sits 1080 * i along it.
        parent->Place({0, 0.5f}, {3240, 1000}, {0, 0}, {0, 0.5f});
        auto* content = parent->AddChild("Scroll");
        content->Stretch();
        scroll = content->AddComponent<ScrollRect>();
        strip = root->AddComponent<UI::TabMenu>();
        for (int i = 0; i < 3; ++i) {
            auto* tab = root->AddChild("Tab " + std::to_string(i));
            tab->Place({0, 0}, {300, 100}, {0, 0});
            tab->AddComponent<Image>();
            tab->AddChild("Text")->AddComponent<Text>();
            strip->tabs.push_back(tab);
            auto* panel = parent->AddChild("Panel " + std::to_string(i));
            panel->Place({0, 0.5f}, {1080, 1000}, {1080.0f * i, 0});
            strip->panels.push_back(panel);
        }
        strip->scrollRects = {scroll};
        strip->panelsParent = parent;
        strip->selectedSize = 400;
        strip->select = "on.png";
        strip->deSelect = "off.png";
        Frames(2);
    }
    // Splits the drag into five equal moves with a frame after each, so the strip sees the
    // direction develop: from 800 to 300 it moves 100 px a step.
    void Drag(Vec2 from, Vec2 to) {
        backend.Inject({InputKind::PointerDown, from.x, from.y});
        Frames(1);
        for (int i = 1; i <= 5; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / 5);
            backend.Inject({InputKind::PointerMove, p.x, p.y});
            Frames(1);
        }
        backend.Inject({InputKind::PointerUp, to.x, to.y});
        Frames(1);
    }
};

TEST_F(StripTest, StartsOnTheFirstTabWithItsPictureAndBoldText) {
    EXPECT_EQ(strip->tabIndex, 0);
    EXPECT_EQ(strip->normalSize, 300);
    EXPECT_EQ(strip->tabsImage[0]->Picture(), "on.png");
    EXPECT_EQ(strip->tabsImage[1]->Picture(), "off.png");
    EXPECT_TRUE(strip->tabsText[0]->Bold());
    EXPECT_FALSE(strip->tabsText[1]->Bold());
}

TEST_F(StripTest, GesturesChangeTabsOnlyWhenLongAndHorizontal) {
    struct Case {
        Vec2 from, to;
        int tab;
        bool scrolls;  // the scroll views are on afterwards
    };
    const Case cases[] = {
        {{700, 900}, {720, 1300}, 0, true},  // vertical: the scroll view keeps the gesture
        {{700, 900}, {550, 900}, 0, false},  // shorter than a fifth of the width
        {{800, 900}, {300, 900}, 1, true},   // leftwards: the next tab
        {{300, 900}, {800, 900}, 0, true},   // rightwards: the previous one
        {{300, 900}, {800, 900}, 2, true},   // before the first comes the last
    };
    // The cases share one strip, so each starts on the tab the last one left: 0, 0, 1, back to 0,
    // then round to 2. Dragging 150 px is under a fifth of 1080, which is 216, while 500 px is
    // over it. The short sideways drag leaves the scroll view off until a later gesture turns it
    // on.
    for (const auto& c : cases) {
        Drag(c.from, c.to);
        EXPECT_EQ(strip->tabIndex, c.tab) << c.from.x << " to " << c.to.x;
        EXPECT_EQ(scroll->Enabled(), c.scrolls) << c.from.x << " to " << c.to.x;
    }
}

TEST_F(StripTest, FocusOffStopsGesturesAtOnceAndComesBackHalfASecondLater) {
    strip->ChangeFocuse(false);
    EXPECT_FALSE(strip->focused);
    Drag({800, 900}, {200, 900});
    EXPECT_EQ(strip->tabIndex, 0);
    strip->ChangeFocuse(true);
    RunFor(0.4);
    EXPECT_FALSE(strip->focused);
    RunFor(0.2);
    EXPECT_TRUE(strip->focused);
}

TEST(TabGroupTest, SelectingAButtonShowsTheContentAtItsPosition) {
    // A fixture object made by hand. TestBody is pure virtual in gtest and needs a body here, and
    // SetUp and TearDown are called explicitly, since the framework runs them just for the tests
    // it registers.
    struct Fx : UiFixture {
        void TestBody() override {}
    } fx;
    fx.SetUp();
    auto* root = fx.engine.CreateObject("Group");
    auto* group = root->AddComponent<UI::TabGroup>();
    auto* buttons = root->AddChild("Buttons");
    std::vector<UI::TabButton*> tabs;
    for (int i = 0; i < 3; ++i) {
        auto* b = buttons->AddChild("B" + std::to_string(i));
        b->AddComponent<Button>();
        tabs.push_back(b->AddComponent<UI::TabButton>());
        tabs.back()->tabGroup = group;
        group->tabsToSwap.push_back(root->AddChild("Content " + std::to_string(i)));
    }
    // The buttons add themselves to the group in this frame, so tabGroup has to be set before it.
    fx.Frames(1);
    EXPECT_EQ(group->tabButtons.size(), 3u);
    tabs[2]->gameObject().GetComponent<Button>()->Click();
    EXPECT_EQ(group->selectedTab, tabs[2]);
    EXPECT_FALSE(group->tabsToSwap[0]->ActiveSelf());
    EXPECT_TRUE(group->tabsToSwap[2]->ActiveSelf());
    fx.TearDown();
}

TEST(ExpandPanelTest, OpensToFitActiveItemsAndClosesToItsFirstHeight) {
    struct Fx : UiFixture {
        void TestBody() override {}
    } fx;
    fx.SetUp();
    auto* root = fx.engine.CreateObject("List");
    auto* area = root->AddChild("Area");
    area->SetSize({900, 200});
    for (int i = 0; i < 8; ++i) area->AddChild("Item " + std::to_string(i));
    area->AddChild("Hidden")->SetActive(false);
    auto* more = root->AddChild("More")->AddComponent<Image>();
    auto* panel = root->AddComponent<UI::ExpandPanel>();
    panel->root = area;
    panel->rect = area;
    panel->imageMore = more;
    panel->more = "more.png";
    panel->less = "less.png";
    panel->itemHiedht = 120;
    fx.Frames(2);
    EXPECT_EQ(panel->minHeight, 200);
    // The division gives 3, and 3 times 120 is 360, the height the area must reach when opened.
    // The closed height is the 200 it had at the start.
    EXPECT_EQ(panel->maxHeight, 120 * (9 / 3));  // the area and its 8 active items
    panel->ChangeExpand();
    // Waits out the resizing, so the final height can be compared exactly.
    fx.RunFor(0.6);
    EXPECT_EQ(area->Size().y, 360);
    EXPECT_EQ(more->Picture(), "less.png");
    panel->ChangeExpand();
    fx.RunFor(0.6);
    EXPECT_EQ(area->Size().y, 200);
    EXPECT_EQ(more->Picture(), "more.png");
    fx.TearDown();
}

}  // namespace
