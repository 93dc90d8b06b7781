// WeaponEffects: impacts and marks by surface (see weapon_effects.h).
#include "game/weapons/weapon_effects.h"

#include <span>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/render.h"
#include "game/common/layers.h"
#include "game/player/camera_control.h"
#include "game/pool/mirr_object_pool.h"
#include "game/pool/play_audio_at_pos.h"
#include "game/weapons/fade_out_decals.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

using engine::Vector3;
namespace Random = engine::Random;

namespace {
// Targets on these two layers still get the sound and effect of ImpactEffects; only BulletMarks
// turns them away.
constexpr int kNoMarkLayer = Layers::kNoMark;
constexpr int kCharacterLayer = Layers::kNpcPart;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

// Returns a pointer into the list, or null for an empty one, so it must be used before the list
// changes. The index relies on the integer Range leaving out its upper bound: three entries give
// 0, 1 or 2.
template <class T>
const T* PickRandom(const std::vector<T>& list) {
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
}
}  // namespace

CS_DEFINE_TYPE(WeaponEffects, engine::Behaviour)
void WeaponEffects::Reflect(engine::TypeBuilder<WeaponEffects>& t) {
    // A sound list for a new surface has to be added here, in Validate and in the tables of
    // ImpactEffects. `hitVolumeAmt` is registered too, but a configured value does not last:
    // ImpactEffects sets it anew on each impact.
    t.Field("weaponObj", &WeaponEffects::weaponObj)
        .Field("dirtImpact", &WeaponEffects::dirtImpact)
        .Field("metalImpact", &WeaponEffects::metalImpact)
        .Field("woodImpact", &WeaponEffects::woodImpact)
        .Field("waterImpact", &WeaponEffects::waterImpact)
        .Field("glassImpact", &WeaponEffects::glassImpact)
        .Field("fleshImpact", &WeaponEffects::fleshImpact)
        .Field("stoneImpact", &WeaponEffects::stoneImpact)
        .Field("explosion", &WeaponEffects::explosion)
        .Field("dirtMarksID", &WeaponEffects::dirtMarksID)
        .Field("metalMarksID", &WeaponEffects::metalMarksID)
        .Field("woodMarksID", &WeaponEffects::woodMarksID)
        .Field("glassMarksID", &WeaponEffects::glassMarksID)
        .Field("stoneMarksID", &WeaponEffects::stoneMarksID)
        .Field("dirtMarksMeleeID", &WeaponEffects::dirtMarksMeleeID)
        .Field("metalMarksMeleeID", &WeaponEffects::metalMarksMeleeID)
        .Field("woodMarksMeleeID", &WeaponEffects::woodMarksMeleeID)
        .Field("defaultImpactSounds", &WeaponEffects::defaultImpactSounds)
        .Field("metalImpactSounds", &WeaponEffects::metalImpactSounds)
        .Field("woodImpactSounds", &WeaponEffects::woodImpactSounds)
        .Field("waterImpactSounds", &WeaponEffects::waterImpactSounds)
        .Field("glassImpactSounds", &WeaponEffects::glassImpactSounds)
        .Field("fleshImpactSounds", &WeaponEffects::fleshImpactSounds)
        .Field("stoneImpactSounds", &WeaponEffects::stoneImpactSounds)
        .Field("defaultImpactSoundsMelee", &WeaponEffects::defaultImpactSoundsMelee)
        .Field("metalImpactSoundsMelee", &WeaponEffects::metalImpactSoundsMelee)
        .Field("woodImpactSoundsMelee", &WeaponEffects::woodImpactSoundsMelee)
        .Field("fleshImpactSoundsMelee", &WeaponEffects::fleshImpactSoundsMelee)
        .Field("stoneImpactSoundsMelee", &WeaponEffects::stoneImpactSoundsMelee)
        .Field("hitVolumeAmt", &WeaponEffects::hitVolumeAmt);
}

