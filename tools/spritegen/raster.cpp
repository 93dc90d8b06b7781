// Raster: see raster.h.
#include "tools/spritegen/raster.h"

#include <algorithm>
#include <cmath>

namespace spritegen {

namespace {
// Builds pictures from signed distance functions and turns them into PNG-ready bytes. The shape
// builders return closures that capture their inputs by value, so shapes can be nested freely, and
// nothing is computed until a pixel asks for its distance. Image::Fill samples a shape at each
// pixel centre, turns distance into coverage and blends onto premultiplied float pixels, so later
// fills land on top of earlier ones. ToRGBA8 runs after the fills and leaves the image unchanged.
constexpr float kPi = 3.14159265358979f;
float Dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
float Length(V2 a) {
    return std::sqrt(Dot(a, a));
}
float Clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}
}  // namespace

// Clamping t makes a gradient hold its end colours beyond its range instead of overshooting; alpha
// is mixed too.
RGBA Mix(const RGBA& a, const RGBA& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Shape Circle(V2 c, float r) {
    return [=](V2 p) { return Length(p - c) - r; };
}

// The band straddles r by half the thickness each way: r 54 with thickness 14 covers radii 47 to
// 61.
Shape Ring(V2 c, float r, float thickness) {
    return [=](V2 p) { return std::fabs(Length(p - c) - r) - thickness * 0.5f; };
}

Shape Box(float x0, float y0, float x1, float y1, float radius) {
    const V2 c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
    const V2 half{std::fabs(x1 - x0) * 0.5f, std::fabs(y1 - y0) * 0.5f};
    // A radius larger than half the shorter side is cut down to it, so a 6 by 24 box asked for
    // radius 8 gets 3.
    const float r = std::min({radius, half.x, half.y});
    return [=](V2 p) {
        const V2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
        const V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        // The first term measures distance outside the inset box, the second is negative only
        // within it; subtracting r rounds the corners.
        return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
}

Shape Capsule(V2 a, V2 b, float r) {
    return [=](V2 p) {
        const V2 pa = p - a, ba = b - a;
        // h is the nearest point along the segment, 0 at a and 1 at b. The floor on the divisor
        // turns a capsule with a equal to b into a circle rather than dividing by zero.
        const float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f));
        return Length(pa - ba * h) - r;
    };
}

// Needs at least one point, since v[0] is read first. The closing edge from last to first is
// implied.
Shape Polygon(std::vector<V2> v) {
    return [v = std::move(v)](V2 p) {
        float d = Dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const V2 e = v[j] - v[i], w = p - v[i];
            const V2 b = w - e * Clamp01(Dot(w, e) / std::max(Dot(e, e), 1e-6f));
            // Distances stay squared until the single root at the end.
            d = std::min(d, Dot(b, b));
            const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            // Flips the sign for each edge crossed by a horizontal ray from p, so an odd count
            // means inside. The half-open y test counts a vertex shared by two edges once.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Shape Union(std::vector<Shape> shapes) {
    return [shapes = std::move(shapes)](V2 p) {
        // An empty list keeps this huge distance and so draws nothing.
        float d = 1e9f;
        for (const Shape& s : shapes) d = std::min(d, s(p));
        return d;
    };
}

Shape Union(std::initializer_list<Shape> shapes) {
    return Union(std::vector<Shape>(shapes));
}

Shape Subtract(Shape from, Shape cut) {
    return [=](V2 p) { return std::max(from(p), -cut(p)); };
}

Shape Intersect(Shape a, Shape b) {
    return [=](V2 p) { return std::max(a(p), b(p)); };
}

Shape Grow(Shape s, float by) {
    return [=](V2 p) { return s(p) - by; };
}

Shape Move(Shape s, V2 by) {
    return [=](V2 p) { return s(p - by); };
}

Shape Turn(Shape s, V2 pivot, float degrees) {
    // The angle is negated because the sample point is turned back into the unturned shape;
    // positive degrees thus turn clockwise on screen.
    const float a = -degrees * kPi / 180.0f, cs = std::cos(a), sn = std::sin(a);
    return [=](V2 p) {
        const V2 d = p - pivot;
        return s({pivot.x + d.x * cs - d.y * sn, pivot.y + d.x * sn + d.y * cs});
    };
}

Shape ScaleAbout(Shape s, V2 pivot, float factor) {
    // Multiplying the result by factor keeps distances in pixels, which Fill needs for one-pixel
    // edges. The factor must not be zero.
    return [=](V2 p) { return s(pivot + (p - pivot) * (1.0f / factor)) * factor; };
}

Shape Wedge(V2 c, float from, float to, float reach) {
    // A fan polygon: fine enough steps that its straight edges never show inside the reach.
    std::vector<V2> points = {c};
    // At most 10 degrees per step: a 70 degree wedge gets 7 steps.
    const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(to - from) / 10.0f)));
    for (int i = 0; i <= steps; ++i) {
        const float a = (from + (to - from) * float(i) / float(steps)) * kPi / 180.0f;
        points.push_back({c.x + std::cos(a) * reach * 1.2f, c.y + std::sin(a) * reach * 1.2f});
    }
    return Polygon(std::move(points));
}

Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, RGBA{0, 0, 0, 0}) {}

