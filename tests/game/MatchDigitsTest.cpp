// The numbers a player reads in every match scene (clocks, card numbers, the end card's
// points and coins) are drawn in Persian digits, as the classic scene's are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatchFixture.h"
#include "engine/Graphic.h"

namespace {

// Adds nothing to MatchFixture and only gives the test a suite name of its own.
struct MatchDigits : MatchFixture {};

// One scene and the full paths of the Text objects in it that must draw Persian digits.
struct SceneNumbers {
    std::string scene;
    std::vector<std::string> texts;
};

// Checks the flag on each Text, not its string: GetText still gives plain digits, as the mode A
// tests see when they compare the same card numbers with "1" and "10".
TEST_F(MatchDigits, EveryMatchSceneDrawsItsNumbersInPersianDigits) {
    const std::string end = "Canvas/Panel End Level/Card/";
    const std::string game = "Canvas/Panel Game/";
    const std::vector<SceneNumbers> cases = {
        {"EsmFamilMode",
         {end + "Score Box/Value", end + "Coin Box/Value", game + "Header/Clock/Digit 0"}},
        {"SpeedMode", {end + "Score Box/Value", end + "Coin Box/Value"}},
        {"BMode",
         {end + "Score Page/Score Box/Value", end + "Score Page/Coin Box/Value",
          game + "Header/Clock/Digit 0", game + "Header/Clock/Digit 2"}},
        {"AMode",
         {end + "Score Page/Score Box/Value", end + "Score Page/Coin Box/Value",
          game + "Header/Clock/Digit 0", game + "Header/Clock/Digit 1",
          game + "Table/Card 0/Number/Text", game + "Table/Card 9/Number/Text",
          game + "Pairs/Label 0/First", game + "Pairs/Label 0/Second"}},
        {"JadidMode", {end + "Rows Box/Value", end + "Coin Box/Value", game + "Header/Clock/Text"}},
    };
    for (const auto& c : cases) {
        // No message is sent after Open, so the flag has to be set by the scene as built, not by
        // the code that later fills in a number.
        Open(c.scene);
        for (const auto& path : c.texts) {
            auto* o = engine.Find(path);
            // A moved or renamed object stops the test here with its path, before the pointer is
            // used.
            ASSERT_NE(o, nullptr) << c.scene << ": " << path;
            auto* t = o->GetComponent<engine::Text>();
            ASSERT_NE(t, nullptr) << c.scene << ": " << path;
            EXPECT_TRUE(t->PersianDigits()) << c.scene << ": " << path;
        }
    }
}

}  // namespace
