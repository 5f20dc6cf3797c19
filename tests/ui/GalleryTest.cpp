/*
 * Runs the complete gallery scene with the project's assets and operates it through taps at screen
 * positions. A tap goes to whatever lies on top at that point, which is how the tests see that an
 * open message box covers the buttons beneath it.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "scenes/Scenes.h"
#include "ui/ExitMessageBox.h"
#include "ui/MessageBox.h"
#include "ui/PreMatchLoadingAvatar.h"

using namespace engine;

namespace {

struct Gallery : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        scenes::Config c;
        c.assetsDir = SOURCE_ROOT "/assets";
        scenes::RegisterAll(engine, c);
        engine.LoadScene("gallery");
        Frames(2);
    }
    void TearDown() override {
        // The sprite manager is installed globally, so it is taken out before the base fixture
        // tears down.
        Manager::SpriteManager::Uninstall();
        UiFixture::TearDown();
    }
    void TapAt(const std::string& path) {
        Object* o = engine.Find(path);
        // A failed assertion leaves this helper but not the calling test, which goes on without
        // the tap.
        ASSERT_NE(o, nullptr) << path;
        RectF r = o->WorldRect();
        Tap(r.x + r.w / 2, r.y + r.h / 2);
    }
    std::string MessageText() { return Tools::MessageBox::Instance->messageText->GetText(); }
};

}  // namespace

TEST_F(Gallery, TapsPostMessagesAndTheOpenBoxSwallowsTapsMeantForTheScreen) {
    ASSERT_NE(Tools::MessageBox::Instance, nullptr);
    TapAt("Canvas/Buttons/Three");
    Frames(1);
    EXPECT_TRUE(engine.Find("Message Box/Box")->ActiveInHierarchy());
    const std::string first = MessageText();
    // The button posts three messages: one is on screen and two wait.
    EXPECT_EQ(Tools::MessageBox::Instance->messagesList.size(), 2u);

    // Under the dim layer: the gallery's button must not get the tap.
    TapAt("Canvas/Buttons/Exit");
    EXPECT_TRUE(Tools::ExitMessageBox::Instance->messagesList.empty());
    EXPECT_FALSE(engine.Find("Exit Message Box/Box")->ActiveSelf());

    RunFor(0.5);  // the pop-in has settled
    TapAt("Message Box/Box/Card/Close");
    // Covers the delay between a close and the next message.
    RunFor(1.3);
    EXPECT_NE(MessageText(), first);
    EXPECT_EQ(Tools::MessageBox::Instance->messagesList.size(), 1u);
}

TEST_F(Gallery, WaitingSlotsSpinAndSeatOpponentsOneByOne) {
    auto slot = [&](int i) {
        return engine.Find("Canvas/Waiting/Slot " + std::to_string(i))
            ->GetComponent<Avatar::PreMatchLoadingAvatar>();
    };
    EXPECT_TRUE(slot(1)->Ready());  // the local player's own seat
    EXPECT_FALSE(slot(2)->Ready());
    TapAt("Canvas/Buttons/Seat");
    RunFor(6);
    EXPECT_TRUE(slot(2)->Ready());
    EXPECT_FALSE(slot(3)->Ready());
    // One press seats one opponent, so slot 3 must not even have been told to stop.
    EXPECT_FALSE(slot(3)->stop);
}
