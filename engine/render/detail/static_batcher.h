// Static batching: the level's unmoving geometry merged into one vertex and index buffer, grouped
// by material, layer and a coarse grid cell on the ground (so culling still drops what is behind the player).
// A group draws in one call. The merge is redone only when a static renderer joins, leaves, moves,
// changes layer, material or mesh: a level pays for it once, a broken crate pays again.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/detail/gl.h"
#include "engine/render/render.h"

namespace engine::detail {

struct StaticBatch {
    Material material;
    uint64_t materialKey = 0;
    int layer = 0;
    Vector3 min{0.0f}, max{0.0f};
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class StaticBatcher {
public:
    // Edge of the grid cells that split a material's geometry, world units. A 200 m level of six
    // materials makes at most 54 batches; a camera inside it still culls the cells behind it.
    static constexpr float kCellSize = 100.0f;

    StaticBatcher();
    ~StaticBatcher();
    StaticBatcher(const StaticBatcher&) = delete;
    StaticBatcher& operator=(const StaticBatcher&) = delete;

    // Brings the batches up to date with the live renderers; true when they were rebuilt. Renderers
    // taken into a batch are marked in their cache (`batched`) and are not drawn one by one.
    bool Update(const std::vector<MeshRenderer*>& renderers);

    const std::vector<StaticBatch>& batches() const { return batches_; }
    GLuint vao() const { return vao_; }
    int rebuilds() const { return rebuilds_; }

private:
    void Rebuild(const std::vector<MeshRenderer*>& renderers);

    std::vector<StaticBatch> batches_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    uint64_t epoch_ = ~0ull;
    int rebuilds_ = 0;
};

// True for a renderer that belongs in the merged geometry.
bool IsBatchable(const MeshRenderer& r);

}  // namespace engine::detail
