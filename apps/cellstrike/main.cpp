// cellstrike: the game's executable. Reads the command line, sets up the log, the content, the
// player's store and the engine, loads the start scene and runs the frame loop — headless with a
// fixed frame time, or paced to real time.
#include <chrono>
#include <csignal>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "apps/cellstrike/options.h"
#include "apps/cellstrike/prefs_command.h"
#include "apps/cellstrike/script_runner.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/platform/paths.h"
#include "engine/prefs/prefs.h"
#include "engine/touchkit/touchkit.h"
#include "game/register_types.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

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
        return RunPrefsCommand(opt.prefsArgs, std::cout, std::cerr);
    }
    engine::Log::SetMinLevel(opt.logLevel);
    std::unique_ptr<engine::FileLogSink> fileSink;
    if (!opt.logFile.empty()) {
        fileSink = std::make_unique<engine::FileLogSink>(opt.logFile);
        if (!fileSink->IsOpen()) return Fail(2, "cannot write the log file '" + opt.logFile + "'");
        engine::Log::AddSink(fileSink.get());
    }

    const std::filesystem::path contentDir =
        opt.contentDir.empty() ? engine::platform::FindContentRoot() : std::filesystem::path(opt.contentDir);
    if (contentDir.empty()) return Fail(1, "no content found next to the binary; pass --content DIR");
    engine::Content content(std::make_shared<engine::DirectoryAssetSource>(contentDir));
    if (!content.ok()) return Fail(opt.contentDir.empty() ? 1 : 2, "content in '" + contentDir.string() + "': " + content.buildListError());
    if (!opt.scene.empty() && content.BuildIndexOf(opt.scene) < 0)
        return Fail(2, "--scene: no scene \"" + opt.scene + "\" in the build list");

    app::ScriptRunner script;
    if (!opt.script.empty()) {
        auto text = ReadFile(opt.script);
        if (!text) return Fail(2, "cannot read the script '" + opt.script + "'");
        engine::RegisterCoreTypes();
        game::RegisterGameTypes();
        if (!script.Load(*text, opt.script, error)) return Fail(2, error);
    }

    const std::filesystem::path prefsPath = opt.prefsPath.empty() ? engine::DefaultStorePath() : std::filesystem::path(opt.prefsPath);
    auto prefs = engine::PrefsStore::Open(prefsPath);
    engine::Prefs::Bind(prefs.get());
    engine::ContentLibrary::Bind(&content);

    int exitCode = 0;
    {
        engine::EngineSettings settings;
        settings.headless = opt.headless;
        settings.seed = opt.seed;
        engine::Engine eng(settings);
        game::RegisterGameTypes();
        eng.world().SetSceneSource(&content);

        // Input: the named table, fed by the devices and by the script, folded once per frame.
        engine::InputSystem input;
        engine::InputModule inputModule(input);
        const auto table = content.assets().ReadText("input.json");
        if (!table) return Fail(1, "content in '" + contentDir.string() + "' has no input.json");
        if (!input.LoadTable(*table, error)) return Fail(1, error);
        input.SetMouseActsAsTouch(true);
        script.SetInputSink([&input](const app::InputStep& step) {
            switch (step.kind) {
                case app::InputStep::Kind::Key: input.KeyEvent(step.name, step.down); break;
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
        eng.AddModule(&inputModule);
        engine::TouchKitModule touchKit;  // after input: the controls read this frame's touches
        eng.AddModule(&touchKit);

        // Sound: the device when there is one, else (and always headless) the loopback mix, whose
        // rendered samples drive the audio clock deterministically.
        engine::RegisterAudioTypes();
        engine::AudioModule audio(opt.headless, content.sharedAssets());
        eng.AddModule(&audio);

        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        engine::Log::Info("Cellstrike ", CELLSTRIKE_VERSION, " (", opt.headless ? "headless" : "paced", "), content ",
                          contentDir.string(), ", progress ", prefs->IsInMemory() ? "in memory" : prefsPath.string());
        if (!opt.headless) engine::Log::Info("this build has no window yet: the game runs headless in real time");

        const std::string start = opt.scene.empty() ? content.SceneNameAt(0) : opt.scene;
        if (!eng.world().LoadSceneNow(start)) {
            exitCode = 1;
        } else {
            int64_t frameLimit = -1;
            if (opt.frames) frameLimit = *opt.frames;
            if (opt.seconds)
                frameLimit = static_cast<int64_t>(std::ceil(*opt.seconds / settings.fixedFrameTime - 1e-6));
            using clock = std::chrono::steady_clock;
            auto next = clock::now();
            const auto frameLength = std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(settings.fixedFrameTime));
            for (int64_t f = 0; (frameLimit < 0 || f < frameLimit) && !eng.QuitRequested() && !gStop; ++f) {
                eng.Frame();
                if (!opt.headless) {
                    next += frameLength;
                    std::this_thread::sleep_until(next);
                }
            }
            exitCode = eng.ExitCode();
        }
    }
    engine::ContentLibrary::Bind(nullptr);
    engine::Prefs::Bind(nullptr);
    engine::Log::RemoveSink(&stderrSink);
    if (fileSink) engine::Log::RemoveSink(fileSink.get());
    return exitCode;
}
