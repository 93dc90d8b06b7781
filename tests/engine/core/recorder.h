// Test behaviours that record what the engine calls on them, shared by the core tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace test {

// A process-wide journal of hook calls: "A.Awake", "A.Update", ...
std::vector<std::string>& Journal();

class Recorder : public engine::Behaviour {
    CS_TYPE(Recorder)
    std::string label = "R";
    int count = 0;
    float speed = 1.0f;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> anchor;
    std::vector<int> numbers;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Ping() { Note("Ping"); }
    void Add(int n) { count += n; }

private:
    void Note(const char* hook) { Journal().push_back(label + "." + hook); }
};

// Only a frame hook: the dispatch lists must carry it and nothing else.
class Counter : public engine::Behaviour {
    CS_TYPE(Counter)
    int updates = 0;
    int calls = 0;
    void Update() override { ++updates; }
    void Tick() { ++calls; }
};

void RegisterTestTypes();

}  // namespace test
