// The live render components, kept by their enable and disable hooks so that a frame never has to
// search the world for them. Cameras, lights and settings keep their enable order (it decides ties);
// renderers and particle systems are unordered and leave in constant time.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/render/render.h"

namespace engine {

struct MeshRenderer::Cache {
    int32_t listIndex = -1;
    // World bounds, rebuilt when the transform or the mesh changes.
    uint64_t boundsTransformVersion = ~0ull;
    uint64_t boundsMeshId = 0, boundsMeshVersion = 0;
    Vector3 worldMin{0.0f}, worldMax{0.0f};
    // Membership of the merged static geometry, and what it was built from.
    bool batched = false;
    uint64_t batchTransformVersion = 0, batchMaterialKey = 0, batchMeshId = 0, batchMeshVersion = 0;
    int batchLayer = 0;
    // This frame's material key.
    uint64_t materialKey = 0;
};

namespace detail {

template <class T>
void AddOrdered(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveOrdered(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

std::vector<MeshRenderer*>& LiveRenderers();
// Bumped when a renderer that is part of the merged static geometry leaves the live list.
uint64_t& StaticMembershipEpoch();

// The renderer's world bounds, refreshed if its transform or mesh changed since the last call.
void RefreshWorldBounds(const MeshRenderer& renderer, const Mesh& mesh);

}  // namespace detail
}  // namespace engine
