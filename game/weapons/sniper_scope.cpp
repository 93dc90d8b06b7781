// SniperScope: the telescopic sight's overlay (see sniper_scope.h).
#include "game/weapons/sniper_scope.h"

#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/render.h"
#include "game/player/fps_player.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace {
using engine::Color;
using engine::Rect;
using engine::Vector2;

// Segments of the field's circle: smooth at a phone's resolution.
constexpr int kSegments = 96;
// The surround's ring reaches this far out (times the radius), past the corners of the field's square.
constexpr float kSurroundReach = 1.5f;
// Under the HUD (the UI draws at 100), over the 3D view.
constexpr int kOverlayOrder = 50;
// Reticle, in shares of the radius: the thin cross, the thick posts from the edge, the centre gap.
constexpr float kThinLine = 0.004f;
constexpr float kPostWidth = 0.018f;
constexpr float kPostStart = 0.45f;
constexpr float kCentreGap = 0.035f;
constexpr float kCentreDot = 0.008f;
// Range marks on the lower thin line.
constexpr int kMarks = 4;
constexpr float kMarkSpacing = 0.08f;
constexpr float kMarkWidth = 0.05f;

// A ring of quads between two radii, each edge with its own colour.
template <size_t N>
struct Ring {
    std::array<engine::Vertex2D, 2 * N> vertices;
    std::array<uint16_t, 6 * N> indices;

    void Build(Vector2 centre, float inner, float outer, Color innerColor, Color outerColor) {
        for (size_t i = 0; i < N; ++i) {
            const float a = static_cast<float>(i) / static_cast<float>(N) * 2.0f * engine::Math::PI;
            const Vector2 dir(std::cos(a), std::sin(a));
            vertices[2 * i] = {centre + dir * inner, {0, 0}, innerColor};
            vertices[2 * i + 1] = {centre + dir * outer, {0, 0}, outerColor};
            const auto i0 = static_cast<uint16_t>(2 * i), o0 = static_cast<uint16_t>(2 * i + 1);
            const auto i1 = static_cast<uint16_t>(2 * ((i + 1) % N)),
                       o1 = static_cast<uint16_t>(2 * ((i + 1) % N) + 1);
            const std::array<uint16_t, 6> quad{i0, o0, o1, i0, o1, i1};
            std::copy(quad.begin(), quad.end(), indices.begin() + static_cast<std::ptrdiff_t>(6 * i));
        }
    }
};
}  // namespace

CS_DEFINE_TYPE(SniperScope, engine::Behaviour)
void SniperScope::Reflect(engine::TypeBuilder<SniperScope>& t) {
    t.Field("scopeRadius", &SniperScope::scopeRadius)
        .Field("showWithinFov", &SniperScope::showWithinFov)
        .Field("edgeSoftness", &SniperScope::edgeSoftness)
        .Field("reticleColor", &SniperScope::reticleColor)
        .Field("centreColor", &SniperScope::centreColor);
}

void SniperScope::Start() {
    weapon_ = gameObject()->GetComponent<WeaponBehavior>();
    std::vector<engine::MeshRenderer*> found;
    gameObject()->GetComponentsInChildren(found, true);
    model_.assign(found.begin(), found.end());
    hidden_.reserve(model_.size());
}

void SniperScope::OnEnable() {
    Connect();
}

void SniperScope::OnDisable() {
    SetScoped(false);
    Disconnect();
}

void SniperScope::OnDestroy() {
    Disconnect();
}

void SniperScope::Connect() {
    engine::RenderModule* render = engine::RenderModule::Current();
    if (render == render_ && pass_ >= 0) return;
    Disconnect();
    render_ = render;
    if (!render_) return;
    pass_ = render_->AddOverlayPass(
        [this](const engine::RenderContext& context) {
            if (scoped_) Draw(context.canvas, context.width, context.height);
        },
        kOverlayOrder);
}

void SniperScope::Disconnect() {
    if (render_ && pass_ >= 0 && engine::RenderModule::Current() == render_)
        render_->RemoveOverlayPass(pass_);
    render_ = nullptr;
    pass_ = -1;
}

