/*
 * Exercises a panel manager that shows and hides named panels together with the objects tied to
 * them. Showing a panel activates its related objects and deactivates its unrelated ones, while
 * hiding it does not bring the unrelated ones back. A delayed show runs as a routine of the
 * manager and returns a token, which stays listed as pending until the show happens or is aborted.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/PanelManager.h"

using namespace engine;
using Tools::PanelManager;

namespace {

// Sets up two ordinary panels, a popup and one entry without an object. The badge is related to
// the game panel and the ad is unrelated to it, so their states reveal whether a show or hide took
// effect.
struct Panels : UiFixture {
    PanelManager* pm = nullptr;
    Object *find = nullptr, *game = nullptr, *menu = nullptr, *badge = nullptr, *ad = nullptr;

    void SetUp() override {
        UiFixture::SetUp();
        auto* canvas = engine.CreateObject("Canvas");
        find = canvas->AddChild("Panel Find");
        game = canvas->AddChild("Panel Game");
        menu = canvas->AddChild("PopUp Menu");
        badge = canvas->AddChild("Badge");
        ad = canvas->AddChild("Ad");
        // All objects start hidden except the ad, so every change a show can make is visible.
        for (auto* o : {find, game, menu, badge, ad}) o->SetActive(false);
        ad->SetActive(true);
        pm = canvas->AddComponent<PanelManager>();
        pm->panels.push_back({"", find, false, {}, {}});  // named after its object
        pm->panels.push_back({"Panel Game", game, false, {badge}, {ad}});
        pm->panels.push_back({"PopUp Menu", menu, true, {}, {}});
        // Lists the badge and the ad as well, which shows that a panel without an object leaves
        // its lists alone too.
        pm->panels.push_back({"Panel Ghost", nullptr, true, {badge}, {ad}});
        Frames(1);
    }
};

}  // namespace

TEST_F(Panels, ShowingAPanelShowsRelatedAndHidesUnrelatedWhichHidingLeavesHidden) {
    pm->ShowPanel("Panel Game");
    EXPECT_TRUE(game->ActiveSelf());
    EXPECT_TRUE(badge->ActiveSelf());
    EXPECT_FALSE(ad->ActiveSelf());
    pm->HidePanel("Panel Game");
    EXPECT_FALSE(game->ActiveSelf());
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_FALSE(ad->ActiveSelf());  // not shown again
}

TEST_F(Panels, NamesAddressPanelsAndUnknownNamesChangeNothing) {
    pm->OpenPanel("Panel Find");  // an empty name takes the object's
    EXPECT_TRUE(find->ActiveSelf());
    // Compares addresses: lookup by name and by index must reach the same entry, not a copy.
    EXPECT_EQ(&(*pm)["Panel Find"], &(*pm)[0]);

    // Unknown names and a panel without an object: nothing moves.
    for (const char* name : {"No Such Panel", "panel game", "Panel Ghost", ""}) {
        pm->ShowPanel(name);
        pm->HidePanel(name);
        EXPECT_TRUE(find->ActiveSelf()) << name;
        EXPECT_FALSE(game->ActiveSelf()) << name;
        EXPECT_FALSE(badge->ActiveSelf()) << name;
        EXPECT_TRUE(ad->ActiveSelf()) << name;
        // A lookup that finds nothing still returns a panel, one whose object is null, so callers
        // can go on without a check of their own.
        EXPECT_EQ((*pm)[name].Object, nullptr) << name;
    }
}

TEST_F(Panels, HideAllPopupHidesOnlyPopupsAndHideAllPanelEverything) {
    for (auto* n : {"Panel Find", "Panel Game", "PopUp Menu"}) pm->ShowPanel(n);
    pm->HideAllPopup();
    EXPECT_FALSE(menu->ActiveSelf());
    EXPECT_TRUE(find->ActiveSelf());
    EXPECT_TRUE(game->ActiveSelf());
    pm->HideAllPanel();
    EXPECT_FALSE(find->ActiveSelf());
    EXPECT_FALSE(game->ActiveSelf());
    // The badge goes along with the game panel because it is related to it.
    EXPECT_FALSE(badge->ActiveSelf());
}

TEST_F(Panels, DelayedShowAbortedInTimeNeverShows) {
    auto token = (*pm)["Panel Game"].Show(2);
    EXPECT_FALSE(token.Empty());
    EXPECT_EQ(pm->CancellationTokens.size(), 1u);
    RunFor(1.5);
    pm->Abort(token);
    // Runs to 4.5 s in total, well past the two seconds at which the show was due.
    RunFor(3);
    EXPECT_FALSE(game->ActiveSelf());
    EXPECT_TRUE(ad->ActiveSelf());
    EXPECT_TRUE(pm->CancellationTokens.empty());  // forgotten either way
    pm->Abort(token);                             // no longer pending: ignored
    EXPECT_TRUE(pm->CancellationTokens.empty());
}

TEST_F(Panels, DelayedShowRunsInRealTimeAndOnlyItsOwnTokenAborts) {
    Time::SetTimeScale(0);  // a paused game still shows its delayed panels
    // The manager's ShowPanel and the panel's own Show are two ways to the same delayed show, and
    // their tokens must differ so that aborting one leaves the other running.
    auto gameToken = pm->ShowPanel((*pm)["Panel Game"], 2);
    auto findToken = (*pm)["Panel Find"].Show(2);
    EXPECT_NE(gameToken, findToken);
    pm->Abort(findToken);
    // At 1.9 s the show is still pending, and at 2.1 s it has happened.
    RunFor(1.9);
    EXPECT_FALSE(game->ActiveSelf());
    RunFor(0.2);
    EXPECT_TRUE(game->ActiveSelf());
    EXPECT_FALSE(find->ActiveSelf());
    EXPECT_TRUE(pm->CancellationTokens.empty());
    EXPECT_TRUE((*pm)["Panel Ghost"].Show(1).Empty());  // no object, no token
    EXPECT_TRUE(pm->CancellationTokens.empty());
}

TEST_F(Panels, OnStartedIsRaisedWhenTheManagerStartsAfterEveryoneWoke) {
    auto* o = engine.CreateObject("Other");
    auto* late = o->AddComponent<PanelManager>();
    int started = 0;
    // The handler has to be added before the next frame, because the event is raised once, when
    // the manager starts.
    late->OnStarted.Add([&] { ++started; });
    EXPECT_EQ(started, 0);
    Frames(1);
    EXPECT_EQ(started, 1);
    // The newer manager has taken over Instance from the one built in SetUp.
    EXPECT_EQ(PanelManager::Instance, late);
    Frames(3);
    EXPECT_EQ(started, 1);
}

TEST_F(Panels, DelayedShowPendingWhenTheScreenGoesIsDropped) {
    (*pm)["Panel Game"].Show(1);
    Frames(1);
    // The manager sits on the canvas, so it goes together with the panels while the show still has
    // time left.
    engine.Destroy(engine.Find("Canvas"));
    Frames(1);
    EXPECT_EQ(PanelManager::Instance, nullptr);
    RunFor(2);  // the routine went with its manager; nothing fires on dead objects
    SUCCEED();
}
