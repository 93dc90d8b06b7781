// Scene surfaces: the content names a NavMeshSurface and agents; the mesh is there for the first
// agent that asks, even while the scene is still activating, and loading the scene again reads the
// cache. Bad values are refused at load.
#include <gtest/gtest.h>

#include "engine/core/reflect.h"
#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {

// Asks its agent whether it is on the mesh as it is enabled, as a character does when it spawns.
class SpawnProbe : public engine::Behaviour {
    CS_TYPE(SpawnProbe)
public:
    bool sawMesh = false;
    // Tells an agent that saw no mesh from a probe that was not enabled at all, since sawMesh is
    // false in both cases.
    bool asked = false;
    void OnEnable() override {
        asked = true;
        // Needs a NavMeshAgent on the same object; the scene text lists it ahead of the probe. The
        // question is put while the scene is still being enabled, so a mesh that appears later
        // does not count.
        sawMesh = GetComponent<engine::NavMeshAgent>()->isOnNavMesh();
    }
};
CS_DEFINE_TYPE(SpawnProbe, engine::Behaviour)
void SpawnProbe::Reflect(engine::TypeBuilder<SpawnProbe>&) {}

namespace {

// The agent's object comes first in the file, so it is enabled before the surface's root is.
constexpr const char* kScene = R"({"objects": [
    {"name": "Guard", "transform": {"position": [-10, 0, 0]},
     "components": [{"type": "NavMeshAgent", "speed": 5}, {"type": "SpawnProbe"}]},
    {"name": "Level", "components": [{"type": "NavMeshSurface", "agentRadius": 0.5, "cellSize": 0.2}]}
]})";

// Supplies the triangles in code and lets the scene text supply the surface and its settings. The
// scene's objects carry no shapes, so the floor and wall set here are what gets baked.
class NavSurfaceTest : public NavTest {
protected:
    NavSurfaceTest() {
        // The scene text names SpawnProbe, so the type must be registered before a test loads it.
        engine::RegisterType<SpawnProbe>();
        source().geometry = Floor();
        // The wall runs from z = -6 to 6 at x = 0, between the guard at x = -10 and its goal at x
        // = 10.
        AddWall(source().geometry, 6.0f);
    }
    // Looked up on each call, because a reload replaces the surface and a kept pointer would
    // belong to the old scene.
    engine::NavMeshSurface* Surface() {
        return engine::World::Current().FindObjectOfType<engine::NavMeshSurface>();
    }
};

TEST_F(NavSurfaceTest, AnAgentEnabledBeforeTheSurfaceFindsTheMeshAlready) {
    ASSERT_TRUE(harness.LoadSceneText(kScene)) << harness.lastError();
    auto* probe = engine::World::Current().FindObjectOfType<SpawnProbe>();
    ASSERT_TRUE(probe && probe->asked);
    EXPECT_TRUE(probe->sawMesh);
    EXPECT_EQ(Surface()->lastBake().origin, engine::NavBakeOrigin::Baked);
    // The cell size written in the scene reaches the bake settings that the mesh carries.
    EXPECT_FLOAT_EQ(nav.mesh()->settings().cellSize, 0.2f);

    auto* agent = probe->GetComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    EXPECT_TRUE(harness.StepUntil([&] { return agent->remainingDistance() < 0.01f; }, 600));
    EXPECT_LT(Flat(Pos(agent), {10, 0, 0}), 0.1f);
}

TEST_F(NavSurfaceTest, ASurfaceBakesAsTheSceneStartsWhenNothingAsksEarlier) {
    ASSERT_TRUE(harness.LoadSceneText(
        R"({"objects": [{"name": "Level", "components": [{"type": "NavMeshSurface"}]}]})"));
    // Failed is also what a surface reports before its first bake. This scene has no agent to ask
    // for the mesh, so nothing has triggered one yet.
    EXPECT_EQ(Surface()->lastBake().origin, engine::NavBakeOrigin::Failed) << "not before its Start";
    harness.Step(1);
    EXPECT_EQ(Surface()->lastBake().origin, engine::NavBakeOrigin::Baked);
}

