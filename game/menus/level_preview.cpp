// LevelPreview: see level_preview.h.
#include "game/menus/level_preview.h"

#include <cmath>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/common/mission_table.h"
#include "game/menus/scenery_copy.h"

namespace game {

using nlohmann::json;

namespace {

// The view: above and behind the player's start, looking across the level toward its middle.
constexpr float kEyeHeight = 14.0f;
// Measured along the ground, opposite to the view direction, while kLookAhead is measured along it
// from the same start point.
constexpr float kEyeBack = 12.0f;
constexpr float kLookAhead = 30.0f;
constexpr float kFieldOfView = 55.0f;
// The copy is removed once the renderer has drawn it; a headless run draws only when it takes a
// screenshot, so the copy waits for that.
constexpr int kDrawsBeforeTearDown = 1;

// Shared by all LevelPreview instances. The map holds shared pointers, so a picture outlives the
// preview that drew it and can be shown again when the page is reopened.
std::unordered_map<uint64_t, std::shared_ptr<engine::Texture>>& Pictures() {
    static std::unordered_map<uint64_t, std::shared_ptr<engine::Texture>> pictures;
    return pictures;
}
int gDrawCount = 0;

// The content read here is raw: a value of the wrong type reads as absent instead of throwing.
bool NameIs(const json& o, std::string_view name) {
    const auto it = o.find("name");
    return it != o.end() && it->is_string() && it->get_ref<const std::string&>() == name;
}

// Looks at direct children only and returns the first with the name. Scenes list their content
// under "objects" and nested objects use "children"; when both keys are present, "objects" is
// used. The returned pointer points into `parent`, so that JSON must outlive it and stay
// unmodified.
const json* Child(const json& parent, std::string_view name) {
    const json* list = nullptr;
    if (parent.is_object() && parent.contains("children")) list = &parent["children"];
    if (parent.is_object() && parent.contains("objects")) list = &parent["objects"];
    if (!list || !list->is_array()) return nullptr;
    for (const json& o : *list)
        if (o.is_object() && NameIs(o, name)) return &o;
    return nullptr;
}

// The middle of everything drawn under `root`.
engine::Vector3 CentreOf(engine::GameObject* root) {
    std::vector<engine::MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers);
    // Without this the inverted starting bounds below would survive and give a meaningless middle.
    if (renderers.empty()) return root->transform()->position();
    // Starts inside out, so the first renderer's box replaces both corners. Boxes spanning 0 to 10
    // and 20 to 30 on an axis give lo 0, hi 30 and a middle of 15. This is the middle of the
    // combined box, not an average weighted by the number of renderers.
    engine::Vector3 lo(1e9f), hi(-1e9f);
    for (engine::MeshRenderer* r : renderers) {
        engine::Vector3 c, e;
        r->GetWorldBounds(c, e);
        lo = glm::min(lo, c - e);
        hi = glm::max(hi, c + e);
    }
    return (lo + hi) * 0.5f;
}

// The horizon colour of the level's atmosphere, where the copy has one.
engine::Color SkyColourOf(const json& look) {
    // The fallback when no RenderSettings with a horizon colour is found. Only components directly
    // on the stage's children are searched, and a later match overwrites an earlier one.
    engine::Color sky{0.66f, 0.72f, 0.80f, 1.0f};
    if (!look.is_object() || !look.contains("children") || !look["children"].is_array()) return sky;
    for (const json& child : look["children"]) {
        if (!child.is_object() || !child.contains("components") || !child["components"].is_array()) continue;
        for (const json& c : child["components"])
            if (c.is_object() && c.contains("type") && c["type"] == "RenderSettings" &&
                c.contains("skyHorizonColor")) {
                engine::FieldCodec<engine::Color>::Read(c["skyHorizonColor"], sky, nullptr, nullptr);
                sky.a = 1.0f;
            }
    }
    return sky;
}

}  // namespace

CS_DEFINE_TYPE(LevelPreview, engine::Behaviour)
void LevelPreview::Reflect(engine::TypeBuilder<LevelPreview>& t) {
    t.Field("target", &LevelPreview::target)
        .Field("pictureSize", &LevelPreview::pictureSize)
        .Field("layer", &LevelPreview::layer);
}

// Counts pictures set up by Show, so a picture taken from the cache does not raise it.
int LevelPreview::DrawCount() {
    return gDrawCount;
}

