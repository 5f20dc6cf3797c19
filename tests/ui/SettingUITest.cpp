// The settings card: the music and sound switches and their stored values, the
// help screen's tabs, the turn over to more help, and the button back to the menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "UiFixture.h"
#include "engine/Animator.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "ui/SettingUI.h"
#include "ui/SoundManager.h"

using namespace engine;
using Manager::SoundManager;
namespace fs = std::filesystem;

namespace {

// Shared set-up for a settings card made of bare objects, with a recorder standing where the help
// screen would open. Build is a plain call rather than part of SetUp, so a test can swap the
// stored preferences first or leave the card out altogether.
struct Settings : UiFixture {
    SoundManager* sm = nullptr;
    SettingUI* ui = nullptr;
    Animator* anim = nullptr;
    std::vector<int> tabs;

    void Build() {
        auto* so = engine.CreateObject("Sound Manager");
        sm = so->AddComponent<SoundManager>();
        sm->musicClips = {{"menu", "music/menu.ogg"}};
        sm->sfxClips = {{"Blob", {"sounds/blob.ogg"}}};
        auto* root = engine.CreateObject("Settings");
        ui = root->AddComponent<SettingUI>();
        anim = root->AddComponent<Animator>();
        for (const char* s :
             {"Settings_Pop", "Close_Settings", "Menu_Settings", "Menu_Settings_Close"})
            anim->AddState(s);
        ui->PanelSetting = root->AddChild("Panel Setting");
        ui->PanelSetting->AddComponent<CanvasGroup>();
        ui->panelMoreHelp = root->AddChild("Panel More Help");
        ui->music = ui->PanelSetting->AddChild("Music")->AddComponent<Image>();
        ui->sound = ui->PanelSetting->AddChild("Sound")->AddComponent<Image>();
        ui->switchOn = "pictures/ui/toggle_on.png";
        ui->switchOff = "pictures/ui/toggle_off.png";
        ui->openHelpTab = [this](int i) { tabs.push_back(i); };
        ui->PanelSetting->SetActive(false);
        ui->panelMoreHelp->SetActive(false);
        Frames(1);
    }
    std::vector<std::string>& Audio() { return backend.audioLog; }
};

TEST_F(Settings, OpeningWithMusicMutedShowsTheOffSwitchAndATapPlaysTheMenuMusic) {
    Build();
    // Set before the card opens, so the off picture has to come from OpenSetting reading the
    // stored switch and not from a tap.
    SoundManager::SetMuteMusic(true);
    ui->OpenSetting();
    EXPECT_TRUE(ui->PanelSetting->ActiveSelf());
    EXPECT_EQ(anim->CurrentState(), "Settings_Pop");
    EXPECT_EQ(ui->music->Picture(), ui->switchOff);
    EXPECT_EQ(ui->sound->Picture(), ui->switchOn);
    Audio().clear();
    ui->DisableEnableMusic();
    EXPECT_FALSE(SoundManager::MuteMusic());
    EXPECT_EQ(ui->music->Picture(), ui->switchOn);
    EXPECT_EQ(Audio(),
              (std::vector<std::string>{"clip:sounds/blob.ogg", "music:music/menu.ogg loop"}));
    ui->DisableEnableMusic();
    // Stored values are 1 for audible and 0 for muted; the default of -1 would expose a key that
    // was not written.
    EXPECT_EQ(Prefs::GetInt("Music", -1), 0);
    EXPECT_FALSE(sm->audioSource->IsPlaying());
    // Muted sounds: the switch's own tap is silent, the music switch untouched.
    Audio().clear();
    ui->DisableEnableSound();
    EXPECT_EQ(Prefs::GetInt("SFX", -1), 0);
    EXPECT_EQ(ui->sound->Picture(), ui->switchOff);
    // An empty log shows that the switch is turned off before its tap sound is asked for; the
    // other order would still log the blob.
    EXPECT_TRUE(Audio().empty());
}

TEST_F(Settings, SwitchesKeepTheirStoredValuesAcrossARestart) {
    // The process id keeps two runs at the same time from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("ui-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The store moves to the folder before Build, so the waking manager and the taps write there.
    Prefs::Close();
    Prefs::Open(dir.string());
    Build();
    ui->OpenSetting();
    ui->DisableEnableMusic();
    // An odd number of taps goes from audible to muted, audible and muted again, so 0 must be
    // stored at the end.
    ui->DisableEnableSound();
    ui->DisableEnableSound();
    ui->DisableEnableSound();
    Prefs::Close();
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetInt("Music", -1), 0);
    EXPECT_EQ(Prefs::GetInt("SFX", -1), 0);
    // This card did not see the taps, so its pictures have to follow the values read back from the
    // folder.
    auto* again = engine.CreateObject("Settings Again")->AddComponent<SettingUI>();
    again->music = engine.CreateObject("Music")->AddComponent<Image>();
    again->sound = engine.CreateObject("Sound")->AddComponent<Image>();
    again->switchOn = "on.png";
    again->switchOff = "off.png";
    again->CheckSettings();
    EXPECT_EQ(again->music->Picture(), "off.png");
    EXPECT_EQ(again->sound->Picture(), "off.png");
    Prefs::Close();
    fs::remove_all(dir);
    Prefs::Open("");
}

