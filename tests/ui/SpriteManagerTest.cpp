/*
 * Checks that a numeric id or a name leads to a picture path, and that a gap falls back to one
 * shared picture. The first test fills a small table by hand, the second goes through an Image
 * component, and the last loads the real asset folder and looks for the files on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "UiFixture.h"
#include "engine/Graphic.h"
#include "ui/SpriteManager.h"

using namespace engine;
using Manager::SpriteManager;

TEST(Sprites, UnknownIdsAndEmptyPicturesGiveTheFallback) {
    SpriteManager sm;
    sm.notFound = "fallback.png";
    // Id 5 appears twice and the first record wins; id 2 has a record with an empty picture, which
    // counts as not found.
    sm.sprites = {{"one.png", 1}, {"", 2}, {"first5.png", 5}, {"second5.png", 5}};
    struct Case {
        int id;
        const char* expected;
    } cases[] = {{1, "one.png"},    {0, "fallback.png"},  {2, "fallback.png"},
                 {5, "first5.png"}, {-1, "fallback.png"}, {1000, "fallback.png"}};
    for (auto& c : cases) EXPECT_EQ(sm[c.id], c.expected) << c.id;
    EXPECT_EQ(sm.Named("nothing"), "fallback.png");
}

TEST_F(UiFixture, ImagesBySpriteIdResolveThroughTheRegistry) {
    auto* o = engine.CreateObject("Avatar");
    auto* img = o->AddComponent<Image>();
    img->SetSprite(9);
    EXPECT_EQ(img->Picture(), "pictures/avatars/09.png");
    img->SetSprite(0);  // no record has id 0
    EXPECT_EQ(img->Picture(), "pictures/fallback.png");
    EXPECT_EQ(img->SpriteId(), 0);
}

TEST(Sprites, TheShippedPicturesCoverTheWholeIdPlan) {
    auto& sm = SpriteManager::Install(SOURCE_ROOT "/assets");
    EXPECT_EQ(SpriteManager::Instance, &sm);
    std::vector<int> ids;
    for (int i = 0; i <= 23; ++i) ids.push_back(i);
    for (int i = 30; i <= 33; ++i) ids.push_back(i);
    for (int i = 40; i <= 47; ++i) ids.push_back(i);
    for (int i = 100; i <= 104; ++i) ids.push_back(i);
    for (int i = 110; i <= 119; ++i) ids.push_back(i);
    for (int i = 1000; i <= 1004; ++i) ids.push_back(i);
    ASSERT_FALSE(sm.notFound.empty());
    for (int id : ids) {
        // A record alone is not enough, as one with an empty picture would still give the
        // fallback, so the path and the file are checked too.
        EXPECT_TRUE(sm.HasId(id)) << id;
        EXPECT_NE(sm[id], sm.notFound) << id;
        EXPECT_TRUE(std::filesystem::exists(std::string(SOURCE_ROOT "/assets/") + sm[id])) << id;
    }
    EXPECT_EQ(sm[24], sm.notFound);
    for (const char* name : {"message_icon_normal", "message_icon_alert", "roulette_strip",
                             "avatar_select", "avatar_disable", "button_primary"})
        EXPECT_NE(sm.Named(name), sm.notFound) << name;
    // A second install of the same folder reuses the loaded table.
    EXPECT_EQ(&SpriteManager::Install(SOURCE_ROOT "/assets"), &sm);
    // Removes the shared instance, so it does not carry over into tests that run later in the same
    // process.
    SpriteManager::Uninstall();
}
