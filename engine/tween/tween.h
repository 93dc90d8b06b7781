// Tweens: timed animation of an object's position (all axes, or x or y alone), scale, or a value
// handed to a method by name each frame, with a delay, an easing curve, looping, and a completion
// callback by method name. They run on game time (a time scale of 0 holds them), in the frame's
// animation phase. A tween dies with its object.
//
//   Tween::MoveFrom(panel, {.y = -1500}, {.time = 0.5f, .ease = Ease::OutExpo});
//   Tween::ValueTo(label, 1.0f, 0.0f, {.time = 0.4f, .onUpdate = "TextFade", .onComplete = "OnTextFadeComplete"});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

enum class LoopType { None, Loop, PingPong };

struct TweenOptions {
    float time = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutExpo;
    LoopType loop = LoopType::None;
    bool isLocal = true;              // move in the parent's space (widgets); false: world space
    std::string onUpdate;             // method taking a float, called with each value (ValueTo)
    std::string onComplete;           // method with no argument, or one argument given in onCompleteArg
    MethodArg onCompleteArg;
    GameObject* onCompleteTarget = nullptr;  // default: the tweened object
};

// Axes of a move: unset ones are left alone.
struct TweenAxes {
    std::optional<float> x, y, z;
};

namespace Tween {
// Moves to `target` from where the object is when the tween starts (after its delay).
int MoveTo(GameObject* object, const TweenAxes& target, const TweenOptions& options);
// Jumps to `start` at once and moves back to where the object was.
int MoveFrom(GameObject* object, const TweenAxes& start, const TweenOptions& options);
// Jumps to scale `start` at once and grows back to the current scale.
int ScaleFrom(GameObject* object, const Vector3& start, const TweenOptions& options);
// Grows by `amount` from the current scale.
int ScaleAdd(GameObject* object, const Vector3& amount, const TweenOptions& options);
// Calls `options.onUpdate` on `receiver` with the value going from `from` to `to`.
int ValueTo(GameObject* receiver, float from, float to, const TweenOptions& options);
void Stop(GameObject* object);
void Stop(int id);
int Count(GameObject* object);
}  // namespace Tween

class TweenModule final : public EngineModule {
public:
    TweenModule();
    ~TweenModule() override;
    void Animate(float dt) override;
};

}  // namespace engine
