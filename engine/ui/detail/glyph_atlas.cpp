// Glyph atlas: see draw.h.
#include <algorithm>
#include <cstring>

#include "engine/ui/detail/draw.h"
#include "engine/ui/detail/font.h"

namespace engine::ui_detail {

namespace {
constexpr int kFirstSize = 512;
// The side doubles at each Grow, so it reaches this limit in three steps: 1024, 2048, 4096.
constexpr int kLargestSize = 4096;
constexpr int kPadding = 1;  // clear pixels between glyphs, so filtering never bleeds a neighbour in

// Style sits from bit 56, size in bits 32 to 55 and the glyph in the low 32, so a size must stay
// below 2^24 to keep out of the style. Style 1, size 14, glyph 36 gives 0x0100000E00000024.
uint64_t KeyOf(FontStyle style, int glyph, int pixelSize) {
    return (uint64_t(static_cast<uint32_t>(style)) << 56) |
           (uint64_t(static_cast<uint32_t>(pixelSize)) << 32) | uint64_t(static_cast<uint32_t>(glyph));
}

std::shared_ptr<Texture> MakeTexture(int size) {
    auto t = Texture::Create(size, size, TextureFormat::Alpha8);
    t->filter = TextureFilter::Bilinear;
    t->wrap = TextureWrap::Clamp;
    // Zero is no coverage: the padding around glyphs is never written later and relies on this.
    std::memset(t->data(), 0, static_cast<size_t>(size) * size);
    return t;
}
}  // namespace

GlyphAtlas& GlyphAtlas::Get() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas() {
    Reset();
}

void GlyphAtlas::Reset() {
    size_ = kFirstSize;
    texture_ = MakeTexture(size_);
    entries_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    dirty_ = true;
}

// A full atlas is emptied here and not in Find, so entries handed out during a frame keep their
// places until the next one begins.
void GlyphAtlas::BeginFrame() {
    retired_.clear();
    if (resetNextFrame_) {
        resetNextFrame_ = false;
        Reset();
    }
}

// One Apply serves all the glyphs added since the last one.
void GlyphAtlas::EndFrame() {
    if (dirty_) texture_->Apply();
    dirty_ = false;
}

// Fills shelves from left to right. With 512 pixels, a glyph 20 wide needs 21; at shelfX_ 500 it
// starts a new shelf above the tallest glyph of the current one.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    const int w = width + kPadding, h = height + kPadding;
    if (shelfX_ + w > size_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // Still too wide on a fresh shelf, or no height left: the caller has to grow the atlas.
    if (shelfX_ + w > size_ || shelfY_ + h > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

void GlyphAtlas::Grow() {
    // Packed glyphs keep their pixel places: the old picture becomes the new one's bottom-left.
    const int next = size_ * 2;
    auto bigger = MakeTexture(next);
    for (int row = 0; row < size_; ++row)
        std::memcpy(bigger->data() + static_cast<size_t>(row) * next,
                    texture_->data() + static_cast<size_t>(row) * size_, static_cast<size_t>(size_));
    // Shelves continue above the old picture, where the new texture is still empty.
    shelfY_ = size_;
    shelfX_ = 0;
    shelfHeight_ = 0;
    // The replaced texture stays alive until the next BeginFrame.
    retired_.push_back(texture_);
    texture_ = std::move(bigger);
    size_ = next;
    dirty_ = true;
}

const GlyphAtlas::Entry* GlyphAtlas::Find(const Font& font, FontStyle style, int glyph, int pixelSize) {
    const uint64_t key = KeyOf(style, glyph, pixelSize);
    if (auto it = entries_.find(key); it != entries_.end()) return &it->second;
    // Once the atlas is full, cached glyphs are still found, but new ones wait for the reset.
    if (resetNextFrame_) return nullptr;

    GlyphBitmap bitmap;
    font.Rasterize(glyph, float(pixelSize), bitmap);
    Entry e;
    e.width = bitmap.width;
    e.height = bitmap.height;
    e.xOffset = bitmap.xOffset;
    e.yOffset = bitmap.yOffset;
    if (e.width > 0 && e.height > 0) {
        // No growth could fit such a glyph, and trying would only force a reset.
        if (e.width + kPadding > kLargestSize || e.height + kPadding > kLargestSize) return nullptr;
        while (!Place(e.width, e.height, e.x, e.y)) {
            if (size_ >= kLargestSize) {
                resetNextFrame_ = true;
                return nullptr;
            }
            Grow();
        }
        // Taken after the loop, since Grow replaces the texture.
        uint8_t* pixels = texture_->data();
        for (int r = 0; r < e.height; ++r)  // bitmap rows top-down, atlas rows bottom-up
            std::memcpy(pixels + static_cast<size_t>(e.y + e.height - 1 - r) * size_ + e.x,
                        bitmap.pixels.data() + static_cast<size_t>(r) * e.width,
                        static_cast<size_t>(e.width));
        dirty_ = true;
    }
    // Glyphs without ink are stored too, with no place in the texture, so they are rasterised
    // once.
    return &entries_.emplace(key, e).first->second;
}

}  // namespace engine::ui_detail
