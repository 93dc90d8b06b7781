// The level from the physics colliders: each shape placed, turned and scaled as the physics module
// places it, and what is not level (triggers, bodies, characters, other layers, switched off, outside
// the surface's objects) left out of the bake.
#include <gtest/gtest.h>

#include "engine/nav/physics_geometry_source.h"
#include "engine/physics/physics.h"
#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {
namespace {

// Obstacles on a 40 × 40 floor, each where a point tells whether it was baked as the physics module
// would place it. Layer 11 is not walkable.
constexpr const char* kLevel = R"({"objects": [
  {"name": "Level", "children": [
    {"name": "Ground", "transform": {"position": [0, -0.25, 0], "scale": [40, 0.5, 40]},
     "components": [{"type": "BoxCollider"}]},
    {"name": "Crate", "transform": {"position": [-10, 1, -10], "rotation": [0, 45, 0]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Shifted", "transform": {"position": [10, 0, -10]},
     "components": [{"type": "BoxCollider", "center": [0, 1, 3], "size": [2, 2, 2]}]},
    {"name": "Ball", "transform": {"position": [-10, 1, 10], "scale": [2, 2, 2]},
     "components": [{"type": "SphereCollider", "radius": 1}]},
    {"name": "Post", "transform": {"position": [10, 1.5, 10]},
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 3}]},
    {"name": "Log", "transform": {"position": [0, 0.5, 10]},
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 6, "direction": 0}]},
    {"name": "Rock", "transform": {"position": [0, 0, -10], "scale": [1, 2, 1]},
     "components": [{"type": "MeshCollider",
       "vertices": [[-1,0,-1],[1,0,-1],[1,0,1],[-1,0,1],[-1,1,-1],[1,1,-1],[1,1,1],[-1,1,1]],
       "triangles": [0,1,2, 0,2,3, 4,6,5, 4,7,6, 0,4,5, 0,5,1, 1,5,6, 1,6,2, 2,6,7, 2,7,3, 3,7,4, 3,4,0]}]},
    {"name": "Trigger", "transform": {"position": [-15, 1, 0]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
    {"name": "Cart", "transform": {"position": [15, 1, 0]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}, {"type": "Rigidbody", "isKinematic": true}]},
    {"name": "Hidden", "active": false, "transform": {"position": [-15, 1, -15]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Player", "layer": 11, "transform": {"position": [15, 1, 15]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Guard", "transform": {"position": [0, 1, 0]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}, {"type": "NavMeshAgent"}]},
    {"name": "Switched", "transform": {"position": [-15, 1, 15]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}
  ]},
  {"name": "Props", "transform": {"position": [15, 1, -15]}, "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
  {"name": "Nav", "components": [{"type": "NavMeshSurface", "walkableLayers": -2049, "objects": ["Level"]}]}
]})";

// Bakes from the colliders of a loaded scene, where NavTest hands the module a list of triangles.
// The fixture adds the navigation module but no physics module, so the colliders are placed by
// their transforms and nothing here simulates them.
class NavPhysicsSourceTest : public ::testing::Test {
protected:
    NavPhysicsSourceTest()
        : harness({.registerTypes =
                       [] {
                           // The level text names components of both modules, so both sets of
                           // types have to be known before it is loaded.
                           engine::RegisterPhysicsTypes();
                           engine::RegisterNavTypes();
                       }}),
          nav({.geometry = engine::MakePhysicsNavGeometrySource()}) {
        harness.engine().AddModule(&nav);
    }
    // nav is declared after harness and is therefore destroyed first. Removing it here keeps the
    // engine from holding a pointer to a dead module.
    ~NavPhysicsSourceTest() override { harness.engine().RemoveModule(&nav); }

    test::Harness harness;
    engine::NavModule nav;
};

