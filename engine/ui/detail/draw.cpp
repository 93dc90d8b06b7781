// The UI's overlay pass: screen elements first (by depth), then each root canvas in sorting order,
// walking its objects in drawing order; every widget draws its shadows, then itself.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/detail/draw.h"
#include "engine/ui/detail/font.h"
#include "engine/ui/detail/layout.h"

namespace engine::ui_detail {

namespace {

// Upper limit of the em size asked of the atlas; larger text is stretched from bitmaps of this
// size.
constexpr int kLargestGlyphPixels = 512;

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Rect ToRect(const UiRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Glyphs of a layout through `toScreen`. A layout drawn upright at its own scale lands on whole
// pixels, bitmap for bitmap, which keeps small figures crisp.
void DrawGlyphs(Canvas2D& canvas, const TextLayout& layout, FontStyle style, const Affine2& toScreen,
                const Vector2& offset, const Color& color) {
    const Font* font = Font::Get(style);
    if (!font || layout.glyphs.empty() || color.a <= 0.0f) return;
    GlyphAtlas& atlas = GlyphAtlas::Get();
    const float scale = toScreen.VerticalScale();
    // The bitmap size follows the size on screen: a font size of 20 at scale 1.5 asks for 30
    // pixels, and unitsPerPixel is then 20 / 30, about 0.67 layout units for each bitmap pixel.
    const int pixels =
        std::clamp(static_cast<int>(std::lround(float(layout.fontSize) * scale)), 1, kLargestGlyphPixels);
    const float unitsPerPixel = float(layout.fontSize) / float(pixels);
    // True only without rotation, skew or mirroring, with equal scales on both axes and a bitmap
    // within 2% of its size on screen. Size 20 at scale 1.5 passes (1.5 * 20 / 30 = 1); size 600
    // at scale 1 is clamped to 512 and fails (600 / 512 is about 1.17), so it takes the scaled
    // path.
    const bool upright = std::fabs(toScreen.b) < 1e-6f && std::fabs(toScreen.c) < 1e-6f &&
                         toScreen.a > 0.0f && toScreen.d > 0.0f &&
                         std::fabs(toScreen.d * unitsPerPixel - 1.0f) < 0.02f &&
                         std::fabs(toScreen.a - toScreen.d) < 1e-4f;
    for (const TextGlyph& g : layout.glyphs) {
        const GlyphAtlas::Entry* e = atlas.Find(*font, style, font->GlyphIndex(g.codepoint), pixels);
        // Null means the atlas has no room for the glyph now, and an empty bitmap has nothing to
        // draw; the other glyphs keep their places, since positions come from the layout.
        if (!e || e->width == 0 || e->height == 0) continue;
        // Texture and size are fetched after Find and again for each glyph, because the atlas can
        // grow while glyphs are being added.
        const Texture* texture = atlas.texture();
        const float inv = 1.0f / float(atlas.size());
        const Rect uv{float(e->x) * inv, float(e->y) * inv, float(e->width) * inv, float(e->height) * inv};
        // Same corner order as `corners` below: lower left, lower right, upper right, upper left.
        // Changing one without the other flips or twists the glyph.
        const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.xMax(), uv.y}, {uv.xMax(), uv.yMax()}, {uv.x, uv.yMax()}};
        Vector2 corners[4];
        if (upright) {
            const Vector2 pen = toScreen.Apply(g.origin + offset);
            // Only the pen is rounded; the bitmap's offsets and size are whole pixels already, so
            // all four edges land on whole pixels. With the pen at y 100, yOffset -12 and height
            // 15, the top is at 112 and the bottom at 97.
            const float left = std::round(pen.x) + float(e->xOffset);
            const float top = std::round(pen.y) - float(e->yOffset);
            corners[0] = {left, top - float(e->height)};
            corners[1] = {left + float(e->width), top - float(e->height)};
            corners[2] = {left + float(e->width), top};
            corners[3] = {left, top};
        } else {
            // The same edges in layout units, with each corner then put through the transform, so
            // rotation and uneven scale reach the glyph's shape.
            const float left = g.origin.x + offset.x + float(e->xOffset) * unitsPerPixel;
            const float top = g.origin.y + offset.y - float(e->yOffset) * unitsPerPixel;
            const float w = float(e->width) * unitsPerPixel, h = float(e->height) * unitsPerPixel;
            corners[0] = toScreen.Apply({left, top - h});
            corners[1] = toScreen.Apply({left + w, top - h});
            corners[2] = toScreen.Apply({left + w, top});
            corners[3] = toScreen.Apply({left, top});
        }
        canvas.DrawQuad(corners, uvs, texture, color);
    }
}

void DrawImage(Canvas2D& canvas, const Image& image, const NodeFrame& frame, const Vector2& offset,
               const Color& color) {
    if (color.a <= 0.0f) return;
    // A texture set at run time takes the place of the sprite. With neither, the size is 0 and a
    // null texture is passed on to the canvas.
    const std::shared_ptr<Texture> texture = image.runtimeTexture ? image.runtimeTexture : SpriteTexture(image.sprite);
    const Vector2 spriteSize =
        texture ? Vector2(float(texture->width()), float(texture->height())) : Vector2(0.0f);
    // Static to keep their capacity from one image to the next; they must be cleared on each call,
    // and the function can't run on two threads at once.
    static std::vector<UiVertex> local;
    static std::vector<uint16_t> indices;
    static std::vector<Vertex2D> screen;
    local.clear();
    indices.clear();
    screen.clear();
    image.BuildGeometry(frame.rect, spriteSize, local, indices);
    if (indices.empty()) return;
    // The offset is added before the transform, so a shadow's distance scales and turns with its
    // widget.
    for (const UiVertex& v : local)
        screen.push_back({frame.toScreen.Apply(v.position + offset), v.uv, color});
    canvas.DrawTriangles(screen, indices, texture.get());
}

void DrawText(Canvas2D& canvas, const Text& text, const NodeFrame& frame, const Vector2& offset,
              const Color& color) {
    DrawGlyphs(canvas, text.Layout(frame.rect), text.fontStyle, frame.toScreen, offset, color);
}

void DrawGraphic(Canvas2D& canvas, const GameObject& object, const Graphic& graphic, const NodeFrame& frame,
                 const Color& tint) {
    // The tint and the frame's alpha are applied here once, so the functions that draw images and
    // text take the color as final.
    Color color = Multiply(graphic.color, tint);
    color.a *= frame.alpha;
    // Draws images and texts; any other kind of Graphic draws nothing here.
    const auto draw = [&](const Vector2& offset, const Color& c) {
        if (const auto* image = dynamic_cast<const Image*>(&graphic))
            DrawImage(canvas, *image, frame, offset, c);
        else if (const auto* text = dynamic_cast<const Text*>(&graphic))
            DrawText(canvas, *text, frame, offset, c);
    };
    static std::vector<Shadow*> shadows;
    shadows.clear();
    object.GetComponents(shadows);
    // Shadows come before the graphic itself so that it covers them.
    for (const Shadow* s : shadows) {
        if (!s->isActiveAndEnabled()) continue;
        Color c = s->effectColor;
        // `color.a` already contains the frame's alpha, so only the other branch multiplies by it.
        // With a shadow alpha of 0.5, a graphic alpha of 0.8 and a frame alpha of 0.5, the shadow
        // gets 0.5 * 0.4 = 0.2 when it follows the graphic and 0.25 when it doesn't.
        if (s->useGraphicAlpha)
            c.a *= color.a;
        else
            c.a *= frame.alpha;
        draw(s->effectDistance, c);
    }
    draw(Vector2(0.0f), color);
}

void DrawScreenText(Canvas2D& canvas, const ScreenText& st, const Vector2& screen) {
    const Vector3 p = st.transform()->position();
    TextSettings s;
    s.style = st.fontStyle;
    s.fontSize = st.fontSize;
    s.anchor = st.anchor;
    s.lineAlign = st.alignment;
    s.wrap = false;
    s.lineSpacing = st.lineSpacing;
    // The position is a fraction of the screen and the offset is in pixels: x 0.5 on a width of
    // 1280 with an offset of 10 gives 650.
    const Vector2 at(p.x * screen.x + st.pixelOffset.x, p.y * screen.y + st.pixelOffset.y);
    // The rectangle has no size, so the text is anchored to a point; that is also why wrapping is
    // off.
    const TextLayout layout = LayoutText(st.text, s, {at.x, at.y, 0.0f, 0.0f});
    DrawGlyphs(canvas, layout, st.fontStyle, Affine2{}, Vector2(0.0f), st.color);
}

void DrawScreenTexture(Canvas2D& canvas, const ScreenTexture& st, const Vector2& screen) {
    if (st.color.a <= 0.0f) return;
    const Texture* texture = st.runtimeTexture ? st.runtimeTexture.get() : SpriteTexture(st.texture).get();
    canvas.DrawTexture(ToRect(st.ScreenRect(screen)), texture, st.color);
}

void DrawScreenElements(Canvas2D& canvas, const Vector2& screen) {
    struct Element {
        float depth;
        const ScreenText* text;
        const ScreenTexture* texture;
    };
    std::vector<Element> elements;
    // Textures are added before texts and the sort is stable, so at equal depth a text lands on
    // top of a texture. Lower z is drawn first.
    for (const ScreenTexture* t : ScreenTextures())
        elements.push_back({t->transform()->position().z, nullptr, t});
    for (const ScreenText* t : ScreenTexts()) elements.push_back({t->transform()->position().z, t, nullptr});
    std::stable_sort(elements.begin(), elements.end(),
                     [](const Element& a, const Element& b) { return a.depth < b.depth; });
    for (const Element& e : elements) {
        if (e.texture)
            DrawScreenTexture(canvas, *e.texture, screen);
        else
            DrawScreenText(canvas, *e.text, screen);
    }
}

}  // namespace

