// Services: the one table through which the engine's services are reached. Each service puts itself
// in its slot when it is created and takes itself out when it goes; settings that outlive a service
// (the master volume, the screen size) and the state of modules that have no object of their own
// live here too, in place of file-scope globals. Tests start from a clean table with ResetServices().
//
//   PhysicsModule* physics = Services().physics;   // null when no physics runs
//   ResetServices();                              // between tests: every slot back to its default
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/random.h"

namespace engine {

class AssetSource;
class Content;
class Engine;
class InputSystem;
class NavModule;
class PhysicsModule;
class RenderModule;
class TweenModule;
class World;
namespace detail {
class GpuCache;
class Mixer;
}  // namespace detail
namespace platform {
class ActivityBackend;
}  // namespace platform
namespace ads {
class AdsModule;
}  // namespace ads

struct ScreenMetrics {
    int width = 1280;  // a headless run keeps this size
    int height = 720;
    float dpi = 96.0f;
    int sleepTimeout = -2;  // Screen::kSystemSetting
};

struct ServiceTable {
    // Running services, each set by its constructor and cleared by its destructor.
    Engine* engine = nullptr;
    World* world = nullptr;
    Content* content = nullptr;  // bound by the app and the test harness
    std::shared_ptr<const AssetSource> clipSource;  // where audio clips come from, when not the content
    InputSystem* input = nullptr;
    PhysicsModule* physics = nullptr;
    NavModule* nav = nullptr;
    RenderModule* render = nullptr;
    detail::GpuCache* gpu = nullptr;
    detail::Mixer* audio = nullptr;
    TweenModule* tween = nullptr;
    ads::AdsModule* ads = nullptr;
    platform::ActivityBackend* activity = nullptr;  // null: the desktop's, which only logs
    bool windowOpen = false;

    // Settings that outlive the services they steer.
    float masterVolume = 1.0f;
    bool audioPaused = false;
    ScreenMetrics screen;
    RandomGenerator random{1};
    uint32_t particleSeed = 0x9e3779b9u;  // each new particle system draws its own seed from here
    uint32_t voiceGeneration = 0;         // unique across mixers: an earlier mixer's voice id never matches

    // State of modules without an object of their own, made on first use (see ServiceState).
    std::shared_ptr<void> assetCache;      // engine/content
    std::shared_ptr<void> tweens;          // engine/tween
    std::shared_ptr<void> animation;       // engine/anim
    std::shared_ptr<void> renderLists;     // engine/render: live cameras, lights, renderers, particles
    std::shared_ptr<void> uiLists;         // engine/ui: live canvases, selectables, screen texts
    std::shared_ptr<void> audioListeners;  // engine/audio
    std::shared_ptr<void> minimapMarkers;  // engine/minimap
    std::shared_ptr<void> touchkit;        // engine/touchkit: controls, their names by id, claimed fingers
    std::shared_ptr<void> originShift;     // engine/core: the hooks Engine::ShiftOrigin calls
    std::shared_ptr<void> game;            // the game's own: its event channels and published parts
};

ServiceTable& Services();
// Every slot back to its default, every module state dropped. Tests call it between cases; services
// still running keep working but are no longer found.
void ResetServices();

// The module state in `slot`, made when it is first asked for.
template <class State>
State& ServiceState(std::shared_ptr<void>& slot) {
    if (!slot) slot = std::make_shared<State>();
    return *static_cast<State*>(slot.get());
}

}  // namespace engine
