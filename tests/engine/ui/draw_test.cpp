// Drawing, offscreen: the UI's pixels on a real GL context (SDL's offscreen driver) — text ink where
// the layout puts it, shadows beside it, fills, group alpha, a sprite from the build's content the
// right way up, and screen elements under the canvases. A machine without the GL context fails
// here with the reason rather than skipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/harness.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// The window is this size with high DPI off, so canvas units, window pixels and the pixels read
// back line up one to one, and the tests can use plain coordinates.
constexpr int kWidth = 320, kHeight = 240;

// The bounds of a set of pixels, both ends included. It starts inside out, with minimums huge and
// maximums at -1, so the first Add sets all four sides: adding (5, 7) gives 5, 7, 5, 7.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void Add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Pixel coordinates are never negative, so an x1 still below zero means nothing was added.
    bool empty() const { return x1 < 0; }
};

class UiDraw : public ::testing::Test {
protected:
    void SetUp() override {
        harness =
            std::make_unique<test::Harness>(test::HarnessOptions{.registerTypes = engine::RegisterUiTypes});
        engine::platform::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.offscreen = true;
        settings.highDpi = false;
        std::string error;
        window = engine::platform::Window::Create(settings, &error);
        // Stops the setup here, since the render module below is built on the window.
        ASSERT_TRUE(window) << "no GL context for the drawing tests: " << error;
        render = std::make_unique<engine::RenderModule>(*window);
        ASSERT_TRUE(render->ok());
        input.SetScreenSize(kWidth, kHeight);
        ui = std::make_unique<engine::UiModule>();  // finds the render module and adds its pass
        canvas = GameObject::Create("Canvas");
        auto* c = canvas->AddComponent<engine::Canvas>();
        // Keeps one canvas unit equal to one pixel whatever the screen size, which the coordinates
        // in these tests depend on.
        c->uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    }
    void TearDown() override {
        // Taken down in reverse order of need: the UI before the render module it draws through,
        // and that before the window holding the GL context. Resetting an empty pointer does
        // nothing, so this also works when the setup stopped early.
        ui.reset();
        render.reset();
        window.reset();
        harness.reset();
    }

    // A widget pinned by its bottom-left corner at `at` (pixels, the canvas's scale being 1).
    GameObject* Widget(const std::string& name, Vector2 at, Vector2 size, GameObject* parent = nullptr) {
        auto* go = GameObject::Create(name);
        go->transform()->SetParent((parent ? parent : canvas)->transform(), false);
        auto* rt = go->AddComponent<engine::RectTransform>();
        // With both anchors on the same point the parent's size adds nothing, so sizeDelta is the
        // widget's full size.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(at);
        return go;
    }
    // Renders one frame and copies it into image. Px and Brightness read that copy, so a change to
    // a widget shows up in them after the next Draw.
    void Draw() {
        render->RenderFrame();
        ASSERT_TRUE(render->ReadPixels(image));
    }
    const uint8_t* Px(int x, int y) const { return image.At(x, y); }
    // The sum of red, green and blue, from 0 for black to 765 for white. The thresholds in the
    // tests are on this scale.
    int Brightness(int x, int y) const { return Px(x, y)[0] + Px(x, y)[1] + Px(x, y)[2]; }

    std::unique_ptr<test::Harness> harness;
    engine::InputSystem input;
    std::unique_ptr<engine::platform::Window> window;
    std::unique_ptr<engine::RenderModule> render;
    std::unique_ptr<engine::UiModule> ui;
    GameObject* canvas = nullptr;
    engine::ImageRGBA image;
};

