// cellstrike: the game's executable. Reads the command line, sets up the log, the content, the
// player's store and the engine with its modules, loads the start scene and runs the frame loop:
// headless with a fixed frame time, or in a window paced by the display.
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "apps/cellstrike/mouse_capture.h"
#include "apps/cellstrike/options.h"
#include "apps/cellstrike/platform_bridge.h"
#include "apps/cellstrike/prefs_command.h"
#include "apps/cellstrike/script_runner.h"
#include "engine/ads/ads_module.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/nav/physics_geometry_source.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/platform/window_module.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/touchkit/touchkit.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/common/mission_table.h"
#include "game/mission/fps_hud.h"
#include "game/mission/game_manager.h"
#include "game/register_types.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// The ad environment of a run without --ads: every network fills.
constexpr const char* kDefaultAdsFile = "all-fill.json";

int Fail(int code, const std::string& message) {
    std::cerr << "cellstrike: " << message << "\n";
    return code;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game registers its own types and the engine types its content names.
void RegisterAllTypes() {
    engine::RegisterCoreTypes();
    game::RegisterGameTypes();
}

// Everything after the command line: one run of the game. Returns the exit status.
int Run(const app::Options& opt) {
    std::string error;
    const std::filesystem::path contentDir =
        opt.contentDir.empty() ? engine::platform::FindContentRoot() : std::filesystem::path(opt.contentDir);
    if (contentDir.empty()) return Fail(1, "no content found next to the binary; pass --content DIR");
    engine::Content content(std::make_shared<engine::DirectoryAssetSource>(contentDir));
    if (!content.ok())
        return Fail(opt.contentDir.empty() ? 1 : 2, "content in '" + contentDir.string() + "': " + content.buildListError());
    if (!opt.scene.empty() && content.BuildIndexOf(opt.scene) < 0)
        return Fail(2, "--scene: no scene \"" + opt.scene + "\" in the build list");
    const auto table = content.assets().ReadText("input.json");
    if (!table) return Fail(1, "content in '" + contentDir.string() + "' has no input.json");
    if (!game::Missions::Load(content, &error)) return Fail(1, "content in '" + contentDir.string() + "': " + error);

    // How the ad networks answer: the file named on the command line, else the content's default.
    engine::ads::AdsSettings adsSettings;
    {
        const std::string adsName = opt.adsFile.empty() ? "ads/" + std::string(kDefaultAdsFile) : opt.adsFile;
        const auto adsText = opt.adsFile.empty() ? content.assets().ReadText("ads/" + std::string(kDefaultAdsFile))
                                                 : ReadFile(opt.adsFile);
        if (!adsText) return Fail(opt.adsFile.empty() ? 1 : 2, "cannot read the ad environment '" + adsName + "'");
        if (!engine::ads::AdEnvironment::Parse(*adsText, adsSettings.environment, error))
            return Fail(opt.adsFile.empty() ? 1 : 2, "ad environment '" + adsName + "': " + error);
        adsSettings.seed = opt.seed;
        adsSettings.scriptedViewer = opt.headless;
    }

    app::ScriptRunner script;
    if (!opt.script.empty()) {
        auto text = ReadFile(opt.script);
        if (!text) return Fail(2, "cannot read the script '" + opt.script + "'");
        RegisterAllTypes();
        if (!script.Load(*text, opt.script, error, app::ScriptVocabulary::ForInputTable(*table))) return Fail(2, error);
    }

    // A window when playing; headless runs that need pixels get an offscreen GL context.
    const bool wantsPixels = !opt.headless || !opt.screenshot.empty() || opt.timedemo;
    std::unique_ptr<engine::platform::Window> window;
    if (wantsPixels) {
        engine::platform::WindowSettings ws;
        ws.offscreen = opt.headless;
        ws.fullscreen = opt.fullscreen;
        ws.width = opt.width;
        ws.height = opt.height;
        window = engine::platform::Window::Create(ws, &error);
        if (!window) return Fail(1, "no window: " + error);
    }

    const std::filesystem::path prefsPath = opt.prefsPath.empty() ? engine::DefaultStorePath() : std::filesystem::path(opt.prefsPath);
    auto prefs = engine::PrefsStore::Open(prefsPath);
    engine::Prefs::Bind(prefs.get());
    engine::ContentLibrary::Bind(&content);
    if (opt.mission && *opt.mission > game::Missions::Count()) {
        const int count = game::Missions::Count();
        engine::ContentLibrary::Bind(nullptr);
        engine::Prefs::Bind(nullptr);
        return Fail(2, "--mission: missions are 1 to " + std::to_string(count) + ", got " + std::to_string(*opt.mission));
    }
    if (opt.mission) {
        // The mission is chosen the way the selection page chooses it, then let through unlocked or not.
        prefs->SetInt("SelectedLevel", *opt.mission);
        game::GameManager::missionFromCommandLine = true;
    }

    int exitCode = 0;
    {
        engine::EngineSettings settings;
        settings.headless = opt.headless;
        settings.seed = opt.seed;
        engine::Engine eng(settings);
        RegisterAllTypes();
        eng.world().SetSceneSource(&content);

        // Frame phase 1, in order: the window's events, the script, then the fold into this frame's
        // input state, the widgets, then the touch controls reading what the widgets left.
        engine::InputSystem input;
        if (!input.LoadTable(*table, error)) return Fail(1, error);
        input.SetMouseActsAsTouch(true);
        // A desktop window is played with the keyboard and mouse until a finger says otherwise.
        if (!opt.headless) input.SetDeviceInUse(engine::InputDevice::Desktop);
        app::PlatformBridge bridge(input);
        std::unique_ptr<engine::platform::WindowModule> windowModule;
        std::unique_ptr<app::MouseCapture> mouseCapture;
        if (window && !opt.headless) {
            windowModule = std::make_unique<engine::platform::WindowModule>(*window);
            windowModule->AddListener(&bridge);
            eng.AddModule(windowModule.get());
        }
        mouseCapture = std::make_unique<app::MouseCapture>(opt.headless ? nullptr : window.get(), input);
        eng.AddModule(mouseCapture.get());
        if (window) input.SetScreenSize(window->drawableWidth(), window->drawableHeight());
        script.SetInputSink([&input](const app::InputStep& step) {
            switch (step.kind) {
                case app::InputStep::Kind::Key:
                    // A mouse button's name presses the mouse button, as the mouse itself does.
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
        });
        script.Attach(&eng);
        if (!opt.script.empty()) eng.AddModule(&script);
        engine::InputModule inputModule(input);
        eng.AddModule(&inputModule);
        // An ad card takes the input before the widgets and holds the game's frames while it shows.
        engine::ads::AdsModule ads(adsSettings);
        eng.AddModule(&ads);
        // Widgets take their fingers before the touch controls do: a press on a button is no look.
        engine::UiModule ui;
        eng.AddModule(&ui);
        engine::TouchKitModule touchKit;
        eng.AddModule(&touchKit);

        // Physics steps.
        engine::PhysicsModule physics;
        eng.AddModule(&physics);

        // Navigation: meshes baked from the static colliders, cached for the next load.
        engine::NavModule nav({.cacheDirectory = engine::DefaultNavCacheDirectory(),
                               .geometry = engine::MakePhysicsNavGeometrySource()});
        eng.AddModule(&nav);

        // Animation phase: clips, then tweens.
        engine::AnimationModule animation;
        eng.AddModule(&animation);
        engine::TweenModule tweens;
        eng.AddModule(&tweens);

        // Sound: the device when there is one, else (and always headless) the loopback mix, whose
        // rendered samples drive the audio clock deterministically.
        engine::AudioModule audio(opt.headless, content.sharedAssets());
        eng.AddModule(&audio);

        std::unique_ptr<engine::RenderModule> render;
        if (window) {
            render = std::make_unique<engine::RenderModule>(*window);
            eng.AddModule(render.get());
        }

        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        engine::Log::Info("Cellstrike ", CELLSTRIKE_VERSION, " (", opt.headless ? "headless" : "window", "), content ",
                          contentDir.string(), ", progress ", prefs->IsInMemory() ? "in memory" : prefsPath.string());

        const std::string start = opt.mission          ? game::Missions::SceneFor(*opt.mission)
                                  : opt.scene.empty() ? content.SceneNameAt(0)
                                                      : opt.scene;
        const bool started = eng.world().LoadSceneNow(start);
        if (started && opt.fps) game::FPSHUD::CreateReadout();
        if (!started) {
            exitCode = 1;
        } else if (opt.timedemo) {
            const engine::TimedemoResult r = engine::RunTimedemo(eng, *render, {});
            if (!r.ok) return Fail(1, "timedemo: " + r.error);
            std::cout << r.frames << " frames " << r.seconds << " seconds " << r.fps << " fps\n";
            engine::Log::Info("timedemo: ", r.frames, " frames, ", r.seconds, " s, ", r.fps, " fps, ",
                              r.averageDrawCalls, " draw calls a frame");
        } else {
            // Seconds of play in whole fixed frames.
            const auto framesIn = [&](double seconds) {
                return static_cast<int64_t>(std::ceil(seconds / settings.fixedFrameTime - 1e-6));
            };
            int64_t frameLimit = -1;
            if (opt.frames) frameLimit = *opt.frames;
            if (opt.seconds) frameLimit = framesIn(*opt.seconds);
            int64_t shotFrame = -1;
            if (!opt.screenshot.empty()) shotFrame = opt.screenshotAt ? framesIn(*opt.screenshotAt) : frameLimit;
            bool shotTaken = false;
            auto takeShot = [&] {
                shotTaken = true;
                if (!render || !render->SaveScreenshotPNG(opt.screenshot)) {
                    exitCode = 1;
                    engine::Log::Error("screenshot ", opt.screenshot, " could not be written");
                }
            };
            using clock = std::chrono::steady_clock;
            auto last = clock::now();
            for (int64_t f = 0; (frameLimit < 0 || f < frameLimit) && !eng.QuitRequested() && !gStop; ++f) {
                if (opt.headless) {
                    eng.Frame();
                } else {
                    // The display paces the loop (vsync); frames take their real length, capped.
                    const auto now = clock::now();
                    const float dt = std::chrono::duration<float>(now - last).count();
                    last = now;
                    eng.Frame(f == 0 ? settings.fixedFrameTime : std::min(dt, 0.1f));
                    input.SetScreenSize(window->drawableWidth(), window->drawableHeight());
                    if (!window->vsync()) std::this_thread::sleep_until(now + std::chrono::milliseconds(16));
                }
                if (f + 1 == shotFrame) takeShot();
            }
            if (!opt.screenshot.empty() && !shotTaken) takeShot();
            if (exitCode == 0) exitCode = eng.ExitCode();
        }
        if (windowModule) windowModule->RemoveListener(&bridge);
    }
    engine::ContentLibrary::Bind(nullptr);
    engine::Prefs::Bind(nullptr);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options opt;
    std::string error;
    if (!app::ParseOptions(argc, argv, opt, error)) return Fail(2, error);
    if (opt.help) {
        std::cout << app::UsageText();
        return 0;
    }
    if (opt.version) {
        std::cout << "cellstrike " << CELLSTRIKE_VERSION << "\n";
        return 0;
    }

    engine::StreamLogSink stderrSink(stderr);
    engine::Log::AddSink(&stderrSink);
    if (opt.prefsCommand) {
        engine::Log::SetMinLevel(engine::LogLevel::Warning);
        const int code = RunPrefsCommand(opt.prefsArgs, std::cout, std::cerr);
        engine::Log::RemoveSink(&stderrSink);
        return code;
    }
    engine::Log::SetMinLevel(opt.logLevel);
    std::unique_ptr<engine::FileLogSink> fileSink;
    if (!opt.logFile.empty()) {
        fileSink = std::make_unique<engine::FileLogSink>(opt.logFile);
        if (!fileSink->IsOpen()) return Fail(2, "cannot write the log file '" + opt.logFile + "'");
        engine::Log::AddSink(fileSink.get());
    }
    const int code = Run(opt);
    engine::Log::RemoveSink(&stderrSink);
    if (fileSink) engine::Log::RemoveSink(fileSink.get());
    return code;
}
