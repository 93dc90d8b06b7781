// Navigation geometry: shapes as triangles for the bake.
#include "engine/nav/nav_geometry.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

namespace {

// The point gets w = 1 so that the matrix's translation applies, and the resulting w is dropped
// without a divide, so `m` has to be an affine placement and not a projection.
Vector3 Place(const Matrix4& m, const Vector3& p) {
    return Vector3(m * Vector4(p, 1.0f));
}

// Segments around and rings per half of a rounded shape. A sphere of radius 1 then strays at most
// 3.5 cm from the true surface, a fraction of a cell at the usual cell sizes.
constexpr int kSegments = 12;
// Four steps of 22.5 degrees lead from equator to pole, which makes five rings per half, both ends
// counted.
constexpr int kRingsPerHalf = 4;

}  // namespace

// Climbs from the object itself to its root, reading each one's own flag, so the answer does not
// depend on whether the parents have been activated yet. One switched-off or dying ancestor rules
// out everything below it.
bool IsInLoadedLevel(const GameObject& object) {
    for (const Transform* t = object.transform(); t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        if (!o->activeSelf() || o->IsDestroying()) return false;
    }
    return true;
}

void NavGeometry::Clear() {
    vertices.clear();
    indices.clear();
}

void NavGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

// Bit 0 of a corner's number picks the x side, bit 1 the y side and bit 2 the z side: corner 5
// (binary 101) is +x, -y, +z. The face table relies on this numbering.
void NavGeometry::AddBox(const Matrix4& localToWorld, const Vector3& center, const Vector3& size) {
    const Vector3 h = size * 0.5f;
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        vertices.push_back(Place(localToWorld, center + corner));
    }
    // Two triangles per face, wound outward: -X, +X, -Y, +Y, -Z, +Z.
    static constexpr int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
        indices.insert(indices.end(), {base + f[0], base + f[2], base + f[3]});
    }
}

void NavGeometry::AddQuad(float minX, float minZ, float maxX, float maxZ, float y) {
    const int base = static_cast<int>(vertices.size());
    // In this order both triangles face up.
    vertices.insert(vertices.end(), {{minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavGeometry::AddSphere(const Vector3& center, float radius) {
    AddCapsule(center, center, radius);
}

// Also serves spheres: with `a` equal to `b` the length is 0, the axis falls back to straight up,
// and the two halves meet at one centre.
void NavGeometry::AddCapsule(const Vector3& a, const Vector3& b, float radius) {
    Vector3 axis = b - a;
    const float length = glm::length(axis);
    axis = length > Math::Epsilon ? axis / length : Vector3(0, 1, 0);
    // The helper must not be near parallel to the axis, or the cross product would be close to
    // zero and could not be normalized. An upright capsule therefore takes the x axis.
    const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    const Vector3 u = glm::normalize(glm::cross(axis, helper));
    const Vector3 v = glm::cross(axis, u);

    // Rings from the pole at `a` to the pole at `b`; the two equators sit at the two ends.
    const int base = static_cast<int>(vertices.size());
    constexpr int kRings = 2 * (kRingsPerHalf + 1);
    for (int ring = 0; ring < kRings; ++ring) {
        const bool upper = ring > kRingsPerHalf;
        const int step = upper ? ring - (kRingsPerHalf + 1) : ring;
        // Rings 0 to 4 run from -90 to 0 degrees around `a`, rings 5 to 9 from 0 to 90 degrees
        // around `b`. Ring 2, for example, lies at -45 degrees.
        const float lat = (upper ? static_cast<float>(step) : static_cast<float>(step - kRingsPerHalf)) *
                          (0.5f * Math::PI / kRingsPerHalf);
        const Vector3 c = (upper ? b : a) + axis * (radius * std::sin(lat));
        const float r = radius * std::cos(lat);
        for (int s = 0; s < kSegments; ++s) {
            const float lon = static_cast<float>(s) * (2.0f * Math::PI / kSegments);
            vertices.push_back(c + (u * std::cos(lon) + v * std::sin(lon)) * r);
        }
    }
    for (int ring = 0; ring + 1 < kRings; ++ring) {
        for (int s = 0; s < kSegments; ++s) {
            const int i0 = base + ring * kSegments + s;
            // The modulo closes the ring: segment 11 joins back to segment 0.
            const int i1 = base + ring * kSegments + (s + 1) % kSegments;
            const int j0 = i0 + kSegments;
            const int j1 = i1 + kSegments;
            indices.insert(indices.end(), {i0, j0, j1, i0, j1, i1});
        }
    }
}

void NavGeometry::AddMesh(const Matrix4& localToWorld, const std::vector<Vector3>& meshVertices,
                          const std::vector<int>& meshTriangles) {
    const int base = static_cast<int>(vertices.size());
    const int count = static_cast<int>(meshVertices.size());
    for (const Vector3& p : meshVertices) vertices.push_back(Place(localToWorld, p));
    // Testing `t + 2` leaves out an incomplete triple at the end and copes with an empty list.
    for (size_t t = 0; t + 2 < meshTriangles.size(); t += 3) {
        const int i = meshTriangles[t], j = meshTriangles[t + 1], k = meshTriangles[t + 2];
        if (i < 0 || j < 0 || k < 0 || i >= count || j >= count || k >= count) continue;
        indices.insert(indices.end(), {base + i, base + j, base + k});
    }
}

void NavGeometry::Append(const NavGeometry& other) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    // Indices of `other` count from its own first vertex, so they move up by what was here before:
    // with 8 vertices present, its index 2 becomes 10.
    for (int i : other.indices) indices.push_back(base + i);
}

}  // namespace engine
