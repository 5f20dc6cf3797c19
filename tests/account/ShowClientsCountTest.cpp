/*
 * Checks that a ShowClientsCount component copies DataManager's online-count message into its
 * label when activated, follows later changes, and unsubscribes when deactivated.
 */
#include "account/ShowClientsCount.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "account/DataManager.h"

using Data::DataManager;

namespace {

struct ShowClientsCountTest : EngineFixture {
    void SetUp() override {
        // DataManager's state is static, so it is reset before and after each test.
        DataManager::Reset();
        StartEmptyScene();
    }
    void TearDown() override { DataManager::Reset(); }
};

TEST_F(ShowClientsCountTest, ShowsTheStoredTextAtOnceAndFollowsItWhileActive) {
    DataManager::SetOnlineClientsCountMessage("\xDB\xB1\xDB\xB2 online");
    auto* o = engine.CreateObject("Count");
    // Kept inactive until the label is assigned, so activation finds it ready.
    o->SetActive(false);
    auto* label = o->AddComponent<engine::Text>();
    o->AddComponent<TcpClientKit::ShowClientsCount>()->text = label;
    o->SetActive(true);
    EXPECT_EQ(label->GetText(), "\xDB\xB1\xDB\xB2 online");
    DataManager::SetOnlineClientsCountMessage("30 online");
    EXPECT_EQ(label->GetText(), "30 online");
    o->SetActive(false);
    DataManager::SetOnlineClientsCountMessage("31 online");
    EXPECT_EQ(label->GetText(), "30 online");
    // No handler remains after deactivation.
    EXPECT_EQ(DataManager::OnOnlineClientsCountUpdate().Count(), 0u);
}

}  // namespace
