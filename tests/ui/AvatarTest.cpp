/*
 * Drives the avatar roulette of a match seat and the profile picture component on a simulated
 * clock. The slot tests build a seat by hand, start it with Run and hand it a player with
 * SetAvatar; after that the strip has to slow down, stop on a cell boundary and give way to the
 * final picture before Ready turns true. ForceSetAvatar and DisableAnimation take the short way
 * without spinning. The profile tests feed UpdateAvatar through its static OwnedItems hook and
 * watch which sprite its polling loop picks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "UiFixture.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "ui/PreMatchLoadingAvatar.h"
#include "ui/Random.h"
#include "ui/UpdateAvatar.h"

using namespace engine;
using Avatar::PreMatchLoadingAvatar;

namespace {

// Holds one seat and the parts a test inspects. The pointers are filled by Build, not by SetUp, so
// a test must call Build before it touches them.
struct Slot : UiFixture {
    PreMatchLoadingAvatar* slot = nullptr;
    RawImage* strip = nullptr;
    Image* final = nullptr;
    Text* name = nullptr;

    // Wires the seat the way a scene would: strip and final picture share a masked window, with
    // the final picture parked at y -200 until the slide. Tests rely on these numbers, for example
    // 0.25 s between random names. The closing frame lets the new components start before Run is
    // called.
    void Build() {
        auto* o = engine.CreateObject("Slot 2");
        auto* window = o->AddChild("Window");
        window->AddComponent<Mask>();
        auto* s = window->AddChild("Strip");
        s->Place({0.5f, 0.5f}, {200, 200});
        strip = s->AddComponent<RawImage>();
        strip->SetTexture("pictures/avatars/roulette_strip.png");
        strip->SetUvRect({0, 0.37f, 1, 0.2f});  // whatever the layout left there
        auto* f = window->AddChild("Final");
        f->Place({0.5f, 0.5f}, {200, 200}, {0, -200});
        final = f->AddComponent<Image>();
        final->SetPicture("pictures/avatars/placeholder.png");
        name = o->AddChild("Name")->AddComponent<RtlText>();
        slot = o->AddComponent<PreMatchLoadingAvatar>();
        slot->img = strip;
        slot->finalImage = final;
        slot->nickName = name;
        slot->scrollSpeed = 3;
        slot->scrollSlowSpeed = 0.6f;
        slot->slowDownFactor = 3;
        slot->imageChangeSpeed = 800;
        slot->randomNames = {"سارا", "علی", "نگار", "امیر"};
        slot->speedOfRandomNamesChanging = 0.25f;
        Frames(1);
    }
    // Distance from the nearest cell boundary (cells are 0.2 of the texture).
    static float OffBoundary(float v) {
        // Takes the shorter way to a boundary, so a value just below one counts as close too: 3.39
        // leaves a remainder of 0.19, and the result is 0.01 rather than 0.19.
        float r = std::fmod(v, 0.2f);
        return std::min(r, 0.2f - r);
    }
};

}  // namespace

TEST_F(Slot, StripStopsOnACellBoundaryThenTheAvatarSlidesInAndTheSeatIsReady) {
    // Low and high frame rates: a step may be wider than any window around a boundary.
    for (double fps : {20.0, 30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        Build();
        slot->Run();
        // The strip starts from a zero offset, whatever the layout left in it.
        EXPECT_LT(slot->cycleRec, 0.1f);
        // The texture offset must equal the slot's own counter from the first moment, otherwise
        // the strip would jump when it begins to move.
        EXPECT_FLOAT_EQ(strip->UvRect().y, slot->cycleRec);
        // An uneven running time keeps SetAvatar from arriving at a moment that happens to suit
        // the boundary.
        RunFor(1.37, 1 / fps);
        EXPECT_GT(slot->cycleRec, 3.0f);
        EXPECT_FALSE(slot->Ready());
        slot->SetAvatar(9);
        slot->SetNickName("مریم");
        // Six seconds leave room for both the slowdown and the slide; Ready is expected after the
        // two together.
        RunFor(6, 1 / fps);
        ASSERT_TRUE(slot->Ready());
        // Counter and texture offset are checked separately, because a stop that corrected one of
        // them alone would leave the picture cut between two cells.
        EXPECT_LT(OffBoundary(slot->cycleRec), 1e-3f) << slot->cycleRec;
        EXPECT_LT(OffBoundary(strip->UvRect().y), 1e-3f) << strip->UvRect().y;
        EXPECT_EQ(final->Picture(), "pictures/avatars/09.png");
        EXPECT_EQ(final->gameObject().AnchoredPosition().y, 0);
        EXPECT_GT(strip->gameObject().AnchoredPosition().y, 150);  // moved down with it
        EXPECT_EQ(name->GetText(), "مریم");                        // the random names stopped
        // Removes this seat and lets a frame pass before the next frame rate builds another object
        // with the same name.
        engine.Destroy(&slot->gameObject());
        Frames(1);
    }
}

TEST_F(Slot, StripKeepsSpinningUntilTheSeatIsKnownAndShowsRandomNames) {
    Build();
    // A fixed seed makes the order of names repeatable, so the count of distinct names below
    // cannot vary between runs.
    UI::SeedRandom(3);
    slot->Run();
    EXPECT_TRUE(Logged("run Slot 2"));
    std::set<std::string> shown;
    float last = slot->cycleRec;
    for (int i = 0; i < 40; ++i) {
        // Each step equals the name interval, so the 40 steps cover ten seconds and about 40 name
        // changes. The counter has to grow in every step, as no avatar was set.
        RunFor(0.25);
        EXPECT_GT(slot->cycleRec, last);
        last = slot->cycleRec;
        shown.insert(name->GetText());
    }
    EXPECT_FALSE(slot->Ready());
    EXPECT_GE(shown.size(), 3u);
    for (auto& n : shown) EXPECT_TRUE(n == "سارا" || n == "علی" || n == "نگار" || n == "امیر") << n;
}

TEST_F(Slot, RunAfterSetAvatarSpinsAgainUntilTheNextSetAvatar) {
    Build();
    slot->Run();
    slot->SetAvatar(1);
    RunFor(5);
    ASSERT_TRUE(slot->Ready());
    slot->Run();
    EXPECT_FALSE(slot->stop);
    EXPECT_FALSE(slot->Ready());
    EXPECT_EQ(final->gameObject().AnchoredPosition().y, -200);  // back above the seat
    // Taken after the second Run, so the growth of more than 10 measured below belongs to the new
    // spin alone.
    float at = slot->cycleRec;
    RunFor(5);
    EXPECT_FALSE(slot->Ready());
    EXPECT_GT(slot->cycleRec, at + 10);
    slot->SetAvatar(9);
    RunFor(5);
    EXPECT_TRUE(slot->Ready());
}

TEST_F(Slot, ASeatWhoseAvatarHasNoPictureStillStopsAndSlides) {
    Manager::SpriteManager bare;  // no records and no fallback
    Manager::SpriteManager::Install(&bare);
    Build();
    slot->Run();
    RunFor(0.5);
    slot->SetAvatar(77);
    // The empty manager has no record for id 77, so nothing is selected. The seat must still
    // finish, keeping the placeholder picture, or a match would wait for it.
    EXPECT_FALSE(slot->selectedAvatar.has_value());
    RunFor(5);
    EXPECT_TRUE(slot->Ready());
    EXPECT_EQ(final->Picture(), "pictures/avatars/placeholder.png");
    EXPECT_LT(OffBoundary(slot->cycleRec), 1e-3f);
}

TEST_F(Slot, OwnSeatSkipsTheAnimationWithinTheCall) {
    Build();
    slot->ForceSetAvatar(9);
    EXPECT_EQ(final->Picture(), "pictures/avatars/09.png");  // at once
    // No time runs between this call and the checks, so the whole animation has to be completed
    // inside it.
    slot->DisableAnimation();
    EXPECT_TRUE(slot->Ready());
    EXPECT_FALSE(strip->gameObject().ActiveSelf());
    EXPECT_GE(final->gameObject().AnchoredPosition().y, 0);
}

TEST_F(Slot, OwnSeatSkipsTheAnimationEvenBeforeAnyFrameTime) {
    // Built in a scene that has not run a frame yet: frame time is zero, and a loop
    // stepping by it would never end.
    engine.RegisterScene("fresh", 98, [](Scene& s) {
        auto* o = s.CreateRoot("Seat");
        auto* f = o->AddChild("Final");
        f->Place({0.5f, 0.5f}, {200, 200}, {0, -200});
        auto* slot = o->AddComponent<PreMatchLoadingAvatar>();
        slot->finalImage = f->AddComponent<Image>();
        slot->img = o->AddChild("Strip")->AddComponent<RawImage>();
    });
    engine.LoadScene("fresh");
    // A tick of zero length brings the scene up while the frame time stays at zero.
    engine.Tick(0);
    // This local hides the fixture's slot, which is still null because Build was not called here.
    auto* slot = engine.Find("Seat")->GetComponent<PreMatchLoadingAvatar>();
    slot->DisableAnimation();
    EXPECT_TRUE(slot->Ready());
}

namespace {

struct Profile : UiFixture {
    // Has three stages: no value means the profile has not arrived, an empty list means it arrived
    // without items, and a filled list can be chosen from.
    std::optional<std::vector<UI::UpdateAvatar::OwnedItem>> items;
    Image* img = nullptr;
    Object* obj = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        // The hook is static and captures this fixture, so TearDown has to clear it before the
        // fixture goes away.
        UI::UpdateAvatar::OwnedItems = [this] { return items; };
        obj = engine.CreateObject("Profile Picture");
        img = obj->AddComponent<Image>();
        img->SetPicture("before.png");
        obj->AddComponent<UI::UpdateAvatar>();
        Frames(1);
    }
    void TearDown() override {
        UI::UpdateAvatar::OwnedItems = nullptr;
        UiFixture::TearDown();
    }
};

}  // namespace

TEST_F(Profile, PictureFollowsTheSelectedAvatarOnceTheProfileArrivesThenEveryTwoSeconds) {
    RunFor(3);
    EXPECT_EQ(img->Picture(), "before.png");  // no profile yet
    items.emplace();
    RunFor(1);
    EXPECT_EQ(img->Picture(), "before.png");  // a profile without items yet
    // The first flag marks an avatar and the second a selected item. Item 30 is selected but no
    // avatar, item 1 is an avatar but not selected, so 9 wins.
    items = {{30, false, true}, {1, true, false}, {9, true, true}};
    Frames(2);
    EXPECT_EQ(img->SpriteId(), 9);

    items = {{1, true, true}, {9, true, false}};
    // Stays inside the two-second interval; the 0.4 s that follow bring the total to 2.2 s and
    // past the next poll.
    RunFor(1.8);
    EXPECT_EQ(img->SpriteId(), 9);
    RunFor(0.4);
    EXPECT_EQ(img->SpriteId(), 1);

    items = {{30, false, true}};  // no avatar selected: the default one
    RunFor(2.1);
    EXPECT_EQ(img->SpriteId(), 0);
    EXPECT_EQ(img->Picture(), "pictures/fallback.png");  // our table has no id 0
}

TEST_F(Profile, DeactivatingStopsTheLoopAndActivatingStartsItAgain) {
    items = {{1, true, true}};
    Frames(2);
    EXPECT_EQ(img->SpriteId(), 1);
    obj->SetActive(false);
    items = {{9, true, true}};
    // Long enough for two polls, so a loop that survived deactivation would have switched to 9 by
    // now.
    RunFor(5);
    EXPECT_EQ(img->SpriteId(), 1);
    obj->SetActive(true);
    Frames(2);
    EXPECT_EQ(img->SpriteId(), 9);  // at once, not after the rest of an old delay
}
