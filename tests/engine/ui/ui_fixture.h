// A headless engine with the input, UI and touch kit modules in their frame order, a probe behaviour
// whose methods controls can be bound to (it records every call), and helpers to build canvases and
// widgets in code and to touch them in pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/touchkit/touchkit.h"
#include "engine/ui/ui.h"
#include "tests/support/harness.h"

namespace test {

// Records the calls it receives, "PauseGame(true)", "SelectWeapon(2)", "OnPointerDown()".
class UiProbe : public engine::Behaviour {
    CS_TYPE(UiProbe)
public:
    std::vector<std::string> calls;
    void PauseGame(bool pause) {
        calls.push_back(std::string("PauseGame(") + (pause ? "true" : "false") + ")");
    }
    void SelectWeapon(int slot) { calls.push_back("SelectWeapon(" + std::to_string(slot) + ")"); }
    void SetSound(bool on) { calls.push_back(std::string("SetSound(") + (on ? "true" : "false") + ")"); }
    void FireDown() { calls.push_back("FireDown()"); }
    void FireUp() { calls.push_back("FireUp()"); }
    void OnPointerDown() { calls.push_back("OnPointerDown()"); }
};

void RegisterUiTestTypes();

class UiTest : public ::testing::Test {
protected:
    explicit UiTest(int width = 1280, int height = 720);

    // Devices report touches in screen fractions from the top left; tests think in pixels from the
    // bottom left, like the layout.
    void Touch(int id, engine::TouchPhase phase, engine::Vector2 pixels);
    // A finger down and up at one place, a frame each.
    void Tap(engine::Vector2 pixels, int id = 1);

    // A root canvas of reference 1280 x 720 matching `match` (0 width, 1 height).
    engine::GameObject* AddCanvas(const std::string& name = "Canvas", float match = 1.0f,
                                  int sortingOrder = 0);
    engine::GameObject* AddWidget(engine::GameObject* parent, const std::string& name,
                                  engine::Vector2 anchorMin, engine::Vector2 anchorMax, engine::Vector2 pivot,
                                  engine::Vector2 sizeDelta, engine::Vector2 position);
    // The box around the object's screen corners.
    engine::UiRect ScreenRect(const engine::GameObject* object) const;

    Harness h;
    engine::InputSystem input;
    engine::InputModule inputModule;
    engine::UiModule ui;
    engine::TouchKitModule kit;
};

}  // namespace test
