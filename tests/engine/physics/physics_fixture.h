// The physics tests' world: a headless harness with the physics module, builders for the few kinds
// of objects the tests place, and a behaviour that writes down the contact events it receives.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "tests/support/harness.h"

namespace physics_test {

using engine::Vector3;

// Enters and exits in the order they came, stays counted (they come every step).
class ContactLog : public engine::Behaviour {
    CS_TYPE(ContactLog)
public:
    std::vector<std::string> events;
    int triggerStays = 0;
    int collisionStays = 0;
    engine::Collision firstEnter;  // a copy of the first collision enter
    bool hadCollisionEnter = false;
    // Switches the collider on this object off from inside the first trigger enter.
    bool disableColliderOnTriggerEnter = false;

    void OnTriggerEnter(engine::Collider* other) override {
        events.push_back("TriggerEnter " + other->gameObject()->name());
        if (disableColliderOnTriggerEnter) GetComponent<engine::Collider>()->SetEnabled(false);
    }
    void OnTriggerStay(engine::Collider*) override { ++triggerStays; }
    void OnTriggerExit(engine::Collider* other) override {
        events.push_back("TriggerExit " + other->gameObject()->name());
    }
    void OnCollisionEnter(const engine::Collision& c) override {
        events.push_back("CollisionEnter " + c.gameObject->name());
        if (!hadCollisionEnter) firstEnter = c;
        hadCollisionEnter = true;
    }
    void OnCollisionStay(const engine::Collision&) override { ++collisionStays; }
    void OnCollisionExit(const engine::Collision& c) override {
        events.push_back("CollisionExit " + c.gameObject->name());
    }
};

inline test::HarnessOptions PhysicsHarnessOptions() {
    test::HarnessOptions o;
    o.registerTypes = [] {
        engine::RegisterPhysicsTypes();
        engine::RegisterType<ContactLog>();
    };
    return o;
}

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : harness(PhysicsHarnessOptions()) { harness.engine().AddModule(&physics); }

    // Frames of 1/60 s until `steps` more physics steps (0.02 s each) have run.
    void StepPhysics(int steps = 1) {
        const int64_t target = physics.StepCount() + steps;
        while (physics.StepCount() < target) harness.Step(1);
    }
    void Simulate(float seconds) { harness.Simulate(seconds); }

    engine::GameObject* Object(const std::string& name, const Vector3& position, int layer = 0) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->SetLayer(layer);
        return go;
    }
    engine::GameObject* StaticBox(const std::string& name, const Vector3& position, const Vector3& size,
                                  int layer = 0) {
        engine::GameObject* go = Object(name, position, layer);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        return go;
    }
    // The floor of most tests: its top face is y = 0.
    engine::GameObject* Ground(int layer = 0) {
        return StaticBox("Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40), layer);
    }
    engine::GameObject* Ball(const std::string& name, const Vector3& position, float radius = 0.25f,
                             int layer = 0) {
        engine::GameObject* go = Object(name, position, layer);
        go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        go->AddComponent<engine::Rigidbody>();
        return go;
    }
    engine::GameObject* Crate(const std::string& name, const Vector3& position,
                              const Vector3& size = Vector3(1), int layer = 0) {
        engine::GameObject* go = Object(name, position, layer);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        go->AddComponent<engine::Rigidbody>();
        return go;
    }
    static engine::Rigidbody* Body(engine::GameObject* go) { return go->GetComponent<engine::Rigidbody>(); }

    test::Harness harness;
    engine::PhysicsModule physics;
};

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance,
                       const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace physics_test
