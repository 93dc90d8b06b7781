// Minimap: see minimap.h.
#include "engine/minimap/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {
using Markers = std::vector<MinimapMarker*>;
// Returns a reference to the one shared list, so what OnEnable and OnDisable change is what
// DrawMarkers walks.
Markers& EnabledList() {
    return ServiceState<Markers>(Services().minimapMarkers);
}

// The dot a marker without a sprite shows.
const Texture* DefaultDot() {
    // Made on the first call and then kept by the static, so the raw pointer returned here stays
    // valid between frames.
    static const std::shared_ptr<Texture> dot = PatternTexture(
        {.pattern = TexturePattern::SoftDot, .colorA = Color::White(), .colorB = Color::Clear(), .size = 64});
    return dot.get();
}

Vector2 Flat(const Vector3& v) {
    return {v.x, v.y};
}
}  // namespace

CS_DEFINE_TYPE(MinimapMarker, Behaviour)
void MinimapMarker::Reflect(TypeBuilder<MinimapMarker>& t) {
    // The quoted names are the keys level data uses, such as "markerSize": 3, so renaming one
    // breaks the data that sets it.
    t.Field("isActive", &MinimapMarker::isActive)
        .Field("markerSprite", &MinimapMarker::markerSprite)
        .Field("markerColor", &MinimapMarker::markerColor)
        .Field("markerSize", &MinimapMarker::markerSize)
        .Field("rotateWithObject", &MinimapMarker::rotateWithObject)
        .Field("keepOnEdge", &MinimapMarker::keepOnEdge)
        .Field("drawOrder", &MinimapMarker::drawOrder);
}

bool MinimapMarker::Validate(std::string& error) const {
    // Written as a negated test so that NaN, which fails every comparison, is rejected too;
    // isfinite then catches infinity.
    if (!(markerSize > 0.0f) || !std::isfinite(markerSize)) {
        error = "markerSize must be above 0";
        return false;
    }
    return true;
}

void MinimapMarker::OnEnable() {
    EnabledList().push_back(this);
}
void MinimapMarker::OnDisable() {
    // Erasing keeps the others in the order they were enabled, which decides who draws on top when
    // drawOrder is equal.
    std::erase(EnabledList(), this);
}

const std::vector<MinimapMarker*>& MinimapMarker::Enabled() {
    return EnabledList();
}

CS_DEFINE_TYPE(MinimapView, Behaviour)
void MinimapView::Reflect(TypeBuilder<MinimapView>& t) {
    t.Field("minimumPixels", &MinimapView::minimumPixels).Range(0, 256);
}

bool MinimapView::Validate(std::string& error) const {
    // The comma sets the message first, and the return value is the false after it.
    if (!GetComponent<Camera>()) return error = "MinimapView needs a Camera on its object", false;
    return true;
}

void MinimapView::OnEnable() {
    // The hook holds a Ref and resolves it at each call, so it draws nothing once the view can no
    // longer be reached. The camera has a single onPostRender slot: this replaces whatever was
    // there, and OnDisable empties it.
    if (Camera* camera = GetComponent<Camera>())
        camera->onPostRender = [self = Ref<MinimapView>(this)](const Camera& c, Canvas2D& canvas) {
            if (MinimapView* view = self.Get()) view->DrawMarkers(c, canvas);
        };
}

void MinimapView::OnDisable() {
    if (Camera* camera = GetComponent<Camera>()) camera->onPostRender = nullptr;
}

