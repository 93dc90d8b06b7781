// Sound in space, through the loopback mix: linear roll-off between the distances, the blend between
// flat and positioned sound, and panning by the side the listener hears a source on.
#include "tests/engine/audio/audio_fixture.h"

namespace audiotest {
namespace {

using engine::AudioSource;
using engine::Vector3;

// LevelOf plays the shared tone from a new source at a given place, measures three frames and
// removes the source again, so one listener can serve many measurements in turn. Distances and
// blends are judged as ratios to a reference level, sides by comparing the channels, and Doppler
// by counting sign changes. The tests with movement step the frames themselves, since position has
// to change between them.
class AudioSpatial : public AudioTest {
protected:
    // The tone lasts 5 s, far longer than any measurement here, so no case runs off its end.
    AudioSpatial() { tone_ = Clip("tone.wav", Tone(440, 5.0f)); }

    Levels LevelOf(Vector3 position, float blend, float minDistance = 2.0f, float maxDistance = 10.0f) {
        AudioSource* s = Source(tone_, position, blend);
        s->minDistance = minDistance;
        s->maxDistance = maxDistance;
        s->Play();
        const Levels l = Hear(3);
        engine::Destroy(s->gameObject());
        // One frame after the destruction keeps what is left of this source out of the next
        // measurement.
        Run(1);
        return l;
    }

