// Raster: the drawing kit of the sprite generator. Shapes are signed distance functions in pixels
// (negative inside), so every edge comes out anti-aliased, outlines are a shape grown by a few pixels
// and holes are one shape cut from another. Pixels use y down, like the PNG they end up in.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace spritegen {

struct V2 {
    float x = 0.0f, y = 0.0f;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(V2 a, float s) {
    return {a.x * s, a.y * s};
}

struct RGBA {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};
RGBA Mix(const RGBA& a, const RGBA& b, float t);

using Shape = std::function<float(V2)>;

Shape Circle(V2 center, float radius);
Shape Ring(V2 center, float radius, float thickness);
// A box given by its corners, corners rounded by `radius`.
Shape Box(float x0, float y0, float x1, float y1, float radius = 0.0f);
Shape Capsule(V2 a, V2 b, float radius);
Shape Polygon(std::vector<V2> points);
Shape Union(std::initializer_list<Shape> shapes);
Shape Union(std::vector<Shape> shapes);
Shape Subtract(Shape from, Shape cut);
Shape Intersect(Shape a, Shape b);
Shape Grow(Shape s, float by);  // negative shrinks
// The same shape moved by `by` / turned about `pivot` / scaled about `pivot`.
Shape Move(Shape s, V2 by);
Shape Turn(Shape s, V2 pivot, float degrees);
Shape ScaleAbout(Shape s, V2 pivot, float factor);
// A wedge from `center` between two angles (degrees, 0 along +x, growing toward +y — clockwise on screen).
Shape Wedge(V2 center, float fromDegrees, float toDegrees, float reach);

class Image {
public:
    Image(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    void Fill(const Shape& shape, const RGBA& color);
    void Fill(const Shape& shape, const std::function<RGBA(V2)>& color);
    // The pixel's colour (premultiplied by its alpha).
    const RGBA& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // 8-bit RGBA rows top-down, straight alpha. Transparent pixels take the colour of the nearest
    // drawn ones, so filtering and mipmaps never pull dark fringes into an edge.
    std::vector<uint8_t> ToRGBA8() const;

private:
    int width_, height_;
    std::vector<RGBA> pixels_;
};

}  // namespace spritegen
