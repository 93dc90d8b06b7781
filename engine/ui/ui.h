// UI: the screen-space widgets over the 3D view. Canvases hold rect-transformed widgets — texts,
// images with sprites and fills, buttons, toggles, shadows and group alpha — and two legacy screen
// elements (a text and a texture placed in screen fractions) serve the frame counter, fades and
// flashes. The UiModule turns touches (and the mouse, touch 0 on the desktop) into presses on the
// topmost widget, calls the methods content binds to them by name, and draws every canvas through
// the renderer's overlay pass, offscreen too. Needs: engine/core, engine/input, engine/touchkit;
// engine/render for drawing (kept out of this header).
//
// Layout, in canvas units (screen pixels divided by the canvas's scale), y up, origin bottom left:
//   - A root Canvas covers the screen. Every object below it is a node: its RectTransform (or, when it
//     has none, a rectangle filling its parent) places its rectangle from the parent's by anchors,
//     pivot and size.
//   - The object's Transform carries the rest: its local position (x, y) IS the anchored position —
//     the pivot's offset from the anchors' reference point — and its local scale (x, y) and rotation
//     about z apply around the pivot, down to its children. RectTransform::anchoredPosition reads and
//     writes the Transform, so a tween that moves or scales a widget's Transform shows on screen.
//   - Siblings draw in order, children over their parent; the last drawn is the topmost for touches.
//
//   label->GetComponent<engine::Text>()->text = "Kills: 3/5";
//   bar->GetComponent<engine::Image>()->fillAmount = hp / maxHp;
//   {"type": "Button", "onClick": [{"target": "Menu", "component": "Menu", "method": "ShowStory"}]}
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/math/math.h"

namespace engine {

class Texture;  // engine/render: pixels a screen texture can show

// A rectangle: its bottom-left corner and its size.
struct UiRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

template <>
struct FieldCodec<UiRect> {
    static const char* Expected() { return "a rectangle: [x, y, width, height]"; }
    static bool Read(const nlohmann::json& j, UiRect& out, RefResolver*, std::string*) {
        return detail::ReadFloats(j, &out.x, 4, 4);
    }
    static void Write(const UiRect& v, nlohmann::json& j) { j = {v.x, v.y, v.width, v.height}; }
};

// ---------------------------------------------------------------------------------------------
// Canvas and layout

enum class CanvasRenderMode { ScreenSpaceOverlay };
template <>
struct EnumNames<CanvasRenderMode> {
    static constexpr const char* names[] = {"ScreenSpaceOverlay"};
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr const char* names[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
};

// The root of a set of widgets, drawn over everything the cameras drew. Canvases draw in increasing
// `sortingOrder` (equal orders in the order they were enabled); the highest one gets touches first.
// A canvas below another canvas is an ordinary node of its parent.
class Canvas : public Behaviour {
    CS_TYPE(Canvas)
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // ScaleWithScreenSize: canvas units are pixels of a `referenceResolution` screen; the scale
    // follows the screen's width (match 0), its height (match 1) or a blend (in log space) between.
    // ConstantPixelSize: one canvas unit is `scaleFactor` pixels.
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 1.0f;  // landscape HUDs keep their height and spread sideways
    float scaleFactor = 1.0f;

    // Pixels per canvas unit on a screen of `screenPixels`.
    float ScaleFor(const Vector2& screenPixels) const;
    bool isRootCanvas() const;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;
};

// Where a widget sits in its parent's rectangle. anchorMin/anchorMax are fractions of the parent's
// rectangle; equal anchors pin a point, different ones stretch. sizeDelta is the size beyond the
// anchors' span (the whole size when the anchors meet); pivot is the point of the widget (fractions
// of its own size) that sits at the anchored position and that it scales and turns about.
class RectTransform final : public Component {
    CS_TYPE(RectTransform)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};

    // The Transform's local x and y (see the layout rule at the top).
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& position);

    // The rectangle in the widget's own space (the pivot at the origin), in canvas units, on the
    // current screen. The plain size when it is under no canvas.
    UiRect rect() const;
    // Its corners on the screen in pixels: bottom-left, bottom-right, top-right, top-left. False when
    // the object is under no enabled canvas.
    bool GetScreenCorners(Vector2 corners[4]) const;
};

