// Animation: named clips of keyframe tracks on an object's child transforms, played by a legacy
// Animation component (play, cross-fade, once or looping, speed, time, weight) or by an Animator,
// a state machine over the same clips switched by boolean parameters.
//
// A clip file (content/animations/NAME.json):
//   {"name": "CameraJump", "length": 0.4, "wrap": "once",            // once, loop, pingpong, clamp
//    "tracks": [{"path": "Rig/Camera", "property": "localPosition",   // path from the animated object;
//                "keys": [[0, 0, 0, 0], [0.1, 0, -0.1, 0], [0.4, 0, 0, 0]]}]}   // [time, x, y, z]
//   properties: localPosition, localEulerAngles, localScale.
// An animator controller (content/animators/NAME.json):
//   {"parameters": ["Walk", "Run"], "default": "Idle",
//    "states": [{"name": "Idle", "clip": "animations/idle.json", "speed": 1}],
//    "transitions": [{"from": "Idle", "to": "Walk", "when": {"Walk": true}, "fade": 0.2},
//                    {"from": "*", "to": "Idle", "when": {"Walk": false, "Run": false}}]}
//
//   auto* anim = weapon->GetComponent<engine::Animation>();
//   anim->CrossFade("Fire", 0.05f);
//   animator->SetBool("Walk", speed > 0.1f);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

struct AnimationClip {
    struct Track {
        std::string path;
        enum class Property { LocalPosition, LocalEulerAngles, LocalScale } property = Property::LocalPosition;
        std::vector<float> times;
        std::vector<Vector3> values;
        Vector3 Sample(float t) const;
    };
    std::string name;
    float length = 0.0f;
    WrapMode wrap = WrapMode::Once;
    std::vector<Track> tracks;
};

// Loads clips (cached by asset path); null and one log line when a file is missing or malformed.
std::shared_ptr<const AnimationClip> LoadAnimationClip(std::string_view assetPath);
bool ParseAnimationClip(const std::string& text, const std::string& file, AnimationClip& out, std::string& error);

struct AnimationState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float time = 0.0f;
    float speed = 1.0f;
    float weight = 0.0f;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Once;
    float length() const { return clip ? clip->length : 0.0f; }
    float normalizedTime() const { return length() > 0.0f ? time / length() : 0.0f; }
    // Fading toward a target weight over the remaining fade time.
    float targetWeight = 0.0f;
    float fadeRate = 0.0f;
};

// Shared playback of clip states on an object: sampling, blending and writing the child transforms.
class AnimationPlayer {
public:
    AnimationState* Find(std::string_view name);
    AnimationState& Add(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    void Play(std::string_view name);
    void CrossFade(std::string_view name, float fadeLength);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const;
    void Advance(float dt, Transform* root);
    std::vector<AnimationState>& states() { return states_; }

private:
    struct Rest {
        Ref<Transform> target;
        AnimationClip::Track::Property property;
        Vector3 value;
    };
    Rest& RestFor(Transform* target, AnimationClip::Track::Property property);
    std::vector<AnimationState> states_;
    std::vector<Rest> rest_;
};

// Legacy animation: named clips played and cross-faded by code.
class Animation : public Behaviour {
    CS_TYPE(Animation)
    std::vector<AssetPath> clips;
    std::string clip;  // the default clip's name
    bool playAutomatically = true;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool Play() { return Play(clip); }
    bool Play(std::string_view name);
    void PlayByName(std::string name) { Play(name); }
    void CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop() { player_.Stop(); }
    bool IsPlaying(std::string_view name) const { return player_.IsPlaying(name); }
    bool isPlaying() const { return player_.IsPlaying(); }
    // The state of a clip by name (speed, time, weight, wrap), or null.
    AnimationState* operator[](std::string_view name) { return player_.Find(name); }
    AnimationPlayer& player() { return player_; }

private:
    void LoadClips();
    bool HasClip(std::string_view name);  // warns when it has not
    AnimationPlayer player_;
    bool loaded_ = false;
};

// A state machine over clips, switched by boolean parameters.
class Animator : public Behaviour {
    CS_TYPE(Animator)
    AssetPath controller;
    float speed = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    const std::string& currentState() const { return current_; }
    AnimationPlayer& player() { return player_; }
    // Chooses a transition when the parameters allow one; called by the animation module each frame.
    void Evaluate();

private:
    struct Transition {
        std::string from, to;
        std::vector<std::pair<std::string, bool>> when;
        float fade = 0.25f;
    };
    bool LoadController(std::string& error);
    std::vector<std::pair<std::string, bool>> parameters_;
    std::vector<Transition> transitions_;
    std::string default_, current_;
    AnimationPlayer player_;
    bool loaded_ = false;
};

// The frame's animation phase: advances every live Animation and Animator.
class AnimationModule final : public EngineModule {
public:
    void Animate(float dt) override;
};

void RegisterAnimationTypes();

}  // namespace engine
