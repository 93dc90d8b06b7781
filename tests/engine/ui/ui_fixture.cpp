// UI test fixture: see ui_fixture.h.
#include "tests/engine/ui/ui_fixture.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace test {

CS_DEFINE_TYPE(UiProbe, engine::Behaviour)
void UiProbe::Reflect(engine::TypeBuilder<UiProbe>& t) {
    // Controls find these methods by the names given here, so a new probe method needs an entry as
    // well as its declaration.
    t.Method("PauseGame", &UiProbe::PauseGame)
        .Method("SelectWeapon", &UiProbe::SelectWeapon)
        .Method("SetSound", &UiProbe::SetSound)
        .Method("FireDown", &UiProbe::FireDown)
        .Method("FireUp", &UiProbe::FireUp)
        .Method("OnPointerDown", &UiProbe::OnPointerDown);
}

// Handed to the harness by the UiTest constructor, so that scenes and tests can use the UI, touch
// kit and probe types.
void RegisterUiTestTypes() {
    engine::RegisterUiTypes();
    engine::RegisterTouchkitTypes();
    engine::RegisterType<UiProbe>();
}

// Members are built in the order the header declares them, so input exists before inputModule
// receives it. The screen size is set before any module is added.
UiTest::UiTest(int width, int height) : h({.registerTypes = RegisterUiTestTypes}), inputModule(input) {
    input.SetScreenSize(width, height);
    h.engine().AddModule(&inputModule);
    h.engine().AddModule(&ui);  // before the touch kit: a press on a control claims its finger first
    h.engine().AddModule(&kit);
}

// Divides by the current screen size and flips y. At 1280 x 720, pixel (320, 180) becomes (0.25,
// 0.75). After SetScreenSize the same pixel gives other fractions.
void UiTest::Touch(int id, engine::TouchPhase phase, engine::Vector2 p) {
    const engine::Vector2 screen = input.ScreenSize();
    input.TouchEvent(id, phase, p.x / screen.x, 1.0f - p.y / screen.y);
}

// The step after each phase gives press and release a frame of their own, so that the modules see
// the finger held down in between.
void UiTest::Tap(engine::Vector2 p, int id) {
    Touch(id, engine::TouchPhase::Began, p);
    h.Step();
    Touch(id, engine::TouchPhase::Ended, p);
    h.Step();
}

engine::GameObject* UiTest::AddCanvas(const std::string& name, float match, int sortingOrder) {
    auto* go = engine::GameObject::Create(name);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->matchWidthOrHeight = match;
    canvas->sortingOrder = sortingOrder;
    return go;
}

// The position is set last, after the anchors, pivot and size it is measured with. For example,
// anchors and pivot (1, 0), size 160 x 160 and position (-40, 40) on a 1280 unit wide canvas put
// the left edge at 1280 - 40 - 160 = 1080.
engine::GameObject* UiTest::AddWidget(engine::GameObject* parent, const std::string& name,
                                      engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                      engine::Vector2 pivot, engine::Vector2 sizeDelta,
                                      engine::Vector2 position) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->sizeDelta = sizeDelta;
    rt->SetAnchoredPosition(position);
    return go;
}

// Returns the upright box around the four corners, which for a turned widget is larger than the
// widget: a 100 unit square at 45 degrees gives about 141 a side at scale 1. Without a canvas it
// records a failure and returns an empty rectangle, and the test runs on.
engine::UiRect UiTest::ScreenRect(const engine::GameObject* object) const {
    engine::Vector2 c[4];
    if (!engine::UI::GetScreenCorners(object, c)) {
        ADD_FAILURE() << object->name() << " is under no canvas";
        return {};
    }
    const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace test
