// The tests' window on the player's runtime state, which FPSPlayer keeps to itself. Each accessor
// takes a player or a const player and hands back a reference of the same constness.
#pragma once

#include "game/player/fps_player.h"

namespace game {
// Hands tests direct references into the state groups of FPSPlayer, such as health, pace and aim,
// so they can set up a situation or check a result without playing through it. It keeps no state
// of its own. The return type auto& takes its constness from P, so a const player yields a
// read-only reference. A write through a reference runs none of the player's own methods, and the
// reference is valid only as long as the player lives.
struct FPSPlayerProbe {
    template <class P>
    static auto& hitPoints(P& p) {
        // Assigning here skips damage handling: a value of 1 is simply stored, with no hit or
        // death processed.
        return p.health.hitPoints;
    }
    template <class P>
    static auto& gotHitTimer(P& p) {
        return p.health.gotHitTimer;
    }
    template <class P>
    static auto& blockState(P& p) {
        return p.health.blockState;
    }
    template <class P>
    static auto& blockAngle(P& p) {
        return p.health.blockAngle;
    }
    template <class P>
    static auto& dead(P& p) {
        return p.health.dead;
    }
    template <class P>
    static auto& bulletTimeActive(P& p) {
        return p.pace.bulletTimeActive;
    }
    template <class P>
    static auto& bullettimefxstate(P& p) {
        return p.pace.bullettimefxstate;
    }
    template <class P>
    static auto& paused(P& p) {
        return p.pace.paused;
    }
    template <class P>
    static auto& restarting(P& p) {
        return p.pace.restarting;
    }
    template <class P>
    static auto& zoomed(P& p) {
        return p.aim.zoomed;
    }
    template <class P>
    static auto& hitTime(P& p) {
        return p.aim.hitTime;
    }
    template <class P>
    static auto& otherfx(P& p) {
        return p.audio.otherfx;
    }
    template <class P>
    static auto& hitmarkfx(P& p) {
        return p.audio.hitmarkfx;
    }
    template <class P>
    static auto& aSources(P& p) {
        return p.audio.aSources;
    }
    template <class P>
    static auto& WeaponBehaviorComponent(P& p) {
        return p.links.WeaponBehaviorComponent;
    }
    template <class P>
    static auto& hungerPoints(P& p) {
        return p.hunger.points;
    }
    template <class P>
    static auto& thirstPoints(P& p) {
        return p.thirst.points;
    }
    template <class P>
    static auto& lastStarveTime(P& p) {
        // The name differs from the field: this is the hunger group's lastDamageTime, not a member
        // of the thirst group above.
        return p.hunger.lastDamageTime;
    }
};
}  // namespace game
