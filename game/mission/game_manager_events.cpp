// GameManager: the events it follows. The enemies report kills, the player its health, the NPCs'
// heads their headshots and the weapons their ammunition; the manager keeps the counts and the HUD in
// step with them.
#include "game/common/current.h"
#include "game/common/events.h"
#include "game/mission/game_manager.h"

namespace game {

void GameManager::Listen() {
    Current<MissionStatus>::Publish(this);
    GameEvents& events = Events();
    events.killReported.Subscribe(this, [](GameManager& gm, const KillReported& e) {
        if (e.stage == KillReported::Stage::Fell) {
            ++gm.EnemiesKilled;
            return;
        }
        ++gm.enemiesKilled;
        gm.UpdateTargetText();
        gm.CheckTarget();
    });
    events.damageDealt.Subscribe(this, [](GameManager& gm, const DamageDealt& e) {
        if (e.toPlayer) gm.UpdateHealth();
        if (e.headShot) gm.ShowHeadShot();
    });
    events.ammoChanged.Subscribe(this, [](GameManager& gm, const AmmoChanged& e) {
        switch (e.kind) {
            case AmmoChanged::Kind::Count:
                gm.curBulletsLeft = e.bulletsLeft;
                gm.curAmmo = e.ammo;
                break;
            case AmmoChanged::Kind::Grenades:
                gm.UpdateGrenadeText();
                break;
            case AmmoChanged::Kind::Empty:
                gm.Changeweapon(true);
                break;
        }
    });
}

void GameManager::StopListening() {
    GameEvents& events = Events();
    events.killReported.Unsubscribe(this);
    events.damageDealt.Unsubscribe(this);
    events.ammoChanged.Unsubscribe(this);
}

}  // namespace game
