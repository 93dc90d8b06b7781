// Tweens: the running list and one step of each.
#include "engine/tween/tween.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Changes an object's position or scale over time, or sends it a changing value. The functions in
// Tween build an entry, and Add() gives it an id and appends it to the shared list.
// TweenModule::Animate() steps the entries, calling Begin() once when the delay is over and
// Apply() with the eased fraction, and sends the completion messages after that loop. An id of -1
// marks a dead entry; it stays in place until the end of a step, when Animate() erases it.
struct Running {
    int id;
    enum class Kind { Move, Scale, Value } kind;
    Ref<GameObject> object;
    TweenOptions options;
    TweenAxes to;      // move: target axes
    TweenAxes from;    // move: start axes, filled when the tween starts
    Vector3 fromVec{0.0f}, toVec{0.0f};  // scale
    float fromValue = 0.0f, toValue = 0.0f;
    bool scaleAdd = false;
    bool started = false;
    float elapsed = 0.0f;  // including the delay
    bool forward = true;
};

struct TweenState {
    std::vector<Running> running;
    int nextId = 1;
};

TweenState& State() {
    return ServiceState<TweenState>(Services().tweens);
}

Vector3 Position(GameObject* o, bool local) { return local ? o->transform()->localPosition() : o->transform()->position(); }
void SetPosition(GameObject* o, bool local, const Vector3& p) {
    if (local) o->transform()->SetLocalPosition(p);
    else o->transform()->SetPosition(p);
}

int Add(Running r) {
    // A missing module is only reported; the tween is queued all the same.
    if (!Services().tween)
        Log::Error("Tween on \"", r.object ? r.object->Path() : std::string("?"),
                   "\": no tween module is running");
    // Animate() divides by this time, so zero or less becomes a tiny positive duration.
    if (r.options.time <= 0.0f) r.options.time = 1e-4f;
    TweenState& state = State();
    r.id = state.nextId++;
    state.running.push_back(std::move(r));
    return state.running.back().id;
}

void Begin(Running& r) {
    r.started = true;
    GameObject* o = r.object.Get();
    // MoveFrom() has already filled its start axes, and they are kept. For MoveTo() the start is
    // read here, after the delay, from wherever the object is by then.
    if (r.kind == Running::Kind::Move && !r.from.x && !r.from.y && !r.from.z) {
        const Vector3 p = Position(o, r.options.isLocal);
        if (r.to.x) r.from.x = p.x;
        if (r.to.y) r.from.y = p.y;
        if (r.to.z) r.from.z = p.z;
    }
    if (r.kind == Running::Kind::Scale && r.scaleAdd) {
        r.fromVec = o->transform()->localScale();
        // Until now toVec held the amount to add; a scale of 1 with an amount of 0.5 makes the
        // target 1.5. Done once per tween, or each loop would grow the target again.
        r.toVec = r.fromVec + r.toVec;
    }
}

void Apply(Running& r, float e) {
    GameObject* o = r.object.Get();
    switch (r.kind) {
        case Running::Kind::Move: {
            // Begins with the current position, so an axis without a target keeps whatever else
            // moves it. An axis with a target has a start too, from Begin() or MoveFrom(), and the
            // dereferences rely on that.
            Vector3 p = Position(o, r.options.isLocal);
            if (r.to.x) p.x = Math::LerpUnclamped(*r.from.x, *r.to.x, e);
            if (r.to.y) p.y = Math::LerpUnclamped(*r.from.y, *r.to.y, e);
            if (r.to.z) p.z = Math::LerpUnclamped(*r.from.z, *r.to.z, e);
            SetPosition(o, r.options.isLocal, p);
            break;
        }
        case Running::Kind::Scale: o->transform()->SetLocalScale(r.fromVec + (r.toVec - r.fromVec) * e); break;
        case Running::Kind::Value:
            if (!r.options.onUpdate.empty()) o->SendMessage(r.options.onUpdate, Math::LerpUnclamped(r.fromValue, r.toValue, e));
            break;
    }
}

}  // namespace

TweenModule::TweenModule() {
    assert(!Services().tween && "one tween module at a time");
    Services().tween = this;
}

TweenModule::~TweenModule() {
    // Entries left here would be picked up by the next module.
    State().running.clear();
    if (Services().tween == this) Services().tween = nullptr;
}

