// The enemies subsystem's component types, with the minimap marker the NPCs switch off at death and
// the mission's simple enemy that their headshot path calls, and the models' upper-body aim.
#include "engine/core/registry.h"
#include "engine/minimap/minimap.h"
#include "game/enemies/ai.h"
#include "game/enemies/body_rotate_segment_enemy.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/location_damage.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/npc_registry.h"
#include "game/enemies/npc_spawner.h"
#include "game/enemies/scripted_triggers.h"
#include "game/enemies/remove_body.h"
#include "game/enemies/wave_manager.h"
#include "game/enemies/wave_text.h"
#include "game/enemies/waypoint_group.h"
#include "game/register_types.h"

namespace game {

void RegisterEnemyTypes() {
    engine::RegisterMinimapTypes();
    engine::RegisterType<AI>();
    engine::RegisterType<CharacterDamage>();
    engine::RegisterType<LocationDamage>();
    engine::RegisterType<RemoveBody>();
    engine::RegisterType<NPCRegistry>();
    engine::RegisterType<WaypointGroup>();
    engine::RegisterType<NPCAttack>();
    engine::RegisterType<LeanColliderDamage>();
    engine::RegisterType<NPCSpawner>();
    engine::RegisterType<MonsterTrigger>();
    engine::RegisterType<MonsterItemTrap>();
    engine::RegisterType<MoveTrigger>();
    engine::RegisterType<WaveManager>();
    engine::RegisterType<WaveText>();
    engine::RegisterType<WarmupText>();
    engine::RegisterType<EnemyAi>();
    engine::RegisterType<BodyRotateSegmentEnemy>();
}

}  // namespace game
