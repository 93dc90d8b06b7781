// Layout and hit testing: where anchors, pivots, sizes and the canvas scale put a widget on screens
// of two shapes; that tweens moving or scaling a widget's Transform move it on screen; and which
// widget a touch lands on when widgets, groups and canvases overlap.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::UiRect;
using engine::Vector2;

struct PlacementCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, position;
    // Expected screen rectangles: 1280 x 720 (scale 1); 2560 x 1080 matching height (scale 1.5, the
    // canvas 1706.7 units wide); 2560 x 1080 matching width (scale 2, the canvas 540 units high).
    UiRect reference, wideByHeight, wideByWidth;
};

// clang-format off
const PlacementCase kPlacements[] = {
    {"joystick pinned bottom left", {0, 0}, {0, 0}, {0, 0}, {300, 300}, {40, 40},
     {40, 40, 300, 300}, {60, 60, 450, 450}, {80, 80, 600, 600}},
    {"fire button pinned bottom right", {1, 0}, {1, 0}, {1, 0}, {160, 160}, {-40, 40},
     {1080, 40, 160, 160}, {2260, 60, 240, 240}, {2160, 80, 320, 320}},
    {"banner top centre, pivot in its middle", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {200, 50}, {0, -40},
     {540, 655, 200, 50}, {1130, 982.5f, 300, 75}, {1080, 950, 400, 100}},
    {"bar stretched along the top", {0, 1}, {1, 1}, {0.5f, 1}, {-20, 30}, {0, 0},
     {10, 690, 1260, 30}, {15, 1035, 2530, 45}, {20, 1020, 2520, 60}},
    {"overlay stretched over everything", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0},
     {0, 0, 1280, 720}, {0, 0, 2560, 1080}, {0, 0, 2560, 1080}},
};
// clang-format on

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class Placement : public test::UiTest, public ::testing::WithParamInterface<PlacementCase> {};

void ExpectRect(const UiRect& got, const UiRect& want, const char* screen) {
    EXPECT_NEAR(got.x, want.x, 0.05f) << screen;
    EXPECT_NEAR(got.y, want.y, 0.05f) << screen;
    EXPECT_NEAR(got.width, want.width, 0.05f) << screen;
    EXPECT_NEAR(got.height, want.height, 0.05f) << screen;
}

TEST_P(Placement, AnchorsPivotAndCanvasScalePlaceTheWidget) {
    const PlacementCase& c = GetParam();
    engine::GameObject* canvasObject = AddCanvas();
    engine::GameObject* w =
        AddWidget(canvasObject, "W", c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.position);
    ExpectRect(ScreenRect(w), c.reference, "1280 x 720");
    input.SetScreenSize(2560, 1080);
    ExpectRect(ScreenRect(w), c.wideByHeight, "2560 x 1080, matching height");
    canvasObject->GetComponent<engine::Canvas>()->matchWidthOrHeight = 0.0f;
    ExpectRect(ScreenRect(w), c.wideByWidth, "2560 x 1080, matching width");
}

