// Object lifecycle: hook order, activation, destruction and handles.
#include <gtest/gtest.h>

#include "tests/engine/core/recorder.h"
#include "tests/support/harness.h"

using engine::GameObject;
using engine::Ref;
using test::Journal;
using test::Recorder;

namespace {

// Runs each test in its own harness with the recorder types registered. The hooks write to a
// journal that the tests compare line by line.
class Lifecycle : public ::testing::Test {
protected:
    Lifecycle() : h({.registerTypes = test::RegisterTestTypes}) {
        // The journal lives outside the fixture, so entries left by an earlier test have to be
        // dropped.
        Journal().clear();
        h.engine().clock().fixedDeltaTime = 1000.0f;  // no physics steps unless a test asks for them
    }
    test::Harness h;
};

// Returns a recorder on a new active object. Adding the component already logs Awake and OnEnable
// under the default label, so the journal is cleared on the way out, along with anything logged
// before the call.
Recorder* MakeRecorder(const char* name, const char* label) {
    GameObject* go = GameObject::Create(name);
    auto* r = go->AddComponent<Recorder>();
    r->label = label;
    Journal().clear();
    return r;
}

TEST_F(Lifecycle, HooksRunInFrameOrder) {
    // Awake and OnEnable run as the component is added; the label is set afterwards, so look at A.
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>()->label = "A";
    // The entries start with "R" because both hooks ran inside AddComponent, before the label was
    // assigned.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    Journal().clear();
    h.engine().clock().fixedDeltaTime = 1.0f / 60.0f;  // one physics step per frame
    // Frame 1 gives Start, Update and LateUpdate. Frame 2 gives FixedUpdate, Update and
    // LateUpdate, with no second Start.
    h.Step(2);
    // Start precedes the first physics step the behaviour sees: it is new in frame 1.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Start", "A.Update", "A.LateUpdate", "A.FixedUpdate",
                                                   "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivatingDisablesTheSubtreeAndReactivatingReEnables) {
    Recorder* parent = MakeRecorder("Parent", "P");
    Recorder* child = MakeRecorder("Child", "C");
    child->transform()->SetParent(parent->transform());
    // Uses up Start for both objects, so it can't show up in the journals checked below.
    h.Step();
    Journal().clear();

    parent->gameObject()->SetActive(false);
    // Checked without a Step in between: SetActive calls the hooks at once, parent before child.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"P.OnDisable", "C.OnDisable"}));
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    // The child's own flag stays true, which is why it comes back with its parent.
    EXPECT_TRUE(child->gameObject()->activeSelf());
    Journal().clear();
    h.Step();
    EXPECT_TRUE(Journal().empty()) << "inactive objects get no frame hooks";

    parent->gameObject()->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"P.OnEnable", "C.OnEnable"}));
    Journal().clear();
    h.Step();
    // Update runs for both objects before LateUpdate runs for either, and reactivation does not
    // repeat Start.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate"}));
}

TEST_F(Lifecycle, AnObjectCreatedInactiveWakesWhenFirstActivated) {
    GameObject* go = GameObject::Create("Late");
    // Must happen before AddComponent, which would otherwise run Awake straight away.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->label = "L";
    EXPECT_TRUE(Journal().empty());
    go->SetActive(true);
    // Awake was held back until activation, so it already carries the label "L".
    EXPECT_EQ(Journal(), (std::vector<std::string>{"L.Awake", "L.OnEnable"}));
}

