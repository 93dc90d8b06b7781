// The music and sound manager and the button sounds, heard through the loopback mix: one manager for
// the whole run, music that is muted rather than stopped, and effects that cut each other off.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "game/shell/audio_manager.h"
#include "game/shell/button_sound.h"
#include "tests/game/shell/sound_game.h"

namespace {

using game::AudioManager;
using nlohmann::json;
using soundtest::SoundGame;

// A manager object as the content makes it: the manager, a spare source, the looping music source
// and the effects source. The sources may come before the manager: then they wake first.
json Manager(const std::string& name, const engine::AssetPath& music, const json& clips,
             bool sourcesFirst = false) {
    json components = {{{"type", "AudioSource"}, {"playOnAwake", false}},
                       {{"type", "AudioSource"}, {"clip", music.path}, {"loop", true}},
                       {{"type", "AudioSource"}, {"playOnAwake", false}}};
    const json manager = {{"type", "AudioManager"}, {"SoundClips", clips}};
    components.insert(sourcesFirst ? components.end() : components.begin(), manager);
    return {{"name", name}, {"components", components}};
}

json Button(const std::string& name, int sound) {
    return {{"name", name}, {"components", {{{"type", "ButtonSound"}, {"sound", sound}}}}};
}

std::string Scene(std::initializer_list<json> objects) {
    json list = json::array();
    for (const json& o : objects) list.push_back(o);
    return json{{"objects", list}}.dump();
}

void Press(test::Harness& h, const std::string& button) {
    // The way the UI button will call it: by the registered method's name.
    h.world().FindByPath(button)->SendMessage("OnPointerDown");
}

TEST(AudioManager, TwoScenesWithAManagerLeaveExactlyTheFirstAndItsMusicRunsOn) {
    SoundGame game;
    const engine::AssetPath low = game.Tone("low", 220.0f, 4.0f);
    const engine::AssetPath high = game.Tone("high", 660.0f, 4.0f);
    ASSERT_TRUE(game.h().LoadSceneText(Scene({Manager("Audio", low, json::array())}), "Menu"))
        << game.h().lastError();
    AudioManager* first = AudioManager::instance.Get();
    ASSERT_TRUE(first);
    const soundtest::Heard before = game.Listen(30);
    EXPECT_NEAR(before.hz, 220.0, 10.0);
    const float position = first->musicSource()->time();

    ASSERT_TRUE(game.h().LoadSceneText(
        Scene({{{"name", "Page"}}, Manager("Audio", high, json::array(), true)}), "WeaponSelection"))
        << game.h().lastError();
    // The copy goes at the end of the frame; until then it must not play, for on a sound card its
    // music would start at once.
    EXPECT_EQ(game.audio().VoiceCount(), 1);
    const soundtest::Heard loadFrames = game.Listen(2);
    const soundtest::Heard after = game.Listen(30);

    std::vector<engine::Component*> managers;
    game.h().world().FindObjectsOfType(AudioManager::StaticType(), managers, true);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], first);
    EXPECT_EQ(AudioManager::instance.Get(), first);
    EXPECT_TRUE(game.h().world().FindByPath("Page")) << "the rest of the page loads as usual";
    // Only the first music, at its level and not started again: the copy never sounded.
    for (const soundtest::Heard& heard : {loadFrames, after}) {
        EXPECT_NEAR(heard.hz, 220.0, 20.0);
        EXPECT_NEAR(heard.level(), before.level(), 0.15 * before.level());
    }
    EXPECT_GT(first->musicSource()->time(), position + 0.5f);
}

TEST(AudioManager, ASecondPressSoundCutsOffTheFirst) {
    SoundGame game;
    const engine::AssetPath music = game.Tone("music", 100.0f, 2.0f);
    const json clips = {nullptr, game.Tone("press_a", 440.0f, 1.0f).path,
                        game.Tone("press_b", 1500.0f, 1.0f).path};
    ASSERT_TRUE(
        game.h().LoadSceneText(Scene({Manager("Audio", music, clips), Button("A", 1), Button("B", 2)})))
        << game.h().lastError();
    AudioManager& audio = *AudioManager::instance;
    audio.StopMusic(true);  // only the effects in the mix

    Press(game.h(), "A");
    const soundtest::Heard a = game.Listen(6);
    EXPECT_NEAR(a.hz, 440.0, 15.0);
    Press(game.h(), "B");
    const soundtest::Heard b = game.Listen(6);
    EXPECT_NEAR(b.hz, 1500.0, 40.0);
    // Two tones of one loudness together would be louder than either.
    EXPECT_NEAR(b.level(), a.level(), 0.1 * a.level());
    EXPECT_EQ(audio.lastSound, 2);
    EXPECT_TRUE(audio.effectsSource()->isPlaying());
}