TEST_F(Settings, EachHalfOfTheFlipIsSevenStepsOfAtMostFourteenDegrees) {
    Build();
    ui->OpenSetting();
    ui->ShowHelp();
    // The first step is taken as the flip starts, then one a frame.
    std::vector<float> front{ui->SettingAngle()}, back;
    // The back comes in mirrored past its edge, so it reads the right way round.
    bool edgeOn = false;
    // A full flip takes 14 frames here: six more for the front, seven for the back and one that
    // ends it. The cap of 40 keeps a flip that does not end from hanging the test.
    for (int i = 0; i < 40 && ui->Flipping(); ++i) {
        Frames(1);
        if (ui->PanelSetting->ActiveSelf()) {
            front.push_back(ui->SettingAngle());
        } else if (ui->Flipping()) {
            // Checked at the first back sample, 104 degrees, whose cosine is about -0.24: the
            // width must be small but positive.
            if (back.empty())
                edgeOn = ui->panelMoreHelp->LocalScale().x > 0 &&
                         ui->panelMoreHelp->LocalScale().x < 0.3f;
            back.push_back(ui->MoreHelpAngle());
        }
    }
    // The front turns from 0 to 90 degrees and the back from 90 to 180. Six steps of 14 make 84,
    // so the seventh is cut to 6 to land exactly on the edge; the back goes from 174 to 180 in the
    // same way.
    EXPECT_EQ(front, (std::vector<float>{14, 28, 42, 56, 70, 84, 90}));
    EXPECT_EQ(back, (std::vector<float>{104, 118, 132, 146, 160, 174, 180}));
    EXPECT_TRUE(edgeOn);
    EXPECT_FALSE(ui->PanelSetting->ActiveSelf());
    EXPECT_TRUE(ui->panelMoreHelp->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->panelMoreHelp->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(ui->MoreHelpAngle(), 0);
}

TEST_F(Settings, ClosingWhileFlippedHidesBothCardsAndLeavesTheFrontUnturned) {
    Build();
    ui->OpenSetting();
    ui->ShowHelp();
    // The first step plus three frames make 56 degrees, where the cosine is about 0.56: clearly
    // narrowed, with the front still showing.
    Frames(3);
    EXPECT_GT(ui->SettingAngle(), 30);
    EXPECT_LT(ui->PanelSetting->LocalScale().x, 0.9f);
    ui->CLoseSetting();
    EXPECT_FALSE(ui->PanelSetting->ActiveSelf());
    EXPECT_FALSE(ui->panelMoreHelp->ActiveSelf());
    // Left running, the flip would need three more frames to reach 90 and bring in the back, so
    // ten frames show that closing ended it.
    Frames(10);
    EXPECT_FLOAT_EQ(ui->SettingAngle(), 0);
    ui->OpenSetting();
    EXPECT_FLOAT_EQ(ui->PanelSetting->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(ui->PanelSetting->GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_FALSE(ui->panelMoreHelp->ActiveSelf());
}

TEST_F(Settings, ContactTutorialAndCreditsOpenTheirHelpTabs) {
    Build();
    ui->ContantUs();
    EXPECT_EQ(anim->CurrentState(), "Menu_Settings");
    ui->Tutorial();
    ui->Creators();
    ui->OpenTab(3);
    EXPECT_EQ(tabs, (std::vector<int>{0, 1, 2, 3}));
    ui->HideHelp();
    EXPECT_EQ(anim->CurrentState(), "Menu_Settings_Close");
}

TEST_F(Settings, TheMenuButtonOfOtherScreensLoadsTheMenu) {
    int built = 0;
    engine.RegisterScene("Menu", 2, [&](Scene&) { ++built; });
    auto* b = engine.CreateObject("Bar")->AddComponent<SettingBtn>();
    Frames(1);
    b->MusicBtnTap();
    // The music button must leave the scene alone. The menu load further down completes within the
    // same two frames, so this wait is long enough to notice one.
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "test");
    b->SettingBtnTap();
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_EQ(built, 1);
}

}  // namespace
