// The wave manager's displays (see wave_text.h).
#include "game/enemies/wave_text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/ui/ui.h"

namespace game {

namespace {

// The announcements stand out from the running count.
constexpr float kAnnouncementScale = 1.5f;

// Registers the placement members under flat names on either display, so WaveText and WarmupText
// take the same field names for colour, place and size. It is a template because each display has
// its own type builder and its own `placement` member.
template <class T>
void ReflectPlacement(engine::TypeBuilder<T>& t) {
    using P = ScreenTextPlacement;
    t.Field("textColor", &T::placement, &P::textColor)
        .Field("horizontalOffset", &T::placement, &P::horizontalOffset)
        .Field("verticalOffset", &T::placement, &P::verticalOffset)
        .Field("horizontalOffsetAmt", &T::placement, &P::horizontalOffsetAmt)
        .Field("verticalOffsetAmt", &T::placement, &P::verticalOffsetAmt)
        .Field("fontScale", &T::placement, &P::fontScale);
}

// Returns null after logging when the object has no ScreenText. Both displays call this once in
// Awake, so the error is logged once rather than each frame, and their Update methods then return
// early. `type` is just the name put in the message.
engine::ScreenText* FindLabel(engine::Behaviour& display, const char* type) {
    auto* label = display.GetComponent<engine::ScreenText>();
    if (!label)
        engine::Log::Error(type, " on \"", display.gameObject()->Path(),
                           "\" needs a screen text (ScreenText) on its object; it shows nothing");
    return label;
}

// Size, place and colour follow the screen and the placement every frame; they cost nothing to set.
void Place(engine::ScreenText& label, const ScreenTextPlacement& p, float sizeScale) {
    // The offsets and the font scale are fractions of the screen size. On a 1920 x 1080 screen the
    // default fontScale 0.032 gives 34.56, rounded to 35, and an announcement at 1.5 times gives
    // 51.84, rounded to 52. The floor of 1 keeps the font size positive on a tiny screen or with a
    // scale of zero.
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    label.fontSize = std::max(1, static_cast<int>(std::lround(h * p.fontScale * sizeScale)));
    label.pixelOffset = engine::Vector2(w * p.horizontalOffsetAmt, h * p.verticalOffsetAmt);
    label.color = p.textColor;
}

}  // namespace

CS_DEFINE_TYPE(WaveText, engine::Behaviour)
void WaveText::Reflect(engine::TypeBuilder<WaveText>& t) {
    t.Field("waveGui", &WaveText::waveGui).Field("waveGui2", &WaveText::waveGui2);
    ReflectPlacement(t);
}

void WaveText::Awake() {
    label_ = FindLabel(*this, "WaveText");
    // Place reads the Amt pair, not these offsets, so a later change to horizontalOffset or
    // verticalOffset does not move the text. Values loaded into the Amt fields are overwritten
    // here.
    placement.horizontalOffsetAmt = placement.horizontalOffset;
    placement.verticalOffsetAmt = placement.verticalOffset;
}

std::string WaveText::Text() const {
    return "Wave " + std::to_string(waveGui) + " - Remaining : " + std::to_string(waveGui2);
}

void WaveText::Update() {
    engine::ScreenText* label = label_.Get();
    if (!label) return;
    Place(*label, placement, 1.0f);
    // The remembered values start at -1, which no screen width matches, so the first Update with a
    // label builds the text. Placement is done before this test, so a colour or offset change
    // shows even when the text stays the same.
    if (waveGui == shownWave_ && waveGui2 == shownRemaining_ && engine::Screen::width() == shownWidth_)
        return;
    shownWave_ = waveGui;
    shownRemaining_ = waveGui2;
    shownWidth_ = engine::Screen::width();
    label->text = Text();
}

CS_DEFINE_TYPE(WarmupText, engine::Behaviour)
void WarmupText::Reflect(engine::TypeBuilder<WarmupText>& t) {
    t.Field("warmupGui", &WarmupText::warmupGui)
        .Field("waveBegins", &WarmupText::waveBegins)
        .Field("waveComplete", &WarmupText::waveComplete);
    ReflectPlacement(t);
}

void WarmupText::Awake() {
    label_ = FindLabel(*this, "WarmupText");
    placement.horizontalOffsetAmt = placement.horizontalOffset;
    placement.verticalOffsetAmt = placement.verticalOffset;
}

std::string WarmupText::Text() const {
    // The flags are tested in this order, so "WAVE COMPLETE" wins while both are set. Update picks
    // its mode in the same order and must stay in step with this.
    if (waveComplete) return "WAVE COMPLETE";
    if (waveBegins) return "INCOMING WAVE";
    // Halves go to the even neighbour (12.5 reads 12), the rounding of the default mode.
    const long seconds = std::lrint(warmupGui);
    return "Warmup Time : " + std::to_string(seconds);
}

void WarmupText::Update() {
    engine::ScreenText* label = label_.Get();
    if (!label) return;
    Place(*label, placement, waveComplete || waveBegins ? kAnnouncementScale : 1.0f);
    const int mode = waveComplete ? 2 : waveBegins ? 1 : 0;
    // Rounded exactly as in Text, so the remembered number matches the one on screen. A fall from
    // 12.4 to 11.6 still reads 12 and rebuilds nothing.
    const long seconds = std::lrint(warmupGui);
    // The seconds count only in countdown mode; while an announcement shows, a running warmupGui
    // does not cause rebuilds. A change of mode always does.
    if (mode == shownMode_ && (mode != 0 || seconds == shownSeconds_) &&
        engine::Screen::width() == shownWidth_)
        return;
    shownMode_ = mode;
    shownSeconds_ = seconds;
    shownWidth_ = engine::Screen::width();
    label->text = Text();
}

}  // namespace game
