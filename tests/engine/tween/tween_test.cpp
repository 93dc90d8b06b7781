// Tweens: easing curves as a table, then moves, scales and values on game time with callbacks.
#include <gtest/gtest.h>

#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "tests/support/harness.h"

namespace {

using engine::Ease;

// One row checks one point of one curve: Evaluate(ease, at) must give value, as with InQuad, where
// 0.5 squared is 0.25.
struct EaseCase {
    Ease ease;
    float at;
    float value;
};

TEST(Easing, CurvesHitTheirKnownValues) {
    // The values follow from the curves' formulas, so a new row can be worked out by hand: OutQuad
    // mirrors InQuad (1 - 0.25 = 0.75), InQuint is 0.5 to the fifth (0.03125), and OutExpo is 1 -
    // 2^-5 = 0.96875. InBack is negative because that curve first pulls back below its start.
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},   {Ease::InQuint, 0.5f, 0.03125f},   {Ease::InSine, 1.0f, 1.0f},
        {Ease::InOutSine, 0.5f, 0.5f},    {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InExpo, 0.0f, 0.0f},
        {Ease::InCirc, 1.0f, 1.0f},       {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBounce, 1.0f, 1.0f},
        {Ease::InOutBounce, 0.5f, 0.5f},  {Ease::OutElastic, 1.0f, 1.0f},    {Ease::InOutExpo, 0.5f, 0.5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(engine::Evaluate(c.ease, c.at), c.value, 1e-5f) << int(c.ease);
    // Walks the enum by number, so it relies on the values running without gaps from 0 to
    // InOutBounce. A curve placed after InOutBounce would not be visited.
    for (int e = 0; e <= int(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(engine::Evaluate(Ease(e), 0.0f), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(engine::Evaluate(Ease(e), 1.0f), 1.0f, 1e-5f) << e;
    }
}

// Records what a tween sends it, so a test can check the values, their order and the number of
// completions afterwards.
class Fader : public engine::Behaviour {
    CS_TYPE(Fader)
    std::vector<float> values;
    int completions = 0;
    void TextFade(float v) { values.push_back(v); }
    void OnTextFadeComplete() { ++completions; }
};
CS_DEFINE_TYPE(Fader, engine::Behaviour)
void Fader::Reflect(engine::TypeBuilder<Fader>& t) {
    // Tweens find these methods by string, so the names here must match the onUpdate and
    // onComplete strings a test passes.
    t.Method("TextFade", &Fader::TextFade).Method("OnTextFadeComplete", &Fader::OnTextFadeComplete);
}

class TweenTest : public ::testing::Test {
protected:
    // The harness is declared first and so is built first, with Fader registered through its
    // options. The fixture owns the module and hands the engine its address.
    TweenTest() : h({.registerTypes = [] { engine::RegisterType<Fader>(); }}) {
        h.engine().AddModule(&module);
        obj = engine::GameObject::Create("Panel");
    }
    test::Harness h;
    engine::TweenModule module;
    engine::GameObject* obj;
};

TEST_F(TweenTest, MoveToRunsOverItsTimeAfterItsDelay) {
    obj->transform()->SetLocalPosition({0, 10, 0});
    // Just y is given, and the clock has 0.5 s of delay before 1 s of movement, so the tween ends
    // 1.5 s after this call.
    engine::Tween::MoveTo(obj, {.y = 20.0f}, {.time = 1.0f, .delay = 0.5f, .ease = Ease::Linear});
    h.Simulate(0.5f);
    EXPECT_FLOAT_EQ(obj->transform()->localPosition().y, 10.0f);
    h.Simulate(0.5f);
    // Halfway through a linear move from 10 to 20 is 15. At 10 units a second, the tolerance of
    // 0.2 allows 0.02 s of difference in frame timing.
    EXPECT_NEAR(obj->transform()->localPosition().y, 15.0f, 0.2f);
    h.Simulate(0.6f);
    EXPECT_FLOAT_EQ(obj->transform()->localPosition().y, 20.0f);
    // At 1.6 s the tween is past its end, and a finished tween must no longer be counted on its
    // object.
    EXPECT_EQ(engine::Tween::Count(obj), 0);
}

TEST_F(TweenTest, MoveFromJumpsThenReturnsAndOnlyTouchesItsAxis) {
    obj->transform()->SetLocalPosition({3, 0, 7});
    engine::Tween::MoveFrom(obj, {.y = -1500.0f}, {.time = 0.5f, .ease = Ease::OutExpo});
    // Checked before any frame runs: the jump to the start value happens inside the MoveFrom call,
    // so the object is never drawn at its resting place first.
    EXPECT_FLOAT_EQ(obj->transform()->localPosition().y, -1500.0f);
    h.Simulate(0.6f);
    EXPECT_EQ(obj->transform()->localPosition(), engine::Vector3(3, 0, 7));
}

TEST_F(TweenTest, TimeScaleZeroHoldsTweens) {
    engine::Tween::ScaleFrom(obj, {0, 0, 0}, {.time = 1.0f, .ease = Ease::InCubic});
    engine::Time::SetTimeScale(0.0f);
    // Twice the tween's length passes here, yet the scale must still be exactly zero, which shows
    // that the tween advances on scaled time.
    h.Simulate(2.0f);
    EXPECT_EQ(obj->transform()->localScale(), engine::Vector3(0.0f));
    engine::Time::SetTimeScale(1.0f);
    h.Simulate(1.1f);
    EXPECT_EQ(obj->transform()->localScale(), engine::Vector3(1.0f));
}

TEST_F(TweenTest, ValueToCallsBackByNameEachFrameAndOnCompletion) {
    auto* f = obj->AddComponent<Fader>();
    engine::Tween::ValueTo(obj, 1.0f, 0.0f,
                           {.time = 0.25f, .ease = Ease::Linear, .onUpdate = "TextFade", .onComplete = "OnTextFadeComplete"});
    h.Simulate(0.5f);
    // A linear 0.25 s tween at 60 frames a second gets about 15 updates. The assertion is fatal
    // because back() below needs a value to read.
    ASSERT_GE(f->values.size(), 14u);
    // Read backwards the values must rise, so read forwards they never do. Equal neighbours pass.
    EXPECT_TRUE(std::is_sorted(f->values.rbegin(), f->values.rend()));
    // The last update carries the exact end value even when the final frame runs past 0.25 s.
    EXPECT_FLOAT_EQ(f->values.back(), 0.0f);
    EXPECT_EQ(f->completions, 1);
}

TEST_F(TweenTest, PingPongLoopsBackAndForthAndDiesWithItsObject) {
    engine::Tween::ScaleAdd(obj, {1, 1, 1}, {.time = 1.0f, .ease = Ease::Linear, .loop = engine::LoopType::PingPong});
    h.Simulate(1.5f);
    EXPECT_NEAR(obj->transform()->localScale().x, 1.5f, 0.05f);
    // This is the check that tells ping-pong from a restart: at 1.95 s the scale has come back to
    // 2 - 0.95 = 1.05, while a loop that started over would be at 1.95. At 1.5 s both would read
    // 1.5.
    h.Simulate(0.45f);
    EXPECT_NEAR(obj->transform()->localScale().x, 1.05f, 0.05f);
    engine::Destroy(obj);
    h.Step(2);
    EXPECT_EQ(engine::Tween::Count(nullptr), 0);
}

}  // namespace