TEST_F(NavSurfaceTest, LoadingTheSceneAgainReadsTheCache) {
    // The scene name becomes part of the cache key: "Outpost" and the surface's object "Level"
    // give Outpost.Level.navmesh, so the later loads must use the same name to find the file.
    ASSERT_TRUE(harness.LoadSceneText(kScene, "Outpost"));
    harness.Step(1);
    ASSERT_EQ(Surface()->lastBake().origin, engine::NavBakeOrigin::Baked);
    EXPECT_EQ(Surface()->lastBake().file.filename(), "Outpost.Level.navmesh");

    ASSERT_TRUE(harness.LoadSceneText(kScene, "Outpost"));
    // No step is run first: the agent's question during the load is enough to fetch the mesh.
    EXPECT_EQ(Surface()->lastBake().origin, engine::NavBakeOrigin::MemoryCache);
    nav.cache().ForgetMemory();  // as a new run of the game would start
    ASSERT_TRUE(harness.LoadSceneText(kScene, "Outpost"));
    EXPECT_EQ(Surface()->lastBake().origin, engine::NavBakeOrigin::DiskCache);
    EXPECT_TRUE(engine::World::Current().FindObjectOfType<SpawnProbe>()->sawMesh);
}

TEST_F(NavSurfaceTest, ASceneWithoutASurfaceLeavesNoMeshBehind) {
    ASSERT_TRUE(harness.LoadSceneText(kScene));
    // Shows there was a mesh to lose; otherwise the null check after the second load would prove
    // nothing.
    ASSERT_NE(nav.mesh(), nullptr);
    ASSERT_TRUE(harness.LoadSceneText(R"({"objects": [{"name": "Menu"}]})"));
    EXPECT_EQ(nav.mesh(), nullptr);
}

TEST_F(NavSurfaceTest, WithoutAGeometrySourceTheSurfaceSaysWhyNothingBakes) {
    // The fixture's source() dereferences the module's source, so it must not be called after
    // this.
    nav.SetGeometrySource(nullptr);
    ASSERT_TRUE(harness.LoadSceneText(kScene));
    // Several frames, so that a message repeated on each one would raise the count above one.
    harness.Step(3);
    EXPECT_FALSE(engine::World::Current().FindObjectOfType<SpawnProbe>()->sawMesh);
    EXPECT_EQ(harness.log().CountContaining("no geometry source"), 1) << "once, not per frame or query";
}

TEST_F(NavSurfaceTest, BadValuesAreRefusedAtLoadNamingTheField) {
    struct Case {
        const char* component;
        // Text the load error must contain. For the object list it is the name that was not found,
        // for the others the field.
        const char* field;
    };
    const Case cases[] = {
        {R"({"type": "NavMeshSurface", "agentRadius": -1})", "agentRadius"},
        {R"({"type": "NavMeshSurface", "agentMaxSlope": 95})", "agentMaxSlope"},
        {R"({"type": "NavMeshSurface", "objects": ["Nowhere"]})", "Nowhere"},
        {R"({"type": "NavMeshAgent", "speed": -2})", "speed"},
        {R"({"type": "NavMeshAgent", "radius": 0})", "radius"},
        {R"({"type": "NavMeshAgent", "obstacleAvoidanceType": "Best"})", "obstacleAvoidanceType"},
    };
    for (const Case& c : cases) {
        const std::string scene =
            std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}";
        // The load as a whole fails; a bad value is not clamped or replaced by a default.
        EXPECT_FALSE(harness.LoadSceneText(scene)) << c.component;
        EXPECT_NE(harness.lastError().find(c.field), std::string::npos) << harness.lastError();
    }
}

}  // namespace
}  // namespace nav_test