// Projects the marker, sizes it, pulls it to the edge if asked, and only then decides visibility.
// The order matters: the edge inset needs the final size, and the visibility test needs the final
// centre.
MinimapView::Placement MinimapView::Place(const Camera& camera, const MinimapMarker& marker) const {
    Placement p;
    const Transform* t = marker.transform();
    const Vector3 world = t->position();
    const Vector3 screen = camera.WorldToScreenPoint(world);
    // The default Placement has visible false, so DrawMarkers skips it, even for a marker with
    // keepOnEdge.
    if (screen.z <= camera.nearClipPlane) return p;  // behind the camera: nowhere on its map
    const Rect view = camera.pixelRect();
    // Pixels per metre at the marker's distance.
    const float perMetre =
        camera.orthographic
            ? view.height / (2.0f * camera.orthographicSize)
            : view.height / (2.0f * screen.z * std::tan(Math::Deg2Rad * camera.fieldOfView * 0.5f));
    // With an orthographicSize of 50 and a view 192 pixels high, a metre is 1.92 pixels: a 3 m
    // marker takes 5.76, while a 1 m one is raised to the default minimum of 5.
    p.size = std::max(minimumPixels, marker.markerSize * perMetre);
    p.centre = Flat(screen);
    const float half = p.size * 0.5f;
    // Tests the centre alone, so a keepOnEdge marker moves to the inset edge as soon as its centre
    // leaves the view, even if part of it would still show.
    const bool inside = p.centre.x >= view.x && p.centre.x <= view.xMax() && p.centre.y >= view.y &&
                        p.centre.y <= view.yMax();
    if (!inside && marker.keepOnEdge) {
        // Along the line from the map's middle towards the marker, to where it meets the inset edge.
        const Vector2 middle{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
        const Vector2 d = p.centre - middle;
        // The inset of half a sprite keeps the whole square on the map; a sprite larger than the
        // view gets 0 and sits in the middle on that axis.
        const float hx = std::max(0.0f, view.width * 0.5f - half),
                    hy = std::max(0.0f, view.height * 0.5f - half);
        // The nearer edge wins, and an axis with no offset gives INFINITY so it sets no limit. In
        // a 192 x 192 view at the origin with a 12 pixel sprite, hx and hy are 90; d = (180, 45)
        // gives min(0.5, 2) = 0.5 and a centre of (186, 118.5).
        const float s = std::min(std::abs(d.x) > 0.0f ? hx / std::abs(d.x) : INFINITY,
                                 std::abs(d.y) > 0.0f ? hy / std::abs(d.y) : INFINITY);
        p.centre = middle + d * std::min(1.0f, s);
    }
    p.visible = p.centre.x + half >= view.x && p.centre.x - half <= view.xMax() &&
                p.centre.y + half >= view.y && p.centre.y - half <= view.yMax();
    if (marker.rotateWithObject) {
        // The heading is measured on the map by projecting a point ahead of the object. It starts
        // from `screen`, since p.centre may already have been moved to the edge.
        const Vector2 ahead = Flat(camera.WorldToScreenPoint(world + t->forward())) - Flat(screen);
        // An object facing along the camera's view barely moves on the map; normalising that would
        // divide by almost zero, so the sprite stays upright.
        if (glm::dot(ahead, ahead) > 1e-8f) p.up = glm::normalize(ahead);
    }
    return p;
}

void MinimapView::DrawMarkers(const Camera& camera, Canvas2D& canvas) {
    order_.clear();
    for (MinimapMarker* m : MinimapMarker::Enabled())
        if (m->Shown()) order_.push_back(m);
    // A stable sort keeps markers of equal drawOrder in the order they were enabled, so
    // overlapping ones do not swap from frame to frame.
    std::stable_sort(order_.begin(), order_.end(), [](const MinimapMarker* a, const MinimapMarker* b) {
        return a->drawOrder < b->drawOrder;
    });
    static const Vector2 kUvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const MinimapMarker* m : order_) {
        const Placement p = Place(camera, *m);
        if (!p.visible) continue;
        // The shared_ptr is held until after DrawQuad, so the raw texture pointer cannot dangle
        // during the call.
        const std::shared_ptr<Texture> sprite = UI::Sprite(m->markerSprite);
        const Texture* texture = sprite ? sprite.get() : DefaultDot();
        const float h = p.size * 0.5f;
        // `right` is `up` turned a quarter clockwise: (0, 1) gives (1, 0), and (1, 0) gives (0,
        // -1). Both are half a sprite long.
        const Vector2 up = p.up * h, right = Vector2(p.up.y, -p.up.x) * h;
        // The corners run in the same order as kUvs; changing one without the other would twist or
        // mirror the sprite.
        const Vector2 corners[4] = {p.centre - right - up, p.centre + right - up, p.centre + right + up,
                                    p.centre - right + up};
        canvas.DrawQuad(corners, kUvs, texture, m->markerColor);
    }
}

void RegisterMinimapTypes() {
    RegisterType<MinimapMarker>();
    RegisterType<MinimapView>();
}

}  // namespace engine