TEST_F(UiDraw, TextInkAppearsInsideTheGlyphBoxesOfItsLayoutAndNowhereElse) {
    GameObject* label = Widget("Label", {10, 150}, {300, 80});
    auto* text = label->AddComponent<engine::Text>();
    text->text = "HUD 42";
    text->fontSize = 40;
    text->alignment = engine::TextAnchor::MiddleCenter;
    Draw();
    const engine::TextLayout& layout = text->Layout();
    // Six characters but five glyphs, because the space leaves no box. The loops below can then
    // expect ink from each glyph.
    ASSERT_EQ(layout.glyphs.size(), 5u);
    // Glyph boxes are in the label's own space. Taking the rect's minimum from the label's corner
    // on screen gives the offset that turns them into pixels.
    const Vector2 origin = Vector2(10, 150) - label->GetComponent<engine::RectTransform>()->rect().min();
    const auto inGlyph = [&](int x, int y, float margin) {
        for (const engine::TextGlyph& g : layout.glyphs) {
            const engine::UiRect b = g.box;
            // Tests the pixel's centre, hence the added 0.5, against the box widened by the margin
            // on all sides.
            if (x + 0.5f >= origin.x + b.x - margin && x + 0.5f <= origin.x + b.xMax() + margin &&
                y + 0.5f >= origin.y + b.y - margin && y + 0.5f <= origin.y + b.yMax() + margin)
                return true;
        }
        return false;
    };
    int inside = 0, stray = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Skips pixels that are dark or faintly lit. The soft edges of the letters that remain
            // are covered by the margin of 1.5 pixels.
            if (Brightness(x, y) < 90) continue;
            if (inGlyph(x, y, 1.5f))
                ++inside;
            else
                ++stray;
        }
    EXPECT_EQ(stray, 0) << "ink outside every glyph box";
    // Looks at each glyph alone, since the total further down could be reached with one letter
    // missing.
    for (const engine::TextGlyph& g : layout.glyphs) {
        int lit = 0;
        for (int y = int(origin.y + g.box.y); y < int(origin.y + g.box.yMax()); ++y)
            for (int x = int(origin.x + g.box.x); x < int(origin.x + g.box.xMax()); ++x)
                if (Brightness(x, y) > 600) ++lit;
        EXPECT_GT(lit, 20) << "glyph U+" << std::hex << g.codepoint << " left no ink";
    }
    // Guards the stray check as well: an empty picture has no stray ink, and would pass that one.
    EXPECT_GT(inside, 500);
}

TEST_F(UiDraw, AShadowSitsOffsetBehindItsText) {
    auto* text = Widget("Label", {20, 60}, {280, 120})->AddComponent<engine::Text>();
    text->text = "WIN";
    text->fontSize = 60;
    auto* shadow = text->gameObject()->AddComponent<engine::Shadow>();
    shadow->effectColor = {1, 0, 0, 1};
    // y points up, so -4 moves the shadow down.
    shadow->effectDistance = {4, -4};
    Draw();
    Box white, red;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = Px(x, y);
            // Sorts pixels into text and shadow by colour. Blended pixels at the edges of the
            // letters fit neither test and are left out of both boxes.
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                white.Add(x, y);
            else if (p[0] > 200 && p[1] < 60)
                red.Add(x, y);
        }
    ASSERT_FALSE(white.empty());
    ASSERT_FALSE(red.empty());
    // The right and bottom edges are compared because the shadow sticks out from behind the text
    // there. The text may cover it on the other two sides. The tolerance of 1 takes up the blended
    // edge pixels.
    EXPECT_NEAR(red.x1 - white.x1, 4, 1) << "the shadow reaches further right";
    EXPECT_NEAR(white.y0 - red.y0, 4, 1) << "and further down";
}

