// The render module's lists of live components, kept in the engine's service table.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/services.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;

namespace detail {

struct RenderLists {
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<RenderSettings*> settings;
    std::vector<MeshRenderer*> renderers;
    uint64_t staticMembershipEpoch = 0;
    std::vector<ParticleSystem*> particleSystems;
};

inline RenderLists& LiveLists() {
    return ServiceState<RenderLists>(Services().renderLists);
}

}  // namespace detail

}  // namespace engine
