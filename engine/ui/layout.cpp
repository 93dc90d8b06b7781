// Layout: canvases, rect transforms and groups, how a node's rectangle and screen transform follow
// from its parent's, the walk over a canvas in drawing order, and hit testing.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/detail/layout.h"
#include "engine/ui/ui.h"

namespace engine {

namespace ui_detail {

// Inverts the 2x2 part, then picks the offset that sends (tx, ty) back to zero. Scale 2 with tx 10
// gives scale 0.5 with tx -5, so 30 returns to 10. `out` must be another object than this one, as
// its fields are written while ours are still read; it is left untouched on false.
bool Affine2::Inverse(Affine2& out) const {
    const float det = Determinant();
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

// The length of (c, d), the image of the unit y vector, so a rotation does not change it.
float Affine2::VerticalScale() const {
    return std::sqrt(c * c + d * d);
}

// A positive angle turns x towards y: a quarter turn takes (1, 0) to (0, 1).
Affine2 Affine2::Rotation(float radians) {
    const float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0.0f, 0.0f};
}

// The right operand is applied first. Translation by 10 times Scale by 2 takes x = 3 to 16; the
// other order gives 26.
Affine2 operator*(const Affine2& m, const Affine2& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

namespace {
// The pointers are not owned: a component has to leave its list before it dies.
struct UiLists {
    std::vector<Canvas*> canvases;
    std::vector<Selectable*> selectables;
    std::vector<ScreenText*> screenTexts;
    std::vector<ScreenTexture*> screenTextures;
};
UiLists& Lists() {
    return ServiceState<UiLists>(Services().uiLists);
}
}  // namespace

std::vector<Canvas*>& Canvases() {
    return Lists().canvases;
}
std::vector<Selectable*>& Selectables() {
    return Lists().selectables;
}
std::vector<ScreenText*>& ScreenTexts() {
    return Lists().screenTexts;
}
std::vector<ScreenTexture*>& ScreenTextures() {
    return Lists().screenTextures;
}

namespace {

GameObject* ParentObject(const GameObject* o) {
    const Transform* p = o->transform()->parent();
    return p ? p->gameObject() : nullptr;
}

// The turn about the view axis: widgets live in the screen's plane.
float RollOf(const Quaternion& q) {
    // The common unrotated widget skips the trigonometry and gets an exact zero.
    if (q == Quaternion(1.0f, 0.0f, 0.0f, 0.0f)) return 0.0f;
    // The roll is read off where the x axis lands in the xy plane; a quarter turn about z takes it
    // to (0, 1, 0), which gives PI/2.
    const Vector3 x = q * Vector3(1.0f, 0.0f, 0.0f);
    return std::atan2(x.y, x.x);
}

// Groups only narrow what comes from above: alpha 0.5 inside 0.5 leaves 0.25, and a flag turned
// off by a parent cannot be turned on again below. A disabled group has no effect.
void ApplyGroup(const GameObject& object, NodeFrame& frame) {
    if (const CanvasGroup* g = LiveComponent<CanvasGroup>(object)) {
        frame.alpha *= Math::Clamp01(g->alpha);
        frame.interactable = frame.interactable && g->interactable;
        frame.blocksRaycasts = frame.blocksRaycasts && g->blocksRaycasts;
    }
}

// Calls `visit` on the node before its children, and takes those in child order, so later siblings
// come later in drawing order. An inactive child is skipped with its whole subtree.
void VisitNode(GameObject& object, const NodeFrame& frame,
               const std::function<void(GameObject&, const NodeFrame&)>& visit) {
    visit(object, frame);
    const Transform* t = object.transform();
    for (size_t i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        VisitNode(*child, ChildFrame(frame, *child), visit);
    }
}

}  // namespace

std::vector<Canvas*> SortedRootCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // The sort must be stable, as equal orders keep the enabling order of the list: A, B, C with
    // orders 1, 0, 1 come out as B, A, C.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

// The climb does not stop at the first canvas found, so the outermost live one wins over nested
// ones.
Canvas* RootCanvasOf(const GameObject* object) {
    Canvas* root = nullptr;
    for (const GameObject* o = object; o; o = ParentObject(o))
        if (Canvas* c = LiveComponent<Canvas>(*o)) root = c;
    return root;
}

NodeFrame RootFrame(const Canvas& canvas, const Vector2& screen) {
    NodeFrame f;
    const float s = canvas.ScaleFor(screen);
    f.toScreen = Affine2::Scale(s, s);
    // The rectangle is in canvas units, so that scaling it by s covers the screen: 1920x1080 at
    // scale 2 is 960x540. The canvas object's own transform plays no part.
    f.rect = {0.0f, 0.0f, screen.x / s, screen.y / s};
    ApplyGroup(*canvas.gameObject(), f);
    return f;
}

NodeFrame ChildFrame(const NodeFrame& parent, const GameObject& child) {
    // An object without a RectTransform fills its parent: grouping objects need none.
    Vector2 anchorMin(0.0f), anchorMax(1.0f), pivot(0.5f), sizeDelta(0.0f);
    if (const RectTransform* rt = child.GetComponent<RectTransform>()) {
        anchorMin = rt->anchorMin;
        anchorMax = rt->anchorMax;
        pivot = rt->pivot;
        sizeDelta = rt->sizeDelta;
    }
    const UiRect& p = parent.rect;
    // Anchors are fractions of the parent's rectangle, and sizeDelta is added to the span between
    // them. In a parent 400 wide, anchors 0 and 1 with sizeDelta -20 give 380; equal anchors give
    // a span of zero, so sizeDelta is the whole size.
    const Vector2 lo = p.min() + anchorMin * p.size();
    const Vector2 hi = p.min() + anchorMax * p.size();
    const Vector2 size = (hi - lo) + sizeDelta;
    // The local position is an offset from this point, which lies between the anchors at the
    // pivot's fraction.
    const Vector2 reference = lo + (hi - lo) * pivot;

    const Transform* t = child.transform();
    const Vector3 position = t->localPosition();
    const Vector3 scale = t->localScale();
    // Read from right to left: scale, turn, then move. Scale and turn come first so that they act
    // about the pivot, the origin of the node's own space.
    const Affine2 local = Affine2::Translation(reference + Vector2(position.x, position.y)) *
                          Affine2::Rotation(RollOf(t->localRotation())) * Affine2::Scale(scale.x, scale.y);

    // Starting from a copy hands down the parent's alpha and flags, which the child's own group
    // then narrows.
    NodeFrame f = parent;
    f.toScreen = parent.toScreen * local;
    // Placed so that the pivot falls on the origin: 100x40 with pivot 0.5 starts at (-50, -20).
    f.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    ApplyGroup(child, f);
    return f;
}

// Collects the ancestors upwards, then applies their frames from the canvas down, since each frame
// needs its parent's. The canvas object itself has an empty chain and gets the root frame. On
// false, `out` is left untouched.
bool FrameOf(const GameObject* object, const Vector2& screen, NodeFrame& out) {
    const Canvas* canvas = RootCanvasOf(object);
    if (!canvas) return false;
    std::vector<const GameObject*> chain;
    for (const GameObject* o = object; o != canvas->gameObject(); o = ParentObject(o)) chain.push_back(o);
    NodeFrame f = RootFrame(*canvas, screen);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = ChildFrame(f, **it);
    out = f;
    return true;
}

void VisitCanvas(const Canvas& canvas, const Vector2& screen,
                 const std::function<void(GameObject&, const NodeFrame&)>& visit) {
    VisitNode(*canvas.gameObject(), RootFrame(canvas, screen), visit);
}

GameObject* PressTargetOf(GameObject* hit) {
    const Canvas* canvas = RootCanvasOf(hit);
    for (GameObject* o = hit; o; o = ParentObject(o)) {
        // A live control takes the press even when it is not interactable; the press does not pass
        // to an object above it.
        if (LiveComponent<Selectable>(*o)) return o;
        for (const auto& c : o->components()) {
            const auto* b = dynamic_cast<const Behaviour*>(c.get());
            if (!b || !b->isActiveAndEnabled()) continue;
            const TypeInfo& type = c->Type();
            if (type.FindMethod("OnPointerDown") || type.FindMethod("OnPointerUp") ||
                type.FindMethod("OnPointerClick"))
                return o;
        }
        // The canvas object is tested before the climb ends; objects above it are not asked.
        if (canvas && o == canvas->gameObject()) break;
    }
    return nullptr;
}

}  // namespace ui_detail

using namespace ui_detail;

// ---------------------------------------------------------------------------------------------

CS_DEFINE_TYPE(Canvas, Behaviour)
void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("uiScaleMode", &Canvas::uiScaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor);
}

// Mixes the two ratios as logarithms, so that doubling one side and halving the other cancel out
// at a match of 0.5. With a 1000x500 reference and a 2000x500 screen, match 0 gives 2, match 1
// gives 1 and 0.5 gives about 1.41.
float Canvas::ScaleFor(const Vector2& screen) const {
    // RootFrame divides by the scale, so it is kept above zero.
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-3f);
    // The logarithms below need positive ratios.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f)
        return 1.0f;
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(Math::Lerp(logWidth, logHeight, matchWidthOrHeight));
}

