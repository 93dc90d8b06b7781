// Textures and the procedural patterns every material draws from. Nothing of the game's look is
// stored as an image: checker, noise, stripes, grid, bricks and the particles' soft dot are made
// here, at first use, and shared by every material that names the same pattern.
// The one translation unit that compiles stb_perlin.
#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/detail/color_bytes.h"
#include "engine/render/detail/gpu_hooks.h"
#include "engine/render/render.h"

namespace engine {

namespace {

// Keeps textures as pixel arrays in memory and fills them with computed patterns. PatternTexture()
// looks a description up in a cache and on a miss calls Generate(), which asks PatternMix() for a
// blend factor at each texel, mixes the two colours and stores the result through SetPixel().
// Render targets hold no pixels here, so writes to them are ignored and reads give the clear
// colour. Each texture takes an id from this counter and reports it to OnTextureDestroyed() when
// it dies; the increment is atomic, so two threads cannot draw the same id.
std::atomic<uint64_t> gNextResourceId{1};

}  // namespace

namespace detail {
uint64_t NextResourceId() {
    return gNextResourceId.fetch_add(1);
}
}  // namespace detail

Texture::Texture(int width, int height, TextureFormat format, bool renderTarget)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      format_(format),
      renderTarget_(renderTarget),
      id_(detail::NextResourceId()) {
    if (!renderTarget_) {
        const size_t bpp = format_ == TextureFormat::RGBA8 ? 4 : 1;
        // Every byte starts at 255: opaque white in RGBA8, full alpha in Alpha8. A 4x4 texture
        // takes 64 bytes in the first format and 16 in the second.
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * bpp, 255);
    }
}

Texture::~Texture() {
    detail::OnTextureDestroyed(id_);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, TextureFormat format) {
    assert(width > 0 && height > 0 && "a texture needs at least one pixel");
    return std::shared_ptr<Texture>(new Texture(width, height, format, false));
}

