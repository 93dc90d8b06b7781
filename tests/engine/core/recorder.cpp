// Test behaviours shared by the core tests.
#include "tests/engine/core/recorder.h"

namespace test {

// Keeps the one journal that all recorders in the process write to, and ties the test behaviours'
// members to the names used by content and by calls by name. The journal grows until a caller
// clears it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

CS_DEFINE_TYPE(Recorder, engine::Behaviour)
void Recorder::Reflect(engine::TypeBuilder<Recorder>& t) {
    t.Field("label", &Recorder::label)
        .Field("count", &Recorder::count)
        .Field("speed", &Recorder::speed)
        .Field("target", &Recorder::target)
        .Field("anchor", &Recorder::anchor)
        .Field("numbers", &Recorder::numbers)
        .Method("Ping", &Recorder::Ping)
        .Method("Add", &Recorder::Add);
}

CS_DEFINE_TYPE(Counter, engine::Behaviour)
void Counter::Reflect(engine::TypeBuilder<Counter>& t) {
    // "calls" has no entry here, so content cannot name it; tests read the member directly.
    t.Field("updates", &Counter::updates).Method("Tick", &Counter::Tick);
}

void RegisterTestTypes() {
    engine::RegisterType<Recorder>();
    engine::RegisterType<Counter>();
}

}  // namespace test
