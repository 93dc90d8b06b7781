// Soak: a mission played by script for many minutes of game time, headless, in process. Built for the
// sanitizer preset: any report fails the run there; here the resident set is watched, and growing by
// more than 5 % after the first minute (leaks that the sanitizers cannot see, such as caches and
// pools that never stop filling) fails it.
//
//   cs_soak --content DIR --minutes 10
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/cellstrike/script_runner.h"
#include "engine/core/world.h"
#include "tests/fuzz/game_rig.h"

namespace {

constexpr double kAllowedGrowth = 0.05;
constexpr int kFramesPerSecond = 60;
constexpr int kCycleSeconds = 6;  // one round of the scripted play

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Walk, look round, fire, jump, crouch, heal: one cycle of play, repeated for the whole run.
std::string PlayScript(int minutes) {
    std::ostringstream s;
    s << "[";
    const char* sep = "";
    const auto step = [&](double at, const std::string& body) {
        s << sep << "{\"at\": " << at << ", " << body << "}";
        sep = ",\n";
    };
    for (int t = 1; t < minutes * 60; t += kCycleSeconds) {
        step(t, R"("key": "W", "down": true)");
        step(t + 2.0, R"("key": "W", "down": false)");
        step(t + 0.5, R"("touch": {"id": 1, "phase": "began", "x": 0.7, "y": 0.5})");
        step(t + 1.0, R"("touch": {"id": 1, "phase": "moved", "x": 0.8, "y": 0.5})");
        step(t + 1.5, R"("touch": {"id": 1, "phase": "ended", "x": 0.8, "y": 0.5})");
        step(t + 2.5, R"("button": "Fire", "down": true)");
        step(t + 3.5, R"("button": "Fire", "down": false)");
        step(t + 4.0, R"("key": "Space", "down": true)");
        step(t + 4.1, R"("key": "Space", "down": false)");
        step(t + 4.5, R"("key": "C", "down": true)");
        step(t + 5.0, R"("key": "C", "down": false)");
        step(t + 5.5, R"("set": "FPSPlayer.hitPoints", "value": 100)");
    }
    s << "]";
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path content;
    int minutes = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--content") content = argv[i + 1];
        else if (a == "--minutes") minutes = std::stoi(argv[i + 1]);
    }
    if (content.empty() || minutes < 2) {
        std::cerr << "usage: cs_soak --content DIR [--minutes N (2 or more)]\n";
        return 2;
    }
    // Warnings and errors show; the game's chatter would only slow the run.
    engine::StreamLogSink errors(stderr);
    engine::Log::AddSink(&errors);
    engine::Log::SetMinLevel(engine::LogLevel::Warning);
    const auto navCache = std::filesystem::temp_directory_path() / ("cs-soak-nav-" + std::to_string(::getpid()));
    auto assets = std::make_shared<fuzz::OverlayAssets>(content);
    fuzz::GameRig rig({.contentDir = content, .navCacheDir = navCache}, assets);
    if (!rig.ok()) return std::cerr << "cs_soak: " << rig.error() << "\n", 1;
    rig.prefs().SetInt("SelectedLevel", 1);
    rig.prefs().SetInt("LevelsUnlocked", 1);
    app::ScriptRunner script;
    std::string error;
    if (!script.Load(PlayScript(minutes), "soak.json", error, app::ScriptVocabulary::ForInputTable(*assets->ReadText("input.json"))))
        return std::cerr << "cs_soak: " << error << "\n", 1;
    script.SetInputSink([&rig](const app::InputStep& step) { rig.Press(step); });
    script.Attach(&rig.engine());
    rig.engine().AddModule(&script);

    if (!rig.LoadScene("Theme1")) return 1;
    long baseline = 0, peak = 0;
    int restarts = 0;
    for (int second = 0; second < minutes * 60; ++second) {
        rig.Step(kFramesPerSecond);
        // A mission that ends (won, or lost between heals) is started again: loads are soaked too.
        if (rig.engine().world().ActiveScene().name != "Theme1") {
            ++restarts;
            if (!rig.LoadScene("Theme1")) return 1;
        }
        const long rss = ResidentKiB();
        if (second == 60) baseline = rss;
        if (second > 60) peak = std::max(peak, rss);
    }
    rig.engine().RemoveModule(&script);
    engine::Log::RemoveSink(&errors);
    std::error_code ec;
    std::filesystem::remove_all(navCache, ec);
    const double growth = baseline > 0 ? static_cast<double>(peak - baseline) / static_cast<double>(baseline) : 0.0;
    std::printf("cs_soak: %lld frames, %d mission restarts, ", static_cast<long long>(rig.engine().world().clock().frameCount),
                restarts);
    std::printf("%d minutes of game time, resident %ld KiB after the first minute, peak %ld KiB after (%+.1f %%)\n",
                minutes, baseline, peak, growth * 100.0);
    if (script.Failed()) return std::cerr << "cs_soak: the scripted play failed\n", 1;
    return growth > kAllowedGrowth ? 1 : 0;
}
