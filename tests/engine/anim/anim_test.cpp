// Animation: sampling, once and looping playback, cross-fades, and animator transitions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/anim/anim.h"
#include "tests/support/harness.h"

namespace {

// Gives each test a content folder of its own making and a small rig, a root with one child, for
// the clips to move. The process id in the folder's name keeps test processes that run side by
// side apart; within one process each test removes the folder before the next writes it again.
class AnimTest : public ::testing::Test {
protected:
    AnimTest() {
        dir = std::filesystem::temp_directory_path() / ("cs-anim-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "animations");
        std::filesystem::create_directories(dir / "animators");
        // The content is written before the harness is created, which is handed the folder as its
        // contentDir.
        Write("build.json", R"({"scenes": []})");
        Write("animations/dip.json", R"({"name": "CameraJump", "wrap": "once", "tracks": [
            {"path": "Cam", "property": "localPosition", "keys": [[0, 0, 0, 0], [0.5, 0, -1, 0], [1, 0, 0, 0]]}]})");
        // Starts at x = 2, not 0, so a sample taken just after the wrap differs from an untouched
        // transform.
        Write("animations/sway.json", R"({"name": "Sway", "wrap": "loop", "tracks": [
            {"path": "Cam", "property": "localPosition", "keys": [[0, 2, 0, 0], [1, 4, 0, 0]]}]})");
        Write("animations/tilt.json", R"({"name": "Tilt", "wrap": "once", "tracks": [
            {"path": "Cam", "property": "localEulerAngles", "keys": [[0, 0, 0, 0], [1, 0, 0, 10]]}]})");
        // The Walk state loops a clip whose own wrap is "once". The way into Walk fades over 0.5 s
        // and the way back takes no time, so both kinds of transition are exercised.
        Write("animators/npc.json", R"({"parameters": ["Walk"], "default": "Idle",
            "states": [{"name": "Idle", "clip": "animations/sway.json"}, {"name": "Walk", "clip": "animations/dip.json", "loop": true}],
            "transitions": [{"from": "Idle", "to": "Walk", "when": {"Walk": true}, "fade": 0.5},
                            {"from": "Walk", "to": "Idle", "when": {"Walk": false}, "fade": 0}]})");
        h = std::make_unique<test::Harness>(
            test::HarnessOptions{.registerTypes = engine::RegisterAnimationTypes, .contentDir = dir});
        h->engine().AddModule(&module);
        root = engine::GameObject::Create("Rig");
        // The name is what the "path" of the clips' tracks refers to; under another name the
        // tracks would not find their target.
        cam = engine::GameObject::Create("Cam");
        cam->transform()->SetParent(root->transform(), false);
    }
    ~AnimTest() override {
        // The harness goes first, while the folder and the module still exist. Left to the
        // members' own order, module would be destroyed before h, whose engine was given its
        // address.
        h.reset();
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    float CamY() const { return cam->transform()->localPosition().y; }
    float CamX() const { return cam->transform()->localPosition().x; }

    std::filesystem::path dir;
    std::unique_ptr<test::Harness> h;
    engine::AnimationModule module;
    engine::GameObject* root;
    engine::GameObject* cam;
};

TEST_F(AnimTest, AClipPlayedOnceRunsToItsEndAndStops) {
    // The component is set up while its object is inactive, so that activation finds the clips and
    // settings in place. The other tests here do the same.
    root->SetActive(false);
    auto* anim = root->AddComponent<engine::Animation>();
    anim->clips = {{"animations/dip.json"}};
    anim->playAutomatically = false;
    root->SetActive(true);
    ASSERT_TRUE(anim->Play("CameraJump"));
    h->Simulate(0.5f);
    // The dip covers 1 unit in 0.5 s, about 2 units a second, so a tolerance of 0.04 forgives some
    // 0.02 s of timing.
    EXPECT_NEAR(CamY(), -1.0f, 0.04f);
    // 0.5 s and 0.6 s make 1.1 s, just past the clip's length of 1 s.
    h->Simulate(0.6f);
    EXPECT_FALSE(anim->IsPlaying("CameraJump"));
    EXPECT_NEAR(CamY(), 0.0f, 1e-5f);
    // A clip that was still writing its last key would pull y back from 5 to 0 in the next frame.
    cam->transform()->SetLocalPosition({0, 5, 0});
    h->Step();
    EXPECT_EQ(CamY(), 5.0f) << "a stopped clip leaves the transform alone";
}