// Reads the scene, assembles the content to draw, then looks for a finished picture by hash. Only
// on a miss does it build a stage with its own camera, which Update removes after the draw. Each
// return of false happens before the image or the current stage is touched.
bool LevelPreview::Show(int mission) {
    engine::Image* image = target.Get();
    if (!image) return false;
    const std::string& sceneName = Missions::SceneFor(mission);
    const std::optional<json> scene = SceneryCopy::ReadContent("scenes/" + sceneName + ".json");
    if (!scene) return false;
    const json* levels = Child(*scene, "Levels");
    const json* level = levels ? Child(*levels, "Level" + std::to_string(mission)) : nullptr;
    if (!level) {
        engine::Log::Warning("level preview: scene \"", sceneName, "\" has no Levels/Level", mission);
        return false;
    }
    // A made-up root that holds the level and, where the scene has one, its Environment. The same
    // JSON is hashed, built and searched for the sky colour, so all three agree on the content.
    json look = json::object();
    look["name"] = "PreviewStage";
    look["children"] = json::array({SceneryCopy::Expand(*level)});
    // A level may be stored inactive in its scene; the copy has to be active to be drawn.
    look["children"][0]["active"] = true;
    if (const json* environment = Child(*scene, "Environment")) look["children"].push_back(*environment);
    // The player's start may stand in a prefab the scene places (the shared mission set-up).
    json roots = json::object();
    roots["objects"] = json::array();
    if (scene->contains("objects") && (*scene)["objects"].is_array())
        for (const json& o : (*scene)["objects"]) roots["objects"].push_back(SceneryCopy::Expand(o));
    engine::Vector3 start(0.0f);
    const json* starts = SceneryCopy::FindNamed(roots, "PlayerPositions", &start);
    // Begins as the PlayerPositions result, and is adopted only if this mission's own "Start"
    // entry is found. Mission 3 looks for "Start3" and otherwise keeps the group's position.
    engine::Vector3 startAt = start;
    if (starts && SceneryCopy::FindNamed(*starts, "Start" + std::to_string(mission), &startAt))
        start = startAt;
    // The start's x and z are hashed with the look because the camera is placed from them: moving
    // the start changes the picture even when the level content is the same.
    const uint64_t hash = SceneryCopy::Hash(look.dump() + std::to_string(start.x) + std::to_string(start.z));

    if (auto it = Pictures().find(hash); it != Pictures().end()) {
        image->runtimeTexture = it->second;
        shownHash_ = hash;
        return true;
    }
    // Tested after the cache and before anything is built, so a run without a renderer creates no
    // stage that would wait for a draw.
    if (!engine::RenderModule::Current()) return false;

    // An earlier mission's stage may still be waiting for its draw. stage_ and drawPass_ hold one
    // stage at a time, so it must go before they are overwritten.
    TearDownStage();
    engine::Transform* stageRoot = SceneryCopy::Build(look, nullptr, layer);
    // The page's own light and atmosphere stay out: only the copy's environment lights the copy.
    engine::GameObject* stage = stageRoot->gameObject();
    stage_ = stage;
    auto texture =
        engine::Texture::CreateRenderTarget(static_cast<int>(pictureSize.x), static_cast<int>(pictureSize.y));
    texture->filter = engine::TextureFilter::Bilinear;
    texture->wrap = engine::TextureWrap::Clamp;
    engine::GameObject* eye = engine::GameObject::Create("PreviewCamera");
    eye->SetLayer(layer);
    eye->transform()->SetParent(stageRoot, false);
    const engine::Vector3 centre = CentreOf(stage);
    engine::Vector3 toward = centre - start;
    // Only the ground direction matters; a tall level must not tilt the line the eye is moved back
    // along.
    toward.y = 0.0f;
    // When the middle lies within one unit of the start there is no useful direction, and
    // normalizing a zero vector would fail, so the view falls back to +Z.
    toward = glm::length(toward) > 1.0f ? glm::normalize(toward) : engine::Vector3(0.0f, 0.0f, 1.0f);
    // With the start at the origin and the level toward +Z, the eye stands at (0, 14, -12) and
    // looks at (0, 0, 30).
    eye->transform()->SetPosition(start - toward * kEyeBack + engine::Vector3(0.0f, kEyeHeight, 0.0f));
    eye->transform()->LookAt(start + toward * kLookAhead);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->fieldOfView = kFieldOfView;
    // One bit for the copy's layer, the default 30 giving 1 << 30, so this camera draws the copy
    // and not the page's objects on other layers.
    camera->cullingMask = 1 << layer;
    camera->depth = -10.0f;
    camera->targetTexture = texture;
    camera->targetTextureSize = pictureSize;
    // The picture is shown over the page with blending: clear it opaque, in the level's sky colour.
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = SkyColourOf(look);
    drawsSeen_ = 0;
    // The callback captures this component, so the pass has to be removed before the component
    // goes; OnDestroy does that through TearDownStage. The counter is reset first so draws of an
    // earlier stage do not count for this one.
    if (engine::RenderModule* render = engine::RenderModule::Current())
        drawPass_ = render->AddOverlayPass([this](const engine::RenderContext&) { ++drawsSeen_; });

    // Cached before it has been drawn: the image and the cache share the same texture, and the
    // camera fills it when the renderer next runs.
    Pictures()[hash] = texture;
    ++gDrawCount;
    image->runtimeTexture = texture;
    shownHash_ = hash;
    return true;
}

void LevelPreview::Update() {
    if (!stage_.Get()) return;
    // Waits for the counted draw; removing the stage sooner would take the camera away before it
    // had filled the texture.
    if (drawsSeen_ >= kDrawsBeforeTearDown) TearDownStage();
}

void LevelPreview::OnDestroy() {
    TearDownStage();
}

// Also called when there is no stage, from Show and OnDestroy, so both parts are tested. Resetting
// stage_ and drawPass_ makes a second call do nothing. The finished texture stays in the cache.
void LevelPreview::TearDownStage() {
    if (engine::GameObject* stage = stage_.Get()) engine::Destroy(stage);
    stage_ = {};
    if (drawPass_ >= 0)
        if (engine::RenderModule* render = engine::RenderModule::Current())
            render->RemoveOverlayPass(drawPass_);
    drawPass_ = -1;
}

}  // namespace game
