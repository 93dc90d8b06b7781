// What textures and meshes tell the GL side about their lifetime: each has a run-unique id, and
// when one goes away its GL objects go with it (if a render module is running).
#pragma once

#include <cstdint>

namespace engine::detail {

uint64_t NextResourceId();
void OnTextureDestroyed(uint64_t id);
void OnMeshDestroyed(uint64_t id);

}  // namespace engine::detail
