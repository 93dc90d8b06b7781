// Particle systems as the weapons and impacts use them: a burst on play, a steady rate, lives that
// end, gravity, stopping, and freezing with game time. No GL needed: the simulation is the
// component's own.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/render.h"
#include "tests/support/harness.h"

namespace {

// Checks the particle simulation by counting live particles and reading their velocities after the
// harness moves game time on. Tests take a system from Make, except the content test, which loads
// one from scene text. They set its fields, start it with Play or Emit, and then advance the clock
// with Step or Simulate. Make leaves the emission rate at zero, so a count comes from bursts and
// Emit calls unless a test sets a rate itself.
class Particles : public ::testing::Test {
protected:
    engine::ParticleSystem* Make(bool playOnAwake = false) {
        auto* go = engine::GameObject::Create("Sparks");
        // Inactive while it is being set up, so playOnAwake and the other fields are in place
        // before SetActive(true) wakes the component.
        go->SetActive(false);
        auto* ps = go->AddComponent<engine::ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->emissionRate = 0.0f;
        ps->startLifetime = 0.5f;
        ps->startSpeed = 4.0f;
        ps->spreadAngle = 10.0f;
        go->SetActive(true);
        return ps;
    }
    test::Harness h{{.registerTypes = [] { engine::RegisterRenderTypes(); }}};
};

TEST_F(Particles, BurstOnPlayThenEachParticleLivesItsLifetime) {
    auto* ps = Make();
    ps->burstCount = 12;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 12);
    h.Simulate(0.4f);
    EXPECT_EQ(ps->particleCount(), 12);
    h.Simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 0) << "a 0.5 s life is over after 0.6 s";
}

TEST_F(Particles, FlyWithinTheConeAlongTheObjectsForwardAxis) {
    auto* ps = Make();
    ps->transform()->SetEulerAngles({0, 90, 0});  // forward is +X
    ps->Emit(50);
    h.Step(6);
    for (const auto& p : ps->particles()) {
        const engine::Vector3 dir = engine::Math::Normalized(p.velocity);
        // For a unit vector x is the cosine of its angle to +X, and the cosine falls as the angle
        // grows, so greater means inside. The extra half degree absorbs rounding.
        EXPECT_GT(dir.x, std::cos(10.5f * engine::Math::Deg2Rad)) << "inside the 10 degree cone";
        EXPECT_GT(p.position.x, 0.0f);
    }
}

TEST_F(Particles, EmitAtTheRateAndNeverMoreThanTheMaximum) {
    auto* ps = Make();
    ps->emissionRate = 30.0f;
    ps->startLifetime = 10.0f;
    ps->Play();
    h.Simulate(1.0f);
    // The 10 s life outlasts the whole test, so nothing dies and 30 per second for 1 s leaves 30.
    // One either way allows for an emission that falls on a step boundary.
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    // Another second at this rate would reach 60, so only the cap can hold the count at 40.
    ps->maxParticles = 40;
    h.Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 40);
    ps->Stop();
    // With the cap lifted, a count that stays at 40 must be due to Stop.
    ps->maxParticles = 1000;
    h.Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 40) << "stopped: no new ones, live ones go on";
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, ANonLoopingSystemEmitsForItsDurationOnly) {
    auto* ps = Make();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->emissionRate = 20.0f;
    ps->startLifetime = 5.0f;
    ps->Play();
    h.Simulate(2.0f);
    // 20 per second for 0.5 s gives 10, and the 5 s life keeps them countable after the 2 s run.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, GravityBendsThemDownAndPauseFreezesThem) {
    auto* ps = Make();
    ps->gravityModifier = 1.0f;
    ps->spreadAngle = 0.0f;
    ps->transform()->SetEulerAngles({-90, 0, 0});  // straight up
    ps->startLifetime = 5.0f;
    ps->Emit(1);
    h.Simulate(1.0f);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    // With no spread the whole start speed of 4 points up, so after 1 s the velocity is 4 - 9.81 =
    // -5.81.
    EXPECT_NEAR(p.velocity.y, 4.0f - 9.81f, 0.2f);
    const engine::Vector3 before = p.position;
    engine::Time::SetTimeScale(0.0f);
    h.Simulate(1.0f);
    EXPECT_EQ(ps->particles()[0].position, before);
    // The time scale is set through a static call, not on this system, so the test puts it back.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(Particles, PlayOnAwakeRestartsWhenTheEffectObjectIsSwitchedOn) {
    auto* ps = Make(true);
    // Make(true) has already played once, so this count first takes effect at the next switch-on.
    ps->burstCount = 5;
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0) << "switching off clears";
    ps->gameObject()->SetActive(true);
    EXPECT_EQ(ps->particleCount(), 5) << "a pooled impact effect plays each time it is placed";
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, ContentNamesTheMethodsAndRefusesImpossibleSettings) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Flash", "components": [{"type": "ParticleSystem",
        "playOnAwake": false, "burstCount": 3, "blend": "Alpha", "startColor": "#ffcc66", "endColor": [1, 0.2, 0, 0]}]}]})"))
        << h.lastError();
    auto* ps = engine::GameObject::Find("Flash")->GetComponent<engine::ParticleSystem>();
    EXPECT_EQ(ps->blend, engine::ParticleBlend::Alpha);
    const engine::TypeInfo& type = engine::ParticleSystem::StaticType();
    ASSERT_TRUE(type.FindMethod("Play"));
    type.FindMethod("Play")->invoke(ps, {}, nullptr);
    EXPECT_EQ(ps->particleCount(), 3);
    type.FindMethod("Emit")->invoke(ps, engine::MethodArg{4}, nullptr);
    // Emit adds to the 3 live particles. No time passes between the two calls, so the emission
    // rate contributes nothing.
    EXPECT_EQ(ps->particleCount(), 7);

    // Each fragment goes alone into a scene that is otherwise the same, so a refusal points at
    // that one setting.
    for (const char* bad : {R"("maxParticles": 0)", R"("startLifetime": 0)", R"("spreadAngle": 200)",
                            R"("speedVariation": 2)", R"("blend": "Screen")"}) {
        const std::string scene =
            std::string(R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem", )") + bad +
            "}]}]}";
        EXPECT_FALSE(h.LoadSceneText(scene)) << bad;
    }
}

}  // namespace
