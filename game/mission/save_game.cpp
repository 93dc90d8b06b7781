// SaveGame: the continue offer's countdown and its rewarded video.
#include "game/mission/save_game.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/mission/game_manager.h"

namespace game {

namespace Log = engine::Log;

CS_DEFINE_TYPE(SaveGame, engine::Behaviour)
void SaveGame::Reflect(engine::TypeBuilder<SaveGame>& t) {
    t.Field("bar", &SaveGame::bar)
        .Field("saveTime", &SaveGame::saveTime)
        .Method("WatchVideoToContinue", &SaveGame::WatchVideoToContinue);
}

void SaveGame::OnEnable() {
    framesLeft = kOfferFrames;
    saveTime = 1.0f;
    if (engine::Image* b = bar.Get()) b->fillAmount = saveTime;
}

void SaveGame::LateUpdate() {
    // Whole frames, so that the 250th frame ends the offer exactly, whatever the float sums do.
    framesLeft = framesLeft > 0 ? framesLeft - 1 : 0;
    saveTime = static_cast<float>(framesLeft) * kShareEachFrame;
    if (engine::Image* b = bar.Get()) b->fillAmount = saveTime;
    if (framesLeft > 0) return;
    Log::Info("show failed");
    // Dying hides the panel; this offer counts no further.
    SetEnabled(false);
    if (GameManager* m = GameManager::instance.Get()) m->LetHimDie();
}

void SaveGame::WatchVideoToContinue() {
    Log::Info("---- MenuWatchVideo Click");
    if (!continueCallback)
        continueCallback = [self = engine::Ref<SaveGame>(this)](bool rewarded) {
            if (SaveGame* s = self.Get()) s->OnVideoEnded(rewarded);
        };
    if (AdManager* ads = AdManager::Instance.Get())
        ads->ShowRewardVideoWithCallback(continueCallback);
    else
        Log::Warning("SaveGame: no ad orchestration in this run; the offer runs out by itself");
}

void SaveGame::OnVideoEnded(bool rewarded) {
    if (!rewarded) return;  // the countdown goes on
    // Granted only while this offer is open: a reward that comes after the death, or a second one,
    // continues nothing.
    GameManager* m = GameManager::instance.Get();
    if (!m || !isActiveAndEnabled() || m->PlayerDead) return;
    m->saveAndResume();
}

}  // namespace game
