// MeshRenderer: a primitive shape or a mesh drawn with a material, and the bookkeeping the frame
// needs of it (world bounds for culling, membership of the merged static geometry).
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/detail/live_lists.h"
#include "engine/render/detail/scene_lists.h"

namespace engine {

// Keeps the enabled renderers in one unordered list, resolves which mesh each one draws, and
// caches its world box. Each renderer's cache holds its own list position, which makes joining and
// leaving constant time but ties the list and the index together: change one and the other must
// follow. When a renderer that was merged into a static batch is disabled, a shared epoch goes up
// to signal that the merged geometry is out of date.
CS_DEFINE_TYPE(MeshRenderer, Behaviour)

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("shape", &MeshRenderer::shape)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("isStatic", &MeshRenderer::isStatic);
}

namespace detail {

std::vector<MeshRenderer*>& LiveRenderers() {
    return LiveLists().renderers;
}

uint64_t& StaticMembershipEpoch() {
    return LiveLists().staticMembershipEpoch;
}

void RefreshWorldBounds(const MeshRenderer& r, const Mesh& mesh) {
    MeshRenderer::Cache& c = r.cache();
    const Transform* t = r.transform();
    // The box is reused while transform version, mesh id and mesh version all match: the id
    // catches a swapped mesh, the version an edited one.
    if (c.boundsTransformVersion == t->Version() && c.boundsMeshId == mesh.id() &&
        c.boundsMeshVersion == mesh.version())
        return;
    const Matrix4& m = t->localToWorldMatrix();
    const Vector3 center = Vector3(m * Vector4(mesh.bounds().center(), 1.0f));
    const Vector3 e = mesh.bounds().extents();
    // Absolute matrix entries give the tightest axis-aligned box around the turned one. Half
    // extents of 0.5 turned 45 degrees about y become 0.707 * 0.5 + 0.707 * 0.5 = 0.707 along x
    // and z.
    const Vector3 extents(std::fabs(m[0][0]) * e.x + std::fabs(m[1][0]) * e.y + std::fabs(m[2][0]) * e.z,
                          std::fabs(m[0][1]) * e.x + std::fabs(m[1][1]) * e.y + std::fabs(m[2][1]) * e.z,
                          std::fabs(m[0][2]) * e.x + std::fabs(m[1][2]) * e.y + std::fabs(m[2][2]) * e.z);
    c.worldMin = center - extents;
    c.worldMax = center + extents;
    c.boundsTransformVersion = t->Version();
    c.boundsMeshId = mesh.id();
    c.boundsMeshVersion = mesh.version();
}

}  // namespace detail

MeshRenderer::MeshRenderer() : cache_(std::make_unique<Cache>()) {}

// Does nothing if the renderer was already disabled, since its index is then -1.
MeshRenderer::~MeshRenderer() {
    OnDisable();
}

void MeshRenderer::OnEnable() {
    auto& list = detail::LiveRenderers();
    if (cache_->listIndex >= 0) return;
    cache_->listIndex = static_cast<int32_t>(list.size());
    list.push_back(this);
}

void MeshRenderer::OnDisable() {
    auto& list = detail::LiveRenderers();
    const int32_t i = cache_->listIndex;
    if (i < 0) return;
    // The last entry fills the gap: removing A from [A, B, C] leaves [C, B] with C's index set to
    // 0. If this renderer is itself the last, the lines write its own index back, so the reset to
    // -1 has to come after them.
    list[static_cast<size_t>(i)] = list.back();
    list[static_cast<size_t>(i)]->cache_->listIndex = i;
    list.pop_back();
    cache_->listIndex = -1;
    if (cache_->batched) {
        cache_->batched = false;
        ++detail::StaticMembershipEpoch();
    }
}

bool MeshRenderer::Validate(std::string& error) const {
    if (shape == PrimitiveShape::Mesh && mesh.empty() && !custom_)
        error = "shape \"Mesh\" needs a \"mesh\" asset";
    else if (material.tiling.x == 0.0f || material.tiling.y == 0.0f)
        error = "material tiling must not be 0";
    return error.empty();
}

// A mesh set here wins over the "mesh" asset path; setting null falls back to that path.
void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> m) {
    custom_ = std::move(m);
    shape = PrimitiveShape::Mesh;
}

const Mesh* MeshRenderer::sharedMesh() const {
    if (shape != PrimitiveShape::Mesh) return PrimitiveMesh(shape).get();
    if (custom_) return custom_.get();
    if (mesh.empty()) return nullptr;
    // The path is remembered even when loading gave null, so a load is tried again when the path
    // changes and not on each call. The returned pointer is borrowed and can die with the next
    // SetMesh or path change.
    if (loadedPath_ != mesh.path) {
        loaded_ = LoadMeshAsset(mesh.path);
        loadedPath_ = mesh.path;
    }
    return loaded_.get();
}

void MeshRenderer::GetWorldBounds(Vector3& center, Vector3& extents) const {
    const Mesh* m = sharedMesh();
    if (!m) {
        // With nothing to draw the bounds shrink to a point at the transform's position.
        center = transform()->position();
        extents = Vector3(0.0f);
        return;
    }
    detail::RefreshWorldBounds(*this, *m);
    center = (cache_->worldMin + cache_->worldMax) * 0.5f;
    extents = (cache_->worldMax - cache_->worldMin) * 0.5f;
}

}  // namespace engine