TEST_F(NavPhysicsSourceTest, CollidersBakeAsPlacedAndOnlyTheLevelsDo) {
    ASSERT_TRUE(harness.LoadSceneText(kLevel)) << harness.lastError();
    // Switched off in code after the load, when the scene's agent may already have caused a bake.
    // The explicit BuildNavMesh below is what takes this change into account.
    engine::GameObject::Find("Level/Switched")->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    // The surface's layer mask of -2049 is every bit but bit 11 (2048), which leaves out Player.
    // Its object list names Level alone, which leaves out Props.
    auto* surface = engine::World::Current().FindObjectOfType<engine::NavMeshSurface>();
    ASSERT_TRUE(surface->BuildNavMesh()) << surface->lastBake().error;
    // Fetched after the build, since a pointer taken earlier could refer to the mesh that the
    // build replaced.
    const engine::NavMeshData* mesh = nav.mesh();

    // The points are chosen so that a wrong placement flips the answer. The turned crate's corner
    // reaches 1.41 from its centre and the agent radius adds 0.5, so a point 1.6 away is blocked;
    // unturned, the crate would block only up to 1.5. The point 1.3 off on both axes is the
    // reverse: free beside the turned face, but within 0.5 of an unturned corner.
    struct Case {
        const char* what;
        Vector3 at;
        bool onMesh;
    };
    // The sphere's radius of 1 doubles with its scale, so a point 2 from the centre is blocked
    // where an unscaled ball would end at 1.5. The lying capsule reaches 3 along X, so 2.5 is
    // inside it, while an upright one would block about 1. Post and Rock block up to 1 and 1.5
    // from their centres, which leaves the points at 1.2 and 1.8 free. Each object that must be
    // left out is tested at its own centre, where it would certainly block.
    const Case cases[] = {
        {"the scaled ground", {5, 0, 5}, true},
        {"past a turned crate's corner", {-8.4f, 0, -10}, false},
        {"beside a turned crate's face", {-8.7f, 0, -8.7f}, true},
        {"a box moved by its centre", {10, 0, -7}, false},
        {"where that box would be without it", {10, 0, -10}, true},
        {"a scaled sphere's rim", {-10, 0, 8}, false},
        {"an upright capsule", {10, 0, 10}, false},
        {"beside it", {10, 0, 11.2f}, true},
        {"a capsule lying along X", {2.5f, 0, 10}, false},
        {"a mesh, scaled", {0, 0, -10}, false},
        {"beside it", {0, 0, -8.2f}, true},
        {"a trigger", {-15, 0, 0}, true},
        {"a kinematic body", {15, 0, 0}, true},
        {"an inactive object", {-15, 0, -15}, true},
        {"a collider on a layer left out", {15, 0, 15}, true},
        {"an agent's own collider", {0, 0, 0}, true},
        {"a switched-off collider", {-15, 0, 15}, true},
        {"a collider outside the surface's objects", {15, 0, -15}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(mesh->IsOnMesh(c.at), c.onMesh) << c.what;
}

// The straight line from Guard at the origin to the goal runs through Rock, which covers z -11 to
// -9, so the path has to bend round a mesh collider.
TEST_F(NavPhysicsSourceTest, AnAgentInTheSceneWalksTheCollidersMesh) {
    ASSERT_TRUE(harness.LoadSceneText(kLevel)) << harness.lastError();
    auto* guard = engine::GameObject::Find("Level/Guard")->GetComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(guard->isOnNavMesh());
    EXPECT_NEAR(guard->transform()->position().y, 0.0f, 0.05f) << "put down on the ground";
    ASSERT_TRUE(guard->SetDestination({0, 0, -14}));  // behind the rock
    // hasPath is tested too, so that a distance reported without a path cannot end the wait early.
    // The wait gives up after 900 steps.
    EXPECT_TRUE(
        harness.StepUntil([&] { return guard->hasPath() && guard->remainingDistance() < 0.01f; }, 900));
    // Measured in all three axes, so the agent has to end at ground height as well as at the right
    // spot.
    EXPECT_LT(glm::distance(guard->transform()->position(), {0, 0, -14}), 0.1f);
}

}  // namespace
}  // namespace nav_test
