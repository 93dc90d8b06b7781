// Command-line parsing and the help text.
#include "apps/cellstrike/options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

namespace app {

// Holds the help text and turns argv into an Options value. One pass from left to right splits
// each "--flag=value", refuses repeats, then checks and stores the value by flag name. Checks that
// involve two flags wait until the pass is over. The first problem ends the parse with false and a
// one-line error, which main prints before leaving with status 2. Files, scenes and the mission
// count are not looked up here; Run does that later.
const char* UsageText() {
    return R"(Usage: cellstrike [OPTION]...
       cellstrike prefs [--prefs PATH] list | get KEY | set KEY INT | set-string KEY TEXT

Cellstrike: a commando against alien invaders, twenty missions.

Options:
  --help               show this help and exit
  --version            print the version and exit
  --headless           run with no window and no audio device (tests, benchmarks, replays)
  --scene NAME         start in scene NAME instead of the first scene of the build list
  --mission N          play mission N straight away, locked or not (stores "SelectedLevel" N and
                       starts in the mission's scene; not with --scene)
  --content DIR        read the game's content from DIR (default: the content installed with the build)
  --prefs PATH         keep the player's progress in PATH (default: $XDG_DATA_HOME/cellstrike/prefs.sqlite)
  --frames N           stop after N frames (exit status 0)
  --seconds S          stop after S seconds of play (exit status 0)
  --script FILE        play a JSON list of timed steps (calls, prints, sets, keys, buttons, touches)
  --seed N             seed the game's random generator (default 1)
  --screenshot FILE    write what the screen shows as a PNG (headless too, through an offscreen GL context)
  --at SECONDS         when to take the screenshot (default: the end of the run)
  --timedemo           fly a fixed camera path through the start scene and print "N frames S seconds F fps"
  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles it)
  --size WxH           the window's size (default 1280x720); with --headless, the screenshot's
  --fps                show the frames-per-second readout in the top left corner
  --ads FILE           how the ad networks answer: an ad environment file (default: content/ads/all-fill.json)
  --log-file PATH      append the log to PATH as well as to standard error
  --log-level LEVEL    info, warning or error (default info)

Exit status: 0 when the run ends normally, 1 when the run fails (a script step names something that
does not exist, the start scene cannot be loaded), 2 for a bad command line.
)";
}

