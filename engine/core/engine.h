// Engine: the frame. Owns the World and runs one frame in a fixed order, headless or windowed:
//   1. input        2. physics steps (fixed updates, step, contact events)   3. starts, updates
//   4. delayed calls, then routines waiting for time or the next frame       5. animation, late updates
//   6. render (skipped headless)   7. end-of-frame routines, deferred destroys, a requested scene load
// Modules (input, physics, animation, audio, render) plug into their phases without the core
// knowing them. A module that holds the frame (an ad card over the game) leaves only input and
// render: game time, physics, behaviours, routines and scene loads stand still.
//
//   engine::Engine engine({.headless = true, .seed = 7});
//   engine::PhysicsModule physics;
//   engine.AddModule(&physics);
//   engine.world().LoadSceneNow("Theme1");
//   while (!engine.QuitRequested()) engine.Frame();
//
// Far from the origin floats lose the precision physics and rendering need, so a game that lets the
// player wander far moves the whole world back now and then: ShiftOrigin moves every root object by
// the same amount and tells each module, which moves what it holds in world coordinates along (the
// navigation mesh's placement, the sound voices' last positions, live particles) so that nothing
// jumps, slides or replans.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void PollInput() {}
    virtual void PhysicsStep(float /*stepSeconds*/) {}
    virtual void Animate(float /*deltaTime*/) {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // True while the module covers the game (an ad card): asked after its input phase, it keeps the
    // modules after it from seeing input and the game from running the rest of the frame.
    virtual bool HoldsFrame() const { return false; }
    // True while what the module draws is opaque over the whole screen: the cameras' pictures
    // underneath would never be seen, so a frame it holds skips them.
    virtual bool CoversScreen() const { return false; }
    // The world has just moved by `shift` (Engine::ShiftOrigin): the module moves what it keeps in
    // world coordinates by the same amount.
    virtual void OriginShifted(const Vector3& /*shift*/) {}
};

// Parts that hold world positions but have no module of their own (live particles) hook the shift
// here; a hook added again is kept once, and ResetServices() drops them all.
using OriginShiftHook = void (*)(const Vector3& shift);
void AddOriginShiftHook(OriginShiftHook hook);

struct EngineSettings {
    bool headless = true;
    float fixedFrameTime = 1.0f / 60.0f;  // headless frames all last this long
    uint64_t seed = 1;
};

class Engine {
public:
    explicit Engine(const EngineSettings& settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    World& world() { return *world_; }
    Clock& clock() { return world_->clock(); }
    const EngineSettings& settings() const { return settings_; }

    // Modules are run in the order they were added; the engine does not own them.
    void AddModule(EngineModule* module);
    void RemoveModule(EngineModule* module);

    // Runs one frame whose real length is `unscaledSeconds` (a held frame while the world is held,
    // World::Hold).
    void Frame(float unscaledSeconds);
    // Runs one frame of the fixed headless length.
    void Frame() { Frame(settings_.fixedFrameTime); }

    // Moves every root object of the loaded scenes whose layer is not in `keepLayers` (a layer mask)
    // by `shift`, then tells the modules and the hooks. Called between frames or from a late update.
    void ShiftOrigin(const Vector3& shift, int keepLayers = 0);

    void RequestQuit(int exitCode = 0);
    bool QuitRequested() const { return quit_; }
    // True during a frame held by a module that covers the whole screen.
    bool ScreenCovered() const { return screenCovered_; }
    int ExitCode() const { return exitCode_; }

private:
    void HeldFrame(float unscaledSeconds);
    // The rest of a frame whose input a module (an ad card) took: only drawing, as time stands still.
    void CoveredFrame(double gameTimeBefore);

    EngineSettings settings_;
    std::unique_ptr<World> world_;
    std::vector<EngineModule*> modules_;
    double accumulator_ = 0.0;
    bool quit_ = false;
    bool screenCovered_ = false;
    int exitCode_ = 0;
};

}  // namespace engine
