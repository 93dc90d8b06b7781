// Image geometry: how much of a filled image shows, and where, for bar and radial fills from every
// origin — on a rectangle twice as wide as high, where a radial fill that measured its angles in
// pixels instead of the image's own proportions would show.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ui.h"

namespace {

using engine::FillMethod;
using engine::UiRect;
using engine::UiVertex;
using engine::Vector2;

// It starts at zero, so a point divided by the width and height is directly its share of the
// image.
const UiRect kRect{0, 0, 200, 100};

// The triangles an image builds, with two ways of measuring them: how much they cover and whether
// they cover a given point.
struct Shape {
    std::vector<UiVertex> vertices;
    std::vector<uint16_t> indices;

    // Adds up the triangles, each half the size of its cross product, and divides by the
    // rectangle. The absolute value makes the winding irrelevant. Overlapping triangles count
    // twice, so an image that drew a part double would show too large a share.
    float AreaFraction() const {
        float area = 0.0f;
        // Comparing i + 2 with the size keeps an empty list from wrapping round below zero, as
        // size() - 2 would.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vector2 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                          c = vertices[indices[i + 2]].position;
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        return area / (kRect.width * kRect.height);
    }
    // A point is inside a triangle when it is not on different sides of its edges. Either winding
    // works, and a point on an edge counts as covered.
    bool Covers(Vector2 p) const {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vector2 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                          c = vertices[indices[i + 2]].position;
            const auto side = [&](Vector2 u, Vector2 v) {
                return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
            };
            const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
            const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
            if (!(neg && pos)) return true;
        }
        return false;
    }
};

// The sprite size matters to the aspect test below. The fill tests leave it at zero.
Shape Build(const engine::Image& image, Vector2 spriteSize = {0, 0}) {
    Shape s;
    image.BuildGeometry(kRect, spriteSize, s.vertices, s.indices);
    return s;
}

// One fill and what it should show. Origins count 0 left and 1 right for horizontal bars, 0 bottom
// and 1 top for vertical ones, and 0 bottom, 1 right, 2 top, 3 left for rings. The points are in
// kRect's units with y up.
struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;
    std::vector<Vector2> inside, outside;
};

// clang-format off
const FillCase kFills[] = {
    {"bar from the left", FillMethod::Horizontal, 0, true, 0.3f, 0.3f, {{50, 50}}, {{70, 50}}},
    {"bar from the right", FillMethod::Horizontal, 1, true, 0.3f, 0.3f, {{190, 50}}, {{130, 50}}},
    {"bar from the bottom", FillMethod::Vertical, 0, true, 0.25f, 0.25f, {{100, 20}}, {{100, 30}}},
    {"bar from the top", FillMethod::Vertical, 1, true, 0.5f, 0.5f, {{100, 60}}, {{100, 40}}},
    {"ring quarter from the bottom, clockwise", FillMethod::Radial360, 0, true, 0.25f, 0.25f,
     {{50, 25}}, {{150, 25}, {50, 75}}},
    {"ring quarter from the bottom, counter-clockwise", FillMethod::Radial360, 0, false, 0.25f, 0.25f,
     {{150, 25}}, {{50, 25}}},
    {"ring half from the top", FillMethod::Radial360, 2, true, 0.5f, 0.5f, {{150, 50}}, {{50, 50}}},
    {"ring eighth from the left reaches the corner", FillMethod::Radial360, 3, true, 0.125f, 0.125f,
     {{20, 70}}, {{20, 30}, {100, 95}}},
    {"ring three quarters from the right", FillMethod::Radial360, 1, true, 0.75f, 0.75f,
     {{50, 75}, {150, 25}}, {{150, 75}}},
    // The turn is shared out by angle: past the top, a tenth of a turn uncovers tan(36 degrees) / 8.
    {"ring sixty percent from the bottom", FillMethod::Radial360, 0, true, 0.6f,
     0.5f + std::tan(0.2f * 3.14159265f) / 8.0f, {{50, 75}, {120, 90}}, {{150, 25}, {190, 95}}},
};
// clang-format on

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class Fill : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fill, ShowsItsShareFromItsOrigin) {
    const FillCase& c = GetParam();
    engine::Image image;
    image.type = engine::ImageType::Filled;
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.fillClockwise = c.clockwise;
    image.fillAmount = c.amount;
    const Shape s = Build(image);
    // Radial shares are worked out as if the image were square. An eighth of a turn from the left
    // reaches the corner and covers 0.5 * 0.5 / 2 = 0.125, though in this rectangle's pixels that
    // corner is less than 45 degrees away. Sixty percent is a half plus 36 degrees, or 0.5 +
    // 0.7265 / 8 = 0.5908.
    EXPECT_NEAR(s.AreaFraction(), c.area, 1e-4f);
    // The area alone would accept the right share in the wrong place, so the points pin down the
    // origin and direction. A bar of 0.3 from the left ends at x = 60, between the samples at 50
    // and 70.
    for (Vector2 p : c.inside) EXPECT_TRUE(s.Covers(p)) << p.x << ", " << p.y;
    for (Vector2 p : c.outside) EXPECT_FALSE(s.Covers(p)) << p.x << ", " << p.y;
    // A fill uncovers the sprite where it is; it never squeezes it into the filled part.
    for (const UiVertex& v : s.vertices) {
        EXPECT_NEAR(v.uv.x, v.position.x / kRect.width, 1e-5f);
        EXPECT_NEAR(v.uv.y, v.position.y / kRect.height, 1e-5f);
    }
}

// Test names may hold letters, digits and underscores, so "bar from the left" becomes
// bar_from_the_left. Two rows whose names differ just in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Ui, Fill, ::testing::ValuesIn(kFills), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(ImageGeometry, EmptyFullAndSimpleImages) {
    engine::Image image;
    image.fillAmount = 0.0f;
    EXPECT_NEAR(Build(image).AreaFraction(), 1.0f, 1e-5f) << "a simple image ignores its fill";
    image.type = engine::ImageType::Filled;
    // Nothing to show means no triangles at all, rather than triangles without area.
    EXPECT_TRUE(Build(image).indices.empty());
    image.fillAmount = 1.7f;
    EXPECT_NEAR(Build(image).AreaFraction(), 1.0f, 1e-5f) << "over-full clamps to whole";
}

TEST(ImageGeometry, PreserveAspectFitsTheSpriteInTheMiddle) {
    engine::Image image;
    image.preserveAspect = true;
    // The largest square that fits is 100 by 100, centred from x = 50 to 150, which is half of the
    // rectangle. The points at 25 and 175 lie in the empty strips on either side.
    const Shape s = Build(image, {64, 64});  // square sprite in a 2:1 rectangle
    EXPECT_NEAR(s.AreaFraction(), 0.5f, 1e-5f);
    EXPECT_TRUE(s.Covers({100, 50}));
    EXPECT_FALSE(s.Covers({25, 50}));
    EXPECT_FALSE(s.Covers({175, 50}));
}

}  // namespace
