// Playback through the loopback mix: what a source plays is heard, for as long as it should be, at
// the speed and from the position it should be.
#include "tests/engine/audio/audio_fixture.h"

#include "engine/core/world.h"

namespace audiotest {
namespace {

using engine::AudioSource;

// Each test writes a clip, drives a source through its public calls and steps whole frames of 1/60
// s (800 samples), then judges the returned mix by its RMS level or its sign changes, next to what
// isPlaying and time report. State changes take effect in the mix only as frames run, so every
// call is followed by Run or Hear before sound is measured. Tests that loop over cases keep the
// earlier sources alive, so a source has to be stopped or have run out before the next case, or
// both would be in the mix.
class AudioPlayback : public AudioTest {};

TEST_F(AudioPlayback, APlayingClipIsHeardFlatUntilStopped) {
    AudioSource* s = Source(Clip("tone.wav", Tone(440, 2.0f)));
    s->Play();
    const Levels playing = Hear(10);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(playing.both(), 0.2);
    EXPECT_NEAR(playing.left, playing.right, 1e-3) << "a 2D sound is centred";
    // Ten frames are 8000 samples, or 0.1667 s. The tolerance of 1 ms is far below a frame, so a
    // position that lags by one frame fails.
    EXPECT_NEAR(s->time(), 10.0f / 60.0f, 1e-3);

    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    // The limit leaves no room for a tail: a single sample of 0.01 among these 4000 already gives
    // an RMS of about 0.00016, above kSilent.
    EXPECT_LT(Hear(5).both(), kSilent);
    EXPECT_EQ(audio_.VoiceCount(), 0);
}

TEST_F(AudioPlayback, AClipEndsOnItsOwnUnlessItLoops) {
    const engine::AssetPath clip = Clip("short.wav", Tone(440, 0.1f));
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        AudioSource* s = Source(clip);
        s->loop = loop;
        s->Play();
        // The 0.1 s tone holds 44 whole cycles of 440 Hz, so the looping case joins end to start
        // without a jump.
        Run(30);  // half a second: five times the clip
        EXPECT_EQ(s->isPlaying(), loop);
        const Levels after = Hear(3);
        if (loop)
            EXPECT_GT(after.both(), 0.2);
        else
            EXPECT_LT(after.both(), kSilent);
        // The looping source would never end by itself and would still hold its voice at the count
        // below.
        s->Stop();
    }
    EXPECT_EQ(audio_.VoiceCount(), 0) << "finished voices are given back";
}

TEST_F(AudioPlayback, PitchChangesFrequencyAndLength) {
    const engine::AssetPath clip = Clip("tone1k.wav", Tone(1000, 0.5f));
    struct Case {
        float pitch;
        double hz;
        double seconds;
    };
    // Length goes as 0.5 s divided by pitch, frequency as 1000 Hz times pitch: at 0.5 the clip
    // lasts 1 s at 500 Hz.
    for (const Case& c : {Case{0.5f, 500, 1.0}, Case{1.0f, 1000, 0.5}, Case{2.0f, 2000, 0.25}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
        AudioSource* s = Source(clip);
        s->pitch = c.pitch;
        s->Play();
        // At 1.5 s the run outlasts the slowest case, so each mix holds the clip's end and its
        // source is done before the next case starts.
        const std::vector<float> mix = Run(90);
        // The first 12 frames are 0.2 s, shorter than the 0.25 s of the fastest case, so no
        // silence after the end lowers the crossing count. The factor 2 is for the interleaved
        // channels.
        const std::vector<float> start(mix.begin(), mix.begin() + 12 * kFrameSamples * 2);
        EXPECT_NEAR(CrossingsPerSecond(start) / 2.0, c.hz, c.hz * 0.03);
        int heardFrames = 0;
        for (int f = 0; f < 90; ++f) {
            const std::vector<float> frame(mix.begin() + f * kFrameSamples * 2,
                                           mix.begin() + (f + 1) * kFrameSamples * 2);
            // A frame counts as heard even if the clip ends partway through it, hence the
            // tolerance of one and a half frames below.
            if (Measure(frame).both() > kSilent) ++heardFrames;
        }
        EXPECT_NEAR(heardFrames / 60.0, c.seconds, 1.5 / 60.0);
        EXPECT_FALSE(s->isPlaying());
    }
}

// Half a second of silence, then half a second of tone: where playback is shows in what is heard.
std::vector<int16_t> SilenceThenTone() {
    // 24000 zero samples, then 24000 of tone: a clip of 1 s whose sound begins at frame 30.
    std::vector<int16_t> s(kRate / 2, 0);
    const std::vector<int16_t> tone = Tone(440, 0.5f);
    s.insert(s.end(), tone.begin(), tone.end());
    return s;
}

TEST_F(AudioPlayback, MutingKeepsThePlaybackPosition) {
    AudioSource* s = Source(Clip("late.wav", SilenceThenTone()));
    s->mute = true;
    s->Play();
    // 36 frames reach 0.6 s, so the last six would be loud if mute did not work.
    EXPECT_LT(Hear(36).both(), kSilent) << "muted through the start of the tone";
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.6f, 1.0f / 60.0f);

    s->mute = false;
    // Had muting held the position, these six frames would play the clip's first 0.1 s, which is
    // silence.
    EXPECT_GT(Hear(6).both(), 0.2) << "unmuted in the tone: playback went on while muted";
    // 36 + 6 + 24 frames make 1.1 s, just past the end of the 1 s clip.
    Run(24);
    EXPECT_FALSE(s->isPlaying()) << "and ends on time";
}

TEST_F(AudioPlayback, TimeSeeksBeforeOrDuringPlay) {
    const engine::AssetPath clip = Clip("late.wav", SilenceThenTone());
    struct Case {
        const char* name;
        bool seekBeforePlay, seekAfterPlay;
        bool heard;
    };
    // 0.6 s lies 0.1 s into the tone, so three frames there are loud, while three from the start
    // are silent. The first case proves that the silence is really heard when nothing seeks.
    for (const Case& c :
         {Case{"from the start", false, false, false}, Case{"seek, then play", true, false, true},
          Case{"play, then seek", false, true, true}}) {
        SCOPED_TRACE(c.name);
        AudioSource* s = Source(clip);
        if (c.seekBeforePlay) s->SetTime(0.6f);
        s->Play();
        if (c.seekAfterPlay) s->SetTime(0.6f);
        EXPECT_EQ(Hear(3).both() > 0.2, c.heard);
        s->Stop();
    }
}

TEST_F(AudioPlayback, PauseHoldsThePositionAndPlayOrUnPauseResume) {
    const engine::AssetPath clip = Clip("long.wav", Tone(440, 2.0f));
    const engine::AssetPath other = Clip("other.wav", Tone(660, 2.0f));
    enum class Then { UnPause, Play, PlayAnotherClip };
    struct Case {
        const char* name;
        Then then;
        float expectedTime;  // after resuming and 0.1 s more
    };
    for (const Case& c :
         {Case{"UnPause resumes", Then::UnPause, 0.4f}, Case{"Play resumes", Then::Play, 0.4f},
          Case{"Play with another clip starts it", Then::PlayAnotherClip, 0.1f}}) {
        SCOPED_TRACE(c.name);
        AudioSource* s = Source(clip);
        s->Play();
        Run(18);
        s->Pause();
        const float pausedAt = s->time();
        EXPECT_NEAR(pausedAt, 0.3f, 1e-3);
        EXPECT_LT(Hear(30).both(), kSilent);
        EXPECT_FALSE(s->isPlaying());
        // Compared exactly: 30 paused frames must not move the position at all.
        EXPECT_EQ(s->time(), pausedAt);

        if (c.then == Then::UnPause) s->UnPause();
        // The clip is changed before Play, because the same call is expected to resume from 0.3 s
        // when the clip is unchanged and to start from 0 when it is another one.
        if (c.then == Then::PlayAnotherClip) s->clip = other;
        if (c.then != Then::UnPause) s->Play();
        EXPECT_GT(Hear(6).both(), 0.2);
        EXPECT_NEAR(s->time(), c.expectedTime, 1e-3);
        // The 2 s clip would otherwise run on and break the silence check of the next case.
        s->Stop();
    }
}

TEST_F(AudioPlayback, OneShotsOverlapScaleAndStopWithTheirSource) {
    const engine::AssetPath shot = Clip("shot.wav", Tone(440, 1.0f));
    AudioSource* s = Source({});
    s->PlayOneShot(shot);
    // The reference for the ratios below. Each later measurement also covers the first three
    // frames of the shot, so the same samples are compared.
    const double one = Hear(3).both();
    EXPECT_GT(one, 0.2);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->clip.empty()) << "a one-shot leaves the clip alone";

