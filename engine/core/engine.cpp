// Engine: one frame in the documented order.
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"

namespace engine {

// Runs one frame by advancing the World's clock and then driving the World and the modules through
// their phases in order. Two shorter paths leave Frame: HeldFrame before game time moves, when the
// world is held, and CoveredFrame after it has moved, when a module takes the input. The engine
// enters itself in Services() before it creates the World, and only one may be registered at a
// time.
Engine::Engine(const EngineSettings& settings) : settings_(settings) {
    assert(!Services().engine && "only one Engine runs at a time");
    Services().engine = this;
    RegisterCoreTypes();
    Random::InitState(settings.seed);
    world_ = std::make_unique<World>();
}

Engine::~Engine() {
    // The world goes first, while Current() still returns this engine to code that runs during its
    // teardown.
    world_.reset();
    if (Services().engine == this) Services().engine = nullptr;
}

Engine* Engine::Current() {
    return Services().engine;
}

void Engine::AddModule(EngineModule* module) { modules_.push_back(module); }

void Engine::RemoveModule(EngineModule* module) {
    modules_.erase(std::remove(modules_.begin(), modules_.end(), module), modules_.end());
}

namespace {
struct OriginShiftHooks {
    std::vector<OriginShiftHook> hooks;
};
OriginShiftHooks& ShiftHooks() {
    return ServiceState<OriginShiftHooks>(Services().originShift);
}
}  // namespace

void AddOriginShiftHook(OriginShiftHook hook) {
    assert(hook && "AddOriginShiftHook: pass a function");
    std::vector<OriginShiftHook>& hooks = ShiftHooks().hooks;
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void Engine::ShiftOrigin(const Vector3& shift, int keepLayers) {
    // Only roots are moved; children follow through their parent, and moving them as well would
    // shift them twice.
    for (GameObject* root : world_->Roots()) {
        // A keepLayers of 2048 (1 << 11) leaves roots on layer 11 in place. The root's own layer
        // decides, whatever its children's layers are.
        if (keepLayers & (1 << root->layer())) continue;
        Transform* t = root->transform();
        t->SetPosition(t->position() + shift);
    }
    // Modules and hooks are told after the roots have moved, so transforms they read already hold
    // the new positions.
    for (EngineModule* m : modules_) m->OriginShifted(shift);
    for (OriginShiftHook hook : ShiftHooks().hooks) hook(shift);
}

void Engine::RequestQuit(int exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

void Engine::HeldFrame(float unscaledSeconds) {
    World& w = *world_;
    Clock& c = w.clock();
    // Only real time passes: the world's own clock, its frame count included, waits with it.
    c.unscaledDeltaTime = unscaledSeconds;
    c.unscaledTime += unscaledSeconds;
    c.deltaTime = 0.0f;
    for (EngineModule* m : modules_) m->PollInput();
    w.RunHeldUpdates();
    if (!settings_.headless)
        for (EngineModule* m : modules_) m->Render();
    w.FlushDestroyed();
    // Pending destroys and scene requests still go through in a held frame, unlike in
    // CoveredFrame.
    w.ProcessSceneRequests();
    for (EngineModule* m : modules_) m->EndFrame();
}

void Engine::Frame(float unscaledSeconds) {
    World& w = *world_;
    Clock& c = w.clock();
    unscaledSeconds = std::max(0.0f, unscaledSeconds);
    if (w.held()) return HeldFrame(unscaledSeconds);
    // Kept because a module can take the frame only after the clock has moved.
    const auto timeBefore = c.time;
    c.frameCount += 1;
    Log::SetFrame(static_cast<uint64_t>(c.frameCount));
    c.unscaledDeltaTime = unscaledSeconds;
    c.unscaledTime += unscaledSeconds;
    // The cap comes before the scale: a 0.5 s hitch with a maximum of 0.1 and a time scale of 0.5
    // gives 0.05.
    c.deltaTime = std::min(unscaledSeconds, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    // Without an audio clock, audio time follows real time, neither capped nor scaled.
    c.audioTime = c.audioClock ? c.audioClock() : c.audioTime + unscaledSeconds;

    // 1. Input. A module that holds the frame takes the input; the game does not see this frame.
    for (EngineModule* m : modules_) {
        m->PollInput();
        if (m->HoldsFrame()) {
            CoveredFrame(timeBefore);
            return;
        }
    }

    // 2. Physics steps, as many whole steps as the scaled time allows.
    accumulator_ += c.deltaTime;
    if (c.fixedDeltaTime > 0.0f) {
        // One step more than fits in the longest unscaled frame, to leave room for the remainder
        // carried over: 0.25 / 0.125 + 1 = 3.
        const int maxSteps = std::max(1, static_cast<int>(c.maximumDeltaTime / c.fixedDeltaTime) + 1);
        int steps = 0;
        // A small tolerance keeps 0.02 s steps from drifting a step late through rounding.
        while (accumulator_ + 1e-7 >= c.fixedDeltaTime && steps < maxSteps) {
            c.inFixedStep = true;
            c.fixedTime += c.fixedDeltaTime;
            // Fixed updates come before the modules' step, so what they set is in place when
            // physics runs.
            w.RunFixedUpdates();
            for (EngineModule* m : modules_) m->PhysicsStep(c.fixedDeltaTime);
            c.inFixedStep = false;
            accumulator_ -= c.fixedDeltaTime;
            ++steps;
        }
        // At the limit the backlog is cut to one step, so that a slow frame does not burden the
        // next ones: with 0.125 s steps, 0.5 s left over becomes 0.125.
        if (steps == maxSteps) accumulator_ = std::min(accumulator_, static_cast<double>(c.fixedDeltaTime));
    }

    // 3. Starts for new behaviours, then updates.
    w.RunStarts();
    w.RunUpdates();

    // 4. Delayed calls, then routines waiting for time or the next frame.
    w.RunDueInvokes();
    w.ResumeRoutines(WaitKind::GameSeconds);

    // 5. Animation, then late updates.
    for (EngineModule* m : modules_) m->Animate(c.deltaTime);
    w.RunLateUpdates();

    // 6. Render.
    if (!settings_.headless)
        for (EngineModule* m : modules_) m->Render();

    // 7. End of frame.
    w.ResumeRoutines(WaitKind::EndOfFrame);
    // Destroys wait until the phases above are done with the objects, and come before a requested
    // scene load.
    w.FlushDestroyed();
    w.ProcessSceneRequests();
    for (EngineModule* m : modules_) m->EndFrame();
}

void Engine::CoveredFrame(double gameTimeBefore) {
    Clock& c = world_->clock();
    // Takes back the game time and frame count that Frame had advanced; real time and audio time
    // keep their new values.
    c.time = gameTimeBefore;
    c.deltaTime = 0.0f;
    c.frameCount -= 1;
    // Set just for the Render calls below and cleared after them. Every module is asked, not only
    // the one that took the input.
    screenCovered_ = std::any_of(modules_.begin(), modules_.end(),
                                 [](const EngineModule* m) { return m->HoldsFrame() && m->CoversScreen(); });
    if (!settings_.headless)
        for (EngineModule* m : modules_) m->Render();
    screenCovered_ = false;
    for (EngineModule* m : modules_) m->EndFrame();
}

}  // namespace engine