    engine::AssetPath tone_;
};

TEST_F(AudioSpatial, LinearRollOffFromMinimumToMaximumDistance) {
    Listener();
    // At 1 the source is inside the minimum distance of 2, where nothing is taken off yet.
    const double full = LevelOf({0, 0, 1}, 1.0f).both();
    ASSERT_GT(full, 0.1);
    struct Case {
        float distance;
        double expected;
    };
    // Expected is (10 - distance) / (10 - 2), held between 0 and 1: at 4 that is 6 / 8 = 0.75, at
    // 9 it is 1 / 8. The cases at 2 and 10 sit on the two ends, and 30 shows that the gain stays
    // at zero beyond.
    for (const Case& c :
         {Case{2, 1.0}, Case{4, 0.75}, Case{6, 0.5}, Case{9, 0.125}, Case{10, 0.0}, Case{30, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.distance);
        EXPECT_NEAR(LevelOf({0, 0, c.distance}, 1.0f).both() / full, c.expected, 0.01);
    }
}

TEST_F(AudioSpatial, SpatialBlendMixesFlatAndPositionedSound) {
    Listener();
    const double flat = LevelOf({0, 0, 1}, 0.0f).both();
    EXPECT_NEAR(LevelOf({0, 0, 50}, 0.0f).both() / flat, 1.0, 0.01) << "flat sound ignores distance";
    EXPECT_LT(LevelOf({0, 0, 50}, 1.0f).both(), kSilent) << "positioned sound beyond its maximum distance";
    // At 50 the positioned share is silent, so only the flat share is left. The bounds allow for a
    // blend near 0.5 but not for an equal-power one, which would give 0.707.
    const double half = LevelOf({0, 0, 50}, 0.5f).both() / flat;
    EXPECT_GT(half, 0.35);
    EXPECT_LT(half, 0.65);
}

TEST_F(AudioSpatial, ASourceIsHeardOnTheListenersSide) {
    struct Case {
        const char* name;
        float listenerYaw;
        Vector3 source;
        // Not read for the source straight ahead, which the loop recognises by its yaw and
        // position and checks for balance instead.
        bool right;
    };
    const Case cases[] = {
        {"to the right", 0, {5, 0, 0}, true},
        {"to the left", 0, {-5, 0, 0}, false},
        {"ahead and right", 0, {3, 0, 3}, true},
        {"right of a listener turned round", 180, {5, 0, 0}, false},
        {"ahead of a listener turned right", 90, {5, 0, 0}, false},  // then +X is ahead: centred
        {"left of a listener turned right", 90, {0, 0, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::AudioListener* listener = Listener({0, 0, 0}, c.listenerYaw);
        // With a range of 1 to 100 a source at 5 keeps about 96% of its level, so the channels
        // differ by panning and not by roll-off.
        const Levels l = LevelOf(c.source, 1.0f, 1.0f, 100.0f);
        if (c.listenerYaw == 90 && c.source.x > 0)
            EXPECT_NEAR(l.left, l.right, 1e-3);
        else if (c.right)
            EXPECT_GT(l.right, 2 * l.left);
        else
            EXPECT_GT(l.left, 2 * l.right);
        // Leaves the next case with its own listener only.
        engine::Destroy(listener->gameObject());
    }
}

TEST_F(AudioSpatial, SourcesAndListenerAreFollowedEveryFrame) {
    engine::AudioListener* listener = Listener();
    AudioSource* s = Source(tone_, {5, 0, 0}, 1.0f);
    s->maxDistance = 100.0f;
    s->Play();
    Levels l = Hear(3);
    EXPECT_GT(l.right, 2 * l.left);

    s->transform()->SetPosition({-5, 0, 0});
    Run(1);  // the move shows from the frame after
    l = Hear(3);
    EXPECT_GT(l.left, 2 * l.right);

    // The source stays at -5, which is now 5 to the right of the listener, so this passes only if
    // the listener's own movement is followed.
    listener->transform()->SetPosition({-10, 0, 0});  // now the source is on the right again
    Run(1);
    l = Hear(3);
    EXPECT_GT(l.right, 2 * l.left);
}

TEST_F(AudioSpatial, AMovingSourceIsShiftedByDoppler) {
    Listener();
    const engine::AssetPath tone = Clip("tone1k.wav", Tone(1000, 5.0f));
    struct Case {
        const char* name;
        float speed;  // toward the listener
        float dopplerLevel;
        double hz;
        int shiftAt = -1;  // the frame the world's origin moves, listener and source alike
    };
    // Approaching at 40 gives 1000 * 343.3 / 303.3, about 1132 Hz, and receding about 896 Hz, both
    // well outside the 10 Hz tolerance around 1000.
    const Case cases[] = {
        {"approaching", 40, 1, 1000 * 343.3 / (343.3 - 40)},
        {"receding", -40, 1, 1000 * 343.3 / (343.3 + 40)},
        {"approaching without Doppler", 40, 0, 1000},
        // The shift is no jump: the pitch holds through it.
        {"approaching across an origin shift", 40, 1, 1000 * 343.3 / (343.3 - 40), 6},
    };
    const Vector3 shift{-700.0f, 0.0f, 300.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource* s = Source(tone, {0, 0, 30}, 1.0f);
        s->maxDistance = 100.0f;
        s->dopplerLevel = c.dopplerLevel;
        s->Play();
        std::vector<float> mix;
        Vector3 origin{0.0f};
        for (int f = 0; f < 12; ++f) {
            if (f == c.shiftAt) {
                // Comes before this frame's SetPosition, which then adds the same shift: relative
                // to the listener the source still moves 40 / 60 = 0.67. Taken as movement, the
                // shift would be some 760 in a single frame.
                harness_.engine().ShiftOrigin(shift);
                origin = shift;
            }
            s->transform()->SetPosition(origin + Vector3(0, 0, 30 - c.speed * (f + 1) / 60.0f));
            const std::vector<float> frame = Run(1);
            // Leaves out the first two frames, while the movement is just starting. The other ten
            // are 1/6 s, where one crossing more or less changes the result by 3 Hz.
            if (f >= 2) mix.insert(mix.end(), frame.begin(), frame.end());
        }
        EXPECT_NEAR(CrossingsPerSecond(mix) / 2.0, c.hz, 10.0);
        engine::Destroy(s->gameObject());
        Run(1);
        // Brings the listener back to the origin, where a following case expects it.
        if (c.shiftAt >= 0) harness_.engine().ShiftOrigin(-shift);
    }
}

}  // namespace
}  // namespace audiotest