// Requires an entry in every sound list and reports the first empty one. Effects and mark lists
// are not checked, since ImpactEffects skips an unset effect and BulletMarks places no mark when
// its list is empty.
bool WeaponEffects::Validate(std::string& error) const {
    struct SoundList {
        const char* name;
        const std::vector<engine::AssetPath>* list;
    };
    const SoundList lists[] = {
        {"defaultImpactSounds", &defaultImpactSounds},
        {"metalImpactSounds", &metalImpactSounds},
        {"woodImpactSounds", &woodImpactSounds},
        {"waterImpactSounds", &waterImpactSounds},
        {"glassImpactSounds", &glassImpactSounds},
        {"fleshImpactSounds", &fleshImpactSounds},
        {"stoneImpactSounds", &stoneImpactSounds},
        {"defaultImpactSoundsMelee", &defaultImpactSoundsMelee},
        {"metalImpactSoundsMelee", &metalImpactSoundsMelee},
        {"woodImpactSoundsMelee", &woodImpactSoundsMelee},
        {"fleshImpactSoundsMelee", &fleshImpactSoundsMelee},
        {"stoneImpactSoundsMelee", &stoneImpactSoundsMelee},
    };
    // An impact draws one entry of its list; an empty list has nothing to draw. (An entry left null
    // is allowed: the impact keeps the previous sound.)
    for (const SoundList& l : lists) {
        if (l.list->empty()) {
            error =
                engine::Log::Concat("\"", l.name, "\" needs at least one entry (null keeps the last sound)");
            return false;
        }
    }
    return true;
}

// Finds the inventory on `weaponObj`, or on this object when none is assigned. The weapon stored
// here is the one in hand at this moment; CurrentWeapon uses it only as a fallback.
void WeaponEffects::Awake() {
    if (!weaponObj) weaponObj = gameObject();
    PlayerWeaponsComponent = weaponObj->GetComponent<PlayerWeapons>();
    if (PlayerWeapons* inv = PlayerWeaponsComponent.Get()) {
        WeaponBehaviorComponent = inv->BehaviorInHand();
        FPSWalkerComponent = inv->Walker();
    }
}

// Asks the inventory anew on each call, because the weapon in hand changes after Awake. The global
// inventory stands in when Awake found none, and the result can still be null, which callers have
// to check.
WeaponBehavior* WeaponEffects::CurrentWeapon() const {
    PlayerWeapons* inv =
        PlayerWeaponsComponent ? PlayerWeaponsComponent.Get() : PlayerWeapons::instance.Get();
    if (inv && inv->BehaviorInHand()) return inv->BehaviorInHand();
    return WeaponBehaviorComponent.Get();
}

