// ExitPageHandler: the exit confirmation on the back key (see exit_page_handler.h).
#include "game/shell/exit_page_handler.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/activity.h"

namespace game {

// The back key and the panel's buttons all go through Open and Close, which keep the panel,
// IsExitPageOpened and the optional hold on the world in step. The hold has to be undone on every
// way out, so Close and OnDestroy share ReleaseWorld. Both Open and ReleaseWorld read holdsWorld,
// so it must not change while the panel is open.
CS_DEFINE_TYPE(ExitPageHandler, engine::Behaviour)
void ExitPageHandler::Reflect(engine::TypeBuilder<ExitPageHandler>& t) {
    t.Field("ExitPage_NoAd", &ExitPageHandler::ExitPage_NoAd)
        .Field("IsExitPageOpened", &ExitPageHandler::IsExitPageOpened)
        .Field("holdsWorld", &ExitPageHandler::holdsWorld)
        .Method("Open", &ExitPageHandler::Open)
        .Method("Close", &ExitPageHandler::Close)
        .Method("NoClick", &ExitPageHandler::NoClick)
        .Method("YesClick", &ExitPageHandler::YesClick);
}

bool ExitPageHandler::Validate(std::string& error) const {
    if (ExitPage_NoAd) return true;
    error = "ExitPageHandler needs \"ExitPage_NoAd\": the confirmation panel it shows on the back key";
    return false;
}

void ExitPageHandler::Awake() {
    Instance = this;
    // The panel is used unchecked here and in Open and Close, which is why Validate insists on it.
    ExitPage_NoAd->SetActive(false);
    IsExitPageOpened = false;
}

void ExitPageHandler::Update() {
    if (!engine::Input::BackKeyDown()) return;
    if (IsExitPageOpened)
        Close();
    else
        Open();
}

void ExitPageHandler::Open() {
    ExitPage_NoAd->SetActive(true);
    IsExitPageOpened = true;
    gameObject()->SetActive(true);
    if (holdsWorld) {
        engine::World::Current().Hold(gameObject());
        engine::AudioSystem::SetPaused(true);
    }
}

void ExitPageHandler::Close() {
    ExitPage_NoAd->SetActive(false);
    IsExitPageOpened = false;
    ReleaseWorld();
}

void ExitPageHandler::OnDestroy() {
    // A scene change under the open panel must not leave the next scene held.
    if (IsExitPageOpened) ReleaseWorld();
}

void ExitPageHandler::ReleaseWorld() {
    if (!holdsWorld) return;
    // OnDestroy can come here with no current world, or with the hold already ended; the sound is
    // resumed in either case.
    if (engine::World* world = engine::World::CurrentOrNull(); world && world->held()) world->EndHold();
    engine::AudioSystem::SetPaused(false);
}

void ExitPageHandler::NoClick() {
    Close();
}

void ExitPageHandler::YesClick() {
    // Each step runs only if the one before succeeded, so a refused call leaves the app running
    // with the panel still open.
    if (!engine::platform::CallActivity("moveTaskToBack")) return;
    if (!engine::platform::CallActivity("finish")) return;
    if (engine::Engine* running = engine::Engine::Current()) running->RequestQuit(0);
}

}  // namespace game