namespace {

// Succeeds only if the whole string is one decimal number that fits 64 bits. from_chars skips no
// spaces and takes no plus sign, and p == e refuses leftovers: "12x" stops at the x and fails. An
// empty string fails through ec.
bool ParseInt(const std::string& s, int64_t& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// The empty check is needed because strtod consumes nothing from "", so its end pointer would
// equal the string's end and pass as 0. isfinite turns away "inf", "nan" and overflow such as
// "1e999".
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace

// Larger than any display or GL texture the game can count on.
constexpr int64_t kMaxWindowSide = 8192;
// Mission numbers the command line accepts before the mission table is read (it has the real count).
constexpr int64_t kMaxMissionFlag = 1000;

// Fields are written as their flags are read, so after a false return `out` may be partly filled
// and should not be used. argc must be at least 1, since argv[0] is skipped.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only the first word selects the subcommand. The rest is passed on unread, because
    // RunPrefsCommand has its own options and its own errors.
    if (!args.empty() && args[0] == "prefs") {
        out.prefsCommand = true;
        out.prefsArgs.assign(args.begin() + 1, args.end());
        return true;
    }
    // Holds names with any "=value" already cut off, so "--seed=1 --seed 2" counts as a repeat.
    std::set<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        if (flag.rfind("--", 0) == 0) {
            // The first '=' splits, so a value may contain more of them: "--content=a=b" gives
            // "a=b". "--scene=" yields an empty value, which is not the same as having none.
            const size_t eq = flag.find('=');
            if (eq != std::string::npos) {
                inlineValue = flag.substr(eq + 1);
                flag = flag.substr(0, eq);
            }
        } else {
            error = "unexpected argument '" + flag + "' (see --help)";
            return false;
        }
        // Which of two values would win is a guess nobody should have to make.
        if (!seen.insert(flag).second) {
            error = "option " + flag + " is given twice";
            return false;
        }
        // Prefers the inline value, otherwise consumes the next word by advancing the loop's own
        // index. That word is taken as it stands, dashes included, so "--frames -5" reaches the
        // range check.
        auto takeValue = [&](std::string& value) {
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = "option " + flag + " needs a value (see --help)";
                return false;
            }
            value = args[++i];
            return true;
        };
        // Stops "--headless=0" from switching headless mode on.
        auto noValue = [&]() {
            if (inlineValue) {
                error = "option " + flag + " takes no value";
                return false;
            }
            return true;
        };
        std::string v;
        if (flag == "--help") {
            if (!noValue()) return false;
            // Parsing goes on after this, so a bad flag later in the line still gives an error
            // instead of the help.
            out.help = true;
        } else if (flag == "--version") {
            if (!noValue()) return false;
            out.version = true;
        } else if (flag == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (flag == "--scene") {
            if (!takeValue(out.scene)) return false;
            // The comma expression sets the error and then yields false as the return value.
            if (out.scene.empty()) return error = "--scene needs a scene name", false;
        } else if (flag == "--mission") {
            if (!takeValue(v)) return false;
            int64_t n;
            // n has no value until ParseInt succeeds, so that test must come first. The upper
            // limit also keeps the cast to int exact.
            if (!ParseInt(v, n) || n < 1 || n > kMaxMissionFlag)
                return error = "--mission needs a mission number, got '" + v + "'", false;
            out.mission = static_cast<int>(n);
        } else if (flag == "--content") {
            if (!takeValue(out.contentDir)) return false;
        } else if (flag == "--prefs") {
            if (!takeValue(out.prefsPath)) return false;
            if (out.prefsPath.empty()) return error = "--prefs needs a file path", false;
        } else if (flag == "--frames") {
            if (!takeValue(v)) return false;
            int64_t n;
            if (!ParseInt(v, n) || n < 0)
                return error = "--frames needs a whole number of frames, got '" + v + "'", false;
            // Zero is valid: the start scene loads and the loop runs no frame.
            out.frames = n;
        } else if (flag == "--seconds") {
            if (!takeValue(v)) return false;
            double s;
            if (!ParseDouble(v, s) || s < 0)
                return error = "--seconds needs a number of seconds, got '" + v + "'", false;
            // When --frames is given too, Run applies the seconds last and they decide the limit.
            out.seconds = s;
        } else if (flag == "--seed") {
            if (!takeValue(v)) return false;
            int64_t n;
            if (!ParseInt(v, n) || n < 0)
                return error = "--seed needs a whole number, got '" + v + "'", false;
            // Parsed as signed and not negative, so seeds reach 2^63 - 1 and the cast keeps the
            // value.
            out.seed = static_cast<uint64_t>(n);
        } else if (flag == "--script") {
            if (!takeValue(out.script)) return false;
        } else if (flag == "--screenshot") {
            if (!takeValue(out.screenshot)) return false;
            if (out.screenshot.empty()) return error = "--screenshot needs a file name", false;
        } else if (flag == "--at") {
            if (!takeValue(v)) return false;
            double s;
            if (!ParseDouble(v, s) || s < 0)
                return error = "--at needs a number of seconds, got '" + v + "'", false;
            out.screenshotAt = s;
        } else if (flag == "--timedemo") {
            if (!noValue()) return false;
            out.timedemo = true;
        } else if (flag == "--fullscreen") {
            if (!noValue()) return false;
            out.fullscreen = true;
        } else if (flag == "--size") {
            if (!takeValue(v)) return false;
            const size_t x = v.find('x');
            int64_t w = 0, h = 0;
            // For "1280x720" x is 4, which gives "1280" and "720". The npos test must come first,
            // since npos + 1 wraps to 0. A missing side is an empty string and fails in ParseInt,
            // as does the "720x2" left over from "1280x720x2".
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) ||
                w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide)
                return error = "--size needs WIDTHxHEIGHT, each 1 to 8192, got '" + v + "'", false;
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
        } else if (flag == "--fps") {
            if (!noValue()) return false;
            out.fps = true;
        } else if (flag == "--ads") {
            if (!takeValue(out.adsFile)) return false;
            if (out.adsFile.empty()) return error = "--ads needs an ad environment file", false;
        } else if (flag == "--log-file") {
            if (!takeValue(out.logFile)) return false;
        } else if (flag == "--log-level") {
            if (!takeValue(v)) return false;
            if (!engine::ParseLogLevel(v, out.logLevel))
                return error = "--log-level must be info, warning or error, got '" + v + "'", false;
        } else {
            error = "unknown option " + flag + " (see --help)";
            return false;
        }
    }
    // Checked after the loop because the two flags may come in either order.
    if (out.mission && !out.scene.empty()) {
        error = "--mission chooses the scene itself; give --mission or --scene, not both";
        return false;
    }
    // The optional tells "--at 0" from no --at, so a time of zero also needs a file name.
    if (out.screenshotAt && out.screenshot.empty()) {
        error = "--at goes with --screenshot";
        return false;
    }
    return true;
}

}  // namespace app