bool SniperScope::ShouldShow() const {
    const WeaponBehavior* weapon = weapon_.Get();
    const FPSPlayer* player = FPSPlayer::instance.Get();
    const engine::Camera* view = engine::Camera::main();
    if (!weapon || !player || !view || !player->Zoomed()) return false;
    // The sights are up once the view has all but reached the weapon's zoom: not while the weapon is
    // still being drawn or reloaded, when the aiming component keeps the wider view.
    return view->fieldOfView <= weapon->FeelFields().zoomFOV + showWithinFov;
}

void SniperScope::LateUpdate() {
    if (pass_ < 0 || render_ != engine::RenderModule::Current()) Connect();
    SetScoped(ShouldShow());
}

void SniperScope::SetScoped(bool scoped) {
    if (scoped == scoped_) return;
    scoped_ = scoped;
    if (scoped) {
        hidden_.clear();
        for (const engine::Ref<engine::MeshRenderer>& ref : model_) {
            engine::MeshRenderer* r = ref.Get();
            if (!r || !r->enabled()) continue;
            r->SetEnabled(false);
            hidden_.push_back(ref);
        }
        return;
    }
    for (const engine::Ref<engine::MeshRenderer>& ref : hidden_)
        if (engine::MeshRenderer* r = ref.Get()) r->SetEnabled(true);
    hidden_.clear();
}

void SniperScope::Draw(engine::Canvas2D& canvas, int width, int height) const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float r = scopeRadius * h;
    const Vector2 c(w * 0.5f, h * 0.5f);
    const Color black = Color::Black();

    // The surround: beyond the field's square, plain rectangles; inside it, a ring past its corners.
    const float side = r * kSurroundReach;
    canvas.DrawRect({0, 0, c.x - side, h}, black);
    canvas.DrawRect({c.x + side, 0, w - (c.x + side), h}, black);
    canvas.DrawRect({c.x - side, c.y + side, 2 * side, h - (c.y + side)}, black);
    canvas.DrawRect({c.x - side, 0, 2 * side, c.y - side}, black);
    static Ring<kSegments> surround, edge;
    surround.Build(c, r, r * kSurroundReach * 1.42f, black, black);
    canvas.DrawTriangles(surround.vertices, surround.indices, nullptr);
    // The lens darkens toward its rim.
    edge.Build(c, r * (1.0f - edgeSoftness), r, Color(0, 0, 0, 0), black);
    canvas.DrawTriangles(edge.vertices, edge.indices, nullptr);

    // The reticle: a thin cross with a gap at the centre, thick posts from the rim, range marks below.
    const float thin = std::max(1.0f, kThinLine * r), post = std::max(2.0f, kPostWidth * r);
    const float gap = kCentreGap * r, postStart = kPostStart * r;
    canvas.DrawRect({c.x - r, c.y - thin * 0.5f, r - gap, thin}, reticleColor);
    canvas.DrawRect({c.x + gap, c.y - thin * 0.5f, r - gap, thin}, reticleColor);
    canvas.DrawRect({c.x - thin * 0.5f, c.y - r, thin, r - gap}, reticleColor);
    canvas.DrawRect({c.x - thin * 0.5f, c.y + gap, thin, r - gap}, reticleColor);
    canvas.DrawRect({c.x - r, c.y - post * 0.5f, r - postStart, post}, reticleColor);
    canvas.DrawRect({c.x + postStart, c.y - post * 0.5f, r - postStart, post}, reticleColor);
    canvas.DrawRect({c.x - post * 0.5f, c.y - r, post, r - postStart}, reticleColor);
    for (int i = 1; i <= kMarks; ++i) {
        const float y = c.y - static_cast<float>(i) * kMarkSpacing * r;
        const float mark = kMarkWidth * r * (i % 2 == 0 ? 1.0f : 0.6f);
        canvas.DrawRect({c.x - mark * 0.5f, y - thin * 0.5f, mark, thin}, reticleColor);
    }
    const float dot = std::max(2.0f, kCentreDot * r);
    canvas.DrawRect({c.x - dot * 0.5f, c.y - dot * 0.5f, dot, dot}, centreColor);
}

}  // namespace game
