// Baking: what ends up walkable (floors either way up, slopes, steps, clearance), what the queries
// on a baked mesh answer, and bad input refused with a reason.
#include <gtest/gtest.h>

#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {
namespace {

using engine::NavBakeSettings;
using engine::NavGeometry;
using engine::NavMeshData;

TEST(NavBake, FloorIsWalkableAndAnObstacleIsCarvedOutByTheAgentRadius) {
    NavGeometry g = Floor();
    g.AddBox({5, 1, 5}, {2, 2, 2});  // a crate from (4, 4) to (6, 6)
    std::string error;
    auto mesh = NavMeshData::Bake(g, {}, &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_GT(mesh->PolygonCount(), 0);

    struct Case {
        Vector3 at;
        bool onMesh;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},       // open floor
        {{-15, 0, 12}, true},    // far across the floor
        {{5, 0, 5}, false},      // under the crate
        {{5, 0, 3.7f}, false},   // 0.3 from the crate: inside the agent radius
        {{5, 0, 3.2f}, true},    // 0.8 from it
        {{19.8f, 0, 0}, false},  // closer to the floor's edge than the radius
        {{0, 0, 30}, false},     // off the floor
        {{0, 5, 0}, false},      // far above it
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh->IsOnMesh(c.at), c.onMesh) << c.at.x << " " << c.at.y << " " << c.at.z;
}

TEST(NavBake, FloorsBakeWhicheverWayTheirTrianglesFace) {
    for (bool up : {true, false}) {
        NavGeometry g;
        const Vector3 a(-10, 0, -10), b(-10, 0, 10), c(10, 0, 10), d(10, 0, -10);
        if (up) {
            g.AddTriangle(a, b, c);
            g.AddTriangle(a, c, d);
        } else {
            g.AddTriangle(a, c, b);
            g.AddTriangle(a, d, c);
        }
        auto mesh = NavMeshData::Bake(g, {});
        ASSERT_TRUE(mesh) << (up ? "facing up" : "facing down");
        EXPECT_TRUE(mesh->IsOnMesh({0, 0, 0})) << (up ? "facing up" : "facing down");
    }
}

TEST(NavBake, SlopesStepsAndCeilingsDecideWhatConnects) {
    // A path from the floor onto a shape decides whether an agent can get there.
    struct Case {
        const char* what;
        NavGeometry shape;
        Vector3 goal;
        bool reachable;
    };
    const auto ramp = [](float degrees) {
        NavGeometry g;
        const float run = 6.0f, rise = run * std::tan(degrees * engine::Math::Deg2Rad);
        // From the floor at x = 2 up to x = 8, then a landing 4 long at the top.
        g.AddTriangle({2, 0, -2}, {2, 0, 2}, {8, rise, 2});
        g.AddTriangle({2, 0, -2}, {8, rise, 2}, {8, rise, -2});
        g.AddBox({10, rise - 0.25f, 0}, {4, 0.5f, 4});
        return std::pair(g, Vector3(10, rise, 0));
    };
    const auto step = [](float height) {
        NavGeometry g;
        g.AddBox({6, height * 0.5f, 0}, {6, height, 6});
        return std::pair(g, Vector3(6, height, 0));
    };
    const auto [gentle, gentleTop] = ramp(25.0f);
    const auto [steep, steepTop] = ramp(60.0f);
    const auto [low, lowTop] = step(0.3f);
    const auto [high, highTop] = step(0.8f);
    NavGeometry tunnel;  // a slab 1.2 above the floor: too low to walk under
    tunnel.AddBox({6, 1.45f, 0}, {6, 0.5f, 6});
    const Case cases[] = {
        {"a 25 degree ramp", gentle, gentleTop, true},
        {"a 60 degree ramp", steep, steepTop, false},
        {"a 0.3 step", low, lowTop, true},
        {"a 0.8 step", high, highTop, false},
        {"under a 1.2 high ceiling", tunnel, Vector3(6, 0, 0), false},
    };
    for (const Case& c : cases) {
        NavGeometry g = Floor();
        g.Append(c.shape);
        auto mesh = NavMeshData::Bake(g, {});
        ASSERT_TRUE(mesh) << c.what;
        engine::NavMeshPath path;
        mesh->CalculatePath({-10, 0, 0}, c.goal, path);
        const bool reached = path.status == engine::NavMeshPathStatus::PathComplete &&
                             glm::distance(path.corners.back(), c.goal) < 0.5f;
        EXPECT_EQ(reached, c.reachable) << c.what;
    }
}

TEST(NavBake, SamplePositionFindsTheNearestPointWithinReach) {
    auto mesh = NavMeshData::Bake(Floor(), {});
    ASSERT_TRUE(mesh);
    engine::NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({3, 1.5f, -4}, hit, 2.0f));
    EXPECT_NEAR(hit.position.x, 3, 0.01f);
    EXPECT_NEAR(hit.position.y, 0, 0.15f);
    EXPECT_NEAR(hit.position.z, -4, 0.01f);
    EXPECT_NEAR(hit.distance, 1.5f, 0.15f);
    EXPECT_FALSE(mesh->SamplePosition({3, 1.5f, -4}, hit, 1.0f));
    EXPECT_FALSE(hit.hit);
    EXPECT_FALSE(mesh->SamplePosition({0, 0, 40}, hit, 5.0f));
}