TEST_F(Lifecycle, DisabledBehaviourStartsOnlyWhenEnabled) {
    Recorder* r = MakeRecorder("A", "A");
    // Disabled before its first frame. Awake has run by now, but Start has not.
    r->SetEnabled(false);
    h.Step(2);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.OnDisable"}));
    Journal().clear();
    r->SetEnabled(true);
    h.Step();
    // The two frames spent disabled did not use up Start; it comes in the first enabled frame,
    // before Update.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndHandlesReadNullAfterwards) {
    Recorder* r = MakeRecorder("Doomed", "D");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(r->transform());
    Ref<GameObject> obj = r->gameObject();
    Ref<Recorder> comp = r;
    // The child is never destroyed directly, so this handle shows that destruction takes the
    // subtree with it.
    Ref<GameObject> childRef = child;
    h.Step();
    Journal().clear();

    engine::Destroy(r->gameObject());
    EXPECT_TRUE(obj) << "still there until the end of the frame";
    h.Step();
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(comp.Get(), nullptr);
    // The doomed object still gets its full frame of hooks, and OnDisable comes before OnDestroy.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"D.Update", "D.LateUpdate", "D.OnDisable", "D.OnDestroy"}));

    // The slot is reused by a new object; the old handle must not see it.
    GameObject* fresh = GameObject::Create("Fresh");
    // A handle must tell the old occupant of a slot from the new one, or it would come back to
    // life pointing at Fresh.
    EXPECT_FALSE(obj);
    EXPECT_NE(Ref<GameObject>(fresh).Get(), nullptr);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Recorder* r = MakeRecorder("Keep", "K");
    Ref<GameObject> obj = r->gameObject();
    Ref<Recorder> comp = r;
    // Passing the component instead of its object limits the destruction to that component. As
    // with objects, a Step completes it.
    engine::Destroy(r);
    h.Step();
    EXPECT_TRUE(obj);
    EXPECT_FALSE(comp);
    EXPECT_EQ(obj->GetComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, LookupsFollowTheHierarchy) {
    GameObject* root = GameObject::Create("Player");
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetParent(root->transform());
    auto* r = cam->AddComponent<Recorder>();
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->transform()->SetParent(root->transform());
    hidden->AddComponent<test::Counter>();
    // Sets up the inactive branch that the default lookups below have to skip.
    hidden->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    EXPECT_EQ(cam->GetComponentInParent<Recorder>(), r);
    EXPECT_EQ(root->GetComponentInChildren<test::Counter>(), nullptr);
    // Passing true includes inactive objects.
    EXPECT_NE(root->GetComponentInChildren<test::Counter>(true), nullptr);
    // Find accepts a full path or a bare name, even for an object that isn't a root.
    EXPECT_EQ(GameObject::Find("Player/Camera"), cam);
    EXPECT_EQ(GameObject::Find("Camera"), cam);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr) << "Find skips inactive objects";
    EXPECT_EQ(h.world().FindObjectOfType<Recorder>(), r);
    EXPECT_EQ(h.world().FindObjectOfType<test::Counter>(), nullptr);
    EXPECT_EQ(cam->Path(), "Player/Camera");
}

TEST_F(Lifecycle, MessagesTravelUpTheParentsAndNeedNoReceiver) {
    Recorder* top = MakeRecorder("Top", "T");
    GameObject* leaf = GameObject::Create("Leaf");
    leaf->transform()->SetParent(top->transform());
    // Leaf has no component to handle "Add", so the message has to climb to Top, where the 5 ends
    // up in count.
    leaf->SendMessageUpwards("Add", 5);
    EXPECT_EQ(top->count, 5);
    leaf->SendMessageUpwards("NobodyListens");  // no receiver, no complaint
    EXPECT_EQ(h.log().CountContaining("NobodyListens"), 0);
    leaf->SendMessageUpwards("NobodyListens", {}, engine::SendOptions::RequireReceiver);
    // Exactly one entry, from the call that required a receiver.
    EXPECT_EQ(h.log().CountContaining("NobodyListens"), 1);
}

TEST_F(Lifecycle, TransformsComposeThroughParents) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->transform()->SetPosition({10, 0, 0});
    a->transform()->SetEulerAngles({0, 90, 0});
    // False keeps the local values instead of the world pose; the local position is then set on
    // the next line.
    b->transform()->SetParent(a->transform(), false);
    b->transform()->SetLocalPosition({0, 0, 1});
    const engine::Vector3 p = b->transform()->position();
    // The parent's 10 on X plus the child's offset of 1, turned onto X, gives 11.
    EXPECT_NEAR(p.x, 11.0f, 1e-5f);  // yaw 90 turns local forward (+Z) to +X
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    b->transform()->SetParent(nullptr);  // keeps the world pose
    EXPECT_NEAR(b->transform()->position().x, 11.0f, 1e-5f);
    // With no parent left, the 90 degrees inherited from A has become B's own rotation.
    EXPECT_NEAR(b->transform()->eulerAngles().y, 90.0f, 1e-3f);
}

}  // namespace
