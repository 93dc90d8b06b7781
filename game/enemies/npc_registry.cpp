// NPCRegistry: see npc_registry.h.
#include "game/enemies/npc_registry.h"

#include <cmath>

#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/common/events.h"
#include "game/enemies/ai.h"
#include "game/mission/game_manager.h"
#include "game/player/camera_control.h"

namespace game {

// Keeps the NPCs of a scene in one list and does the work that needs to see all of them. Update
// turns and shows the indicators around the player, FindClosestTarget picks a target for one NPC
// and writes it back into that NPC, and event listeners pass origin shifts and the end of a hunt
// to each entry. Npcs and indicators are matched by index, so whatever adds to or removes from one
// must do the same to the other. The player is looked up lazily, because the camera that names it
// may not be there yet.
CS_DEFINE_TYPE(NPCRegistry, engine::Behaviour)
void NPCRegistry::Reflect(engine::TypeBuilder<NPCRegistry>& t) {
    t.Method("HideAllEnemeis", &NPCRegistry::HideAllEnemeis);
}

void NPCRegistry::Awake() {
    instance = this;
    levelLoadTime = engine::Time::time();
    Events().huntCalledOff.Subscribe(this, [](NPCRegistry& registry, const HuntCalledOff&) {
        for (const auto& npc : registry.Npcs)
            if (AI* ai = npc.Get()) ai->pursuit.huntPlayer = false;
    });
    // The NPCs hear of an origin shift through their registry: one listener for any number of them.
    Events().originShifted.Subscribe(this, [](NPCRegistry& self, const OriginShifted& e) {
        for (const engine::Ref<AI>& npc : self.Npcs)
            if (AI* ai = npc.Get()) ai->OriginShifted(e.shift);
    });
}

// Both listeners hold this registry, so they must go with it, or a later event would reach a
// destroyed object.
void NPCRegistry::OnDestroy() {
    Events().huntCalledOff.Unsubscribe(this);
    Events().originShifted.Unsubscribe(this);
}

void NPCRegistry::Start() {
    instance = this;
    FindPlayer();
}

bool NPCRegistry::FindPlayer() {
    // playerTransform stands for the whole set of player references: while it is valid the search
    // is skipped, and once it is null the search runs again.
    if (playerTransform) return true;
    CameraControl* cc = CameraControl::Find(*this);
    if (!cc || !cc->playerObj) return false;
    playerObj = cc->playerObj;
    playerTransform = playerObj->transform();
    FPSWalker = FindInterfaceRef<PlayerView>(playerObj.Get());
    return true;
}

// Factions 1, 2 and 3 are each hostile to the other two and not to themselves. Another number is
// hostile to none and is nobody's target.
bool NPCRegistry::Hostile(int a, int b) {
    switch (a) {
        case 1:
            return b == 2 || b == 3;
        case 2:
            return b == 1 || b == 3;
        case 3:
            return b == 1 || b == 2;
        default:
            return false;
    }
}

// Only indicators grows here; the caller has to add the NPC to Npcs as its counterpart.
void NPCRegistry::RegisterIndicator() {
    // An entry is appended whatever happens, so that indicators stay matched to Npcs by index.
    engine::GameObject* copy = nullptr;
    GameManager* gm = GameManager::instance.Get();
    if (!gm || !gm->EnemyIndicator || !gm->CanvasMain) {
        engine::Log::Warning(
            "NPCRegistry: no mission manager with an EnemyIndicator and a CanvasMain; the NPC gets no "
            "indicator");
    } else {
        engine::Transform* canvas = gm->CanvasMain->transform();
        copy = engine::Instantiate(gm->EnemyIndicator.Get(), canvas);
        if (copy) {
            copy->transform()->SetPosition(canvas->position());
            // Drawn with the HUD beside its template, under the panels that come after it: a marker
            // over the pause menu's buttons would read as part of them.
            if (gm->EnemyIndicator->transform()->parent() == canvas)
                copy->transform()->SetSiblingIndex(gm->EnemyIndicator->transform()->GetSiblingIndex() + 1);
        }
    }
    // May append a null entry, which Update skips and UnregisterNPC erases like the rest.
    indicators.emplace_back(copy);
}

void NPCRegistry::Update() {
    if (!playerTransform && !FindPlayer()) return;
    const engine::Transform* player = playerTransform.Get();
    const engine::Vector3 playerPos = player->position();
    // Player, facing and NPC are flattened to the ground plane, so that a difference in height or
    // a tilted view does not turn the marker.
    const engine::Vector3 flatPlayer(playerPos.x, 0.0f, playerPos.z);
    engine::Vector3 forward = player->forward();
    forward.y = 0.0f;
    for (size_t i = 0; i < Npcs.size() && i < indicators.size(); ++i) {
        engine::GameObject* indicator = indicators[i].Get();
        if (!indicator) continue;
        const AI* npc = Npcs[i].Get();
        // Stays false for an entry whose NPC is gone, so its indicator is hidden.
        bool show = false;
        if (npc) {
            const engine::Vector3 npcPos = npc->transform()->position();
            // The range uses the full distance, height included, unlike the angle.
            show = engine::Math::Distance(npcPos, playerPos) < kIndicatorRange;
            if (show) {
                const float angle =
                    LookAtAngle(flatPlayer, forward, engine::Vector3(npcPos.x, 0.0f, npcPos.z));
                // The angle is measured about the world's up axis, the marker turns about its own
                // z axis, and the sign is flipped between them: 90 becomes -90.
                indicator->transform()->SetLocalRotation(engine::Math::Euler(0.0f, 0.0f, -angle));
            }
        }
        // Switched only on a change, so SetActive is not called every frame.
        if (indicator->activeSelf() != show) indicator->SetActive(show);
    }
}

float NPCRegistry::LookAtAngle(engine::Vector3 fromPosition, engine::Vector3 fromForward,
                               engine::Vector3 toPosition) {
    return engine::Math::SignedAngle(fromForward, engine::Math::Normalized(toPosition - fromPosition),
                                     engine::Vector3(0.0f, 1.0f, 0.0f));
}

void NPCRegistry::FindClosestTarget(engine::GameObject* npcObj, AI* npc, engine::Vector3 position,
                                    float range, int faction) {
    FindPlayer();
    // Starting at the search range means that, without a hostile NPC in reach, the player is
    // compared with the range itself.
    nearestNpcDist = range;
    const PlayerView* walker = FPSWalker.Get();
    const engine::CapsuleCollider* capsule = walker ? walker->Capsule() : nullptr;
    const engine::Transform* player = playerTransform.Get();
    // Infinity makes the distance tests below fail when there is no player.
    playerDist = player ? engine::Math::Distance(position, player->position()) : INFINITY;
    // Sneaking shortens the range at which the player is noticed, unless the NPC has already heard
    // them. With a range of 40 and a sneakRangeMod of 0.5, a crouched player is noticed within 20
    // and a prone one within 15.
    if (npc->HeardPlayer() || !walker)
        playerDistMod = range;
    else if (walker->Prone())
        playerDistMod = range * npc->perception.sneakRangeMod * 0.75f;
    else if (walker->Crouched())
        playerDistMod = range * npc->perception.sneakRangeMod;
    else
        playerDistMod = range;

    AI* nearest = nullptr;
    for (const engine::Ref<AI>& entry : Npcs) {
        AI* other = entry.Get();
        // Entries of NPCs that removed themselves, and NPCs switched off, are passed over.
        if (!other || other == npc || other->gameObject() == npcObj || !other->isActiveAndEnabled()) continue;
        NpcDist = engine::Math::Distance(position, other->transform()->position());
        // The comparison is strict, so of two NPCs at the same distance the one earlier in the
        // list is kept.
        if (NpcDist < range && NpcDist < nearestNpcDist && Hostile(faction, other->combat.factionNum)) {
            nearest = other;
            nearestNpcDist = NpcDist;
        }
    }

    // A hunting NPC takes the player at any distance and whatever its faction. Otherwise faction 1
    // never picks the player here, and the others do so only if the player is inside the adjusted
    // range and nearer than the nearest hostile NPC: a player at 12 loses to an enemy at 10. If
    // neither branch applies, the current target is left as it is.
    if (player && (npc->pursuit.huntPlayer ||
                   (faction != 1 && playerDist < playerDistMod && playerDist < nearestNpcDist))) {
        // A quarter of the capsule's height serves as the target's eye height, so a capsule of
        // height 2 gives 0.5; with no capsule it is 0.
        npc->SetTarget(playerTransform.Get(), nullptr, capsule ? capsule->height() * 0.25f : 0.0f);
    } else if (nearest) {
        npc->SetTarget(nearest->transform(), nearest, nearest->perception.eyeHeight);
        // NPCAttack aims at the last visible position, so it is set at once to the new target's
        // eyes.
        npc->SetLastVisibleTargetPosition(nearest->transform()->position() +
                                          nearest->transform()->up() * nearest->perception.eyeHeight);
    }
}

// Erasing moves the later entries down, so this must not be called from inside a loop over Npcs.
// An NPC that is not in the list changes nothing.
void NPCRegistry::UnregisterNPC(AI* npc) {
    for (size_t i = 0; i < Npcs.size(); ++i) {
        if (Npcs[i].Get() != npc) continue;
        Npcs.erase(Npcs.begin() + static_cast<std::ptrdiff_t>(i));
        // Same index as the entry just erased, which keeps the two lists matched; the marker
        // object is destroyed along with its entry.
        if (i < indicators.size()) {
            if (engine::GameObject* indicator = indicators[i].Get()) engine::Destroy(indicator);
            indicators.erase(indicators.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

// The NPCs stay registered. FindClosestTarget passes over them because they are no longer active.
void NPCRegistry::HideAllEnemeis() {
    for (const engine::Ref<AI>& entry : Npcs)
        if (AI* npc = entry.Get()) npc->gameObject()->SetActive(false);
}

void NPCRegistry::MoveFolowingNpcs(engine::Vector3 position) {
    bool spoken = false;
    for (const engine::Ref<AI>& entry : Npcs) {
        AI* npc = entry.Get();
        // The order is for faction 1 only and leaves out NPCs that lead the player. Since
        // followPlayer is cleared below, an NPC on an ordered move is accepted too, so that a
        // later order can still redirect it.
        if (!npc || npc->pursuit.leadPlayer || npc->combat.factionNum != 1 ||
            !(npc->pursuit.followPlayer || npc->OrderedMove()))
            continue;
        npc->GoToPosition(position, true);
        npc->pursuit.followPlayer = false;
        // Only the first NPC with a move clip speaks, so a group does not answer all at once.
        if (!spoken && (!npc->voice.moveToFx1.empty() || !npc->voice.moveToFx2.empty())) {
            npc->Say(engine::Random::value() > 0.5f ? npc->voice.moveToFx1 : npc->voice.moveToFx2,
                     npc->voice.vocalVol, 0.0f);
            spoken = true;
        }
    }
}

}  // namespace game