void DrawUi(Canvas2D& canvas, int width, int height) {
    GlyphAtlas& atlas = GlyphAtlas::Get();
    // BeginFrame and EndFrame must enclose all glyph drawing, since EndFrame uploads the glyphs
    // added in between.
    atlas.BeginFrame();
    const Vector2 screen{float(width), float(height)};
    DrawScreenElements(canvas, screen);

    // Collected once per frame, so drawing a graphic takes a lookup and not a search through the
    // controls. If two controls share a target graphic, the later one in the list decides its
    // tint.
    std::unordered_map<const Graphic*, Color> tints;
    for (const Selectable* s : Selectables())
        if (const Graphic* g = s->TargetGraphic()) tints[g] = s->CurrentTint();

    std::vector<Graphic*> graphics;
    for (const Canvas* c : SortedRootCanvases()) {
        VisitCanvas(*c, screen, [&](GameObject& object, const NodeFrame& frame) {
            if (frame.alpha <= 0.0f) return;
            graphics.clear();
            object.GetComponents(graphics);
            for (const Graphic* g : graphics) {
                if (!g->isActiveAndEnabled()) continue;
                const auto tint = tints.find(g);
                // A graphic that no control targets is multiplied by white, which leaves its color
                // as it is.
                DrawGraphic(canvas, object, *g, frame, tint == tints.end() ? Color::White() : tint->second);
            }
        });
    }
    atlas.EndFrame();
}

}  // namespace engine::ui_detail