TEST_F(AnimTest, LoopingWrapsAndSpeedScales) {
    root->SetActive(false);
    auto* anim = root->AddComponent<engine::Animation>();
    anim->clips = {{"animations/sway.json"}};
    anim->clip = "Sway";
    root->SetActive(true);  // plays automatically
    h->Simulate(1.25f);
    // 1.25 s wraps to 0.25 s in the one-second clip, and x is 2 + 0.25 * 2 = 2.5.
    EXPECT_NEAR(CamX(), 2.5f, 0.05f);
    (*anim)["Sway"]->speed = 2.0f;
    // At double speed 0.25 s moves the clip by 0.5 s, from 0.25 to 0.75, which gives x = 2 + 0.75
    // * 2 = 3.5.
    h->Simulate(0.25f);
    EXPECT_NEAR(CamX(), 3.5f, 0.05f);
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(AnimTest, CrossFadeBlendsTheWeights) {
    root->SetActive(false);
    auto* anim = root->AddComponent<engine::Animation>();
    anim->clips = {{"animations/sway.json"}, {"animations/dip.json"}};
    anim->clip = "Sway";
    root->SetActive(true);
    h->Step();
    anim->CrossFade("CameraJump", 0.5f);
    // Half of the 0.5 s fade, so the two weights meet at 0.5 each; the 0.3 s below takes it past
    // the end, where even a looping clip must have stopped.
    h->Simulate(0.25f);
    EXPECT_NEAR((*anim)["CameraJump"]->weight, 0.5f, 0.02f);
    EXPECT_NEAR((*anim)["Sway"]->weight, 0.5f, 0.02f);
    h->Simulate(0.3f);
    EXPECT_FALSE(anim->IsPlaying("Sway"));
    EXPECT_FALSE(anim->Play("Missing"));
    EXPECT_EQ(h->log().CountContaining("has no clip \"Missing\""), 1);
}

// A part resting a hair below 0 degrees reads back as 359.x; fading a clip in over it must blend
// from the small negative angle, not swing the part half a turn (a weapon rolled across the screen).
TEST_F(AnimTest, FadingInOverARestJustBelowZeroKeepsTheAngleSmall) {
    root->SetActive(false);
    auto* anim = root->AddComponent<engine::Animation>();
    anim->clips = {{"animations/tilt.json"}};
    anim->playAutomatically = false;
    root->SetActive(true);
    cam->transform()->SetLocalEulerAngles({-0.2f, -0.3f, -0.5f});
    ASSERT_GT(cam->transform()->localEulerAngles().z, 300.0f) << "the fixture needs a wrapped read-back";
    anim->CrossFade("Tilt", 1.0f);
    for (int i = 0; i < 30; ++i) {
        h->Step();
        // Halfway between a raw 359.5 and 5 lies 182.25, but between -0.5 and 5 only 2.25.
        // DeltaAngle turns the read-back into a signed angle, so the bound of 10, the clip's own
        // last angle, catches the long way round.
        const engine::Vector3 e = cam->transform()->localEulerAngles();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LT(std::fabs(engine::Math::DeltaAngle(0.0f, e[axis])), 10.0f) << "axis " << axis << " step " << i;
    }
}

TEST_F(AnimTest, AnimatorFollowsItsBooleanParameters) {
    root->SetActive(false);
    auto* animator = root->AddComponent<engine::Animator>();
    animator->controller = {"animators/npc.json"};
    root->SetActive(true);
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->SetBool("Walk", true);
    h->Step();
    // The new state is named after one frame, long before its fade of 0.5 s is over.
    EXPECT_EQ(animator->currentState(), "Walk");
    animator->SetBool("Walk", false);
    h->Step();
    EXPECT_EQ(animator->currentState(), "Idle");
    // A parameter that the controller doesn't list is reported in the log; the call does not stop
    // the test.
    animator->SetBool("Run", true);
    EXPECT_EQ(h->log().CountContaining("has no parameter \"Run\""), 1);
}

// Calls the parser directly, with no engine or files. The messages are compared whole, so a change
// to their wording must be made here as well.
TEST(AnimClip, BadClipsAreRefusedWithTheirPlace) {
    engine::AnimationClip clip;
    std::string error;
    EXPECT_FALSE(engine::ParseAnimationClip(
        R"({"name": "X", "tracks": [{"property": "color", "keys": [[0, 1, 1, 1]]}]})", "x.json", clip, error));
    EXPECT_EQ(error, "x.json: track 0: property must be localPosition, localEulerAngles or localScale");
    // This track names no property either, yet the error expected is the one about its key times,
    // which fall from 0.5 to 0.2.
    EXPECT_FALSE(engine::ParseAnimationClip(
        R"({"name": "X", "tracks": [{"keys": [[0.5, 1, 1, 1], [0.2, 0, 0, 0]]}]})", "x.json", clip, error));
    EXPECT_EQ(error, "x.json: track 0: key times must increase");
}

}  // namespace
