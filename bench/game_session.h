// A game put together as the app runs it, for the benchmarks that measure whole frames: the
// installed content, an engine with every module a headless run drives (input, widgets, touch
// controls, physics, navigation, animation, tweens, sound) plus the renderer when given a window,
// and progress kept in memory. The modules leave in the reverse order they came when it goes.
//
//     bench::GameSession session;  // headless
//     if (!session.ok()) return state.SkipWithError(session.error().c_str());
//     session.prefs().SetInt("SelectedLevel", 3);
//     session.engine().world().LoadSceneNow("Theme3");
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/set_field.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/nav/physics_geometry_source.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/touchkit/touchkit.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/enemies/ai.h"
#include "game/enemies/character_damage.h"
#include "game/player/fps_player.h"
#include "game/register_types.h"

namespace bench {

class GameSession {
public:
    // Headless without a window; with one, the renderer draws into it.
    explicit GameSession(engine::platform::Window* window = nullptr)
        : content_(std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot())) {
        const auto table = content_.assets().ReadText("input.json");
        if (!content_.ok() || !table) {
            error_ = "no content next to the benchmark";
            return;
        }
        engine::Log::SetMinLevel(engine::LogLevel::Error);
        engine::EngineSettings settings;
        settings.headless = window == nullptr;
        engine_ = std::make_unique<engine::Engine>(settings);
        engine::RegisterCoreTypes();
        game::RegisterGameTypes();
        engine_->world().SetSceneSource(&content_);
        engine::ContentLibrary::Bind(&content_);
        prefs_ = engine::PrefsStore::OpenInMemory();
        engine::Prefs::Bind(prefs_.get());
        std::string tableError;
        input_.LoadTable(*table, tableError);

        inputModule_ = std::make_unique<engine::InputModule>(input_);
        ui_ = std::make_unique<engine::UiModule>();
        touchKit_ = std::make_unique<engine::TouchKitModule>();
        physics_ = std::make_unique<engine::PhysicsModule>();
        nav_ = std::make_unique<engine::NavModule>(
            engine::NavSettings{.geometry = engine::MakePhysicsNavGeometrySource()});
        animation_ = std::make_unique<engine::AnimationModule>();
        tweens_ = std::make_unique<engine::TweenModule>();
        audio_ = std::make_unique<engine::AudioModule>(true, content_.sharedAssets());
        modules_ = {inputModule_.get(), ui_.get(),        touchKit_.get(), physics_.get(),
                    nav_.get(),         animation_.get(), tweens_.get(),   audio_.get()};
        if (window) {
            render_ = std::make_unique<engine::RenderModule>(*window);
            modules_.push_back(render_.get());
        }
        for (engine::EngineModule* m : modules_) engine_->AddModule(m);
    }

    ~GameSession() {
        if (!engine_) return;
        for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) engine_->RemoveModule(*it);
        engine::Prefs::Bind(nullptr);
        engine::ContentLibrary::Bind(nullptr);
        engine::Log::SetMinLevel(engine::LogLevel::Info);
    }

    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    engine::Engine& engine() { return *engine_; }
    engine::World& world() { return engine_->world(); }
    engine::Content& content() { return content_; }
    engine::PrefsStore& prefs() { return *prefs_; }
    engine::InputSystem& input() { return input_; }
    engine::RenderModule* render() { return render_.get(); }  // null when headless

private:
    std::string error_;
    engine::Content content_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::PrefsStore> prefs_;
    engine::InputSystem input_;
    std::unique_ptr<engine::InputModule> inputModule_;
    std::unique_ptr<engine::UiModule> ui_;
    std::unique_ptr<engine::TouchKitModule> touchKit_;
    std::unique_ptr<engine::PhysicsModule> physics_;
    std::unique_ptr<engine::NavModule> nav_;
    std::unique_ptr<engine::AnimationModule> animation_;
    std::unique_ptr<engine::TweenModule> tweens_;
    std::unique_ptr<engine::AudioModule> audio_;
    std::unique_ptr<engine::RenderModule> render_;
    std::vector<engine::EngineModule*> modules_;
};

// An NPC joined to a mission level's own, in the level's frame (the player starts at the origin
// facing +z).
struct ExtraNpc {
    const char* prefab;
    engine::Vector3 position;
    int faction;
};

// Mission 3 (the alien hive) loaded, `extras` joined to its NPCs, and nobody able to die: a death
// thins the fight and the fourth one ends the mission. Returns how many NPCs fight, or 0 with
// `error` saying why.
inline int StartHiveFight(GameSession& session, std::span<const ExtraNpc> extras, std::string& error) {
    session.prefs().SetInt("SelectedLevel", 3);
    session.prefs().SetInt("LevelsUnlocked", 3);
    engine::World& world = session.world();
    if (!world.LoadSceneNow("Theme3")) {
        error = "Theme3 did not load";
        return 0;
    }
    session.engine().Frame();
    engine::GameObject* level = world.FindByPath("Levels/Level3/Mission3/Enemies");
    if (!level) {
        error = "mission 3 has no Enemies group";
        return 0;
    }
    for (const ExtraNpc& x : extras) {
        engine::GameObject* npc = session.content().InstantiatePrefab(x.prefab, level);
        if (!npc) {
            error = std::string("the NPC prefab ") + x.prefab + " did not instantiate";
            return 0;
        }
        npc->transform()->SetLocalPosition(x.position);
        npc->GetComponent<game::AI>()->combat.factionNum = x.faction;
    }
    std::vector<engine::Component*> found;
    world.FindObjectsOfType(game::CharacterDamage::StaticType(), found);
    for (engine::Component* c : found) SetField(*static_cast<game::CharacterDamage*>(c), "hitPoints", 1e9f);
    if (auto* vitals = game::FPSPlayer::instance.Get()) {
        vitals->vitals.maximumHitPoints = 1e9f;
        vitals->Revive(1e9f);
    }
    return static_cast<int>(found.size());
}

}  // namespace bench
