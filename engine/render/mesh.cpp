// Meshes: the primitive shapes designers build soldiers, aliens, guns and bases from, and meshes
// loaded from content files. Primitives get true normals and UVs so that a figure made of a dozen
// boxes and capsules reads as solid, lit volumes; every triangle winds clockwise seen from outside.
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/content/asset_cache.h"
#include "engine/content/content.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/type_info.h"
#include "engine/render/detail/gpu_hooks.h"
#include "engine/render/render.h"

namespace engine {

// Builds the primitive shapes and loads meshes from JSON, both ending in a Mesh whose arrays are
// parallel and whose bounds are current. Each mesh takes an id when constructed and reports that
// id to the GPU side when destroyed, while Changed raises a version; holders of derived data can
// compare the two to see that theirs is stale. Primitives pass through Builder, which fixes the
// winding, and are shared for the whole run. Files pass through ParseMesh, which validates before
// computing what is missing, and the result goes into the asset cache, failures included.
Mesh::Mesh() : id_(detail::NextResourceId()) {}
Mesh::~Mesh() {
    detail::OnMeshDestroyed(id_);
}

// Call it after editing the arrays: until then the bounds and the version still describe the old
// geometry. The version rises for an emptied mesh too.
void Mesh::Changed() {
    ++version_;
    if (positions.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from the first point rather than zero keeps the origin out of the box: points at x
    // = 4 and x = 6 give 4 to 6, not 0 to 6.
    bounds_.min = bounds_.max = positions[0];
    for (const Vector3& p : positions) {
        bounds_.min = glm::min(bounds_.min, p);
        bounds_.max = glm::max(bounds_.max, p);
    }
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vector3(0.0f));
    // Written as i + 2 < size so that an empty list does not wrap around below zero and an
    // incomplete last triangle is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Check may not have run on a mesh built in code, so a triangle with an index out of range
        // is skipped instead of read past the end.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        const Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n = Math::Normalized(n);
    Changed();
}

// An empty string means the mesh is usable. Normals and uvs may be missing altogether, but if
// present there must be one per position.
std::string Mesh::Check() const {
    if (positions.empty() || indices.empty()) return "the mesh has no triangles";
    if (indices.size() % 3 != 0)
        return "the index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    if (!normals.empty() && normals.size() != positions.size())
        return std::to_string(normals.size()) + " normals for " + std::to_string(positions.size()) +
               " positions";
    if (!uvs.empty() && uvs.size() != positions.size())
        return std::to_string(uvs.size()) + " uvs for " + std::to_string(positions.size()) + " positions";
    // Indices count from 0, so with 8 positions the highest allowed is 7.
    for (uint32_t i : indices)
        if (i >= positions.size())
            return "index " + std::to_string(i) + " is past the last of " + std::to_string(positions.size()) +
                   " positions";
    return {};
}

namespace {

// Builds a mesh vertex by vertex; triangles are put in the outward winding whatever order the
// generator lists them in, which keeps the curved shapes' code free of winding bookkeeping.
struct Builder {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

