// Fonts: DejaVu Sans (regular and bold) through stb_truetype — metrics for laying text out and glyph
// bitmaps for the atlas. The font comes from the content ("fonts/DejaVuSans.ttf", copied there by
// the build) or, failing that, from the usual system font folders; without one, texts lay out
// empty and one line says so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/ui.h"

namespace engine::ui_detail {

struct GlyphBitmap {
    int width = 0, height = 0;
    int xOffset = 0, yOffset = 0;  // from the pen on the baseline to the top-left pixel, y down
    std::vector<uint8_t> pixels;   // rows top-down, one coverage byte per pixel
};

class Font {
public:
    // The font of a style, loaded on first use; null (and one log line) when none can be found.
    static const Font* Get(FontStyle style);
    // Builds a font from TrueType bytes; null when they are not a font.
    static std::unique_ptr<Font> FromBytes(std::string bytes);
    ~Font();

    // Scale from font units to an em of `emSize`.
    float ScaleFor(float emSize) const;
    float ascent() const { return float(ascent_); }    // font units, up
    float descent() const { return float(descent_); }  // font units, negative
    float lineGap() const { return float(lineGap_); }

    int GlyphIndex(uint32_t codepoint) const;
    float Advance(int glyph) const;            // font units
    float Kerning(int left, int right) const;  // font units
    // The ink box in font units, y up; false for glyphs without ink (spaces).
    bool Box(int glyph, float& x0, float& y0, float& x1, float& y1) const;
    // The glyph's coverage at an em of `emPixels` pixels.
    void Rasterize(int glyph, float emPixels, GlyphBitmap& out) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    mutable std::unordered_map<uint32_t, int> glyphOf_;
};

// Everything a layout depends on besides the string and the rectangle.
struct TextSettings {
    FontStyle style = FontStyle::Normal;
    int fontSize = 14;
    TextAnchor anchor = TextAnchor::UpperLeft;  // where the block sits in the rectangle
    TextAlignment lineAlign = TextAlignment::Left;
    bool wrap = true;
    bool truncate = false;
    float lineSpacing = 1.0f;
    bool bestFit = false;
    int minSize = 10, maxSize = 40;
    friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

TextAlignment HorizontalOf(TextAnchor anchor);
TextLayout LayoutText(const std::string& text, const TextSettings& settings, const UiRect& rect);

}  // namespace engine::ui_detail