TEST_F(UiDraw, FillsGroupAlphaAndTheOrderOfSiblings) {
    auto* bar = Widget("Bar", {40, 100}, {240, 40})->AddComponent<engine::Image>();
    bar->color = {1, 0, 0, 1};
    bar->type = engine::ImageType::Filled;
    bar->fillMethod = engine::FillMethod::Horizontal;
    // The bar runs from x = 40 to 280, so half of it ends at 160. The samples at 80 and 240 lie
    // well to either side.
    bar->fillAmount = 0.5f;
    GameObject* faded = Widget("Faded", {40, 20}, {100, 40});
    faded->AddComponent<engine::Image>()->color = {0, 1, 0, 1};
    faded->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    Widget("Under", {200, 20}, {60, 40})->AddComponent<engine::Image>()->color = {0, 0, 1, 1};
    // Overlaps the blue widget from x = 230 to 260. The sample at 245 is in the overlap and the
    // one at 210 is on blue alone.
    Widget("Over", {230, 20}, {60, 40})->AddComponent<engine::Image>()->color = {1, 1, 1, 1};
    Draw();
    EXPECT_GT(Px(80, 120)[0], 240);
    EXPECT_LT(Brightness(240, 120), 30) << "the unfilled half is empty";
    // Full green at half alpha over black comes out near the middle of the range. The two bounds
    // rule out both an invisible widget and an opaque one.
    EXPECT_GT(Px(90, 40)[1], 40) << "half see-through";
    EXPECT_LT(Px(90, 40)[1], 235);
    EXPECT_GT(Brightness(245, 40), 700) << "the later sibling draws over the earlier";
    EXPECT_GT(Px(210, 40)[2], 240);
}

TEST_F(UiDraw, ASpriteFromTheContentDrawsTheRightWayUp) {
    // The crouch button: a down chevron over a bar near its bottom edge, on a dark disc.
    auto* icon = Widget("Crouch", {80, 40}, {160, 160})->AddComponent<engine::Image>();
    icon->sprite.path = "sprites/button_crouch.png";
    Draw();
    // The bar lies 113 pixels below the sprite's top edge, at y = 87, in the middle column. The
    // next check reads the mirrored height, y = 153, so a sprite drawn upside down would fail
    // both.
    EXPECT_GT(Brightness(80 + 80, 40 + 160 - 113), 600) << "the bar is at the bottom";
    EXPECT_LT(Brightness(80 + 80, 40 + 113), 200) << "and not at the top";
    EXPECT_LT(Brightness(80 + 2, 40 + 2), 20) << "the sprite's corners are clear";
}

TEST_F(UiDraw, ScreenElementsDrawByDepthUnderTheCanvases) {
    // Screen elements take x and y as fractions of the screen and z as depth, where a higher depth
    // is drawn later. The two texts differ in place and depth, so the fade at 1000 falls between
    // them.
    const auto screenText = [](const char* name, Vector2 at, float depth) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition({at.x, at.y, depth});
        auto* t = go->AddComponent<engine::ScreenText>();
        t->text = "60.00 FPS";
        t->fontSize = 24;
        t->color = {1, 1, 0, 1};
    };
    screenText("Counter", {0.02f, 0.98f}, 1001.0f);  // in front of the fade
    screenText("Behind", {0.02f, 0.2f}, 0.0f);       // behind it
    auto* fade = GameObject::Create("Fade");
    fade->transform()->SetPosition({0.5f, 0.5f, 1000.0f});
    fade->AddComponent<engine::ScreenTexture>()->color = {0, 0, 1, 1};
    // Covers x from 110 to 210 and y from 70 to 170, so the sample at (160, 120) is its centre and
    // the one at (300, 10) misses it and both texts.
    Widget("Card", {110, 70}, {100, 100})->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
    Draw();
    EXPECT_GT(Px(300, 10)[2], 240) << "the fade covers the screen";
    EXPECT_GT(Px(160, 120)[0], 240) << "the canvas draws over it";
    EXPECT_LT(Px(160, 120)[2], 20);
    // Counts clearly yellow pixels in the left half of the screen between two heights. Yellow is
    // neither the fade's colour nor the card's, so what it finds is text.
    const auto yellowIn = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 160; ++x)
                if (Px(x, y)[0] > 200 && Px(x, y)[1] > 200 && Px(x, y)[2] < 80) ++n;
        return n;
    };
    EXPECT_GT(yellowIn(kHeight - 40, kHeight), 50)
        << "the counter hangs from its point in the top-left corner";
    // The hidden text's point is at y = 0.2 * 240 = 48 and it hangs down from there, so these rows
    // would hold its ink if it showed.
    EXPECT_EQ(yellowIn(0, 60), 0) << "the text behind the fade is hidden";
}

}  // namespace