std::shared_ptr<Texture> Texture::CreateRenderTarget(int width, int height) {
    assert(width > 0 && height > 0 && "a render target needs at least one pixel");
    auto t = std::shared_ptr<Texture>(new Texture(width, height, TextureFormat::RGBA8, true));
    t->filter = TextureFilter::Bilinear;
    t->wrap = TextureWrap::Clamp;
    return t;
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (renderTarget_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Rows lie one after the other: in a texture 8 wide, (3, 2) is texel 19, which starts at byte
    // 76 in RGBA8.
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    if (format_ == TextureFormat::Alpha8) {
        pixels_[i] = detail::ChannelByte(c.a);
        return;
    }
    uint8_t* p = &pixels_[i * 4];
    p[0] = detail::ChannelByte(c.r);
    p[1] = detail::ChannelByte(c.g);
    p[2] = detail::ChannelByte(c.b);
    p[3] = detail::ChannelByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
    if (renderTarget_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    if (format_ == TextureFormat::Alpha8) return {1.0f, 1.0f, 1.0f, pixels_[i] / 255.0f};
    const uint8_t* p = &pixels_[i * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::Fill(const Color& c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
}

namespace {

// The pattern's mix of colour B at a texel, 0..1; u and v run 0..1 across the texture.
float PatternMix(const TextureDesc& d, float u, float v) {
    const float cells = static_cast<float>(std::max(1, d.cells));
    switch (d.pattern) {
        case TexturePattern::Checker:
            // Column plus row, even or odd, picks the colour. With 4 cells, u = 0.3 and v = 0.6
            // fall in column 1 and row 2; the sum 3 is odd, so the texel takes colour B.
            return static_cast<float>((static_cast<int>(u * cells) + static_cast<int>(v * cells)) & 1);
        case TexturePattern::Stripes:
            return static_cast<float>(static_cast<int>(v * cells) & 1);
        case TexturePattern::Grid: {
            const float fu = u * cells - std::floor(u * cells), fv = v * cells - std::floor(v * cells);
            const float line = 0.06f;
            return (fu < line || fv < line) ? 1.0f : 0.0f;
        }
        case TexturePattern::Bricks: {
            const float row = v * cells;
            const float fv = row - std::floor(row);
            // Odd rows move by half a brick. Since u is scaled by half the cell count, bricks are
            // twice as wide as they are high: 8 cells make 8 rows of 4 bricks.
            const float shift = (static_cast<int>(row) & 1) ? 0.5f : 0.0f;
            const float bu = u * cells * 0.5f + shift;
            const float fu = bu - std::floor(bu);
            return (fv < 0.08f || fu < 0.04f) ? 1.0f : 0.0f;
        }
        case TexturePattern::Noise: {
            // Octaves of tiling Perlin noise: the texture repeats without a seam.
            const int base = std::max(1, static_cast<int>(std::lround(d.scale)));
            float sum = 0.0f, amp = 0.5f, norm = 0.0f;
            // Frequency and wrap period double together, so each octave ends where it began at the
            // texture's edge, and its weight halves. From a base of 4 the periods are 4, 8, 16 and
            // 32, and norm ends at 0.9375.
            for (int o = 0, wrap = base; o < 4; ++o, wrap *= 2, amp *= 0.5f) {
                sum += amp * stb_perlin_noise3_wrap_nonpow2(u * static_cast<float>(wrap),
                                                            v * static_cast<float>(wrap), 0.5f, wrap, wrap,
                                                            256, static_cast<unsigned char>(d.seed & 0xff));
                norm += amp;
            }
            // Dividing by norm makes the result independent of the octave weights; the noise
            // swings around 0, so it is moved to 0.5 and clamped.
            return Math::Clamp01(0.5f + 0.9f * sum / norm);
        }
        case TexturePattern::SoftDot: {
            const float du = u * 2.0f - 1.0f, dv = v * 2.0f - 1.0f;
            const float r = std::sqrt(du * du + dv * dv);
            // Zero from the inscribed circle outwards, so the corners are fully faded. Halfway
            // out, r and a are both 0.5 and the mix is 0.75.
            const float a = Math::Clamp01(1.0f - r);
            return 1.0f - a * a;  // colour A in the middle, fading out
        }
        case TexturePattern::None:
            return 0.0f;
    }
    return 0.0f;
}

std::shared_ptr<Texture> Generate(const TextureDesc& d) {
    const int size = Math::Clamp(d.size, 1, 2048);
    auto tex = Texture::Create(size, size);
    const bool soft = d.pattern == TexturePattern::SoftDot;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sampled at texel centres: a size of 4 gives u = 0.125, 0.375, 0.625 and 0.875.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float t = PatternMix(d, u, v);
            Color c = Math::Lerp(d.colorA, d.colorB, t);
            // The dot's alpha comes from colour A alone, replacing the mixed one: an opaque A with
            // t = 0.75 leaves 0.25.
            if (soft) c.a = d.colorA.a * (1.0f - t);
            tex->SetPixel(x, y, c);
        }
    }
    // A repeating dot would let filtering at one edge blend in texels from the opposite edge.
    tex->wrap = soft ? TextureWrap::Clamp : TextureWrap::Repeat;
    tex->filter = (d.pattern == TexturePattern::Checker || d.pattern == TexturePattern::Grid) && size <= 16
                      ? TextureFilter::Point
                      : TextureFilter::Trilinear;
    return tex;
}

// The cache key. A field that changes the generated picture has to be in this tuple, or two
// different descriptions would share one texture.
auto DescTuple(const TextureDesc& d) {
    return std::make_tuple(static_cast<int>(d.pattern), d.colorA.r, d.colorA.g, d.colorA.b, d.colorA.a,
                           d.colorB.r, d.colorB.g, d.colorB.b, d.colorB.a, d.cells, d.size, d.scale, d.seed);
}

}  // namespace

std::shared_ptr<Texture> PatternTexture(const TextureDesc& desc) {
    // No pattern means no texture, so callers have to handle null.
    if (desc.pattern == TexturePattern::None) return nullptr;
    using Key = decltype(DescTuple(desc));
    // Few patterns exist per game (a handful per theme), so they are kept for the whole run.
    static std::map<Key, std::shared_ptr<Texture>> cache;
    auto& slot = cache[DescTuple(desc)];
    if (!slot) slot = Generate(desc);
    return slot;
}

}  // namespace engine
