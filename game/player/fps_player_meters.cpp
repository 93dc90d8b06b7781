// FPSPlayer: the hunger and thirst meters and their readouts. Both meters run through the same code;
// only their fields differ.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "game/common/current.h"
#include "game/common/mission_status.h"
#include "game/player/fps_player.h"
#include "game/player/template_copy.h"

namespace game {

namespace Time = engine::Time;
using engine::Color;

namespace {

// Meter readouts turn red, then yellow, as the meter fills.
constexpr float kMeterRedAbove = 85.0f;
constexpr float kMeterYellowAbove = 65.0f;
const Color kMeterYellow(1.0f, 0.92f, 0.016f, 1.0f);
// The readout and its shadow.
constexpr size_t kShownTexts = 2;

// A meter's shown figure; halves go to the even neighbour.
std::string MeterFigure(float points) {
    return std::to_string(static_cast<long>(std::nearbyint(points)));
}

}  // namespace

void FPSPlayer::MakeMeterReadout(Meter& m) {
    engine::GameObject* copy = CopyTemplate(m.readoutTemplate);
    if (!copy) return;
    copy->transform()->SetPositionAndRotation(engine::Vector3(0.0f), transform()->rotation());
    m.readout = copy;
    m.text = copy->GetComponent<engine::Text>();
    std::vector<engine::Text*> texts;
    copy->GetComponentsInChildren(texts, true);
    m.texts.assign(texts.begin(), texts.end());
    const std::string shown = MeterFigure(m.points);
    for (size_t i = 0; i < texts.size() && i < kShownTexts; ++i) texts[i]->text = shown;
    if (engine::Text* text = m.text.Get()) m.normalColour = text->color;
}

void FPSPlayer::UpdateMeter(Meter& m, float amount) {
    if (health.hitPoints < 1.0f) return;
    m.points = std::max(std::min(m.points + amount, m.maxPoints), 0.0f);
    const std::string shown = MeterFigure(m.points);
    for (size_t i = 0; i < m.texts.size() && i < kShownTexts; ++i)
        if (engine::Text* text = m.texts[i].Get()) text->text = shown;
    if (engine::Text* text = m.text.Get()) {
        if (m.points > kMeterRedAbove)
            text->color = Color::Red();
        else if (m.points > kMeterYellowAbove)
            text->color = kMeterYellow;
        else
            text->color = m.normalColour;
    }
    m.lastStepTime = Time::time();
}

void FPSPlayer::UpdateHunger(float hungerAmt) {
    UpdateMeter(hunger, hungerAmt);
}

void FPSPlayer::UpdateThirst(float thirstAmt) {
    UpdateMeter(thirst, thirstAmt);
}

void FPSPlayer::RunMeter(Meter& m) {
    engine::GameObject* readout = m.readout.Get();
    if (!m.use) {
        if (readout) readout->SetActive(false);
        return;
    }
    if (readout) readout->SetActive(true);
    const float now = Time::time();
    if (m.lastStepTime + m.interval < now) UpdateMeter(m, 1.0f);
    if (m.points == m.maxPoints && m.lastDamageTime + m.damageInterval < now && health.hitPoints > 0.0f) {
        HealPlayer(m.damageAmount, true);
        PainFlash(damageFeel.PainColor);
        // A meter bypasses the continue offer; the mission manager still fails the mission (its
        // LetHimDie calls Die). Dying once is enough: later ticks find the player dead.
        if (health.hitPoints < 1.0f && !health.dead) {
            if (MissionStatus* mission = Current<MissionStatus>::Get())
                mission->LetHimDie();
            else
                Die();
        }
        health.timeLastDamaged = now;
        m.lastDamageTime = now;
    }
}

}  // namespace game
