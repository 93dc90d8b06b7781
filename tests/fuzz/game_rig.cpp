// The headless game rig (see game_rig.h): the executable's module list, in the executable's order.
#include "tests/fuzz/game_rig.h"

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/services.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/nav/physics_geometry_source.h"
#include "engine/physics/physics.h"
#include "engine/platform/window_module.h"
#include "engine/touchkit/touchkit.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/common/mission_table.h"
#include "game/register_types.h"

namespace fuzz {

// Builds a headless game in process and drives it frame by frame. The overlay serves each content
// text from memory if it was replaced and from the folder otherwise, and the rig reads its tables
// through it. The rig's constructor binds preferences and content globally, then builds the engine
// and its modules, stopping at the first refusal with error_ set. After an early stop the engine
// or the modules may not exist, so ok() must be checked before stepping, loading a scene or
// feeding input. The destructor clears the global bindings whoever set them, so two rigs must not
// be alive together.
OverlayAssets::OverlayAssets(std::filesystem::path root) : base_(root), root_(base_.ResolvedRoot()) {}

void OverlayAssets::Replace(const std::string& path, std::string text) {
    // Another root: what the asset cache holds of the plain folder is not this content's.
    static int overlays = 0;
    // The counter is shared by all overlays in the process, so no two replacements get the same
    // root: the first ends in "#overlay1", the next in "#overlay2". The suffix is added to the
    // folder's root, not to root_, so suffixes do not pile up. A view obtained earlier from
    // ResolvedRoot() is invalid after this.
    root_ = std::string(base_.ResolvedRoot()) + "#overlay" + std::to_string(++overlays);
    replaced_[path] = std::move(text);
}

std::optional<std::string> OverlayAssets::ReadText(std::string_view path) const {
    if (const auto it = replaced_.find(path); it != replaced_.end()) return it->second;
    return base_.ReadText(path);
}
bool OverlayAssets::Exists(std::string_view path) const { return replaced_.count(path) > 0 || base_.Exists(path); }
// A replaced text has no file on disk, so the path is empty; the folder's path would lead a caller
// to the old content.
std::filesystem::path OverlayAssets::LocalPath(std::string_view path) const {
    return replaced_.count(path) > 0 ? std::filesystem::path() : base_.LocalPath(path);
}

void RegisterAllTypes() {
    engine::RegisterCoreTypes();
    game::RegisterGameTypes();
}

// input comes first because inputModule is initialised from it. nav and audio are pointers because
// they need the options and the content, which the rig's constructor supplies later.
struct GameRig::Modules {
    engine::InputSystem input;
    engine::InputModule inputModule{input};
    engine::UiModule ui;
    engine::TouchKitModule touchKit;
    engine::PhysicsModule physics;
    std::unique_ptr<engine::NavModule> nav;
    engine::AnimationModule animation;
    engine::TweenModule tweens;
    std::unique_ptr<engine::AudioModule> audio;
};

GameRig::GameRig(const RigOptions& options, std::shared_ptr<OverlayAssets> assets) {
    prefs_ = options.prefsFile.empty() ? engine::PrefsStore::OpenInMemory() : engine::PrefsStore::Open(options.prefsFile);
    engine::Prefs::Bind(prefs_.get());
    content_ = std::make_unique<engine::Content>(assets);
    engine::ContentLibrary::Bind(content_.get());
    if (!content_->ok()) {
        error_ = content_->buildListError();
        return;
    }
    if (!game::Missions::Load(*content_, &error_)) return;
    engine::EngineSettings settings;
    settings.headless = true;
    settings.seed = options.seed;
    engine_ = std::make_unique<engine::Engine>(settings);
    RegisterAllTypes();
    engine_->world().SetSceneSource(content_.get());
    modules_ = std::make_unique<Modules>();
    const auto table = assets->ReadText("input.json");
    if (!table || !modules_->input.LoadTable(*table, error_)) {
        // ok() looks only at error_, so a missing file needs a text of its own; a message from
        // LoadTable is kept.
        if (error_.empty()) error_ = "no input.json";
        return;
    }
    modules_->input.SetMouseActsAsTouch(true);
    modules_->nav = std::make_unique<engine::NavModule>(
        engine::NavSettings{.cacheDirectory = options.navCacheDir, .geometry = engine::MakePhysicsNavGeometrySource()});
    modules_->audio = std::make_unique<engine::AudioModule>(true, content_->sharedAssets());
    // The engine is handed plain pointers, in this order; modules_ remains the owner.
    for (engine::EngineModule* m : std::initializer_list<engine::EngineModule*>{
             &modules_->inputModule, &modules_->ui, &modules_->touchKit, &modules_->physics, modules_->nav.get(),
             &modules_->animation, &modules_->tweens, modules_->audio.get()})
        engine_->AddModule(m);
}

GameRig::~GameRig() {
    // As in the executable: the modules go before the engine that ran them.
    modules_.reset();
    engine_.reset();
    // content_ and prefs_ are members, destroyed only after this body, so both bindings are
    // cleared while their objects still exist.
    engine::ContentLibrary::Bind(nullptr);
    engine::Prefs::Bind(nullptr);
    // The next run starts from a clean service table, as each test does.
    engine::ResetServices();
}

void GameRig::Press(const app::InputStep& step) {
    engine::InputSystem& input = modules_->input;
    switch (step.kind) {
        case app::InputStep::Kind::Key:
            // Scripts name mouse buttons as keys too; a negative result means an ordinary key.
            if (const int button = engine::platform::MouseButtonOfKeyName(step.name); button >= 0)
                input.MouseButtonEvent(button, step.down);
            else
                input.KeyEvent(step.name, step.down);
            break;
        case app::InputStep::Kind::Button: input.NamedButtonEvent(step.name, step.down); break;
        case app::InputStep::Kind::Touch: {
            engine::TouchPhase phase = engine::TouchPhase::Began;
            engine::ParseTouchPhase(step.phase, phase);
            input.TouchEvent(step.touchId, phase, step.x, step.y);
            break;
        }
    }
}

bool GameRig::LoadScene(const std::string& name) { return engine_->world().LoadSceneNow(name); }

void GameRig::Step(int frames) {
    // Quit is tested before each frame, so a quit raised during one frame stops the rest, and a
    // rig that has already quit runs none.
    for (int i = 0; i < frames && !engine_->QuitRequested(); ++i) engine_->Frame();
}

}  // namespace fuzz
