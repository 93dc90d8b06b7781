// Text: the text widget and the layout of a string in a rectangle — line breaks, wrapping between
// words, alignment, truncation and best fit.
#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/ui/detail/font.h"
#include "engine/ui/detail/layout.h"
#include "engine/ui/ui.h"

namespace engine {

namespace ui_detail {

namespace {

// Turns a UTF-8 string into placed glyphs: it decodes code points, breaks them into lines,
// measures those, then positions every line and glyph with y up. LayoutText chooses the font and
// size, and LayoutAt does one whole pass at that size; best fit repeats LayoutAt as a probe before
// the final pass. Text::Layout gathers the widget's fields into settings and reuses its last
// result while the text, settings and rectangle stay equal.
constexpr float kSlack = 1e-3f;  // a line exactly as wide as the rectangle still fits

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the count of continuation bytes, -1 for an invalid lead.
        // For E2 82 AC, extra is 2 and cp goes from 0x2 to 0x82 to 0x20AC.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        // Tested before the loop reads ahead, so a sequence cut off by the end of the string is
        // rejected without an out-of-range index.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 0x2)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Stepping one byte instead of the claimed length lets decoding resume at a good character
        // right after a bad lead: E2 41 gives the mark, then 'A'.
        if (!ok) {
            out.push_back(0xFFFD);  // a stray byte shows as the replacement mark and costs one byte
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool IsSpace(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0xA0;
}

// A half-open range of code point indices; the newline or space that ended the line lies outside
// it.
struct RawLine {
    size_t begin = 0, end = 0;
};

struct Metrics {
    const Font* font;
    float scale;
    // Kerning depends on the previous glyph, so callers walk a line in order and start it with
    // prevGlyph at -1, which keeps kerning from reaching across a line break.
    float Advance(size_t i, const std::vector<uint32_t>& cps, int& prevGlyph) const {
        const int g = font->GlyphIndex(cps[i]);
        float adv = font->Advance(g) * scale;
        if (prevGlyph >= 0) adv += font->Kerning(prevGlyph, g) * scale;
        prevGlyph = g;
        return adv;
    }
};

// Greedy breaking: as many words on a line as fit; a word wider than a whole line is split.
std::vector<RawLine> BreakLines(const std::vector<uint32_t>& cps, const Metrics& m, bool wrap, float width,
                                bool& splitWord) {
    std::vector<RawLine> lines;
    const size_t n = cps.size();
    // Empty text has no lines at all, while a lone newline gives two empty ones.
    if (n == 0) return lines;
    size_t i = 0;
    while (true) {
        const size_t start = i;
        size_t j = i, lastSpace = SIZE_MAX;
        float x = 0.0f;
        int prev = -1;
        bool broke = false;
        while (j < n && cps[j] != '\n') {
            int g = prev;
            const float adv = m.Advance(j, cps, g);
            const bool space = IsSpace(cps[j]);
            // A space never triggers a wrap, so blanks may hang past the edge. Requiring j > start
            // gives every line at least one code point; without it a rectangle narrower than one
            // glyph would loop forever.
            if (wrap && !space && j > start && x + adv > width + kSlack) {
                broke = true;
                break;
            }
            if (space) lastSpace = j;
            x += adv;
            prev = g;
            ++j;
        }
        if (!broke) {
            lines.push_back({start, j});
            if (j >= n) break;
            i = j + 1;  // past the '\n'; a text ending in one ends with an empty line
            continue;
        }
        size_t next;
        // With equal advances and room for five, "ab cd ef" overflows at 'e' with lastSpace at 5,
        // giving the ranges 0 to 5 and 6 to 8. A space at the very start is no break point, since
        // breaking there would produce an empty line.
        if (lastSpace != SIZE_MAX && lastSpace > start) {
            lines.push_back({start, lastSpace});
            next = lastSpace + 1;
        } else {
            splitWord = true;
            lines.push_back({start, j});
            next = j;
        }
        while (next < n && IsSpace(cps[next])) ++next;
        if (next < n && cps[next] == '\n') ++next;  // the wrap already ended this line
        if (next >= n) break;
        i = next;
    }
    return lines;
}

float LineWidth(const std::vector<uint32_t>& cps, const RawLine& line, const Metrics& m) {
    size_t end = line.end;
    while (end > line.begin && IsSpace(cps[end - 1])) --end;
    float x = 0.0f;
    int prev = -1;
    for (size_t i = line.begin; i < end; ++i) x += m.Advance(i, cps, prev);
    return x;
}

TextLayout LayoutAt(const Font& font, const std::vector<uint32_t>& cps, const TextSettings& s,
                    const UiRect& rect, int size, bool* fits) {
    TextLayout out;
    out.fontSize = size;
    const Metrics m{&font, font.ScaleFor(float(size))};
    const float ascent = font.ascent() * m.scale, descent = font.descent() * m.scale;
    // Descent is a signed offset from the baseline, negative below it, so subtracting it adds its
    // depth.
    const float inkHeight = ascent - descent;
    out.lineHeight = (inkHeight + font.lineGap() * m.scale) * s.lineSpacing;

    bool splitWord = false;
    std::vector<RawLine> lines = BreakLines(cps, m, s.wrap, rect.width, splitWord);
    std::vector<float> widths;
    float blockWidth = 0.0f;
    for (const RawLine& l : lines) {
        widths.push_back(LineWidth(cps, l, m));
        blockWidth = std::max(blockWidth, widths.back());
    }
    // Line spacing affects only the steps between baselines: three lines with ink height 12 and
    // line height 15 need 2 * 15 + 12 = 42.
    const auto blockHeight = [&](size_t count) {
        return count == 0 ? 0.0f : float(count - 1) * out.lineHeight + inkHeight;
    };
    // Judged before truncation drops lines, or overlong text would pass as fitting. A split word
    // counts as a misfit, so best fit prefers a size that keeps words whole. Width is tested only
    // without wrapping, because breaking already limits it otherwise.
    if (fits)
        *fits = blockHeight(lines.size()) <= rect.height + kSlack && !splitWord &&
                (s.wrap || blockWidth <= rect.width + kSlack);
    if (s.truncate) {
        // Keeps whole lines from the top, possibly none. The block width is then measured again,
        // since a dropped line may have been the widest and would shift the anchoring.
        size_t keep = 0;
        while (keep < lines.size() && blockHeight(keep + 1) <= rect.height + kSlack) ++keep;
        lines.resize(keep);
        widths.resize(keep);
        blockWidth = keep ? *std::max_element(widths.begin(), widths.end()) : 0.0f;
    }

    const float height = blockHeight(lines.size());
    // Relies on TextAnchor listing its values in rows of three from the top: MiddleRight is 5, so
    // row 1, column 2.
    const int row = static_cast<int>(s.anchor) / 3, column = static_cast<int>(s.anchor) % 3;
    // For a rectangle from y 0 to 100 and a block 40 high, the top lands at 100, 70 or 40 for the
    // upper, middle and lower rows.
    const float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + height * 0.5f : rect.y + height;
    const float blockX = column == 0   ? rect.x
                         : column == 1 ? rect.center().x - blockWidth * 0.5f
                                       : rect.xMax() - blockWidth;

    bool first = true;
    for (size_t li = 0; li < lines.size(); ++li) {
        TextLine line;
        line.firstGlyph = static_cast<int>(out.glyphs.size());
        line.width = widths[li];
        line.baseline = top - ascent - float(li) * out.lineHeight;
        // Lines align within the block, against its widest line; the anchor alone places the block
        // in the rectangle.
        const float slack = blockWidth - line.width;
        line.x = blockX + (s.lineAlign == TextAlignment::Left     ? 0.0f
                           : s.lineAlign == TextAlignment::Center ? slack * 0.5f
                                                                  : slack);
        float pen = line.x;
        int prev = -1;
        for (size_t i = lines[li].begin; i < lines[li].end; ++i) {
            const int g = font.GlyphIndex(cps[i]);
            if (prev >= 0) pen += font.Kerning(prev, g) * m.scale;
            prev = g;
            float x0, y0, x1, y1;
            // Spaces and glyphs without a box advance the pen but add no TextGlyph, so glyph
            // indices do not match code point indices.
            if (!IsSpace(cps[i]) && font.Box(g, x0, y0, x1, y1)) {
                TextGlyph glyph;
                glyph.codepoint = cps[i];
                glyph.line = static_cast<int>(li);
                glyph.origin = {pen, line.baseline};
                glyph.box = {pen + x0 * m.scale, line.baseline + y0 * m.scale, (x1 - x0) * m.scale,
                             (y1 - y0) * m.scale};
                // Starting from the first box keeps the default rectangle at the origin from
                // stretching the bounds.
                if (first) {
                    out.bounds = glyph.box;
                    first = false;
                } else {
                    const float bx0 = std::min(out.bounds.x, glyph.box.x),
                                by0 = std::min(out.bounds.y, glyph.box.y);
                    const float bx1 = std::max(out.bounds.xMax(), glyph.box.xMax());
                    const float by1 = std::max(out.bounds.yMax(), glyph.box.yMax());
                    out.bounds = {bx0, by0, bx1 - bx0, by1 - by0};
                }
                out.glyphs.push_back(glyph);
            }
            pen += font.Advance(g) * m.scale;
        }
        line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
        out.lines.push_back(line);
    }
    return out;
}

}  // namespace

TextAlignment HorizontalOf(TextAnchor anchor) {
    switch (static_cast<int>(anchor) % 3) {
        case 0:
            return TextAlignment::Left;
        case 1:
            return TextAlignment::Center;
        default:
            return TextAlignment::Right;
    }
}

TextLayout LayoutText(const std::string& text, const TextSettings& s, const UiRect& rect) {
    const Font* font = Font::Get(s.style);
    if (!font) {
        TextLayout none;
        none.fontMissing = true;
        return none;
    }
    const std::vector<uint32_t> cps = DecodeUtf8(text);
    if (!s.bestFit) return LayoutAt(*font, cps, s, rect, std::max(1, s.fontSize), nullptr);
    // The largest size that fits; the smallest allowed when none does.
    int lo = std::max(1, s.minSize), hi = std::max(lo, s.maxSize);
    // Assumes that if a size fits, smaller ones do too. Rounding mid up matters: with lo 10 and hi
    // 11, rounding down would probe 10 and, if it fits, never advance. From 10 to 40 the first
    // probe is 25; a fit leaves 25 to 40.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        bool fits = false;
        LayoutAt(*font, cps, s, rect, mid, &fits);
        if (fits)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Laid out again because the probes discard their results and the lowest size may never have
    // been probed.
    return LayoutAt(*font, cps, s, rect, lo, nullptr);
}

}  // namespace ui_detail

using namespace ui_detail;

CS_DEFINE_TYPE(Graphic, Behaviour)
void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

// Copies of the inputs beside the layout they produced; one entry per widget, so alternating
// between two rectangles recomputes every time.
struct Text::Cache {
    std::string text;
    TextSettings settings;
    UiRect rect;
    TextLayout layout;
    bool valid = false;
};

CS_DEFINE_TYPE(Text, Graphic)
void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize).Range(0, kMaxFontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("bestFit", &Text::bestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize).Range(0, kMaxFontSize)
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize).Range(0, kMaxFontSize);
}