    // Fills the three arrays together, which keeps them the same length, and returns the index
    // that Triangle expects.
    uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
        mesh->positions.push_back(p);
        mesh->normals.push_back(n);
        mesh->uvs.push_back(uv);
        return static_cast<uint32_t>(mesh->positions.size() - 1);
    }
    // The corner normals decide the winding, so they must point outward before this is called. For
    // the box face at z = -0.5, corners (-,-), (+,-), (+,+) give a cross product along +z while
    // the normal is -z; the dot product is negative, b and c are swapped, and the triangle goes in
    // clockwise.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& p = mesh->positions;
        const Vector3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        // This is a squared length, so the limit is a cross product shorter than 1e-6. A plain
        // test for zero would not do, since the sine of a float pi is not exactly 0.
        if (glm::dot(face, face) < 1e-12f) return;  // collapsed at a pole
        const Vector3 n = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
        if (glm::dot(face, n) < 0.0f) std::swap(b, c);
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    // A flat face; `right` and `up` as a viewer in front of it sees them, so its texture reads
    // unmirrored.
    void Face(const Vector3& center, const Vector3& normal, const Vector3& right, const Vector3& up) {
        // `right` and `up` are half edges measured from the centre: lengths of 0.5 make a face 1
        // unit wide. Each face adds its own four vertices, so adjoining faces keep separate flat
        // normals.
        const uint32_t a = Vertex(center - right - up, normal, {0, 0});
        const uint32_t b = Vertex(center + right - up, normal, {1, 0});
        const uint32_t c = Vertex(center + right + up, normal, {1, 1});
        const uint32_t d = Vertex(center - right + up, normal, {0, 1});
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A grid of rings: ring r has `segments + 1` vertices (the seam is doubled for the UVs).
    void Rings(int ringCount, int segments) {
        // Indices are counted from 0, so the rings must be the first vertices in the builder, in
        // order and without gaps. With 24 segments, r = 1 and s = 2 give i0 = 27 and j0 = 52, the
        // vertex at the same place one ring on.
        for (int r = 0; r + 1 < ringCount; ++r) {
            for (int s = 0; s < segments; ++s) {
                const auto i0 = static_cast<uint32_t>(r * (segments + 1) + s);
                const auto i1 = i0 + 1;
                const auto j0 = static_cast<uint32_t>(i0 + segments + 1);
                const auto j1 = j0 + 1;
                Triangle(i0, j0, j1);
                Triangle(i0, j1, i1);
            }
        }
    }
    // Bounds are computed here, once all vertices are in. The mesh goes out as const because it is
    // shared.
    std::shared_ptr<const Mesh> Done() {
        mesh->Changed();
        return mesh;
    }
};

// 24 slices of 15 degrees, which makes 25 vertices per ring with the doubled seam.
constexpr int kSegments = 24;

std::shared_ptr<const Mesh> MakeBox() {
    Builder b;
    const float h = 0.5f;
    struct FaceDef {
        Vector3 normal, up;
    };
    const FaceDef faces[] = {
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
    };
    for (const FaceDef& f : faces) {
        // Seen from outside (looking along -normal), right = cross(normal, up) in these axes.
        const Vector3 right = glm::cross(f.normal, f.up);
        b.Face(f.normal * h, f.normal, right * h, f.up * h);
    }
    return b.Done();
}

// Sphere and capsule share one profile: rings of latitude from the top pole to the bottom one. A
// capsule lifts its upper hemisphere by `halfLength` and lowers the other; its equator appears at
// both heights and the band between them is the cylinder. V runs along the profile by arc length.
std::shared_ptr<const Mesh> MakeRounded(float radius, float halfLength) {
    constexpr int kHalf = 8;  // rings per hemisphere
    struct Ring {
        float lat, offset;
    };
    std::vector<Ring> rings;
    // Maps ring number to angle from the top pole: 0 gives 0, 8 gives pi/2 at the equator, 16
    // gives pi at the bottom.
    const auto lat = [](int i) { return static_cast<float>(i) / (2 * kHalf) * Math::PI; };
    for (int i = 0; i <= kHalf; ++i) rings.push_back({lat(i), halfLength});
    // A sphere skips the second equator, which would coincide with the first, and has 9 + 8 = 17
    // rings. A capsule keeps it at the lower height and has 18.
    for (int i = halfLength > 0.0f ? kHalf : kHalf + 1; i <= 2 * kHalf; ++i)
        rings.push_back({lat(i), -halfLength});

    // Running length of the profile from the top pole. On a capsule the step between the two
    // equators adds 2 * halfLength, so the texture is not squeezed on the straight part.
    std::vector<float> along(rings.size(), 0.0f);
    for (size_t i = 1; i < rings.size(); ++i) {
        const Vector2 a(std::sin(rings[i - 1].lat) * radius,
                        std::cos(rings[i - 1].lat) * radius + rings[i - 1].offset);
        const Vector2 b(std::sin(rings[i].lat) * radius, std::cos(rings[i].lat) * radius + rings[i].offset);
        along[i] = along[i - 1] + glm::length(b - a);
    }
    Builder b;
    for (size_t i = 0; i < rings.size(); ++i) {
        const float y = std::cos(rings[i].lat), ring = std::sin(rings[i].lat);
        for (int s = 0; s <= kSegments; ++s) {
            const float lon = static_cast<float>(s) / kSegments * 2.0f * Math::PI;
            // Sine and cosine of the same latitude make this unit length already. The ring's
            // offset goes into the position alone, so the normals of a capsule match those of the
            // sphere.
            const Vector3 n(ring * std::sin(lon), y, ring * std::cos(lon));
            b.Vertex(n * radius + Vector3(0, rings[i].offset, 0), n,
                     {static_cast<float>(s) / kSegments, 1.0f - along[i] / along.back()});
        }
    }
    b.Rings(static_cast<int>(rings.size()), kSegments);
    return b.Done();
}

// `h` is half the height: the shape runs from y = -1 to 1 and is 1 across.
std::shared_ptr<const Mesh> MakeCylinder() {
    Builder b;
    const float r = 0.5f, h = 1.0f;
    for (int ring = 0; ring < 2; ++ring) {
        const float y = ring == 0 ? h : -h;
        for (int s = 0; s <= kSegments; ++s) {
            const float lon = static_cast<float>(s) / kSegments * 2.0f * Math::PI;
            const Vector3 n(std::sin(lon), 0, std::cos(lon));
            b.Vertex(n * r + Vector3(0, y, 0), n,
                     {static_cast<float>(s) / kSegments, ring == 0 ? 1.0f : 0.0f});
        }
    }
    b.Rings(2, kSegments);
    // The caps repeat the rim positions with vertical normals; sharing the side's vertices would
    // shade the edge as if it were round. They come after Rings' vertices, which must start at
    // index 0.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? h : -h;
        const Vector3 n(0, cap == 0 ? 1.0f : -1.0f, 0);
        const uint32_t center = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int s = 0; s <= kSegments; ++s) {
            const float lon = static_cast<float>(s) / kSegments * 2.0f * Math::PI;
            const float x = std::sin(lon), z = std::cos(lon);
            b.Vertex({x * r, y, z * r}, n, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
        }
        for (int s = 0; s < kSegments; ++s)
            b.Triangle(center, center + 1 + static_cast<uint32_t>(s), center + 2 + static_cast<uint32_t>(s));
    }
    return b.Done();
}

std::shared_ptr<const Mesh> MakePlane() {
    Builder b;
    // Half edges of 5 make a 10 by 10 square at y = 0 facing up, with no underside.
    b.Face({0, 0, 0}, {0, 1, 0}, {5, 0, 0}, {0, 0, 5});
    return b.Done();
}

std::shared_ptr<const Mesh> MakeQuad() {
    Builder b;
    b.Face({0, 0, 0}, {0, 0, -1}, {0.5f, 0, 0}, {0, 0.5f, 0});
    return b.Done();
}

}  // namespace

