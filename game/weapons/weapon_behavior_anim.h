// Small helpers the weapon code uses on named clips of a legacy Animation. A clip a weapon does not
// have (no "Pull", no "Neutral", a camera without "CameraSwitch") is skipped without a word: designers
// give each weapon only the clips it needs.
#pragma once

#include <string_view>

#include "engine/anim/anim.h"

namespace game::weapon_anim {

inline engine::AnimationState* Clip(engine::Animation* anim, std::string_view name) {
    return anim ? (*anim)[name] : nullptr;
}

inline bool Has(engine::Animation* anim, std::string_view name) {
    return Clip(anim, name) != nullptr;
}

inline void Rewind(engine::Animation* anim, std::string_view name) {
    if (engine::AnimationState* s = Clip(anim, name)) s->time = 0.0f;
}

inline void SetSpeed(engine::Animation* anim, std::string_view name, float speed) {
    if (engine::AnimationState* s = Clip(anim, name)) s->speed = speed;
}

inline void SetNormalizedTime(engine::Animation* anim, std::string_view name, float t) {
    if (engine::AnimationState* s = Clip(anim, name)) s->time = t * s->length();
}

inline float NormalizedTime(engine::Animation* anim, std::string_view name) {
    engine::AnimationState* s = Clip(anim, name);
    return s ? s->normalizedTime() : 0.0f;
}

inline void CrossFade(engine::Animation* anim, std::string_view name, float fade) {
    if (Has(anim, name)) anim->CrossFade(name, fade);
}

inline void Play(engine::Animation* anim, std::string_view name) {
    if (Has(anim, name)) anim->Play(name);
}

// Rewound, at `speed`, cross-faded over `fade`: how most weapon and camera clips start.
inline void Restart(engine::Animation* anim, std::string_view name, float speed, float fade) {
    engine::AnimationState* s = Clip(anim, name);
    if (!s) return;
    s->time = 0.0f;
    s->speed = speed;
    anim->CrossFade(name, fade);
}

}  // namespace game::weapon_anim
