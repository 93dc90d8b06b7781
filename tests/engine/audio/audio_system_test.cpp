// Everything at once: master volume, pausing all sound, and the audio clock that counts rendered
// samples so headless runs are the same every time.
#include "tests/engine/audio/audio_fixture.h"

#include "engine/core/time.h"

namespace audiotest {
namespace {

using engine::AudioSource;
namespace AudioSystem = engine::AudioSystem;

class AudioSystemTest : public AudioTest {};

TEST_F(AudioSystemTest, MasterVolumeScalesTheWholeMix) {
    AudioSource* s = Source(Clip("tone.wav", Tone(440, 5.0f)));
    s->Play();
    const double full = Hear(3).both();
    for (float volume : {0.5f, 0.2f, 0.0f}) {
        SCOPED_TRACE(volume);
        AudioSystem::SetMasterVolume(volume);
        Run(1);  // the device glides to a new gain over one mix, without a click
        EXPECT_NEAR(Hear(3).both(), full * volume, 1e-3);
        EXPECT_TRUE(s->isPlaying());
    }
    AudioSystem::SetMasterVolume(1.0f);
    Run(1);
    EXPECT_NEAR(Hear(3).both(), full, 1e-3);
}

TEST_F(AudioSystemTest, PauseHoldsEverySourceButThoseThatIgnoreIt) {
    const engine::AssetPath tone = Clip("tone.wav", Tone(440, 5.0f));
    AudioSource* game = Source(tone);
    AudioSource* menu = Source(tone);
    menu->ignoreListenerPause = true;
    game->Play();
    Run(6);

    AudioSystem::SetPaused(true);
    const float heldAt = game->time();
    menu->Play();
    AudioSource* late = Source(tone);
    late->Play();  // started during the pause: waits for its end
    const double menuAlone = Hear(6).both();
    EXPECT_GT(menuAlone, 0.2);
    EXPECT_EQ(game->time(), heldAt);
    EXPECT_EQ(late->time(), 0.0f);
    EXPECT_TRUE(game->isPlaying()) << "held, not stopped";
    menu->Stop();
    EXPECT_LT(Hear(2).both(), kSilent);

    const double clockBefore = AudioSystem::time();
    Run(6);
    EXPECT_NEAR(AudioSystem::time() - clockBefore, 0.1, 1e-9) << "the clock runs through a pause";

    AudioSystem::SetPaused(false);
    EXPECT_GT(Hear(6).both(), 0.3) << "both resume";
    EXPECT_NEAR(game->time(), heldAt + 0.1f, 1e-3);
    EXPECT_NEAR(late->time(), 0.1f, 1e-3);
}

TEST_F(AudioSystemTest, TheClockCountsRenderedSamples) {
    EXPECT_EQ(AudioSystem::time(), 0.0);
    Run(1);
    harness_.Step(1);
    EXPECT_DOUBLE_EQ(engine::Time::audioTime(), 1.0 * kFrameSamples / kRate)
        << "the frame sees what was rendered before it";
    EXPECT_DOUBLE_EQ(AudioSystem::time(), 2.0 * kFrameSamples / kRate);

    engine::Time::SetTimeScale(0.0f);  // game time stops; the audio clock does not
    harness_.Step(58);
    EXPECT_DOUBLE_EQ(AudioSystem::time(), 1.0);
    engine::Time::SetTimeScale(1.0f);

    // Frames of any length add up to the samples of their total, without drift.
    for (int i = 0; i < 7; ++i) harness_.engine().Frame(0.013f);
    EXPECT_EQ(audio_.LastMix().size() / 2, 624u);
    EXPECT_NEAR(AudioSystem::time(), 1.0 + 7 * 0.013, 0.5 / kRate);
}

// The same frames give the same mix, bit for bit.
std::vector<float> RunScene() {
    std::vector<float> mix;
    const auto dir = MakeContentDir();
    {
        test::Harness h(test::HarnessOptions{.registerTypes = engine::RegisterAudioTypes, .contentDir = dir});
        engine::AudioModule audio(engine::AudioSettings{.headless = true, .sampleRate = kRate});
        h.engine().AddModule(&audio);
        std::ofstream(dir / "tone.wav", std::ios::binary) << EncodeWav(Tone(330, 0.3f), 1, 22050);
        auto* l = engine::GameObject::Create("Ears")->AddComponent<engine::AudioListener>();
        l->transform()->SetEulerAngles({0, 30, 0});
        for (int i = 0; i < 4; ++i) {
            auto* s = engine::GameObject::Create("S")->AddComponent<engine::AudioSource>();
            s->clip = {"tone.wav"};
            s->spatialBlend = 0.25f * i;
            s->pitch = 0.8f + 0.1f * i;
            s->loop = i % 2 == 0;
            s->transform()->SetPosition({float(i) - 2.0f, 0, 3});
            s->PlayScheduled(0.05 * i);
        }
        for (int f = 0; f < 40; ++f) {
            h.Step(1);
            mix.insert(mix.end(), audio.LastMix().begin(), audio.LastMix().end());
        }
        h.engine().RemoveModule(&audio);
    }
    std::filesystem::remove_all(dir);
    return mix;
}

TEST(AudioDeterminism, TheSameRunMixesTheSameSamples) {
    const std::vector<float> first = RunScene();
    const std::vector<float> second = RunScene();
    ASSERT_EQ(first.size(), 40u * kFrameSamples * 2);
    EXPECT_GT(Measure(first).both(), 0.1);
    EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace audiotest
