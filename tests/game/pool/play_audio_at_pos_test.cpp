// One-shot sounds at a position, heard through the loopback mix: where they sound from, how long
// their sound object stays out, and what happens when every sound object is busy.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/pool/mirr_object_pool.h"
#include "game/pool/play_audio_at_pos.h"
#include "tests/game/shell/sound_game.h"

namespace {

using engine::AudioSource;
using engine::GameObject;
using engine::Vector3;
using game::MirrObjectPool;
using game::PlayAudioAtPos;
using nlohmann::json;

// A mission-like scene: a listener at the origin looking down +Z (so +X is to its right) and a pool
// whose entry 0 holds `sounds` temporary sound objects.
class OneShot : public ::testing::Test {
protected:
    // Without a pool only the listener is loaded and the number of sounds is not used. Otherwise
    // that number is the size of the ring, and so decides how many sounds can be out before one is
    // taken over.
    void Load(int sounds, bool withPool = true) {
        game_.Prefab("Sound",
                     R"({"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
                                  {"type": "TempAudioTimer", "aSource": "."}]})");
        json objects = {{{"name", "Ears"}, {"components", {{{"type", "AudioListener"}}}}}};
        if (withPool)
            objects.push_back(
                {{"name", "Pool"},
                 {"components",
                  {{{"type", "MirrObjectPool"},
                    {"objRegistry", {{{"template", "prefabs/Sound.json"}, {"poolSize", sounds}}}}}}}});
        ASSERT_TRUE(game_.h().LoadSceneText(json{{"objects", objects}}.dump())) << game_.h().lastError();
        // The pool makes its copies when it starts, so a frame must pass before SoundObject or
        // Play can find any.
        game_.h().Step(1);
    }
    // The defaults give a sound 2 units ahead with a blend of 0, which is heard equally on both
    // sides. Volume, pitch and minimum distance are fixed at 1, so a test that needs other values
    // calls PlayClipAt itself.
    static AudioSource* Play(const engine::AssetPath& clip, Vector3 at = {0, 0, 2}, float blend = 0.0f,
                             float maxDistance = 500.0f) {
        return PlayAudioAtPos::PlayClipAt(clip, at, 1.0f, blend, 1.0f, 1.0f, maxDistance);
    }
    GameObject* SoundObject(int index) {
        return MirrObjectPool::instance->objRegistry[0].pooledObjs[index].Get();
    }

    soundtest::SoundGame game_;
};

TEST_F(OneShot, TheSourceIsSetUpAsAskedAndPlaysAtThePlace) {
    const engine::AssetPath clip = game_.Tone("beep", 500.0f, 1.0f);
    Load(2);
    // The numbers all differ from one another, so two arguments passed on in the wrong order would
    // fail a check below.
    AudioSource* source = PlayAudioAtPos::PlayClipAt(clip, {3, 1, 4}, 0.5f, 0.25f, 1.5f, 2.0f, 40.0f);
    ASSERT_TRUE(source);
    GameObject* obj = source->gameObject();
    EXPECT_EQ(obj, SoundObject(0));
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(obj->transform()->position(), Vector3(3, 1, 4));
    EXPECT_NEAR(engine::Math::Angle(obj->transform()->rotation(), engine::Quaternion(1, 0, 0, 0)), 0.0f,
                1e-3f);
    EXPECT_EQ(source->clip, clip);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_FLOAT_EQ(source->spatialBlend, 0.25f);
    EXPECT_FLOAT_EQ(source->pitch, 1.5f);
    EXPECT_FLOAT_EQ(source->minDistance, 2.0f);
    EXPECT_FLOAT_EQ(source->maxDistance, 40.0f);
    EXPECT_TRUE(source->isPlaying());
    // A 500 Hz tone at pitch 1.5 sounds at 750 Hz. This is measured in the mix, so it shows that
    // the setting reaches the sound and is not merely stored.
    EXPECT_NEAR(game_.Listen(6).hz, 750.0, 30.0) << "heard at its pitch";
}

// The sound object goes back to the pool when its clip's length of game time has passed, however
// long the game was paused in between.
TEST_F(OneShot, ATwoSecondClipsObjectSwitchesOffTwoSecondsOfGameTimeLater) {
    const engine::AssetPath clip = game_.Tone("two", 500.0f, 2.0f);
    Load(4);
    // Both passes use the same later timing, so the pause must add nothing to the countdown. The
    // second pass gets the next object of the ring, as the first is not handed out again until the
    // ring comes round.
    for (const float paused : {0.0f, 5.0f}) {
        SCOPED_TRACE(testing::Message() << "paused for " << paused << " s");
        GameObject* obj = Play(clip)->gameObject();
        EXPECT_FALSE(game_.Listen(6).silent());
        // The sound itself plays on in real time; only its object's countdown waits.
        engine::Time::SetTimeScale(0.0f);
        game_.h().Simulate(paused);
        EXPECT_TRUE(obj->activeSelf());
        // Restored before the countdown is measured, and also because the scale is shared and
        // would otherwise stay at zero for later tests.
        engine::Time::SetTimeScale(1.0f);
        game_.h().Simulate(1.8f);
        EXPECT_TRUE(obj->activeSelf());
        // The two runs make 1.95 s, and the frames spent in Listen carry the total past 2. That
        // brackets the switch-off closely: still out before this line, gone after it.
        game_.h().Simulate(0.15f);
        EXPECT_FALSE(obj->activeSelf());
        EXPECT_EQ(obj->transform()->parent(), MirrObjectPool::instance->transform()) << "still the pool's";
        EXPECT_TRUE(game_.Listen(3).silent());
    }
}

