// AI's own constants and helpers, shared by the files its behaviour is split into (ai*.cpp). Not for
// other components.
#pragma once

#include "game/enemies/ai.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav.h"
#include "game/common/events.h"
#include "game/enemies/body_rotate_segment_enemy.h"
#include "game/enemies/by_name.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/npc_registry.h"
#include "game/enemies/npc_spawner.h"
#include "game/enemies/waypoint_group.h"
#include "game/player/camera_control.h"
#include "game/weapons/player_weapons.h"

namespace game {

namespace Log = engine::Log;
using engine::Vector3;
using engine::Math::Distance;

namespace ai_detail {

constexpr const char* kOffMeshMessage =
    "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer "
    "to navmesh.";

// Routine names: one mode routine at a time, and the background ones.
constexpr const char* kStandWatch = "StandWatch";
constexpr const char* kPatrol = "Patrol";
constexpr const char* kAttackTarget = "AttackTarget";
// StartRotateTowards stops and starts under this same key, which is how a new turn replaces the
// running one.
constexpr const char* kRotateTowards = "RotateTowards";
constexpr const char* kFootSteps = "PlayFootSteps";
constexpr const char* kModelYaw = "UpdateModelYaw";

// Makes a source fully positional, with no doppler so that running NPCs keep a steady pitch. The
// pointer is used unchecked and must be valid. Say later overrides volume, pitch and blend on the
// vocal source.
inline void ConfigureVoice(engine::AudioSource* s, float volume) {
    s->playOnAwake = false;
    s->spatialBlend = 1.0f;
    s->pitch = 1.0f;
    s->dopplerLevel = 0.0f;
    s->maxDistance = 10.0f;
    s->volume = volume;
}

// The list must not be empty; callers test that first. It relies on the integer Range excluding
// its upper bound: three clips give index 0 to 2. The result refers into the vector, so it must
// not outlive it.
inline const engine::AssetPath& RandomClip(const std::vector<engine::AssetPath>& clips) {
    return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

// A null component gives false, so a true result also tells the caller that the pointer can be
// used.
inline bool HasClip(engine::Animation* anim, const char* name) {
    return anim && anim->player().Find(name);
}

}  // namespace ai_detail

using namespace ai_detail;

}  // namespace game