void TweenModule::Animate(float dt) {
    // Callbacks may start or stop tweens: walk by index over what existed when the step began.
    std::vector<Running>& tweens = State().running;
    const size_t n = tweens.size();
    // Kept between steps, so a tween finishing costs no allocation.
    static std::vector<int> finished;
    finished.clear();
    for (size_t i = 0; i < n && i < tweens.size(); ++i) {
        Running& r = tweens[i];
        if (r.id < 0) continue;
        GameObject* o = r.object.Get();
        // A tween whose object is gone ends without its onComplete message.
        if (!o) {
            r.id = -1;
            continue;
        }
        // elapsed stands still here, and since it includes the delay, the delay is held as well.
        if (!o->activeInHierarchy()) continue;  // held while its object is off
        r.elapsed += dt;
        if (r.elapsed < r.options.delay) continue;
        if (!r.started) Begin(r);
        float t = (r.elapsed - r.options.delay) / r.options.time;
        bool done = false;
        if (t >= 1.0f) {
            if (r.options.loop == LoopType::None) {
                t = 1.0f;
                done = true;
            } else {
                // A long step may span several cycles. With a time of 1 and no delay, elapsed =
                // 3.25 gives 3 cycles, t = 0.25 and elapsed = 0.25; 3 is odd, so a ping-pong turns
                // round and u becomes 0.75.
                const float cycles = std::floor(t);
                t -= cycles;
                r.elapsed -= cycles * r.options.time;
                if (r.options.loop == LoopType::PingPong && static_cast<int>(cycles) % 2 == 1) r.forward = !r.forward;
            }
        }
        // Mirrored before easing, so the way back retraces the same curve.
        const float u = r.forward ? t : 1.0f - t;
        Apply(r, Evaluate(r.options.ease, u));
        if (done) finished.push_back(r.id);
    }
    // Each id is looked up afresh, because a callback can move the list. A tween stopped by an
    // earlier callback in this loop is not found and sends no message.
    for (int id : finished) {
        auto it = std::find_if(tweens.begin(), tweens.end(), [id](const Running& r) { return r.id == id; });
        if (it == tweens.end()) continue;
        // Marked dead before the message goes out, so Count() called from the callback leaves it
        // out.
        it->id = -1;
        if (it->options.onComplete.empty()) continue;
        // The callback may start tweens and move the list: keep what the call needs first.
        GameObject* target = it->options.onCompleteTarget ? it->options.onCompleteTarget : it->object.Get();
        const std::string method = it->options.onComplete;
        const MethodArg arg = it->options.onCompleteArg;
        if (target) target->SendMessage(method, arg);
    }
    std::erase_if(tweens, [](const Running& r) { return r.id < 0; });
}

namespace Tween {

namespace {
Running Make(Running::Kind kind, GameObject* object, const TweenOptions& options) {
    Running r{};
    r.kind = kind;
    r.object = object;
    r.options = options;
    return r;
}
}  // namespace

int MoveTo(GameObject* object, const TweenAxes& target, const TweenOptions& options) {
    Running r = Make(Running::Kind::Move, object, options);
    r.to = target;
    return Add(std::move(r));
}

int MoveFrom(GameObject* object, const TweenAxes& start, const TweenOptions& options) {
    Running r = Make(Running::Kind::Move, object, options);
    Vector3 p = Position(object, options.isLocal);
    const Vector3 rest = p;
    // The present position becomes the target and the given start is applied at once, delay or
    // not: an object at x = 5 with start 0 jumps to 0 and travels back to 5. Called during another
    // move, it takes the halfway position as the target.
    if (start.x) r.to.x = rest.x, r.from.x = *start.x, p.x = *start.x;
    if (start.y) r.to.y = rest.y, r.from.y = *start.y, p.y = *start.y;
    if (start.z) r.to.z = rest.z, r.from.z = *start.z, p.z = *start.z;
    SetPosition(object, options.isLocal, p);
    return Add(std::move(r));
}

int ScaleFrom(GameObject* object, const Vector3& start, const TweenOptions& options) {
    Running r = Make(Running::Kind::Scale, object, options);
    r.toVec = object->transform()->localScale();
    r.fromVec = start;
    object->transform()->SetLocalScale(start);
    return Add(std::move(r));
}

int ScaleAdd(GameObject* object, const Vector3& amount, const TweenOptions& options) {
    Running r = Make(Running::Kind::Scale, object, options);
    r.scaleAdd = true;
    // An amount, not a target, until Begin() adds the scale the object has then.
    r.toVec = amount;
    return Add(std::move(r));
}

int ValueTo(GameObject* receiver, float from, float to, const TweenOptions& options) {
    Running r = Make(Running::Kind::Value, receiver, options);
    r.fromValue = from;
    r.toValue = to;
    return Add(std::move(r));
}

// Leaves the object as the last step set it; nothing is snapped to the end value.
void Stop(GameObject* object) {
    for (auto& r : State().running)
        if (r.object.Get() == object) r.id = -1;
}

void Stop(int id) {
    for (auto& r : State().running)
        if (r.id == id) r.id = -1;
}

int Count(GameObject* object) {
    const std::vector<Running>& tweens = State().running;
    return static_cast<int>(std::count_if(tweens.begin(), tweens.end(), [&](const Running& r) {
        // Stopped entries may still be in the list, so only positive ids count.
        return r.id > 0 && r.object.Get() == object;
    }));
}

}  // namespace Tween

}  // namespace engine