// Picks a table row by the collider's tag, then plays that row's effect and sound at the hit
// point. Returns true in every case, so the result does not tell whether anything was shown or
// heard.
bool WeaponEffects::ImpactEffects(engine::Collider* hitcol, Vector3 hitPoint, bool NpcAttack,
                                  bool meleeAttack, Vector3 rayNormal) {
    struct Surface {
        std::string_view tag;
        engine::Ref<engine::GameObject> WeaponEffects::*effect;
        std::vector<engine::AssetPath> WeaponEffects::*sounds;
        std::vector<engine::AssetPath> WeaponEffects::*meleeSounds;
    };
    // The rows hold member pointers, so one static table serves every instance and is resolved
    // against `this`. Glass and water have no melee sounds of their own and name their ordinary
    // list twice; dirt uses the default lists.
    static const Surface kSurfaces[] = {
        {"Stone", &WeaponEffects::stoneImpact, &WeaponEffects::stoneImpactSounds,
         &WeaponEffects::stoneImpactSoundsMelee},
        {"Flesh", &WeaponEffects::fleshImpact, &WeaponEffects::fleshImpactSounds,
         &WeaponEffects::fleshImpactSoundsMelee},
        {"Dirt", &WeaponEffects::dirtImpact, &WeaponEffects::defaultImpactSounds,
         &WeaponEffects::defaultImpactSoundsMelee},
        {"Glass", &WeaponEffects::glassImpact, &WeaponEffects::glassImpactSounds,
         &WeaponEffects::glassImpactSounds},
        {"Wood", &WeaponEffects::woodImpact, &WeaponEffects::woodImpactSounds,
         &WeaponEffects::woodImpactSoundsMelee},
        {"Metal", &WeaponEffects::metalImpact, &WeaponEffects::metalImpactSounds,
         &WeaponEffects::metalImpactSoundsMelee},
        {"Water", &WeaponEffects::waterImpact, &WeaponEffects::waterImpactSounds,
         &WeaponEffects::waterImpactSounds},
    };
    // Used for a null collider or a tag outside the table: the metal effect together with the
    // default sounds.
    static const Surface kOther = {"", &WeaponEffects::metalImpact, &WeaponEffects::defaultImpactSounds,
                                   &WeaponEffects::defaultImpactSoundsMelee};

    const Surface* surface = &kOther;
    if (hitcol) {
        for (const Surface& s : kSurfaces) {
            if (hitcol->CompareTag(s.tag)) {
                surface = &s;
                break;
            }
        }
    }
    const std::vector<engine::AssetPath>& sounds =
        this->*(meleeAttack ? surface->meleeSounds : surface->sounds);
    // The first entry decides for the whole list: if it is null, `hitSound` stays as the last
    // impact left it.
    if (!sounds.empty() && !sounds.front().empty()) hitSound = *PickRandom(sounds);

    impactObj = this->*(surface->effect);
    if (engine::GameObject* fx = impactObj.Get()) {
        // A zero normal gives no direction to turn the effect towards, so a fixed rotation takes
        // its place.
        const engine::Quaternion facing = rayNormal == Vector3(0.0f)
                                              ? engine::Math::Euler(0.0f, 1.0f, 0.0f)
                                              : engine::Math::FromToRotation(kUp, rayNormal);
        PlayEffect(fx, hitPoint, facing);
    }

    const WeaponBehavior* weapon = CurrentWeapon();
    // The order of the cases matters. NPC and melee hits are full volume whatever the player
    // holds, and pellets are tested before `semiAuto`, so a semi-automatic weapon with 8
    // projectiles gets 0.2 per impact and not 1.0. With no weapon known the volume is 0.8.
    if (NpcAttack || meleeAttack)
        hitVolumeAmt = 1.0f;
    else if (weapon && weapon->ProjectileFields().projectileCount > 1)
        hitVolumeAmt = 0.2f;
    else if (weapon && weapon->CadenceFields().semiAuto)
        hitVolumeAmt = 1.0f;
    else
        hitVolumeAmt = 0.8f;
    PlayAudioAtPos::PlayClipAt(hitSound, hitPoint, hitVolumeAmt, 1.0f, 1.0f, 3.0f, 500.0f);
    return true;
}

