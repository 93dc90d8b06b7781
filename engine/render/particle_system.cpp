// ParticleSystem: billboard particles for flashes, impacts, sparks and smoke. The simulation is
// plain and cheap (a few hundred particles per effect) and runs in late update so an effect follows
// a gun that moved this frame. Its randomness is its own: effects never disturb the game's seeded
// generator, so a replay plays the same whether or not anyone watches the sparks.
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/detail/live_lists.h"
#include "engine/render/detail/scene_lists.h"

namespace engine {

// Spawns, moves and retires particles for each enabled system, stepped once per late update by the
// frame's time. Play starts emission with a burst and Simulate adds the steady stream; both go
// through Emit, which enforces the particle limit. Stopping ends the stream but lets living
// particles finish, while disabling removes them at once. Enabled systems share a list, through
// which a shift of the world's origin reaches all live particles.
CS_DEFINE_TYPE(ParticleSystem, Behaviour)

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("emissionRate", &ParticleSystem::emissionRate).Range(0, kMaxParticles)
        .Field("burstCount", &ParticleSystem::burstCount).Range(0, kMaxParticles)
        .Field("maxParticles", &ParticleSystem::maxParticles).Range(0, kMaxParticles)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("lifetimeVariation", &ParticleSystem::lifetimeVariation)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("speedVariation", &ParticleSystem::speedVariation)
        .Field("spreadAngle", &ParticleSystem::spreadAngle)
        .Field("startSize", &ParticleSystem::startSize).Range(0, kMaxShapeSize)
        .Field("endSize", &ParticleSystem::endSize).Range(0, kMaxShapeSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("drag", &ParticleSystem::drag)
        .Field("blend", &ParticleSystem::blend)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear)
        .Method("Emit", &ParticleSystem::Emit);
}

namespace {
std::vector<ParticleSystem*>& Systems() {
    return detail::LiveLists().particleSystems;
}

// Live particles fly in world space: they move with the world, or a shift would leave every effect
// behind.
void ShiftParticles(const Vector3& shift) {
    for (ParticleSystem* system : Systems()) system->ShiftParticles(shift);
}
}  // namespace

void ParticleSystem::ShiftParticles(const Vector3& shift) {
    for (Particle& p : particles_) p.position += shift;
}

const std::vector<ParticleSystem*>& ParticleSystem::allSystems() {
    return Systems();
}

ParticleSystem::~ParticleSystem() {
    detail::RemoveOrdered(Systems(), this);
}

void ParticleSystem::Awake() {
    // Each system takes the next step of a shared seed, so systems waking one after another do not
    // all replay one sequence.
    Services().particleSeed = Services().particleSeed * 1664525u + 1013904223u;
    // Setting the lowest bit keeps the state from being 0, which the shifts and xors in NextRandom
    // would never leave.
    random_ = Services().particleSeed | 1u;
}

void ParticleSystem::OnEnable() {
    detail::AddOrdered(Systems(), this);
    AddOriginShiftHook(&engine::ShiftParticles);
    if (playOnAwake) Play();
}

// Particles and the playing state are dropped here, so a system enabled again without playOnAwake
// stays idle until Play.
void ParticleSystem::OnDisable() {
    detail::RemoveOrdered(Systems(), this);
    particles_.clear();
    playing_ = false;
}

void ParticleSystem::LateUpdate() {
    Simulate(Time::deltaTime());
}

bool ParticleSystem::Validate(std::string& error) const {
    if (maxParticles < 1 || maxParticles > 100000)
        error = "maxParticles must be 1 to 100000";
    else if (!(startLifetime > 0.0f))
        error = "startLifetime must be above 0";
    else if (emissionRate < 0.0f || burstCount < 0)
        error = "emissionRate and burstCount must not be negative";
    else if (startSize < 0.0f || endSize < 0.0f)
        error = "sizes must not be negative";
    else if (spreadAngle < 0.0f || spreadAngle > 180.0f)
        error = "spreadAngle must be 0 to 180 degrees";
    else if (lifetimeVariation < 0.0f || lifetimeVariation > 1.0f || speedVariation < 0.0f ||
             speedVariation > 1.0f)
        error = "variations are fractions from 0 to 1";
    else if (!looping && !(duration > 0.0f))
        error = "duration must be above 0";
    return error.empty();
}

