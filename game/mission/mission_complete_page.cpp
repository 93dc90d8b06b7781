// MissionComletePage: the banner's entrance.
#include "game/mission/mission_complete_page.h"

#include "engine/tween/tween.h"

namespace game {

namespace {

constexpr float kEntranceTime = 0.5f;
constexpr float kArrowDelay = 0.1f;
constexpr float kTitleOffset = 400.0f;
constexpr float kArrowOffset = 600.0f;

// `vertical`: the move runs along y. Its start is taken from the object's horizontal coordinate
// either way, as the banner was designed with it.
void EnterFrom(engine::GameObject* object, bool vertical, float offset, float delay) {
    if (!object) return;
    const float start = object->transform()->localPosition().x + offset;
    const engine::TweenOptions o{.time = kEntranceTime, .delay = delay, .ease = engine::Ease::OutExpo};
    if (vertical)
        engine::Tween::MoveFrom(object, {.y = start}, o);
    else
        engine::Tween::MoveFrom(object, {.x = start}, o);
}

}  // namespace

CS_DEFINE_TYPE(MissionComletePage, engine::Behaviour)
void MissionComletePage::Reflect(engine::TypeBuilder<MissionComletePage>& t) {
    t.Field("Title1", &MissionComletePage::Title1)
        .Field("Title2", &MissionComletePage::Title2)
        .Field("Arrow1", &MissionComletePage::Arrow1)
        .Field("Arrow2", &MissionComletePage::Arrow2);
}

void MissionComletePage::Start() {
    EnterFrom(Title1.Get(), true, kTitleOffset, 0.0f);
    EnterFrom(Title2.Get(), true, -kTitleOffset, 0.0f);
    EnterFrom(Arrow1.Get(), false, -kArrowOffset, kArrowDelay);
    EnterFrom(Arrow2.Get(), false, kArrowOffset, kArrowDelay);
}

}  // namespace game