void Image::Fill(const Shape& shape, const RGBA& color) {
    Fill(shape, [&](V2) { return color; });
}

void Image::Fill(const Shape& shape, const std::function<RGBA(V2)>& color) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const V2 p{float(x) + 0.5f, float(y) + 0.5f};
            // Distance -0.5 gives full coverage, 0 gives half and 0.5 none.
            const float coverage = Clamp01(0.5f - shape(p));
            if (coverage <= 0.0f) continue;
            const RGBA c = color(p);
            const float a = c.a * coverage;
            RGBA& d = pixels_[static_cast<size_t>(y) * width_ + x];
            // The incoming colour is straight, so it is multiplied by a here; the stored one
            // already is premultiplied.
            d.r = c.r * a + d.r * (1.0f - a);
            d.g = c.g * a + d.g * (1.0f - a);
            d.b = c.b * a + d.b * (1.0f - a);
            d.a = a + d.a * (1.0f - a);
        }
    }
}

std::vector<uint8_t> Image::ToRGBA8() const {
    const size_t n = pixels_.size();
    std::vector<uint8_t> out(n * 4);
    std::vector<RGBA> straight(n);
    std::vector<bool> known(n);
    for (size_t i = 0; i < n; ++i) {
        const RGBA& p = pixels_[i];
        const auto alpha = static_cast<uint8_t>(std::lround(Clamp01(p.a) * 255.0f));
        known[i] = alpha > 0;
        // Pixels whose alpha rounds to 0 are not divided, which avoids dividing by zero.
        straight[i] = known[i] ? RGBA{p.r / p.a, p.g / p.a, p.b / p.a, p.a} : RGBA{0, 0, 0, 0};
        out[i * 4 + 3] = alpha;
    }
    // Spread the drawn colours outward into the transparent pixels, a ring of pixels per pass.
    for (int pass = 0; pass < 32; ++pass) {
        // New colours are held back until the pass ends, so a pass reads only earlier results and
        // the spread does not depend on scan order.
        std::vector<size_t> filled;
        std::vector<RGBA> colours;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const size_t i = static_cast<size_t>(y) * width_ + x;
                if (known[i]) continue;
                RGBA sum{0, 0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                        const size_t j = static_cast<size_t>(ny) * width_ + nx;
                        if (!known[j]) continue;
                        sum.r += straight[j].r, sum.g += straight[j].g, sum.b += straight[j].b;
                        ++count;
                    }
                }
                if (count == 0) continue;
                filled.push_back(i);
                colours.push_back({sum.r / float(count), sum.g / float(count), sum.b / float(count), 0.0f});
            }
        }
        // Stops once no unknown pixel touches a known one, as in a fully drawn or fully empty
        // image.
        if (filled.empty()) break;
        for (size_t k = 0; k < filled.size(); ++k) {
            straight[filled[k]] = colours[k];
            known[filled[k]] = true;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        // Only colour is written here; alpha was stored before the spreading, so spread pixels
        // stay transparent.
        out[i * 4 + 0] = static_cast<uint8_t>(std::lround(Clamp01(straight[i].r) * 255.0f));
        out[i * 4 + 1] = static_cast<uint8_t>(std::lround(Clamp01(straight[i].g) * 255.0f));
        out[i * 4 + 2] = static_cast<uint8_t>(std::lround(Clamp01(straight[i].b) * 255.0f));
    }
    return out;
}

}  // namespace spritegen
