// Drawing the UI through the renderer's 2D overlay: sprites loaded from the content's PNGs, glyphs
// rasterised into a shared atlas, and the pass that draws the screen elements and every canvas.
// Built only when engine_render is part of the build.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace engine::ui_detail {

class Font;

// The texture of a sprite, decoded once per content path; null (one log line, once) when the file
// is missing or is not a PNG.
std::shared_ptr<Texture> SpriteTexture(const AssetPath& path);
// Forgets every decoded sprite (tests that rebind the content).
void ClearSprites();

// Glyph bitmaps of every size and style in use, shelf-packed into one coverage texture. It grows
// when full; at its largest it starts over on the next frame (what did not fit is skipped once).
class GlyphAtlas {
public:
    struct Entry {
        int x = 0, y = 0, width = 0, height = 0;  // pixels of the atlas, y up
        int xOffset = 0, yOffset = 0;             // as in GlyphBitmap
    };

    static GlyphAtlas& Get();

    void BeginFrame();
    // Uploads what this frame added.
    void EndFrame();
    // The glyph at an em of `pixelSize`, rasterised on first use; null when it does not fit now.
    const Entry* Find(const Font& font, FontStyle style, int glyph, int pixelSize);
    const Texture* texture() const { return texture_.get(); }
    int size() const { return size_; }

private:
    GlyphAtlas();
    bool Place(int width, int height, int& x, int& y);
    void Grow();
    void Reset();

    std::shared_ptr<Texture> texture_;
    std::vector<std::shared_ptr<Texture>> retired_;  // drawn earlier this frame: kept until it ends
    std::unordered_map<uint64_t, Entry> entries_;
    int size_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool dirty_ = false, resetNextFrame_ = false;
};

// The overlay pass: screen elements by depth, then the canvases by sorting order.
void DrawUi(Canvas2D& canvas, int width, int height);

}  // namespace engine::ui_detail