TEST(NavBake, BadInputIsRefusedWithTheReason) {
    NavGeometry broken = Floor();
    broken.indices.push_back(0);
    broken.indices.push_back(1);
    broken.indices.push_back(999);
    NavGeometry nothingWalkable;
    nothingWalkable.AddTriangle({0, 0, 0}, {0, 5, 0}, {0, 5, 5});  // a wall alone
    NavGeometry huge;
    huge.AddQuad(-5000, -5000, 5000, 5000, 0);

    struct Case {
        const char* what;
        NavGeometry geometry;
        NavBakeSettings settings;
        const char* reason;
    };
    const Case cases[] = {
        {"no geometry", {}, {}, "no geometry"},
        {"a vertex out of range", broken, {}, "names vertex 999"},
        {"a wall and no floor", nothingWalkable, {}, "nothing in the level is walkable"},
        {"a level too large for its cells", huge, {}, "use a larger cellSize"},
        {"a zero radius", Floor(), {.agentRadius = 0}, "\"agentRadius\" must be above 0"},
        {"a vertical slope", Floor(), {.agentMaxSlope = 90}, "\"agentMaxSlope\""},
        {"a negative climb", Floor(), {.agentClimb = -1}, "\"agentClimb\" must be 0 or more"},
        {"no cell size", Floor(), {.cellSize = 0}, "\"cellSize\" must be above 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(NavMeshData::Bake(c.geometry, c.settings, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(NavBake, ABakeIsTheSameEveryTime) {
    // Tiles are baked on worker threads; the result must not depend on which thread took which.
    NavGeometry g = Floor(60.0f);
    for (int i = 0; i < 12; ++i) g.AddBox({-50.0f + 9.0f * i, 1, 7.0f * (i % 5) - 14.0f}, {2, 2, 3});
    auto a = NavMeshData::Bake(g, {});
    auto b = NavMeshData::Bake(g, {});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->PolygonCount(), b->PolygonCount());
    engine::NavMeshPath pa, pb;
    a->CalculatePath({-55, 0, -55}, {55, 0, 55}, pa);
    b->CalculatePath({-55, 0, -55}, {55, 0, 55}, pb);
    ASSERT_EQ(pa.corners.size(), pb.corners.size());
    for (size_t i = 0; i < pa.corners.size(); ++i) EXPECT_EQ(pa.corners[i], pb.corners[i]);
}

}  // namespace
}  // namespace nav_test
