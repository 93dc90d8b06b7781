// Command line of the cellstrike binary: GNU-style long options (--flag VALUE or --flag=VALUE).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string scene;       // start scene; empty: build index 0
    std::optional<int> mission;  // --mission: the mission played, unlocked or not
    std::string contentDir;  // empty: the content installed with the build
    std::string prefsPath;   // empty: the player's store in the XDG data folder
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::string logFile;
    engine::LogLevel logLevel = engine::LogLevel::Info;
    uint64_t seed = 1;
    std::string script;
    std::string adsFile;     // empty: the content's ads/all-fill.json
    std::string screenshot;  // a PNG written at `screenshotAt` seconds (or the run's end)
    std::optional<double> screenshotAt;
    bool timedemo = false;
    bool fullscreen = false;
    int width = 1280, height = 720;  // the window (or the offscreen picture), in window units
    bool fps = false;                // the frames-per-second readout
    // `cellstrike prefs ...`: everything after "prefs".
    bool prefsCommand = false;
    std::vector<std::string> prefsArgs;
};

// Parses argv; on a bad flag or value returns false with a one-line `error`.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();

}  // namespace app