// With every sound object busy the oldest is taken over; its old countdown must not cut the new sound.
TEST_F(OneShot, ANewSoundTakesOverTheOldestObjectAndKeepsItsOwnLength) {
    const engine::AssetPath shortClip = game_.Tone("short", 440.0f, 1.0f);
    const engine::AssetPath longClip = game_.Tone("long", 1200.0f, 2.0f);
    // A pool of one leaves the second sound no choice but to take the object that is still
    // playing.
    Load(1);
    AudioSource* first = Play(shortClip);
    game_.h().Simulate(0.5f);
    AudioSource* second = Play(longClip);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->clip, longClip);

    // 0.5 + 0.6 = 1.1 s after the first sound began, past its length of 1 s. A countdown left over
    // from it would have switched the object off by now, 0.6 s into a sound of 2 s.
    game_.h().Simulate(0.6f);  // past the end of the first sound's time
    EXPECT_TRUE(second->gameObject()->activeSelf());
    EXPECT_NEAR(game_.Listen(6).hz, 1200.0, 40.0);
    game_.h().Simulate(1.4f);
    EXPECT_FALSE(second->gameObject()->activeSelf());
}

TEST_F(OneShot, ThePositionAndBlendDecideWhereItIsHeard) {
    // The clip is short so that each case can finish before the next begins.
    const engine::AssetPath clip = game_.Tone("tick", 700.0f, 0.3f);
    Load(4);
    enum class Side { Right, Left, Centre, Silent };
    struct Case {
        Vector3 at;
        float blend, maxDistance;
        Side side;
    };
    const Case cases[] = {
        {{10, 0, 0}, 1.0f, 500.0f, Side::Right},
        {{-10, 0, 0}, 1.0f, 500.0f, Side::Left},
        {{10, 0, 0}, 0.0f, 500.0f, Side::Centre},
        {{0, 0, 60}, 1.0f, 50.0f, Side::Silent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at x " << c.at.x << ", z " << c.at.z << ", blend " << c.blend);
        ASSERT_TRUE(Play(clip, c.at, c.blend, c.maxDistance));
        const soundtest::Heard heard = game_.Listen(6);
        switch (c.side) {
            case Side::Right:
                EXPECT_GT(heard.right, 2.0 * heard.left);
                break;
            case Side::Left:
                EXPECT_GT(heard.left, 2.0 * heard.right);
                break;
            case Side::Centre:
                // The tolerance is 5 percent of the level heard, so the check does not depend on
                // how loud the mix is.
                EXPECT_NEAR(heard.left, heard.right, 0.05 * heard.level());
                break;
            case Side::Silent:
                EXPECT_TRUE(heard.silent());
                break;
        }
        // Silence would satisfy the centre case, where 0 is near 0, so cases that should be heard
        // must also prove that they are.
        if (c.side != Side::Silent) {
            EXPECT_FALSE(heard.silent());
        }
        // Lets the 0.3 s clip run out, or its tail would be mixed into the next case and blur the
        // sides.
        game_.h().Simulate(0.3f);
    }
}

TEST_F(OneShot, NothingPlaysWithoutAClipOrWithoutAPool) {
    const engine::AssetPath clip = game_.Tone("beep", 500.0f, 0.5f);
    Load(2);
    EXPECT_EQ(Play({}), nullptr);
    // The clip is checked before the pool is asked. In the other order a sound that cannot play
    // would still use up a place in the ring and might cut off one that is playing.
    EXPECT_EQ(MirrObjectPool::instance->objRegistry[0].nextActive, 0) << "no sound object was taken";
    EXPECT_EQ(Play({"audio/none.wav"}), nullptr);
    EXPECT_EQ(game_.h().log().Count("Audio clip \"audio/none.wav\" is not in the content"), 1);
    EXPECT_EQ(MirrObjectPool::instance->objRegistry[0].nextActive, 0);

    // Loading a scene without a pool must also clear the instance left by the previous scene; the
    // message below can only appear if it did.
    Load(0, false);
    EXPECT_EQ(Play(clip), nullptr);
    EXPECT_TRUE(game_.h().log().Contains(
        "PlayAudioAtPos: there is no MirrObjectPool in the scene; \"audio/beep.wav\" is not played"));
    // The null result alone would not rule out a sound started some other way, so the mix is
    // listened to as well.
    EXPECT_TRUE(game_.Listen(3).silent());
}

TEST(OneShotContent, AMissionScenePlaysItsSoundsOnThePool) {
    soundtest::SoundGame game(soundtest::SoundGame::ContentKind::Build);
    // The chosen and unlocked levels are set before the load, so the scene finds them when it
    // starts.
    game.h().prefs().SetInt("SelectedLevel", 2);
    game.h().prefs().SetInt("LevelsUnlocked", 2);
    ASSERT_TRUE(game.h().LoadScene("Theme2")) << game.h().lastError();
    game.h().Step(1);
    AudioSource* source =
        PlayAudioAtPos::PlayClipAt({"audio/jump.wav"}, {0, 1, 0}, 1.0f, 0.0f, 1.0f, 1.0f, 500.0f);
    ASSERT_TRUE(source);
    EXPECT_FALSE(game.Listen(6).silent());
    // The parent shows that the sound came from the scene's own pool and not from an object made
    // for it.
    EXPECT_EQ(source->gameObject()->transform()->parent(), MirrObjectPool::instance->transform());
    EXPECT_EQ(game.h().log().CountContaining("rror"), 0);
}

}  // namespace
