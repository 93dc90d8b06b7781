// FPSRigidBodyWalker's own tuning constants and helpers, shared by the files its frame is split into
// (fps_rigid_body_walker*.cpp). Not for other components.
#pragma once

#include "game/player/fps_rigid_body_walker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/anim.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/common/current.h"
#include "game/common/events.h"
#include "game/common/mission_status.h"
#include "game/player/camera_control.h"
#include "game/player/footsteps.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/pool/play_audio_at_pos.h"

namespace game {

namespace Log = engine::Log;
namespace Physics = engine::Physics;
namespace Time = engine::Time;
using engine::QueryTriggerInteraction;
using engine::Vector3;
using engine::Math::Clamp;
using engine::Math::MoveTowards;

namespace walker_detail {

// The reference standing height the heights and the jump are scaled against.
constexpr float kReferenceHeight = 2.24f;
// Posture changes and leaning wait for the scene to settle.
constexpr float kSettleSeconds = 0.5f;
constexpr float kMovingInput = 0.15f;
constexpr float kMovingFriction = 0.1f;
constexpr float kStillFriction = 1.0f;
// A landing after a fall deeper than this is heard and felt.
constexpr float kAudibleFall = 2.0f;
constexpr float kLandingAfterJump = 0.1f;
constexpr float kLandStateAirborne = 0.2f;
// Movement stops steering after this long in the air.
constexpr float kAirControlSeconds = 0.45f;
constexpr float kBlockedAirSeconds = 0.5f;
// Looking up more than this while crawling stops the crawl.
constexpr float kProneLookUpLimit = 25.0f;
constexpr float kSwimInputLerp = 3.0f;
constexpr float kBlockedInputLerp = 128.0f;
constexpr float kSprintAcceleration = 12.0f;
constexpr float kWalkAcceleration = 16.0f;
constexpr float kSpeedDeadBand = 0.1f;
constexpr float kLeanSmoothTime = 0.1f;
constexpr float kLeanColliderMin = 0.1f;
constexpr float kDrownTickSeconds = 1.75f;
constexpr float kCameraFade = 0.35f;
constexpr float kDiagonalInput = 0.5f;
constexpr float kPlatformNormalLimit = 70.0f;
constexpr float kGaspVolume = 0.75f;
// The steep-slope contact must lie in the low part of the foot sphere: a contact higher up is a wall
// or a step edge, not ground the body is standing on.
constexpr float kSteepContactDepth = 0.2f;

constexpr QueryTriggerInteraction kSolidOnly = QueryTriggerInteraction::Ignore;

inline const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

inline float SprintDelayOf(sprintType mode) {
    switch (mode) {
        case sprintType::hold:
            return 0.0f;
        case sprintType::toggle:
            return 999.0f;
        case sprintType::both:
            return 0.4f;
    }
    return 0.4f;
}

}  // namespace walker_detail

using namespace walker_detail;

}  // namespace game