TEST(AudioManager, UnsetOrUnknownSoundsPlayNothing) {
    SoundGame game;
    const json clips = {nullptr, game.Tone("press", 440.0f, 1.0f).path};
    ASSERT_TRUE(game.h().LoadSceneText(Scene({Manager("Audio", game.Tone("m", 100.0f, 1.0f), clips)})));
    AudioManager& audio = *AudioManager::instance;
    audio.StopMusic(true);

    audio.PlaySound(1);
    EXPECT_FALSE(game.Listen(3).silent());
    // An unset clip is a silence: the effect before it stops like for any new sound.
    audio.PlaySound(0);
    EXPECT_TRUE(game.Listen(3).silent());
    EXPECT_EQ(game.h().log().CountContaining("AudioManager"), 0);

    audio.PlaySound(1);
    audio.PlaySound(5);
    EXPECT_TRUE(game.h().log().Contains(
        "AudioManager: no sound clip number 5 (2 clips are set); the sound is skipped"));
    EXPECT_FALSE(game.Listen(3).silent()) << "an unknown number leaves the sound playing alone";
    EXPECT_EQ(audio.lastSound, 1);
}

TEST(AudioManager, ButtonsWithoutAManagerAreSilent) {
    SoundGame game;
    ASSERT_TRUE(game.h().LoadSceneText(Scene({Button("A", 2)})));
    EXPECT_FALSE(AudioManager::instance);
    Press(game.h(), "A");
    EXPECT_TRUE(game.Listen(3).silent());
    EXPECT_EQ(game.h().log().CountContaining("rror"), 0);
}

// The pages' part of the music: the failed page mutes it, the menu leaves it as it is, the shop
// unmutes it; the music never stops, so it comes back where it would have been.
TEST(AudioManager, FromTheFailedPageTheMenuIsSilentUntilTheShopOpens) {
    SoundGame game;
    ASSERT_TRUE(game.h().LoadSceneText(
        Scene({Manager("Audio", game.Tone("music", 300.0f, 10.0f), json::array())}), "LevelFailed"));
    AudioManager& audio = *AudioManager::instance;
    EXPECT_FALSE(game.Listen(6).silent());
    audio.StopMusic(true);
    game.Listen(1);  // the device fades a change of gain in over a few milliseconds
    EXPECT_TRUE(game.Listen(6).silent());

    ASSERT_TRUE(game.h().LoadSceneText(Scene({{{"name", "Menu"}}}), "Menu"));
    const float before = audio.musicSource()->time();
    EXPECT_TRUE(game.Listen(30).silent());
    EXPECT_TRUE(audio.musicSource()->isPlaying());
    EXPECT_NEAR(audio.musicSource()->time(), before + 0.5f, 0.02f);

    ASSERT_TRUE(game.h().LoadSceneText(Scene({{{"name", "Shop"}}}), "WeaponSelection"));
    audio.StopMusic(false);
    const soundtest::Heard shop = game.Listen(6);
    EXPECT_NEAR(shop.hz, 300.0, 15.0);
    EXPECT_GT(audio.musicSource()->time(), before + 0.5f);
    EXPECT_FALSE(audio.musicMuted);
}

TEST(AudioManager, TheStartSceneMusicLoopsOnSourceOneAndEffectsPlayOnSourceTwo) {
    SoundGame game(SoundGame::ContentKind::Build);
    ASSERT_TRUE(game.h().LoadScene("Start")) << game.h().lastError();
    AudioManager& audio = *AudioManager::instance;
    ASSERT_EQ(audio.Sources.size(), 3u);
    EXPECT_TRUE(audio.musicSource()->loop);
    EXPECT_FALSE(audio.musicSource()->clip.empty());
    EXPECT_FALSE(game.Listen(10).silent());
    EXPECT_TRUE(audio.musicSource()->isPlaying());
    EXPECT_FALSE(audio.effectsSource()->isPlaying());

    // Every sound number the pages play has its clip.
    for (int sound = 2; sound <= 6; ++sound) {
        audio.PlaySound(sound);
        game.h().Step(1);
        EXPECT_TRUE(audio.effectsSource()->isPlaying()) << "sound " << sound;
    }
    ASSERT_TRUE(game.h().LoadScene("Menu")) << game.h().lastError();
    EXPECT_EQ(AudioManager::instance.Get(), &audio);
    EXPECT_EQ(game.h().log().CountContaining("rror"), 0);
}

// Both persistence components keep their object through a scene load; an object without one goes.
TEST(Persistence, DontDestroyAndDontDestroyOnLoadKeepTheirObject) {
    SoundGame game;
    ASSERT_TRUE(game.h().LoadSceneText(
        Scene({{{"name", "Kept"}, {"components", {{{"type", "DontDestroy"}}}}},
               {{"name", "KeptToo"}, {"components", {{{"type", "DontDestroyOnLoad"}}}}},
               {{"name", "Gone"}}}),
        "Menu"));
    ASSERT_TRUE(game.h().LoadSceneText(Scene({{{"name", "Next"}}}), "WeaponSelection"));
    game.h().Step(1);
    for (const auto& [name, kept] : {std::pair{"Kept", true}, {"KeptToo", true}, {"Gone", false}})
        EXPECT_EQ(game.h().world().FindByPath(name) != nullptr, kept) << name;
}

}  // namespace
