// The 500-collider level the physics and weapons benchmarks measure on: a 100 x 100 ground slab and
// 499 crates, pillars and boulders on a jittered grid, the same on every run.
#pragma once

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace bench {

// A seeded sequence, so every run builds the same level.
struct Lcg {
    uint32_t state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// Builds the level in the current world. `tagOf(i)` names prop i's tag (null leaves it untagged).
inline void BuildPropLevel(const char* groundTag = nullptr, const char* (*tagOf)(int) = nullptr) {
    using engine::Vector3;
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    if (groundTag) ground->SetTag(groundTag);
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->SetSize(Vector3(100, 1, 100));
    Lcg r;
    for (int i = 0; i < 499; ++i) {
        const float x = -48.0f + static_cast<float>(i % 23) * 4.3f + r.Range(-1, 1);
        const float z = -48.0f + static_cast<float>(i / 23) * 4.3f + r.Range(-1, 1);
        engine::GameObject* o = engine::GameObject::Create("Prop");
        if (tagOf) o->SetTag(tagOf(i));
        o->transform()->SetRotation(engine::Math::Euler(0, r.Range(0, 90), 0));
        switch (i % 3) {
            case 0: {
                const Vector3 size(r.Range(0.5f, 2), r.Range(0.5f, 3), r.Range(0.5f, 2));
                o->transform()->SetPosition(Vector3(x, size.y * 0.5f, z));
                o->AddComponent<engine::BoxCollider>()->SetSize(size);
                break;
            }
            case 1: {
                auto* c = o->AddComponent<engine::CapsuleCollider>();
                c->SetRadius(r.Range(0.2f, 0.6f));
                c->SetHeight(r.Range(2, 4));
                o->transform()->SetPosition(Vector3(x, c->height() * 0.5f, z));
                break;
            }
            default: {
                auto* c = o->AddComponent<engine::SphereCollider>();
                c->SetRadius(r.Range(0.3f, 1.0f));
                o->transform()->SetPosition(Vector3(x, c->radius(), z));
                break;
            }
        }
    }
}

}  // namespace bench