// Chooses a pooled mark by the target's tag, rejects targets that take no mark, then places,
// parents, scales and turns it. `markObjID` is updated before the rejection tests, so it can
// change although no mark appears.
void WeaponEffects::BulletMarks(const engine::RaycastHit& hit, bool meleeAttack) {
    engine::GameObject* target = hit.gameObject();
    if (!target) return;
    struct Marks {
        std::string_view tag;
        std::vector<int> WeaponEffects::*ids;
    };
    // There is no stone row here, so a melee hit on stone falls back to the dirt marks.
    static const Marks kMelee[] = {{"Dirt", &WeaponEffects::dirtMarksMeleeID},
                                   {"Metal", &WeaponEffects::metalMarksMeleeID},
                                   {"Wood", &WeaponEffects::woodMarksMeleeID},
                                   {"Glass", &WeaponEffects::glassMarksID}};
    static const Marks kBullet[] = {{"Dirt", &WeaponEffects::dirtMarksID},
                                    {"Metal", &WeaponEffects::metalMarksID},
                                    {"Wood", &WeaponEffects::woodMarksID},
                                    {"Glass", &WeaponEffects::glassMarksID},
                                    {"Stone", &WeaponEffects::stoneMarksID}};
    const std::span<const Marks> table = meleeAttack ? std::span<const Marks>(kMelee) : kBullet;
    // The first row, dirt, also marks a surface without a tag of the table.
    const std::vector<int>* ids = &(this->*table.front().ids);
    for (const Marks& m : table)
        if (target->CompareTag(m.tag)) ids = &(this->*m.ids);
    // An empty list ends the call; a tagged surface without marks does not borrow those of dirt.
    if (const int* id = PickRandom(*ids))
        markObjID = *id;
    else
        return;

    const int layer = target->layer();
    if (layer == kNoMarkLayer || layer == kCharacterLayer) return;
    // These tags refuse a mark on any layer, even though flesh and water have impact effects of
    // their own.
    for (const char* tag : {"NoHitMark", "PickUp", "Flesh", "Water"})
        if (target->CompareTag(tag)) return;

    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    if (!pool) return;
    // The small step along the normal keeps the mark from lying in the same plane as the surface,
    // where the two would flicker. On a floor at height 0 the mark sits at 0.025.
    engine::GameObject* mark = pool->SpawnPooledObj(markObjID, hit.point + hit.normal * 0.025f,
                                                    engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (!mark) return;
    engine::Transform* holder = mark->transform();
    // Marks come from a pool and can be used again, so the fader is initialised at every
    // placement.
    if (FadeOutDecals* fader = mark->GetComponentInChildren<FadeOutDecals>()) fader->InitializeDecal();
    // The mark is two objects: the holder is parented and turned about the normal, while its first
    // child is aligned to the surface and scaled. Without a child the holder is still parented and
    // turned.
    engine::Transform* decal = holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
    if (decal) decal->SetRotation(engine::Math::FromToRotation(kUp, hit.normal));
    // Parenting with the world pose kept also divides out the target's scale, so the mark keeps its
    // size on a stretched crate.
    holder->SetParent(target->transform(), true);
    if (decal && !meleeAttack) {
        FadeOutDecals* fader = decal->gameObject()->GetComponent<FadeOutDecals>();
        // Starting from the fader's base scale keeps the random changes from adding up when a mark
        // is reused.
        const Vector3 base = fader ? fader->baseScale() : decal->localScale();
        const float grow = Random::Range(-0.25f, 0.25f);
        // The same amount goes to x and z, the axes lying in the surface; y points along the
        // normal and is left alone. A base of 1 by 1 with a draw of 0.2 becomes 1.2 by 1.2.
        decal->SetLocalScale(Vector3(base.x + grow, base.y, base.z + grow));
    }
    const float degrees =
        meleeAttack ? static_cast<float>(Random::Range(-70, 70)) : static_cast<float>(Random::Range(-50, 50));
    // The axis runs through the hit point along the normal, and the holder sits on it, so the turn
    // varies the look of the mark without moving it or tilting it off the surface.
    holder->RotateAround(hit.point, hit.normal, degrees);
}

// Keeps the rotation the effect object already has, as an explosion comes with no surface normal.
void WeaponEffects::ExplosionEffect(Vector3 position) {
    if (engine::GameObject* fx = explosion.Get()) PlayEffect(fx, position, fx->transform()->rotation());
}

// Moves the one shared effect object to the new place and restarts its particles; nothing is
// spawned. `fx` must not be null, which both callers check.
void WeaponEffects::PlayEffect(engine::GameObject* fx, Vector3 position, engine::Quaternion rotation) {
    fx->transform()->SetPositionAndRotation(position, rotation);
    EffectParticles* entry = nullptr;
    for (EffectParticles& e : effectParticles_)
        if (e.object.Get() == fx) entry = &e;
    // The first use of an effect object collects its particle systems, and later impacts reuse
    // that list. Systems added to the object afterwards are therefore not played.
    if (!entry) {
        std::vector<engine::ParticleSystem*> found;
        fx->GetComponentsInChildren(found, true);
        // The entry is taken after the vector has grown, since growing can move the elements and
        // leave older pointers dangling. Do not keep it beyond this call.
        entry = &effectParticles_.emplace_back();
        entry->object = fx;
        entry->systems.assign(found.begin(), found.end());
    }
    for (const auto& ref : entry->systems) {
        // The stored references are resolved on each play, and one that no longer yields a system
        // is skipped.
        if (engine::ParticleSystem* ps = ref.Get()) {
            // Stopping first restarts the burst; puffs of the last impact live out their time.
            ps->Stop();
            ps->Play();
        }
    }
}

}  // namespace game
