// Queries must not allocate once warm: the per-frame casts of the player and the weapons would
// otherwise churn the heap. Counted with tests/support/alloc_counter.

#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/alloc_counter.h"

using test_support::AllocationCount;
using test_support::CountAllocations;
using test_support::ResetAllocationCount;

namespace physics_test {
namespace {

namespace Physics = engine::Physics;

// Counts heap allocations made by physics queries after a first warming pass. One scene mixes
// static boxes, a body with a child collider and a triangle mesh, and a fixed set of twelve
// queries touches them all. The set runs once uncounted, then a hundred times with counting
// switched on around it alone, and both the allocation count and the summed results are checked.
class AllocationTest : public PhysicsTest {};

TEST_F(AllocationTest, WarmQueriesDoNotAllocate) {
    Ground();
    for (int i = 0; i < 20; ++i)
        StaticBox("Box", Vector3(float(i % 5) * 3 - 6, 1, float(i / 5) * 3 + 2), Vector3(1));
    engine::GameObject* body = Crate("Body", Vector3(-8, 0.5f, -4));
    // A collider without a body of its own, carried by its parent's body: moving the body has to
    // move this one too.
    engine::GameObject* arm = Object("Arm", Vector3(0));
    arm->transform()->SetParent(body->transform(), false);
    arm->transform()->SetLocalPosition(Vector3(0, 1, 0));
    arm->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    engine::GameObject* mesh = Object("Ramp", Vector3(0));
    mesh->AddComponent<engine::MeshCollider>()->SetMesh({{8, 0, -2}, {10, 2, -2}, {10, 2, 2}, {8, 0, 2}},
                                                        {0, 2, 1, 0, 3, 2});
    StepPhysics(3);

    std::vector<engine::RaycastHit> hits;
    std::vector<engine::Collider*> found;
    // The scene holds about two dozen colliders, so 64 places keep the test's own result vectors
    // from growing while allocations are counted.
    hits.reserve(64);
    found.reserve(64);
    engine::RaycastHit hit;
    // Returns the sum of all hits and counts, so that rounds can be compared by one number.
    auto queries = [&] {
        int n = 0;
        n += Physics::Raycast(Vector3(0, 5, 2), Vector3(0, -1, 0), hit);
        n += Physics::Raycast(Vector3(-8, 5, -4), Vector3(0, -1, 0), hit);  // a body's child part
        n += Physics::Raycast(Vector3(9, 5, 0), Vector3(0, -1, 0), hit);    // the mesh
        n += Physics::RaycastAll(Vector3(-6, 1, -5), Vector3(0, 0, 1), hits);
        n += Physics::Linecast(Vector3(-6, 1, 0), Vector3(-6, 1, 20), hit);
        n += Physics::SphereCast(Vector3(0, 5, 2), 0.4f, Vector3(0, -1, 0), hit);
        n += Physics::SphereCast(Vector3(9, 5, 0), 0.4f, Vector3(0, -1, 0), hit);
        n += Physics::CapsuleCast(Vector3(-8, 3, -4), Vector3(-8, 4, -4), 0.4f, Vector3(0, -1, 0), hit);
        n += Physics::OverlapSphere(Vector3(-8, 1, -4), 1.0f, found);
        n += Physics::OverlapCapsule(Vector3(0, 0.2f, 2), Vector3(0, 1.5f, 2), 0.5f, found);
        n += Physics::CheckCapsule(Vector3(9, 1, 0), Vector3(9, 2, 0), 0.3f);
        n += Physics::CheckSphere(Vector3(0, 3, 0), 0.3f);
        return n;
    };
    const int warm = queries();
    // Guards against an empty success: queries that hit nothing might well not allocate either.
    EXPECT_GE(warm, 10);

    ResetAllocationCount();
    int total = 0;
    for (int i = 0; i < 100; ++i) {
        // Moved between queries, so each first query syncs it (the transform's own bookkeeping is not
        // counted).
        body->transform()->SetPosition(Vector3(-8, 0.5f, -4 + 0.001f * float(i)));
        // Counting is on only around the queries, so moving the body stays out of the figure.
        CountAllocations(true);
        total += queries();
        CountAllocations(false);
    }
    EXPECT_EQ(AllocationCount(), 0);
    // The body shifts by at most 0.099 over the loop, too little to change an answer, so each
    // round must find what the warm one did.
    EXPECT_EQ(total, 100 * warm);
}

}  // namespace
}  // namespace physics_test
