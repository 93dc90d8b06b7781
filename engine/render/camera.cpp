// Camera: where the view is, what it sees, and the mapping between world, screen and viewport points
// that game code leans on (crosshair, minimap, use ray, markers over enemies). The world is
// left-handed (+Z forward); GL's eye space looks down -Z, so the view matrix mirrors Z.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/render/detail/live_lists.h"
#include "engine/render/detail/scene_lists.h"

namespace engine {

namespace {
constexpr double kMaxRenderInterval = 60.0;  // frames; a target drawn once a second at the most
}  // namespace

CS_DEFINE_TYPE(Camera, Behaviour)

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Range(1, 179)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("rect", &Camera::rect)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("fog", &Camera::fog)
        .Field("orthographic", &Camera::orthographic)
        .Field("staticGeometryOnly", &Camera::staticGeometryOnly)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Range(0, kMaxShapeSize)
        .Field("targetTextureSize", &Camera::targetTextureSize)
        .Range(0, kMaxTextureSize)
        .Field("renderInterval", &Camera::renderInterval)
        .Range(1, kMaxRenderInterval);
}

namespace {
std::vector<Camera*>& Cameras() {
    return detail::LiveLists().cameras;
}
}  // namespace

// Removes the pointer again even if OnDisable already has, so the live list never keeps a camera
// that no longer exists.
Camera::~Camera() {
    detail::RemoveOrdered(Cameras(), this);
}
void Camera::OnEnable() {
    detail::AddOrdered(Cameras(), this);
}
void Camera::OnDisable() {
    detail::RemoveOrdered(Cameras(), this);
}

void Camera::Awake() {
    // A texture assigned beforehand wins. A size under 1 on either side leaves targetTexture as it
    // is, and pixelRect reads a null one as the screen. Fractions are cut off, so 256.9 makes 256
    // pixels.
    if (!targetTexture && targetTextureSize.x >= 1.0f && targetTextureSize.y >= 1.0f)
        targetTexture = Texture::CreateRenderTarget(static_cast<int>(targetTextureSize.x),
                                                    static_cast<int>(targetTextureSize.y));
}

const std::vector<Camera*>& Camera::allCameras() {
    return Cameras();
}

// The first camera in the live list with the tag wins, then the first of any tag. The result is
// null while no camera is enabled, so callers have to check it.
Camera* Camera::main() {
    for (Camera* c : Cameras())
        if (c->CompareTag("MainCamera")) return c;
    return Cameras().empty() ? nullptr : Cameras().front();
}

bool Camera::Validate(std::string& error) const {
    // Written as !(a > b) so that NaN, which compares false, is rejected too. The chain stops at
    // the first problem. Only perspective needs a near plane above 0; an orthographic one may
    // start at or behind the camera.
    if (!orthographic && !(fieldOfView > 0.0f && fieldOfView < 180.0f))
        error = "fieldOfView must be between 0 and 180 degrees";
    else if (!orthographic && !(nearClipPlane > 0.0f))
        error = "nearClipPlane must be above 0";
    else if (!(farClipPlane > nearClipPlane))
        error = "farClipPlane must be beyond nearClipPlane";
    else if (rect.width < 0.0f || rect.height < 0.0f)
        error = "rect must not have a negative size";
    else if (orthographic && !(orthographicSize > 0.0f))
        error = "orthographicSize must be above 0";
    else if (targetTextureSize.x < 0.0f || targetTextureSize.y < 0.0f || targetTextureSize.x > 4096.0f ||
             targetTextureSize.y > 4096.0f)
        error = "targetTextureSize must be 0 (the screen) or up to 4096 pixels a side";
    // The result is read from the string, so the caller has to pass it in empty; leftover text
    // would count as a failure.
    return error.empty();
}

Rect Camera::pixelRect() const {
    const float w =
        targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
    const float h =
        targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
    // The edges are clamped, not the size, so a rect hanging off the target loses the part
    // outside. With x = -0.25 and width = 0.5 the edges become 0 and 0.25, which is 200 pixels of
    // an 800-pixel target.
    const float x0 = Math::Clamp01(rect.x), y0 = Math::Clamp01(rect.y);
    const float x1 = Math::Clamp01(rect.x + rect.width), y1 = Math::Clamp01(rect.y + rect.height);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    // An empty rect gives 1, which keeps the projection free of a division by zero.
    return r.height > 0.0f && r.width > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // Normalized because the transpose below equals the inverse only for a pure rotation. The
    // transform's scale plays no part in the view.
    const glm::mat3 r = glm::mat3_cast(glm::normalize(t->rotation()));
    const glm::mat3 rt = glm::transpose(r);
    Matrix4 view(rt);
    // The inverse of rotate-then-move: turn the position back and negate it. An unrotated camera
    // at (0, 0, -10) gets the translation (0, 0, 10), so the world origin lands at z = 10, and at
    // -10 once mirrored.
    view[3] = Vector4(-(rt * t->position()), 1.0f);
    // Mirror Z: the world's forward becomes GL's -Z.
    view = glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * view;
    return view;
}

Matrix4 Camera::projectionMatrix() const {
    const float a = aspect();
    // orthographicSize is half the height of the view: size 5 with aspect 2 shows 20 by 10 units.
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                          nearClipPlane, farClipPlane);
    return glm::perspective(fieldOfView * Math::Deg2Rad, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 eye = worldToCameraMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = projectionMatrix() * eye;
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // x and y go from -1..1 to 0..1. z is the distance along the camera's forward in world units,
    // not a depth buffer value, and ViewportToEye expects the same.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -eye.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Rect r = pixelRect();
    return {r.width > 0.0f ? (s.x - r.x) / r.width : 0.0f, r.height > 0.0f ? (s.y - r.y) / r.height : 0.0f,
            s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// Undoes the projection by hand for a point v.z units ahead. In perspective the half height there
// is tan(fov / 2) * v.z: with 90 degrees, aspect 2 and v = (1, 0.5, 10) the result is (20, 0,
// -10). A v.z of 0 collapses every perspective point onto the camera.
Vector3 Camera::ViewportToEye(const Vector3& v) const {
    const float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    const float a = aspect();
    if (orthographic) return {nx * orthographicSize * a, ny * orthographicSize, -v.z};
    const float t = std::tan(fieldOfView * 0.5f * Math::Deg2Rad);
    return {nx * t * a * v.z, ny * t * v.z, -v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // The inverse view only rotates, mirrors and moves, so w stays 1 and needs no divide.
    const Vector4 world = glm::inverse(worldToCameraMatrix()) * Vector4(ViewportToEye(viewport), 1.0f);
    return Vector3(world);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    Ray ray;
    // Rays start on the near plane, not at the camera, and the z passed in is ignored.
    ray.origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) {
        ray.direction = transform()->forward();
    } else {
        // In perspective, two points at the same viewport position but one unit apart in depth lie
        // on one line through the camera, and that line is the ray. Orthographic rays are all
        // parallel to forward.
        const Vector3 far = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1.0f});
        ray.direction = Math::Normalized(far - ray.origin);
    }
    return ray;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