// The first call builds all six, later calls share them. The enum value is the index, so the table
// must keep the order of PrimitiveShape; a value past the end gives null.
std::shared_ptr<const Mesh> PrimitiveMesh(PrimitiveShape shape) {
    static const std::shared_ptr<const Mesh> meshes[] = {
        MakeBox(), MakeRounded(0.5f, 0.0f), MakeRounded(0.5f, 0.5f), MakeCylinder(), MakePlane(), MakeQuad(),
    };
    const auto i = static_cast<size_t>(shape);
    return i < std::size(meshes) ? meshes[i] : nullptr;
}

namespace {

// A missing key succeeds with `out` empty, which lets ParseMesh treat normals and uvs as optional.
// Ten numbers at a stride of 3 are refused.
bool ReadFloatArray(const nlohmann::json& j, const char* key, size_t stride, std::vector<float>& out,
                    std::string& error) {
    if (!j.contains(key)) return true;
    const auto& a = j[key];
    if (!a.is_array() || a.size() % stride != 0) {
        error = std::string("\"") + key + "\" must be a flat list of numbers, " + std::to_string(stride) +
                " per vertex";
        return false;
    }
    out.reserve(a.size());
    for (const auto& v : a) {
        // The size is tested as a double before narrowing to float, and the negated comparison
        // refuses NaN as well.
        if (!v.is_number() || !(std::fabs(v.get<double>()) <= kMaxContentMagnitude)) {
            error = std::string("\"") + key + "\" holds something that is not a number of sane size";
            return false;
        }
        out.push_back(v.get<float>());
    }
    return true;
}

std::shared_ptr<const Mesh> ParseMesh(const std::string& text, std::string& error) {
    nlohmann::json j;
    if (!ParseJson(text, j, error)) return nullptr;
    if (!j.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    std::vector<float> pos, nrm, uv;
    if (!ReadFloatArray(j, "positions", 3, pos, error) || !ReadFloatArray(j, "normals", 3, nrm, error) ||
        !ReadFloatArray(j, "uvs", 2, uv, error))
        return nullptr;
    auto mesh = std::make_shared<Mesh>();
    for (size_t i = 0; i + 2 < pos.size(); i += 3)
        mesh->positions.emplace_back(pos[i], pos[i + 1], pos[i + 2]);
    for (size_t i = 0; i + 2 < nrm.size(); i += 3) mesh->normals.emplace_back(nrm[i], nrm[i + 1], nrm[i + 2]);
    for (size_t i = 0; i + 1 < uv.size(); i += 2) mesh->uvs.emplace_back(uv[i], uv[i + 1]);
    if (j.contains("indices")) {
        if (!j["indices"].is_array()) {
            error = "\"indices\" must be a list of whole numbers";
            return nullptr;
        }
        for (const auto& v : j["indices"]) {
            // Stricter than it looks: -1 and 1.5 are refused, and so is 3.0, which JSON parsing
            // stores as a float.
            if (!v.is_number_unsigned()) {
                error = "\"indices\" holds something that is not a whole number";
                return nullptr;
            }
            mesh->indices.push_back(v.get<uint32_t>());
        }
    }
    // Must come before the normals are filled in, so that absent normals are still told apart from
    // a wrong count.
    error = mesh->Check();
    if (!error.empty()) return nullptr;
    // Computed normals depend on the winding, so a file without normals has to list its triangles
    // clockwise seen from outside.
    if (mesh->normals.empty()) mesh->RecalculateNormals();
    if (mesh->uvs.empty()) mesh->uvs.assign(mesh->positions.size(), Vector2(0.0f));
    // Needed for files that bring their own normals, where RecalculateNormals and its call to
    // Changed were skipped.
    mesh->Changed();
    return mesh;
}

}  // namespace

std::shared_ptr<const Mesh> LoadMeshAsset(const std::string& path) {
    // A failed load is remembered too, so a broken file logs once, not every frame.
    const Content* content = ContentLibrary::Bound();
    const AssetSource* source = content ? &content->assets() : nullptr;
    AssetCache& cache = AssetCache::Current();
    std::shared_ptr<const Mesh> mesh;
    // A hit may carry a null mesh, the record of an earlier failure. The source is part of the
    // lookup, so the same path in other content is looked up separately.
    if (cache.Find(AssetKind::Mesh, source, path, mesh)) return mesh;
    std::string error;
    if (!source) {
        error = "no content is loaded";
    } else if (auto text = source->ReadText(path)) {
        mesh = ParseMesh(*text, error);
    } else {
        error = "no such file in the content";
    }
    if (!mesh) Log::Error("mesh \"", path, "\": ", error, "; the renderer draws nothing for it");
    cache.Store(AssetKind::Mesh, source, path, mesh);
    return mesh;
}

}  // namespace engine
