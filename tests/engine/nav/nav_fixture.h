// The navigation tests' world: a headless harness with a NavModule whose cache lives in the
// harness's temporary folder, small levels made of boxes, and agents placed on them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "tests/support/harness.h"

namespace nav_test {

using engine::Vector3;

// A 40 × 40 floor (its top at y = 0), and whatever a test adds to it.
inline engine::NavGeometry Floor(float half = 20.0f) {
    engine::NavGeometry g;
    g.AddBox({0, -0.25f, 0}, {2 * half, 0.5f, 2 * half});
    return g;
}

// A wall along x = 0 from z = -wallHalf to z = +wallHalf, 1 thick and 3 high.
inline void AddWall(engine::NavGeometry& g, float wallHalf) {
    g.AddBox({0, 1.5f, 0}, {1, 3, 2 * wallHalf});
}

// Whether `p` lies inside the wall of AddWall (its footprint, grown by `margin`).
inline bool InsideWall(const Vector3& p, float wallHalf, float margin = 0.0f) {
    return std::fabs(p.x) < 0.5f + margin && std::fabs(p.z) < wallHalf + margin;
}

inline test::HarnessOptions NavHarnessOptions() {
    test::HarnessOptions o;
    o.registerTypes = [] { engine::RegisterNavTypes(); };
    return o;
}

class NavTest : public ::testing::Test {
protected:
    NavTest() : harness(NavHarnessOptions()), nav(Settings(harness)) { harness.engine().AddModule(&nav); }
    ~NavTest() override { harness.engine().RemoveModule(&nav); }

    static engine::NavSettings Settings(test::Harness& h) {
        engine::NavSettings s;
        s.cacheDirectory = h.TempFile("nav-cache");
        s.geometry = std::make_shared<engine::TriangleGeometrySource>();
        return s;
    }
    engine::TriangleGeometrySource& source() {
        return static_cast<engine::TriangleGeometrySource&>(*nav.geometrySource());
    }

    void Bake(const engine::NavGeometry& g, const engine::NavBakeSettings& s = {}) {
        const engine::NavBakeReport r = nav.Bake(g, s, "test");
        ASSERT_NE(r.origin, engine::NavBakeOrigin::Failed) << r.error;
    }

    engine::NavMeshAgent* Agent(const std::string& name, const Vector3& at) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        return go->AddComponent<engine::NavMeshAgent>();
    }
    static Vector3 Pos(const engine::NavMeshAgent* a) { return a->transform()->position(); }
    static float Flat(const Vector3& a, const Vector3& b) {
        return glm::distance(Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z));
    }

    test::Harness harness;
    engine::NavModule nav;
};

}  // namespace nav_test