// The returned reference points into the cache, so a later call with changed inputs overwrites
// what it refers to.
const TextLayout& Text::Layout(const UiRect& rect) const {
    TextSettings s;
    s.style = fontStyle;
    s.fontSize = fontSize;
    s.anchor = alignment;
    s.lineAlign = HorizontalOf(alignment);
    s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
    s.lineSpacing = lineSpacing;
    s.bestFit = bestFit;
    s.minSize = resizeTextMinSize;
    s.maxSize = resizeTextMaxSize;
    if (!cache_) cache_ = std::make_shared<Cache>();
    Cache& c = *cache_;
    // The valid flag is needed because a new entry's empty text and default rectangle could match
    // real inputs.
    if (!c.valid || c.text != text || !(c.settings == s) || !(c.rect == rect)) {
        c.layout = LayoutText(text, s, rect);
        c.text = text;
        c.settings = s;
        c.rect = rect;
        c.valid = true;
    }
    return c.layout;
}

const TextLayout& Text::Layout() const {
    NodeFrame f;
    // The canvas frame comes first; failing that, the RectTransform's own rectangle, and without
    // one an empty rectangle.
    if (FrameOf(gameObject(), UI::ScreenSize(), f)) return Layout(f.rect);
    const RectTransform* rt = GetComponent<RectTransform>();
    return Layout(rt ? rt->rect() : UiRect{});
}

bool Text::Validate(std::string& error) const {
    if (fontSize < 1) {
        error = "fontSize must be at least 1";
        return false;
    }
    // The size limits matter only with best fit on, so otherwise they go unchecked. LayoutText
    // clamps sizes itself, so values set later from code still give a layout.
    if (bestFit && (resizeTextMinSize < 1 || resizeTextMaxSize < resizeTextMinSize)) {
        error = "best fit needs 1 <= resizeTextMinSize <= resizeTextMaxSize";
        return false;
    }
    return true;
}

}  // namespace engine
