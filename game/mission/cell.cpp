// Cell: the zone, the charge and the collection of the energy cell (see cell.h).
#include "game/mission/cell.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/common/events.h"
#include "game/mission/direction_manager.h"
#include "game/mission/game_manager.h"
#include "game/pool/play_audio_at_pos.h"

namespace game {

namespace {
// Each of the two turns of a charging frame; 40 degrees a second in all.
constexpr float kSpinDegreesPerSecond = 20.0f;
// The bob: a gentle rise and fall of the cell while it charges.
constexpr float kBobFrequency = 2.0f;
constexpr float kBobStep = 0.006f;
// The ready chime is heard flat, as the player's own cue wherever the player stands.
constexpr float kReadyVolume = 1.0f;
constexpr float kReadyMaxDistance = 500.0f;

void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
void Show(engine::Component* widget, bool shown) {
    if (widget) widget->gameObject()->SetActive(shown);
}
void ShowArrow(bool shown) {
    if (DirectionManager* arrow = DirectionManager::instance.Get()) arrow->ShowArrow(shown);
}
void PauseForPrompt(GameManager* gm, bool pause) {
    if (gm) gm->PauseForAction(pause);
}
}  // namespace

CS_DEFINE_TYPE(Cell, engine::Behaviour)
void Cell::Reflect(engine::TypeBuilder<Cell>& t) {
    t.Field("State", &Cell::State)
        .Field("CellObj", &Cell::CellObj)
        .Field("ParticleCharging", &Cell::ParticleCharging)
        .Field("ParticleActive", &Cell::ParticleActive)
        .Field("CellRegionNPCs", &Cell::CellRegionNPCs)
        .Field("ASource", &Cell::ASource)
        .Field("ChargeClip", &Cell::ChargeClip)
        .Field("ChargeLoop", &Cell::ChargeLoop)
        .Field("ReadyClip", &Cell::ReadyClip)
        .Field("CollectClip", &Cell::CollectClip)
        .Field("ChargeTime", &Cell::ChargeTime)
        .Range(0.0, 3600.0)
        .Field("timeleft", &Cell::timeleft)
        .Range(0.0, 3600.0)
        .Field("collected", &Cell::collected)
        .Method("StartCharging", &Cell::StartCharging)
        .Method("Collect", &Cell::Collect);
}

bool Cell::Validate(std::string& error) const {
    // A cell that charges in no time would be ready before the player let go of the button; one
    // without its visible part could not be seen, spun or hidden.
    if (!(ChargeTime > 0.0f)) {
        error = engine::Log::Concat("\"ChargeTime\" must be more than 0 seconds, got ", ChargeTime);
        return false;
    }
    if (!CellObj) {
        error = "\"CellObj\" is not set: the cell has nothing to show";
        return false;
    }
    return true;
}

void Cell::Awake() {
    instance = this;
    Show(ParticleCharging.Get(), false);
    Show(ParticleActive.Get(), false);
    timeleft = ChargeTime;
    if (!ASource) ASource = GetComponent<engine::AudioSource>();
}

// ---------------------------------------------------------------------------------------------
// The zone

void Cell::OnTriggerEnter(engine::Collider* other) {
    if (!other->gameObject()->CompareTag("Player") || State != CellState::Static) return;
    if (GameManager* gm = GameManager::instance.Get()) Show(gm->CellActivator.Get(), true);
}

void Cell::OnTriggerStay(engine::Collider* other) {
    if (!other->gameObject()->CompareTag("Player")) return;
    GameManager* gm = GameManager::instance.Get();
    if (State == CellState::Static) {
        // The prompt holds play still until the button is pressed.
        if (gm) Show(gm->CellActivator.Get(), true);
        PauseForPrompt(gm, true);
    } else {
        // At the cell the arrow has nothing to point to.
        ShowArrow(false);
    }
    if (!collected && State == CellState::Charged && gm) {
        Show(gm->CollectText.Get(), false);
        Show(gm->CellCollector.Get(), true);
        PauseForPrompt(gm, true);
    }
}

void Cell::OnTriggerExit(engine::Collider* other) {
    if (!other->gameObject()->CompareTag("Player") || State == CellState::Activated) return;
    ShowArrow(true);
}

// ---------------------------------------------------------------------------------------------
// Charging

void Cell::StartCharging() {
    GameManager* gm = GameManager::instance.Get();
    PauseForPrompt(gm, false);
    if (engine::AudioSource* source = ASource.Get()) source->PlayOneShot(ChargeClip);
    Show(ParticleCharging.Get(), true);
    State = CellState::Activated;
    ShowArrow(false);
    if (gm) Show(gm->chargingHUD.Get(), true);
    Show(CellRegionNPCs.Get(), true);
}

void Cell::Spin(float degrees) {
    if (engine::GameObject* cell = CellObj.Get()) {
        engine::Transform* t = cell->transform();
        t->RotateAround(t->position(), engine::Vector3(0.0f, 1.0f, 0.0f), degrees);
    }
}

void Cell::Update() {
    if (State != CellState::Activated) return;
    const float dt = engine::Time::deltaTime();
    Spin(kSpinDegreesPerSecond * dt);
    if (engine::AudioSource* source = ASource.Get(); source && !source->isPlaying()) {
        source->clip = ChargeLoop;
        source->loop = true;
        source->Play();
    }
    // Game time: a paused game (time scale 0) leaves the charge where it is.
    timeleft -= dt;
    if (timeleft <= 0.0f) {
        timeleft = 0.0f;
        BecomeReady();
    }
    if (State != CellState::Activated) return;
    if (engine::GameObject* cell = CellObj.Get())
        cell->transform()->Translate(
            engine::Vector3(0.0f, std::sin(kBobFrequency * engine::Time::time()) * kBobStep, 0.0f), true);
    Spin(kSpinDegreesPerSecond * dt);
}

void Cell::BecomeReady() {
    engine::Log::Info("ActivateCell");
    if (engine::AudioSource* source = ASource.Get()) {
        source->Stop();
        source->loop = false;
    }
    if (const engine::Camera* eye = engine::Camera::main())
        PlayAudioAtPos::PlayClipAt(ReadyClip, eye->transform()->position(), kReadyVolume, 0.0f, 1.0f, 1.0f,
                                   kReadyMaxDistance);
    ShowArrow(true);
    State = CellState::Charged;
    Show(ParticleCharging.Get(), false);
    Show(ParticleActive.Get(), true);
    if (GameManager* gm = GameManager::instance.Get()) {
        Show(gm->chargingHUD.Get(), false);
        Show(gm->CollectText.Get(), true);
    }
}

// ---------------------------------------------------------------------------------------------
// Collecting

void Cell::Collect() {
    GameManager* gm = GameManager::instance.Get();
    PauseForPrompt(gm, false);
    engine::Log::Info("CollectCell");
    if (auto* zone = GetComponent<engine::Collider>()) zone->SetEnabled(false);
    State = CellState::Collected;
    collected = true;
    Show(CellObj.Get(), false);
    if (engine::AudioSource* source = ASource.Get()) {
        source->loop = false;
        source->PlayOneShot(CollectClip);
    }
    Events().huntCalledOff.Publish(HuntCalledOff{});
    Show(CellRegionNPCs.Get(), false);
    // Nothing is left to point to.
    ShowArrow(false);
    if (gm) gm->LevelCompleted();
}

}  // namespace game
