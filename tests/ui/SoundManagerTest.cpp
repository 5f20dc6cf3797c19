/*
 * Checks how sounds are chosen, silenced and played, from a tag to the line the test backend
 * records. A call passes the stored mute switch first, then the lookup in the manager's tables,
 * and then reaches the backend, so a muted call gives neither a sound nor an error. Tests on the
 * fixture call Wake to fill small tables and mostly compare the audio log in order. The plain ones
 * work without a scene, on preferences in a temporary folder or on tables read from a manifest.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "UiFixture.h"
#include "engine/Graphic.h"
#include "ui/AssetManifest.h"
#include "ui/GameSetting.h"
#include "ui/Random.h"
#include "ui/SoundManager.h"

using namespace engine;
using Manager::AudioClipNullError;
using Manager::SoundManager;
namespace fs = std::filesystem;

namespace {

struct Sound : UiFixture {
    SoundManager* sm = nullptr;

    // The manager wakes (and creates its switches) when it joins the running scene.
    void Wake() {
        auto* o = engine.CreateObject("Sound Manager");
        sm = o->AddComponent<SoundManager>();
        sm->musicClips = {{"menu", "music/menu.ogg"}, {"speedmode", "music/speedmode.ogg"}};
        // One sound, three sounds and none cover the fixed clip, the indexed or random pick, and a
        // tag that is known but has nothing to play.
        sm->sfxClips = {{"Blob", {"sounds/blob.ogg"}},
                        {"Show Coin", {"sounds/c0.ogg", "sounds/c1.ogg", "sounds/c2.ogg"}},
                        {"Silent", {}}};
        Frames(1);
    }
    std::vector<std::string>& Audio() { return backend.audioLog; }
};

}  // namespace

TEST_F(Sound, AFreshInstallStoresBothSwitchesAsAudibleOnWaking) {
    EXPECT_FALSE(Prefs::HasKey("Music"));
    EXPECT_FALSE(Prefs::HasKey("SFX"));
    Wake();
    // The stored value means audible, the opposite sense of the Mute calls, so 1 here reads as not
    // muted below. The default of -1 would show a key still unwritten.
    EXPECT_EQ(Prefs::GetInt("Music", -1), 1);
    EXPECT_EQ(Prefs::GetInt("SFX", -1), 1);
    EXPECT_FALSE(SoundManager::MuteMusic());
    EXPECT_FALSE(SoundManager::MuteSfx());
    EXPECT_EQ(SoundManager::Instance, sm);
}

TEST(SoundPrefs, SwitchesPersistAcrossRestartsAndAreNotResetOnWaking) {
    fs::path dir = fs::temp_directory_path() / ("ui-sound-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Prefs::Open(dir.string());
    SoundManager::EnsurePrefs();
    SoundManager::SetMuteMusic(true);
    SoundManager::SetMuteSfx(false);
    Prefs::Close();
    Prefs::Open(dir.string());
    EXPECT_EQ(Prefs::GetInt("Music", -1), 0);
    EXPECT_EQ(Prefs::GetInt("SFX", -1), 1);
    // Stands for a second start: EnsurePrefs may fill in missing keys but must not overwrite the
    // stored 0, or the player's choice would be lost.
    SoundManager::EnsurePrefs();
    EXPECT_TRUE(SoundManager::MuteMusic());
    EXPECT_FALSE(SoundManager::MuteSfx());
    Prefs::Close();
    fs::remove_all(dir);
}

TEST_F(Sound, PlayMusicWhileMutedNeverTouchesTheSourceAndPlayingMusicKeepsPlaying) {
    Wake();
    sm->PlayMusic("menu");
    EXPECT_EQ(Audio(), (std::vector<std::string>{"music:music/menu.ogg loop"}));
    // Muting here changes the switch alone; the track already playing goes on, as the last two
    // checks confirm.
    SoundManager::SetMuteMusic(true);
    Audio().clear();
    sm->PlayMusic("speedmode");
    sm->PlayMusic("no such tag");  // muted: not even the missing tag is an error
    sm->PlayMusic();
    sm->PlayMusic(1);
    EXPECT_TRUE(Audio().empty());
    EXPECT_EQ(backend.currentMusic, "music/menu.ogg");
    EXPECT_TRUE(sm->audioSource->IsPlaying());
}

TEST_F(Sound, MutedEffectsPlayNothingAndRaiseNothingEvenForMissingTags) {
    Wake();
    SoundManager::SetMuteSfx(true);
    // The switch is tested before the tag is looked up, so a missing tag does not throw here,
    // although the same call does when effects are audible.
    EXPECT_NO_THROW(sm->PlaySfx("no such tag"));
    EXPECT_NO_THROW(sm->PlaySfxWithIndex("no such tag", 0));
    sm->PlaySfx("Blob");
    EXPECT_TRUE(Audio().empty());
}

TEST_F(Sound, MissingTagsFailWithTheirMessages) {
    Wake();
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"PlaySfx", [&] { sm->PlaySfx("Gone"); }, "audio clip is null Gone"},
        {"PlaySfxWithIndex", [&] { sm->PlaySfxWithIndex("Gone", 1); }, "audio clip is null"},
        {"PlayMusic", [&] { sm->PlayMusic("Gone"); }, "audio clip Gone is null"},
    };
    for (auto& c : cases) {
        try {
            c.call();
            // A call that returns normally is reported without ending the loop; an exception of
            // another type is not caught here and fails the test.
            ADD_FAILURE() << c.what << " did not fail";
        } catch (const AudioClipNullError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
    EXPECT_NO_THROW(sm->PlaySfx(""));  // an empty tag is no sound, not an error
}

TEST_F(Sound, EffectsAndMusicReachTheBackendByTag) {
    Wake();
    sm->PlaySfx("Blob");
    sm->PlaySfxWithIndex("Show Coin", 2);
    sm->PlayMusic("speedmode");
    // Index 0 is the menu track. Speedmode is still playing, so a stop is logged before the new
    // track; the first track had nothing to stop.
    sm->PlayMusic(0);
    sm->PlayMusic(2);   // beyond the table: nothing
    sm->PlayMusic(-1);  // negative: nothing, not a read before the table
    sm->StopMusic();
    sm->PlaySfx("Silent");  // its file was missing at load: nothing, no error
    EXPECT_EQ(Audio(), (std::vector<std::string>{"clip:sounds/blob.ogg", "clip:sounds/c2.ogg",
                                                 "music:music/speedmode.ogg loop", "stop",
                                                 "music:music/menu.ogg loop", "stop"}));
    // The three clips have indexes 0 to 2. An explicit index past them throws, unlike PlayMusic,
    // which ignores an index outside its table.
    EXPECT_THROW(sm->PlaySfxWithIndex("Show Coin", 3), std::out_of_range);
}

TEST_F(Sound, RandomIndexPicksAmongTheEntrysSounds) {
    Wake();
    UI::SeedRandom(7);
    std::set<std::string> heard;
    // An index of -1 asks for a random clip. Sixty uniform picks among three would miss one with a
    // chance below one in ten billion, and the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 60; ++i) sm->PlaySfxWithIndex("Show Coin", -1);
    for (auto& a : Audio()) heard.insert(a);
    EXPECT_EQ(heard, (std::set<std::string>{"clip:sounds/c0.ogg", "clip:sounds/c1.ogg",
                                            "clip:sounds/c2.ogg"}));
}

TEST_F(Sound, MuteSwitchesFlipThenPlayTheTagWithoutTouchingMusic) {
    Wake();
    sm->PlayMusic("menu");
    Audio().clear();
    sm->MuteUnmuteMusic("Blob");
    EXPECT_TRUE(SoundManager::MuteMusic());
    EXPECT_EQ(Prefs::GetInt("Music"), 0);
    sm->MuteUnmuteSfx("Blob");  // now muted: not heard
    EXPECT_TRUE(SoundManager::MuteSfx());
    sm->MuteUnmuteSfx("Blob");  // audible again: heard
    // The first blob comes from the music switch, since effects were still on, and the second from
    // the last call; the muted one in between leaves no line.
    EXPECT_EQ(Audio(), (std::vector<std::string>{"clip:sounds/blob.ogg", "clip:sounds/blob.ogg"}));
    EXPECT_EQ(backend.currentMusic, "music/menu.ogg");
}

TEST_F(Sound, MusicButtonFadesStopsAndRestartsTheMenuMusic) {
    Wake();
    auto* o = engine.CreateObject("Music Button");
    auto* img = o->AddComponent<Image>();
    auto* gs = o->AddComponent<Manager::GameSetting>();
    gs->music = img;
    Frames(1);
    Audio().clear();
    gs->DisableEnableMusic();
    // Long enough for the fade to finish: half opacity marks muted music and full opacity audible
    // music.
    RunFor(0.4);
    EXPECT_NEAR(img->Alpha(), 0.5f, 1e-4);
    EXPECT_TRUE(SoundManager::MuteMusic());
    gs->DisableEnableMusic();
    RunFor(0.4);
    EXPECT_NEAR(img->Alpha(), 1.0f, 1e-4);
    // Stop is only sent while something plays; the second press restarts "menu".
    EXPECT_EQ(Audio(), (std::vector<std::string>{"clip:sounds/blob.ogg", "clip:sounds/blob.ogg",
                                                 "music:music/menu.ogg loop"}));
}

TEST_F(Sound, GameplayControllerStartsAMusicTag) {
    Wake();
    auto* o = engine.CreateObject("Controller");
    auto* c = o->AddComponent<Manager::GameplaySoundController>();
    Frames(1);
    std::string err;
    EXPECT_TRUE(c->CallAction("Play", std::string("speedmode"), &err)) << err;
    EXPECT_EQ(backend.currentMusic, "music/speedmode.ogg");
}

TEST(SoundTables, TheShippedManifestCoversEveryTagTheGamePlays) {
    SoundManager sm;
    sm.LoadTables(SOURCE_ROOT "/assets");
    // A tag whose list is empty counts as absent, because a missing file leaves its tag in the
    // table with no clips.
    auto hasSfx = [&](const std::string& tag) {
        for (auto& e : sm.sfxClips)
            if (e.Tag == tag) return !e.Clips.empty();
        return false;
    };
    for (const char* tag : {"Blob", "Swipe", "Buzz", "Nostalgia Mode Exit", "Speed Mode Exit",
                            "Collect Coin", "Wooden", "Yesss", "Nooo"})
        EXPECT_TRUE(hasSfx(tag)) << tag;
    for (int id = 30; id <= 33; ++id) {
        EXPECT_TRUE(hasSfx("KeyInputUp_" + std::to_string(id))) << id;
        EXPECT_TRUE(hasSfx("KeyInputDown_" + std::to_string(id))) << id;
    }
    for (auto& e : sm.sfxClips) {
        if (e.Tag == "Show Coin") {
            EXPECT_GE(e.Clips.size(), 2u);
        }
    }
    std::set<std::string> music;
    for (auto& m : sm.musicClips)
        if (!m.Clip.empty()) music.insert(m.Tag);
    // Comparing whole sets catches an extra tag as well as one that is missing or has no file.
    EXPECT_EQ(music, (std::set<std::string>{"menu", "speedmode", "efahanab", "choosing player"}));
}

TEST(SoundTables, AMissingFileIsOneLogLineAtLoadAndItsTagStaysSilent) {
    fs::path dir = fs::temp_directory_path() / ("ui-assets-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds" / "here.ogg") << "x";
    std::vector<std::string> warnings;
    auto tok = Log::Subscribe([&](const LogLine& l) {
        if (l.type == LogType::Warning) warnings.push_back(l.message);
    });
    auto m = Manager::AssetManifest::Parse(
        R"({"sounds": {"Blob": ["sounds/here.ogg"], "Buzz": ["sounds/gone.ogg"]},
            "music": {"menu": "music/gone.ogg"}})",
        dir.string());
    // The callback holds a reference to the local vector, so it must be removed before that goes
    // away; this also keeps the broken text parsed below out of the list.
    Log::Unsubscribe(tok);
    ASSERT_EQ(m.sounds.size(), 2u);
    EXPECT_EQ(m.sounds[0].second, std::vector<std::string>{"sounds/here.ogg"});
    EXPECT_EQ(m.sounds[1].first, "Buzz");
    EXPECT_TRUE(m.sounds[1].second.empty());
    ASSERT_EQ(m.music.size(), 1u);
    EXPECT_EQ(m.music[0].second, "");
    EXPECT_EQ(warnings, (std::vector<std::string>{"assets: missing file sounds/gone.ogg",
                                                  "assets: missing file music/gone.ogg"}));
    fs::remove_all(dir);

    // Text that is not JSON gives an empty sound table instead of an exception.
    auto broken = Manager::AssetManifest::Parse("{ not json", dir.string());
    EXPECT_TRUE(broken.sounds.empty());
}
