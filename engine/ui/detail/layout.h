// The UI's insides shared by layout, touches and drawing: the live canvases, controls and screen
// elements, the 2D transform of a node, and the walk over a canvas in drawing order.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/ui.h"

namespace engine::ui_detail {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    Vector2 Apply(const Vector2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(const Vector2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    // False when the transform squashes everything flat (a widget scaled to zero).
    bool Inverse(Affine2& out) const;
    // How long a unit of the local y axis is on screen: the scale text is rasterised at.
    float VerticalScale() const;

    static Affine2 Translation(const Vector2& t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2 Rotation(float radians);
    friend Affine2 operator*(const Affine2& m, const Affine2& n);
};

// One node of a canvas as laid out on a screen.
struct NodeFrame {
    Affine2 toScreen;    // the node's own space to screen pixels
    UiRect rect;         // its rectangle in its own space
    float alpha = 1.0f;  // product of the groups above and on it
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Live sets, in the order the components were enabled.
std::vector<Canvas*>& Canvases();
std::vector<Selectable*>& Selectables();
std::vector<ScreenText*>& ScreenTexts();
std::vector<ScreenTexture*>& ScreenTextures();

// The root canvases, in drawing order (increasing sorting order, then enabling order).
std::vector<Canvas*> SortedRootCanvases();
// The enabled root canvas above `object` (or on it), or null.
Canvas* RootCanvasOf(const GameObject* object);

NodeFrame RootFrame(const Canvas& canvas, const Vector2& screen);
NodeFrame ChildFrame(const NodeFrame& parent, const GameObject& child);
// The frame of any object under a canvas; false when it is under none.
bool FrameOf(const GameObject* object, const Vector2& screen, NodeFrame& out);

// Visits the active objects of a root canvas in drawing order (parents before children).
void VisitCanvas(const Canvas& canvas, const Vector2& screen,
                 const std::function<void(GameObject&, const NodeFrame&)>& visit);

// The object that takes a press landing on `hit`: the nearest one, from `hit` up to its canvas,
// with a live control or a behaviour answering a pointer message; null when none does.
GameObject* PressTargetOf(GameObject* hit);

// A widget of `type` on the object that is drawn: enabled and active.
template <class T>
T* LiveComponent(const GameObject& object) {
    T* c = object.GetComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

}  // namespace engine::ui_detail

namespace engine {

// A press and its release on the object that took it (see ui_detail::PressTargetOf).
struct UiPressDispatch {
    // False when the control there is not interactable: the press is swallowed.
    static bool Down(GameObject& target);
    // `inside`: the finger left the screen over the control, which makes a click.
    static void Up(GameObject* target, Selectable* selectable, bool inside);
};

}  // namespace engine
