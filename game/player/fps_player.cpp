// FPSPlayer: hit points and death (see fps_player.h).
#include "game/player/fps_player.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/mission/game_manager.h"

namespace game {

CS_DEFINE_TYPE(FPSPlayer, engine::Behaviour)
void FPSPlayer::Reflect(engine::TypeBuilder<FPSPlayer>& t) {
    t.Field("hitPoints", &FPSPlayer::hitPoints)
        .Field("maximumHitPoints", &FPSPlayer::maximumHitPoints)
        .Field("bulletTimeActive", &FPSPlayer::bulletTimeActive)
        .Field("dead", &FPSPlayer::dead)
        .Method("Die", &FPSPlayer::Die);
}

void FPSPlayer::Awake() {
    instance = this;
    // A mission can be entered with the game still frozen (replay from the pause panel, a help
    // panel left open); play always starts at normal speed.
    engine::Time::SetTimeScale(1.0f);
    if (GameManager::instance) GameManager::instance->UpdateHealth();
}

void FPSPlayer::Die() {
    bulletTimeActive = false;
    dead = true;
    engine::Log::Info("die ");
}

}  // namespace game