// Fades and locks a subtree: its alpha multiplies every widget below, and a group that is not
// interactable or does not block raycasts takes its subtree out of touches.
class CanvasGroup : public Behaviour {
    CS_TYPE(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// ---------------------------------------------------------------------------------------------
// Widgets

// What every drawn widget shares: a colour (a tint of its sprite or glyphs) and whether it takes
// touches. A raycast target catches a touch even where it is transparent.
class Graphic : public Behaviour {
    CS_TYPE(Graphic)
public:
    Color color = Color::White();
    bool raycastTarget = true;

protected:
    Graphic() = default;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <>
struct EnumNames<TextAnchor> {
    static constexpr const char* names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                            "MiddleLeft", "MiddleCenter", "MiddleRight",
                                            "LowerLeft",  "LowerCenter",  "LowerRight"};
};
enum class TextAlignment { Left, Center, Right };
template <>
struct EnumNames<TextAlignment> {
    static constexpr const char* names[] = {"Left", "Center", "Right"};
};
enum class FontStyle { Normal, Bold };
template <>
struct EnumNames<FontStyle> {
    static constexpr const char* names[] = {"Normal", "Bold"};
};
enum class HorizontalWrapMode { Wrap, Overflow };
template <>
struct EnumNames<HorizontalWrapMode> {
    static constexpr const char* names[] = {"Wrap", "Overflow"};
};
enum class VerticalWrapMode { Truncate, Overflow };
template <>
struct EnumNames<VerticalWrapMode> {
    static constexpr const char* names[] = {"Truncate", "Overflow"};
};

// A laid-out text: every visible glyph with its pen origin on the baseline and its ink box, and the
// lines they form, in the space of the rectangle it was laid out in.
struct TextGlyph {
    uint32_t codepoint = 0;
    int line = 0;
    Vector2 origin{0.0f};
    UiRect box;
};
struct TextLine {
    int firstGlyph = 0, glyphCount = 0;
    float x = 0.0f;  // where the line's pen starts
    float baseline = 0.0f;
    float width = 0.0f;  // advance width, trailing spaces left out
};
struct TextLayout {
    std::vector<TextGlyph> glyphs;
    std::vector<TextLine> lines;
    int fontSize = 0;  // the size used (best fit may shrink it)
    float lineHeight = 0.0f;
    UiRect bounds;  // around the ink of every glyph
    bool fontMissing = false;
};

// Text in DejaVu Sans: `fontSize` is the em size in canvas units. Lines break at '\n' and, when
// wrapping, between words to fit the rectangle's width (a word wider than the line breaks where it
// must). Best fit picks the largest size in [resizeTextMinSize, resizeTextMaxSize] that fits.
class Text : public Graphic {
    CS_TYPE(Text)
public:
    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Overflow by default: a rectangle a little too short still shows its text.
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1.0f;
    bool bestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The text laid out in `rect` (the widget's own space); kept until something it depends on changes.
    const TextLayout& Layout(const UiRect& rect) const;
    // In its RectTransform's rectangle on the current screen.
    const TextLayout& Layout() const;

    bool Validate(std::string& error) const override;

private:
    struct Cache;
    mutable std::shared_ptr<Cache> cache_;
};

enum class ImageType { Simple, Filled };
template <>
struct EnumNames<ImageType> {
    static constexpr const char* names[] = {"Simple", "Filled"};
};
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<FillMethod> {
    static constexpr const char* names[] = {"Horizontal", "Vertical", "Radial360"};
};

struct UiVertex {
    Vector2 position{0.0f};
    Vector2 uv{0.0f};  // fractions of the sprite from its bottom-left
};

// A sprite (a PNG of the content, loaded once per path) or, with none, a plain rectangle of `color`.
// A filled image shows `fillAmount` of itself: horizontal from the left (origin 0) or the right (1),
// vertical from the bottom (0) or the top (1), radial 360 sweeping from the bottom (0), right (1),
// top (2) or left (3), clockwise unless told otherwise.
class Image : public Graphic {
    CS_TYPE(Image)
public:
    AssetPath sprite;
    // 0 shows nothing of a filled image, 1 all of it; kept as set (drawing clamps).
    float fillAmount = 1.0f;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;  // fit the sprite's proportions inside the rectangle
    // Pixels made by code (a camera's render target, a picture built at run time); shown instead of
    // `sprite` while set.
    std::shared_ptr<Texture> runtimeTexture;

    // The triangles that show this image in `rect`; `spriteSize` (pixels, 0 when unknown) serves
    // preserveAspect. Three indices per triangle.
    void BuildGeometry(const UiRect& rect, const Vector2& spriteSize, std::vector<UiVertex>& vertices,
                       std::vector<uint16_t>& indices) const;

    bool Validate(std::string& error) const override;
};

// A drop shadow of the widget on the same object: the same text or image again, offset and in its
// own colour, drawn under it.
class Shadow : public Behaviour {
    CS_TYPE(Shadow)
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 effectDistance{1.0f, -1.0f};  // canvas units, in the widget's space
    bool useGraphicAlpha = true;          // the shadow fades with the widget
};

// ---------------------------------------------------------------------------------------------
// Events bound by name

// One call a control makes: a method registered on a component of `target` (the control's own
// object when content names none), with `arg`. A toggle hands its new value to a method taking a
// bool when the binding gives no argument. In content:
//   {"target": "GameManager", "component": "GameManager", "method": "PauseGame", "arg": true}
// ("component" is optional: the first component of the object that has the method is called).
struct UiBinding {
    std::string targetPath;  // as written in the content; empty: the control's own object
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MethodArg arg;
};

template <>
struct FieldCodec<UiBinding> {
    static const char* Expected() {
        return "a binding: {\"target\": an object path, \"component\": a type, \"method\": a name, \"arg\": "
               "a value}";
    }
    static bool Read(const nlohmann::json& j, UiBinding& out, RefResolver* resolver, std::string* error);
    static void Write(const UiBinding& v, nlohmann::json& j);
};

// The calls of one event of a control: the bindings from the content, then listeners added by code.
class UiEvent {
public:
    using Listener = std::function<void(const MethodArg& value)>;

    std::vector<UiBinding> bindings;

    int AddListener(Listener listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    // Calls every binding (on `self` when it names no target) and every listener. A binding whose
    // object or method is gone logs one line and the others still run.
    void Invoke(GameObject* self, const MethodArg& value = {}) const;
    // Empty when each binding names a method its target has and gives it an argument it takes
    // (`dynamicBool`: a missing argument of a bool method is the event's value); else the reason.
    std::string Check(GameObject* self, bool dynamicBool) const;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

template <>
struct FieldCodec<UiEvent> {
    static const char* Expected() { return FieldCodec<std::vector<UiBinding>>::Expected(); }
    static bool Read(const nlohmann::json& j, UiEvent& out, RefResolver* resolver, std::string* error) {
        return FieldCodec<std::vector<UiBinding>>::Read(j, out.bindings, resolver, error);
    }
    static void Write(const UiEvent& v, nlohmann::json& j) {
        FieldCodec<std::vector<UiBinding>>::Write(v.bindings, j);
    }
};

// ---------------------------------------------------------------------------------------------
// Controls

// What buttons and toggles share: a press from a finger (or a shortcut), interactability, and a
// colour tint of the target graphic while pressed or disabled (multiplied at drawing, so the
// graphic's own colour stays free for fades). A press sends "OnPointerDown" to the object's
// behaviours, a release "OnPointerUp", and a release over the control "OnPointerClick".
class Selectable : public Behaviour {
    CS_TYPE(Selectable)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // null: the graphic on this object
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Presses the control from the desktop: an SDL key name ("Space", "R") or a mouse button
    // ("mouse 0"); a mouse shortcut acts only where the pointer is over no widget, or while the
    // mouse is captured for looking. Read when the control is enabled.
    std::string shortcut;

    // Interactable and in no group that is not.
    bool IsInteractable() const;
    bool IsPressed() const { return presses_ > 0; }
    Graphic* TargetGraphic() const;
    Color CurrentTint() const;

    void OnEnable() override;
    void OnDisable() override;

    // A whole press and release over the control, as a finger would make it.
    void SimulateClick();

protected:
    friend class UiModule;
    friend struct UiPressDispatch;
    Selectable() = default;
    virtual void PointerDown() {}
    virtual void PointerUp() {}
    virtual void Clicked() {}
    int presses_ = 0;
    KeyId shortcutKey_;  // `shortcut`, resolved once
    bool shortcutIsMouse_ = false;
};

// A press-and-release control. onPointerDown and onPointerUp serve buttons held down (fire, aim);
// onClick fires when a press is released over the button.
class Button : public Selectable {
    CS_TYPE(Button)
public:
    UiEvent onClick;
    UiEvent onPointerDown;
    UiEvent onPointerUp;

    bool Validate(std::string& error) const override;

protected:
    void PointerDown() override;
    void PointerUp() override;
    void Clicked() override;
};

// An on/off switch: a click flips `isOn`, shows `graphic` (the check mark) when on, and calls
// onValueChanged with the new value.
class Toggle : public Selectable {
    CS_TYPE(Toggle)
public:
    bool isOn = true;
    Ref<Graphic> graphic;
    UiEvent onValueChanged;

    void SetIsOn(bool value);  // notifies when the value changes
    void SetIsOnWithoutNotify(bool value);

    void Start() override;
    bool Validate(std::string& error) const override;

protected:
    void Clicked() override;

private:
    void ShowGraphic() const;
};

// ---------------------------------------------------------------------------------------------
// Legacy screen elements: placed by their object's position in screen fractions (x and y from the
// bottom left; z orders them, higher in front) and drawn under every canvas.

// A line or lines of text at a screen point; `anchor` says which point of the block sits there and
// `alignment` how its lines align with each other. `fontSize` in pixels.
class ScreenText : public Behaviour {
    CS_TYPE(ScreenText)
public:
    std::string text;
    Color color = Color::White();
    int fontSize = 16;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Vector2 pixelOffset{0.0f};
    float lineSpacing = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    bool Validate(std::string& error) const override;
};

// A texture over part of the screen: centred on the object's position, as large as its scale (in
// screen fractions; 1, 1 covers the screen), widened and moved by `pixelInset`. Shows `texture`
// from the content, or `runtimeTexture` when code made one (a fade's colour, a flash).
class ScreenTexture : public Behaviour {
    CS_TYPE(ScreenTexture)
public:
    AssetPath texture;
    std::shared_ptr<Texture> runtimeTexture;
    Color color = Color::White();
    UiRect pixelInset;

    // Its rectangle on a screen of `screenPixels`.
    UiRect ScreenRect(const Vector2& screenPixels) const;

    void OnEnable() override;
    void OnDisable() override;
};

// ---------------------------------------------------------------------------------------------
// The module

// PollInput: presses, releases and shortcuts become events. Add it right after the input module and
// before the touch kit's, so a finger that lands on a control is claimed before the joystick or
// the touchpad could take it. Drawing runs in the renderer's overlay pass (order kOverlayOrder),
// registered with the render module current when the UI module starts or first runs.
class UiModule final : public EngineModule {
public:
    static constexpr int kOverlayOrder = 100;

    UiModule();
    ~UiModule() override;
    UiModule(const UiModule&) = delete;
    UiModule& operator=(const UiModule&) = delete;

    void PollInput() override;
    void Render() override;

private:
    struct Press;
    void ConnectRenderer();
    void Release(size_t index, bool inside);

    std::vector<Press> presses_;
    std::vector<Ref<Selectable>> shortcutControls_;  // this frame's, kept to spare an allocation
    void* renderer_ = nullptr;  // the render module the overlay pass is registered with
    int overlayId_ = -1;
};

namespace UI {
// The size the UI lays itself out for: the input system's screen, in pixels.
Vector2 ScreenSize();
// The topmost raycast-target widget under a screen point (pixels, origin bottom left), or null.
Graphic* Raycast(const Vector2& screenPoint);
bool IsPointerOverUI(const Vector2& screenPoint);
// The object's corners on screen (bottom-left, bottom-right, top-right, top-left); false when it is
// under no enabled canvas.
bool GetScreenCorners(const GameObject* object, Vector2 corners[4]);
// The texture of a content sprite (a PNG), decoded once per path and shared with the widgets that
// show it; null for an empty path, a sprite that failed (logged once), or a build that does not draw.
std::shared_ptr<Texture> Sprite(const AssetPath& path);
}  // namespace UI

// Adds the UI types to the type registry.
void RegisterUiTypes();

}  // namespace engine
