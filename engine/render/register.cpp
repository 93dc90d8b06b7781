// The render component types, for the content loader and scripts.
#include "engine/core/registry.h"
#include "engine/render/render.h"

namespace engine {

void RegisterRenderTypes() {
    RegisterType<Camera>();
    RegisterType<MeshRenderer>();
    RegisterType<Light>();
    RegisterType<RenderSettings>();
    RegisterType<ParticleSystem>();
}

}  // namespace engine