    // The shot lasts 1 s and only 0.05 s of it has played, so without Stop it would add to the
    // next measurement.
    s->Stop();
    s->PlayOneShot(shot, 0.5f);
    EXPECT_NEAR(Hear(3).both() / one, 0.5, 0.01);

    s->Stop();
    s->PlayOneShot(shot);
    s->PlayOneShot(shot);
    // Equal samples started together double the amplitude; had they started apart, the level would
    // in general fall short of 2. Two peaks of 16000 make 32000, still within the 16-bit range.
    EXPECT_NEAR(Hear(3).both() / one, 2.0, 0.02) << "two in phase add up";

    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_LT(Hear(2).both(), kSilent);
}

TEST_F(AudioPlayback, ScheduledStartsLandOnTheirSample) {
    // A flat clip starts with a step, so its first sample in the mix is easy to find.
    const engine::AssetPath click = Clip("click.wav", std::vector<int16_t>(kRate / 100, 8000));
    AudioSource* a = Source(click);
    AudioSource* b = Source(click);
    // Moves the clock off zero, so that start times must be taken against the clock and not
    // against the start of the mix.
    Run(3);
    const double now = engine::AudioSystem::time();
    EXPECT_DOUBLE_EQ(now, 3.0 * kFrameSamples / kRate);
    // Neither start falls on a frame border: 0.097 s is sample 4656, which is 656 samples into the
    // sixth frame, and 0.194 s is sample 9312, 512 into the twelfth.
    a->PlayScheduled(now + 0.097);
    b->PlayScheduled(now + 0.194);
    EXPECT_TRUE(a->isPlaying()) << "a scheduled source counts as playing";
    const std::vector<float> mix = Run(15);

    std::vector<long> starts;
    bool sounding = false;
    // Records each change from silence to sound on the left channel. The clicks last 480 samples
    // and start 4656 apart, so silence lies between them and each gives one start.
    for (size_t i = 0; i < mix.size() / 2; ++i) {
        const bool now = std::fabs(mix[2 * i]) > 1e-3f;
        if (now && !sounding) starts.push_back(static_cast<long>(i));
        sounding = now;
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[0], std::lround(0.097 * kRate), 1);
    EXPECT_NEAR(starts[1], std::lround(0.194 * kRate), 1);

    a->PlayScheduled(0.0);  // long past: at once
    EXPECT_GT(Measure(Run(1)).both(), 0.05);
}

TEST_F(AudioPlayback, DarkSourcesFallSilentAndPlayOnAwakeRestarts) {
    AudioSource* s = Source(Clip("long.wav", Tone(440, 2.0f)));
    engine::GameObject* go = s->gameObject();
    s->Play();
    Run(30);
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_LT(Hear(3).both(), kSilent);

    {
        engine::LogCapture log;
        // The capture lives only in this block, around this one call, so the count covers the
        // warning of this Play alone.
        s->Play();
        EXPECT_EQ(log.CountContaining("cannot play while it is disabled"), 1);
    }
    EXPECT_LT(Hear(3).both(), kSilent);

    go->SetActive(true);  // playOnAwake: plays again, from the start
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(Hear(3).both(), 0.2);
    // Three frames from zero are 0.05 s; a source that had merely been held would read about 0.55
    // s.
    EXPECT_NEAR(s->time(), 0.05f, 1e-3);

    engine::Destroy(go);
    EXPECT_LT(Hear(3).both(), kSilent);
    EXPECT_EQ(audio_.VoiceCount(), 0);
}

}  // namespace
}  // namespace audiotest
