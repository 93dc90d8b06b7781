// Path queries and walkability rays on the module's mesh, as game code asks them.
#include <gtest/gtest.h>

#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {
namespace {

using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;

constexpr float kWallHalf = 8.0f;

class NavPathTest : public NavTest {
protected:
    NavPathTest() {
        engine::NavGeometry g = Floor();
        AddWall(g, kWallHalf);
        g.AddBox({15, 0.5f, 15}, {4, 1, 4});  // a block with a walkable top no ramp reaches
        Bake(g);
    }
};

TEST_F(NavPathTest, APathGoesAroundAnObstacleAndNeverThroughIt) {
    const Vector3 from(-5, 0, 0), to(5, 0, 0);
    NavMeshPath path;
    ASSERT_TRUE(engine::NavMesh::CalculatePath(from, to, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(Flat(path.corners.front(), from), 0.01f);
    EXPECT_LT(Flat(path.corners.back(), to), 0.01f);
    // Round an end of the wall: at least 2 × sqrt(5² + 8.5²) ≈ 19.7, where the straight line is 10.
    EXPECT_GT(path.Length(), 19.0f);
    for (const Vector3& c : path.corners) EXPECT_FALSE(InsideWall(c, kWallHalf, 0.4f)) << c.x << " " << c.z;
    // And no leg cuts through the wall between corners.
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            EXPECT_FALSE(InsideWall(glm::mix(path.corners[i - 1], path.corners[i], t), kWallHalf))
                << "leg " << i;
}

TEST_F(NavPathTest, UnreachableAndOffMeshEndsAreReported) {
    NavMeshPath path;
    // The block's top is mesh, but no way leads up: the path ends on the floor nearest to it.
    ASSERT_TRUE(engine::NavMesh::CalculatePath({0, 0, 15}, {15, 1, 15}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners.back().y, 0.2f);
    EXPECT_GT(Flat(path.corners.back(), {15, 0, 15}), 2.0f);
    // Nowhere near the mesh.
    EXPECT_FALSE(engine::NavMesh::CalculatePath({0, 0, 0}, {0, 0, 60}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavPathTest, ARaycastStopsAtTheMeshEdgeInFrontOfTheWall) {
    NavMeshHit hit;
    EXPECT_TRUE(engine::NavMesh::Raycast({-5, 0, 0}, {5, 0, 0}, hit));
    EXPECT_TRUE(hit.hit);
    // The mesh ends a radius (0.5) before the wall's face at x = -0.5.
    EXPECT_NEAR(hit.position.x, -1.0f, 0.2f);
    EXPECT_NEAR(hit.distance, 4.0f, 0.2f);
    EXPECT_LT(hit.normal.x, -0.9f);  // facing back toward the start

    EXPECT_FALSE(engine::NavMesh::Raycast({-5, 0, 12}, {5, 0, 12}, hit));  // past the wall's end
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(hit.position.x, 5.0f, 0.01f);
}

TEST_F(NavPathTest, QueriesWithoutAMeshAnswerNothing) {
    nav.SetMesh(nullptr);
    NavMeshPath path;
    NavMeshHit hit;
    EXPECT_FALSE(engine::NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_FALSE(engine::NavMesh::SamplePosition({0, 0, 0}, hit, 5.0f));
    EXPECT_FALSE(engine::NavMesh::IsOnMesh({0, 0, 0}));
    EXPECT_FALSE(engine::NavMesh::Raycast({-5, 0, 0}, {5, 0, 0}, hit));
    EXPECT_EQ(engine::NavMesh::Current(), nullptr);
}

}  // namespace
}  // namespace nav_test
