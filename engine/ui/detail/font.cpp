// Fonts: see font.h. stb_truetype is compiled here with static linkage so no other module's copy of
// it can clash with ours.
#include "engine/ui/detail/font.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/content/asset_cache.h"
#include "engine/content/content.h"
#include "engine/core/log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine::ui_detail {

struct Font::Impl {
    std::string bytes;  // stb_truetype reads the font in place
    stbtt_fontinfo info{};
};

Font::~Font() = default;

std::unique_ptr<Font> Font::FromBytes(std::string bytes) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(impl->bytes.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, data, offset)) return nullptr;
    std::unique_ptr<Font> font(new Font());
    stbtt_GetFontVMetrics(&impl->info, &font->ascent_, &font->descent_, &font->lineGap_);
    font->impl_ = std::move(impl);
    return font;
}

float Font::ScaleFor(float emSize) const {
    return stbtt_ScaleForMappingEmToPixels(&impl_->info, emSize);
}

int Font::GlyphIndex(uint32_t codepoint) const {
    auto it = glyphOf_.find(codepoint);
    if (it != glyphOf_.end()) return it->second;
    const int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
    glyphOf_.emplace(codepoint, glyph);
    return glyph;
}

float Font::Advance(int glyph) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &bearing);
    return float(advance);
}

float Font::Kerning(int left, int right) const {
    return float(stbtt_GetGlyphKernAdvance(&impl_->info, left, right));
}

bool Font::Box(int glyph, float& x0, float& y0, float& x1, float& y1) const {
    if (stbtt_IsGlyphEmpty(&impl_->info, glyph)) return false;
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    if (!stbtt_GetGlyphBox(&impl_->info, glyph, &ix0, &iy0, &ix1, &iy1)) return false;
    x0 = float(ix0), y0 = float(iy0), x1 = float(ix1), y1 = float(iy1);
    return true;
}

void Font::Rasterize(int glyph, float emPixels, GlyphBitmap& out) const {
    const float scale = ScaleFor(emPixels);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    out.width = std::max(0, x1 - x0);
    out.height = std::max(0, y1 - y0);
    out.xOffset = x0;
    out.yOffset = y0;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    if (out.width > 0 && out.height > 0)
        stbtt_MakeGlyphBitmap(&impl_->info, out.pixels.data(), out.width, out.height, out.width, scale, scale,
                              glyph);
}

namespace {

const char* FileNameOf(FontStyle style) {
    return style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
}

// Where the content keeps the font of a style; also the font's key in the asset cache.
std::string_view ContentPathOf(FontStyle style) {
    return style == FontStyle::Bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf";
}

// The folders a Debian (fonts-dejavu-core), Fedora or Arch system, or a user, keeps fonts in.
std::vector<std::filesystem::path> SystemFontFolders() {
    std::vector<std::filesystem::path> folders = {
        "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
        "/usr/share/fonts/dejavu-sans-fonts", "/usr/local/share/fonts"};
    if (const char* data = std::getenv("XDG_DATA_HOME"))
        folders.emplace_back(std::filesystem::path(data) / "fonts");
    if (const char* home = std::getenv("HOME")) {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
        folders.emplace_back(std::filesystem::path(home) / ".fonts");
    }
    return folders;
}

// A font file that is there but cannot be read as a font is worth a line of its own: "no font"
// would send whoever reads the log looking for a file that exists.
std::unique_ptr<Font> FromFile(std::optional<std::string> bytes, const std::string& where) {
    if (!bytes) return nullptr;
    auto font = Font::FromBytes(std::move(*bytes));
    if (!font) Log::Error("UI: the font \"", where, "\" is broken (not a TrueType font stb_truetype can read)");
    return font;
}

std::unique_ptr<Font> Load(FontStyle style) {
    const std::string name = FileNameOf(style);
    if (const Content* content = ContentLibrary::Bound())
        if (auto font = FromFile(content->assets().ReadText(ContentPathOf(style)), std::string(ContentPathOf(style))))
            return font;
    for (const auto& folder : SystemFontFolders())
        if (auto font = FromFile(DirectoryAssetSource(folder).ReadText(name), (folder / name).string())) return font;
    return nullptr;
}

}  // namespace

const Font* Font::Get(FontStyle style) {
    const Content* content = ContentLibrary::Bound();
    const AssetSource* source = content ? &content->assets() : nullptr;
    AssetCache& cache = AssetCache::Current();
    std::shared_ptr<const Font> font;
    if (!cache.Find(AssetKind::Font, source, ContentPathOf(style), font)) {
        font = Load(style);
        cache.Store(AssetKind::Font, source, ContentPathOf(style), font);
        // A missing bold font falls back to the normal one below; only that one's absence is told.
        if (!font && style != FontStyle::Bold)
            Log::Error("UI: no font \"", FileNameOf(style),
                       "\" in the content (fonts/) or the system font folders; texts are not drawn");
    }
    if (!font && style == FontStyle::Bold) return Get(FontStyle::Normal);
    return font.get();
}

}  // namespace engine::ui_detail