// Only live canvases above count, so a nested canvas becomes a root while the outer ones are
// disabled.
bool Canvas::isRootCanvas() const {
    for (const GameObject* o = ParentObject(gameObject()); o; o = ParentObject(o))
        if (LiveComponent<Canvas>(*o)) return false;
    return true;
}

// Checks just the fields that the chosen scale mode uses.
bool Canvas::Validate(std::string& error) const {
    if (uiScaleMode == CanvasScaleMode::ScaleWithScreenSize &&
        (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)) {
        error = "referenceResolution must be positive in both directions";
        return false;
    }
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize && scaleFactor <= 0.0f) {
        error = "scaleFactor must be positive";
        return false;
    }
    return true;
}

void Canvas::OnEnable() {
    // Appending keeps the enabling order, which settles ties in SortedRootCanvases.
    Canvases().push_back(this);
}
void Canvas::OnDisable() {
    std::erase(Canvases(), this);
}

CS_DEFINE_TYPE(RectTransform, Component)
void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
}

// Nothing is stored apart from the transform: this is the x and y of its local position.
Vector2 RectTransform::anchoredPosition() const {
    const Vector3 p = transform()->localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(const Vector2& position) {
    const Vector3 p = transform()->localPosition();
    // The depth is kept, as only x and y belong to the anchored position.
    transform()->SetLocalPosition({position.x, position.y, p.z});
}

// Walks the chain up to the canvas on each call. Outside a canvas there is no parent rectangle to
// stretch over, so sizeDelta alone is the size.
UiRect RectTransform::rect() const {
    NodeFrame f;
    if (FrameOf(gameObject(), UI::ScreenSize(), f)) return f.rect;
    return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
}

bool RectTransform::GetScreenCorners(Vector2 corners[4]) const {
    return UI::GetScreenCorners(gameObject(), corners);
}

CS_DEFINE_TYPE(CanvasGroup, Behaviour)
void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// ---------------------------------------------------------------------------------------------

namespace UI {

Vector2 ScreenSize() {
    return Input::ScreenSize();
}

// Goes through the canvases from the last drawn to the first and stops at the first one with a
// hit.
Graphic* Raycast(const Vector2& point) {
    const Vector2 screen = ScreenSize();
    std::vector<Canvas*> canvases = SortedRootCanvases();
    std::vector<Graphic*> graphics;
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        Graphic* top = nullptr;
        // Later nodes draw over earlier ones: the last hit in drawing order is the topmost.
        VisitCanvas(**canvas, screen, [&](GameObject& object, const NodeFrame& frame) {
            if (!frame.blocksRaycasts) return;
            Affine2 inverse;
            if (!frame.toScreen.Inverse(inverse)) return;  // squashed flat: nothing here can be hit
            // The point is taken into the node's own space, so turned and scaled widgets are
            // tested against a plain rectangle. Children are tested on their own, even where they
            // stick out of the parent.
            if (!frame.rect.Contains(inverse.Apply(point))) return;
            graphics.clear();
            object.GetComponents(graphics);
            for (Graphic* g : graphics)
                if (g->raycastTarget && g->isActiveAndEnabled()) top = g;
        });
        if (top) return top;
    }
    return nullptr;
}

bool IsPointerOverUI(const Vector2& point) {
    return Raycast(point) != nullptr;
}

// Corners start at the rectangle's minimum and go round by way of the x side. They follow the
// node's own axes, so on a turned widget the first need not be the lowest on screen. On false, the
// array is not written.
bool GetScreenCorners(const GameObject* object, Vector2 corners[4]) {
    NodeFrame f;
    if (!object || !FrameOf(object, ScreenSize(), f)) return false;
    const UiRect& r = f.rect;
    corners[0] = f.toScreen.Apply({r.x, r.y});
    corners[1] = f.toScreen.Apply({r.xMax(), r.y});
    corners[2] = f.toScreen.Apply({r.xMax(), r.yMax()});
    corners[3] = f.toScreen.Apply({r.x, r.yMax()});
    return true;
}

}  // namespace UI

}  // namespace engine
