// Static batching: see static_batcher.h.
#include "engine/render/detail/static_batcher.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/detail/gpu_cache.h"
#include "engine/render/detail/scene_lists.h"

namespace engine::detail {

// Merges static, unblended meshes into one world-space vertex and index buffer, cut into batches
// by material key, layer and ground cell. Update compares the state stored in the renderers'
// caches with their current state, and on the first difference Rebuild redoes the whole set.
// Rebuild stores the same values Update compares, so a new input to the merged geometry has to be
// added to both. The membership epoch covers renderers that have left the list, which the
// comparison cannot see. Construction, rebuilding and destruction need a current GL context.
bool IsBatchable(const MeshRenderer& r) {
    return r.isStatic && !r.material.blended() && r.sharedMesh() != nullptr;
}

StaticBatcher::StaticBatcher() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the index buffer binding and, through the layout call, the vertex
    // buffer bound at that moment, so both are bound first. Rebuild refills these same buffers, so
    // the layout is set once.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    GpuCache::MeshVertexLayout();
    glBindVertexArray(0);
}

StaticBatcher::~StaticBatcher() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

bool StaticBatcher::Update(const std::vector<MeshRenderer*>& renderers) {
    // A removed renderer is no longer in the list to be compared, but its triangles are still in
    // the buffers; the epoch is what reveals it.
    bool dirty = epoch_ != StaticMembershipEpoch();
    for (const MeshRenderer* r : renderers) {
        MeshRenderer::Cache& c = r->cache();
        const bool wanted = IsBatchable(*r);
        c.materialKey = r->material.Key();
        // Catches both directions: a renderer that has become batchable and a merged one that no
        // longer is.
        if (wanted != c.batched) {
            dirty = true;
        } else if (wanted) {
            const Mesh* m = r->sharedMesh();
            dirty = dirty || c.batchTransformVersion != r->transform()->Version() ||
                    c.batchLayer != r->gameObject()->layer() || c.batchMaterialKey != c.materialKey ||
                    c.batchMeshId != m->id() || c.batchMeshVersion != m->version();
        }
        // Stopping early leaves later renderers with an old materialKey, which is fine because
        // Rebuild refreshes the key for the full list.
        if (dirty) break;
    }
    if (!dirty) return false;
    Rebuild(renderers);
    return true;
}

void StaticBatcher::Rebuild(const std::vector<MeshRenderer*>& renderers) {
    ++rebuilds_;
    struct Entry {
        MeshRenderer* renderer;
        const Mesh* mesh;
        uint64_t key;
        int layer;
        int cx, cy, cz;
    };
    std::vector<Entry> entries;
    for (MeshRenderer* r : renderers) {
        MeshRenderer::Cache& c = r->cache();
        c.materialKey = r->material.Key();
        c.batched = false;
        if (!IsBatchable(*r)) continue;
        const Mesh* m = r->sharedMesh();
        // Must run before the cell is computed, which reads these bounds. The cell comes from the
        // centre alone, so a wide mesh may reach beyond it.
        RefreshWorldBounds(*r, *m);
        // Cells on the ground plane (levels are wide, not tall), centred on the origin so a small
        // scene around it stays in one cell.
        const Vector3 cell = glm::floor((c.worldMin + c.worldMax) * 0.5f / kCellSize + 0.5f);
        entries.push_back({r, m, c.materialKey, r->gameObject()->layer(), static_cast<int>(cell.x), 0,
                           static_cast<int>(cell.z)});
    }
    const auto group = [](const Entry& e) { return std::make_tuple(e.key, e.layer, e.cx, e.cy, e.cz); };
    // Brings equal groups together, which the loop below relies on: it opens a batch whenever the
    // group differs from the previous entry's. Stability keeps list order within a group.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return group(a) < group(b); });

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    batches_.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (i == 0 || group(entries[i - 1]) != group(e)) {
            StaticBatch b;
            b.material = e.renderer->material;
            b.materialKey = e.key;
            b.layer = e.layer;
            // Inverted bounds, so the first member's box replaces them entirely.
            b.min = Vector3(INFINITY);
            b.max = Vector3(-INFINITY);
            b.firstIndex = static_cast<uint32_t>(indices.size());
            batches_.push_back(b);
        }
        StaticBatch& batch = batches_.back();
        MeshRenderer::Cache& c = e.renderer->cache();
        const Transform* t = e.renderer->transform();
        const Matrix4& model = t->localToWorldMatrix();
        // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
        // halves a normal's x before it is normalized.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        // A mirrored transform turns the winding over; swap two corners to keep faces outward.
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
        // Mesh indices start at 0, so they are shifted by the vertices already merged: after 100
        // vertices, 0, 1, 2 become 100, 101, 102.
        const auto base = static_cast<uint32_t>(vertices.size());
        const Mesh& m = *e.mesh;
        // A malformed mesh counts as merged but adds nothing: it would draw nothing on its own
        // either, and this way it does not ask for a rebuild every frame.
        const bool usable = m.Check().empty();
        for (size_t v = 0; usable && v < m.positions.size(); ++v) {
            const Vector3 p = Vector3(model * Vector4(m.positions[v], 1.0f));
            const Vector3 n =
                Math::Normalized(normalMatrix * (v < m.normals.size() ? m.normals[v] : Vector3(0, 1, 0)));
            const Vector2 uv = v < m.uvs.size() ? m.uvs[v] : Vector2(0.0f);
            vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}});
        }
        // An incomplete last triangle is dropped: 7 indices give two triangles.
        for (size_t k = 0; usable && k + 2 < m.indices.size(); k += 3) {
            const uint32_t a = base + m.indices[k], b = base + m.indices[k + 1], d = base + m.indices[k + 2];
            if (mirrored)
                indices.insert(indices.end(), {a, d, b});
            else
                indices.insert(indices.end(), {a, b, d});
        }
        // Recomputed after each member, so it spans the whole batch so far: starting at 300 with
        // 420 indices in total gives 120.
        batch.indexCount = static_cast<uint32_t>(indices.size()) - batch.firstIndex;
        batch.min = glm::min(batch.min, c.worldMin);
        batch.max = glm::max(batch.max, c.worldMax);
        c.batched = true;
        c.batchTransformVersion = t->Version();
        c.batchLayer = e.layer;
        c.batchMaterialKey = e.key;
        c.batchMeshId = m.id();
        c.batchMeshVersion = m.version();
    }
    // The index buffer binding belongs to the VAO; bind it first so the upload lands there.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    // Recorded so that the next Update sees no membership change unless another merged renderer
    // leaves.
    epoch_ = StaticMembershipEpoch();
}

}  // namespace engine::detail