INSTANTIATE_TEST_SUITE_P(Ui, Placement, ::testing::ValuesIn(kPlacements), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

class Layout : public test::UiTest {};

TEST_F(Layout, ChildrenFollowTheirParentAndObjectsWithoutARectFillIt) {
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* panel = AddWidget(canvas, "Panel", {1, 0}, {1, 0}, {1, 0}, {400, 200}, {-20, 20});
    // A grouping object with no RectTransform of its own spans its parent.
    auto* group = engine::GameObject::Create("Group");
    group->transform()->SetParent(panel->transform(), false);
    engine::GameObject* icon = AddWidget(group, "Icon", {0, 1}, {0, 1}, {0, 1}, {50, 50}, {10, -10});
    ExpectRect(ScreenRect(group), {860, 20, 400, 200}, "group");
    ExpectRect(ScreenRect(icon), {870, 160, 50, 50}, "icon in the panel's top-left corner");
    EXPECT_NEAR(icon->GetComponent<engine::RectTransform>()->rect().x, 0.0f, 1e-4f)
        << "pivot at the left edge";
}

TEST_F(Layout, TweensOfTheTransformMoveAndScaleTheWidgetOnScreen) {
    engine::TweenModule tweens;
    h.engine().AddModule(&tweens);
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* w =
        AddWidget(canvas, "Slide", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {-300, 0});
    engine::Tween::MoveTo(w, {.x = 0.0f}, {.time = 0.5f, .ease = engine::Ease::Linear});
    engine::Tween::ScaleAdd(w, {1.0f, 1.0f, 0.0f}, {.time = 0.5f, .ease = engine::Ease::Linear});
    h.Simulate(1.0f);
    EXPECT_NEAR(w->GetComponent<engine::RectTransform>()->anchoredPosition().x, 0.0f, 1e-4f);
    // Twice as large about its pivot, at the centre of the screen.
    ExpectRect(ScreenRect(w), {540, 320, 200, 80}, "after the tweens");
    h.engine().RemoveModule(&tweens);
}

TEST_F(Layout, ATouchLandsOnTheTopmostRaycastTarget) {
    engine::GameObject* low = AddCanvas("Low", 1.0f, 0);
    engine::GameObject* back = AddWidget(low, "Back", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    back->AddComponent<engine::Image>();
    engine::GameObject* a = AddWidget(back, "A", {0, 0}, {0, 0}, {0, 0}, {200, 200}, {100, 100});
    a->AddComponent<engine::Image>();
    engine::GameObject* b = AddWidget(back, "B", {0, 0}, {0, 0}, {0, 0}, {200, 200}, {200, 200});
    b->AddComponent<engine::Image>();
    engine::GameObject* label = AddWidget(b, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    label->AddComponent<engine::Text>()->raycastTarget = false;  // decoration lets touches through
    engine::GameObject* ghost = AddWidget(back, "Ghost", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {600, 100});
    ghost->AddComponent<engine::Image>();
    ghost->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    engine::GameObject* turned =
        AddWidget(back, "Turned", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {1000, 500});
    turned->AddComponent<engine::Image>();
    turned->transform()->SetLocalEulerAngles({0, 0, 45});
    // A canvas made later but sorted lower stays under; one sorted higher is over everything.
    engine::GameObject* high = AddCanvas("High", 1.0f, 5);
    AddWidget(high, "Popup", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {1100, 100})->AddComponent<engine::Image>();
    engine::GameObject* under = AddCanvas("Under", 1.0f, -1);
    AddWidget(under, "Hidden", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {150, 150})->AddComponent<engine::Image>();

    const struct {
        Vector2 point;
        const char* hit;
    } cases[] = {
        {{150, 150}, "A"},        // only A (the canvas below is under its background)
        {{250, 250}, "B"},        // A and B overlap: the later sibling is on top
        {{350, 350}, "B"},        // through B's label, which takes no touches
        {{650, 150}, "Back"},     // the ghost's group lets touches through
        {{1000, 560}, "Turned"},  // inside the turned square, past its unturned top edge
        {{1045, 545}, "Back"},    // inside its unturned corner, outside the turned square
        {{1150, 150}, "Popup"},   // the higher canvas
    };
    for (const auto& c : cases) {
        engine::Graphic* g = engine::UI::Raycast(c.point);
        ASSERT_TRUE(g) << "nothing at " << c.point.x << ", " << c.point.y;
        EXPECT_EQ(g->gameObject()->name(), c.hit) << "at " << c.point.x << ", " << c.point.y;
    }
    low->SetActive(false);
    EXPECT_EQ(engine::UI::Raycast({160, 160})->gameObject()->name(), "Hidden")
        << "a hidden canvas takes no touches";
    EXPECT_FALSE(engine::UI::IsPointerOverUI({700, 700}));
}

}  // namespace