float ParticleSystem::NextRandom() {
    // xorshift32: enough for sparks, and the same on every platform.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // The top 24 bits fit a float exactly, and dividing by 2^24 gives 0 up to but not including 1.
    // Keeping more bits could round up to 1.
    return static_cast<float>(random_ >> 8) / 16777216.0f;
}

// Restarts the clock and the emission remainder but keeps particles already flying, so repeated
// calls overlap their bursts up to the limit.
void ParticleSystem::Play() {
    playing_ = true;
    playTime_ = 0.0f;
    emitDebt_ = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Stop() {
    playing_ = false;
}
void ParticleSystem::Clear() {
    particles_.clear();
}

// Works whether or not the system is playing. What does not fit is dropped, not postponed: with a
// limit of 100 and 95 alive, asking for 10 gives 5.
void ParticleSystem::Emit(int count) {
    const int room = std::max(0, maxParticles - particleCount());
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform* t = transform();
    const Vector3 origin = t->position();
    const Vector3 forward = t->forward(), right = t->right(), up = t->up();
    // The angle is measured from forward to the cone's edge, so 90 covers a half sphere and 180
    // all directions.
    const float cosSpread = std::cos(spreadAngle * Math::Deg2Rad);
    for (int i = 0; i < count; ++i) {
        // Uniform over the cone's cap: cos(theta) uniform in [cos(spread), 1].
        const float cosTheta = 1.0f - NextRandom() * (1.0f - cosSpread);
        // Rounding can push the difference slightly below 0, and the square root would then be
        // NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = NextRandom() * 2.0f * Math::PI;
        const Vector3 dir = forward * cosTheta + (right * std::cos(phi) + up * std::sin(phi)) * sinTheta;
        // Variation only slows: startSpeed 10 with 0.2 gives speeds above 8 and up to 10. Lifetime
        // below works the same way, with a floor that keeps it above 0.
        const float speed = startSpeed * (1.0f - speedVariation * NextRandom());
        const float life = startLifetime * (1.0f - lifetimeVariation * NextRandom());
        particles_.push_back({origin, dir * speed, 0.0f, std::max(life, 1e-3f)});
    }
}

void ParticleSystem::Simulate(float dt) {
    // A frame with no time, such as during a pause, neither moves nor emits.
    if (dt <= 0.0f) return;
    const Vector3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    // Drag 2 over 0.1 s leaves 0.8 of the speed. The clamp makes a long frame stop a particle
    // instead of throwing it backwards.
    const float damping = std::max(0.0f, 1.0f - drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes the freed slot and `i` stays put, so the moved one is still
            // stepped this frame. The order of particles is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * damping;
        p.position += p.velocity * dt;
        ++i;
    }
    // Comes after the loop so that particles outlive Stop. New ones are emitted later still and so
    // start at age 0, unmoved until the next step.
    if (!playing_) return;
    float emitting = dt;
    if (!looping) {
        // Emission covers just the part of the step inside the duration: at 0.95 of 1 s, a step of
        // 0.1 emits for 0.05 and then playing ends.
        emitting = std::min(dt, std::max(0.0f, duration - playTime_));
        if (playTime_ + dt >= duration) playing_ = false;
    }
    playTime_ += dt;
    // Fractions carry over so that low rates still emit: 50 per second at 1/60 s adds 0.83, giving
    // none in the first step, then 1 from 1.67 with 0.67 kept.
    emitDebt_ += emissionRate * emitting;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
}

}  // namespace engine
