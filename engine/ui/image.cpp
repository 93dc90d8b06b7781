// Image: the image widget and the triangles of its plain, bar-filled and radially filled shapes;
// the shadow effect's description.
#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

void AddQuad(const UiRect& r, const UiRect& full, std::vector<UiVertex>& v, std::vector<uint16_t>& idx) {
    const auto base = static_cast<uint16_t>(v.size());
    const auto uvOf = [&](float x, float y) {
        return Vector2(full.width != 0.0f ? (x - full.x) / full.width : 0.0f,
                       full.height != 0.0f ? (y - full.y) / full.height : 0.0f);
    };
    for (const Vector2 p :
         {Vector2(r.x, r.y), Vector2(r.xMax(), r.y), Vector2(r.xMax(), r.yMax()), Vector2(r.x, r.yMax())})
        v.push_back({p, uvOf(p.x, p.y)});
    idx.insert(idx.end(),
               {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
}

// Where a ray from the centre at `angle` leaves the square [-1, 1]².
Vector2 SquareEdge(float angle) {
    const Vector2 d(std::cos(angle), std::sin(angle));
    return d / std::max(std::fabs(d.x), std::fabs(d.y));
}

// A sector of the rectangle swept from `origin` (bottom, right, top, left) by `amount` of a turn.
// Angles are taken in the rectangle's own square proportions, so a quarter fill reaches the middle
// of the next side on a wide bar as on a square icon.
void AddRadial(const UiRect& r, int origin, float amount, bool clockwise, std::vector<UiVertex>& v,
               std::vector<uint16_t>& idx) {
    constexpr float kTurn = 2.0f * Math::PI;
    const float startAngles[4] = {-0.5f * Math::PI, 0.0f, 0.5f * Math::PI, Math::PI};
    const float start = startAngles[origin & 3];
    const float sweep = amount * kTurn;
    const float dir = clockwise ? -1.0f : 1.0f;  // y up: clockwise turns the angle down

    // The corners the sweep passes, in the order it meets them.
    std::vector<std::pair<float, Vector2>> corners;
    for (const Vector2 c : {Vector2(1, 1), Vector2(-1, 1), Vector2(-1, -1), Vector2(1, -1)}) {
        const float a = std::atan2(c.y, c.x);
        const float along = Math::Repeat(dir * (a - start), kTurn);
        if (along > 0.0f && along < sweep) corners.emplace_back(along, c);
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<Vector2> ring = {SquareEdge(start)};
    for (const auto& c : corners) ring.push_back(c.second);
    ring.push_back(SquareEdge(start + dir * sweep));

    const auto toRect = [&](const Vector2& n) {
        return UiVertex{r.center() + n * 0.5f * r.size(), (n + Vector2(1.0f)) * 0.5f};
    };
    const auto center = static_cast<uint16_t>(v.size());
    v.push_back(toRect(Vector2(0.0f)));
    for (const Vector2& n : ring) v.push_back(toRect(n));
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        idx.insert(idx.end(), {center, uint16_t(center + 1 + i), uint16_t(center + 2 + i)});
}

}  // namespace

CS_DEFINE_TYPE(Image, Graphic)
void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("fillAmount", &Image::fillAmount)
        .Field("imageType", &Image::type)  // "type" names the component in content
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}

void Image::BuildGeometry(const UiRect& rect, const Vector2& spriteSize, std::vector<UiVertex>& vertices,
                          std::vector<uint16_t>& indices) const {
    UiRect r = rect;
    if (preserveAspect && spriteSize.x > 0.0f && spriteSize.y > 0.0f && r.width > 0.0f && r.height > 0.0f) {
        const float aspect = spriteSize.x / spriteSize.y;
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r = {r.center().x - w * 0.5f, r.y, w, r.height};
        } else {
            const float h = r.width / aspect;
            r = {r.x, r.center().y - h * 0.5f, r.width, h};
        }
    }
    const float amount = Math::Clamp01(fillAmount);
    if (type == ImageType::Simple || amount >= 1.0f) {
        AddQuad(r, r, vertices, indices);
        return;
    }
    if (amount <= 0.0f) return;
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            const float w = r.width * amount;
            AddQuad({fillOrigin == 1 ? r.xMax() - w : r.x, r.y, w, r.height}, r, vertices, indices);
            break;
        }
        case FillMethod::Vertical: {
            const float h = r.height * amount;
            AddQuad({r.x, fillOrigin == 1 ? r.yMax() - h : r.y, r.width, h}, r, vertices, indices);
            break;
        }
        case FillMethod::Radial360:
            AddRadial(r, fillOrigin, amount, fillClockwise, vertices, indices);
            break;
    }
}

bool Image::Validate(std::string& error) const {
    const int lastOrigin = fillMethod == FillMethod::Radial360 ? 3 : 1;
    if (fillOrigin < 0 || fillOrigin > lastOrigin) {
        error = fillMethod == FillMethod::Radial360
                    ? "fillOrigin of a radial fill is 0 (bottom), 1 (right), 2 (top) or 3 (left)"
                    : "fillOrigin of a bar fill is 0 (left or bottom) or 1 (right or top)";
        return false;
    }
    return true;
}

CS_DEFINE_TYPE(Shadow, Behaviour)
void Shadow::Reflect(TypeBuilder<Shadow>& t) {
    t.Field("effectColor", &Shadow::effectColor)
        .Field("effectDistance", &Shadow::effectDistance)
        .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

}  // namespace engine
