// Content fuzzer: mutations of every shipped scene, prefab, animation and table (the build list, the
// input table, layers, pools, missions), and of a few scripts, each loaded in process by the real loaders and, when it loads, played for a
// few hundred frames. A case passes when it plays, or when it is refused with a message that names
// its file and where in it (see NamesItsPlace); a crash, a sanitizer report or a case that outlives the time limit fails the run.
//
//   cs_content_fuzz --cases 3000 --seed 1 --shard 0/2     (what CI runs, one shard per core)
//   cs_content_fuzz --minutes 30 --seed 7                  (a longer local hunt; scripts/fuzz)
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "apps/cellstrike/script_runner.h"
#include "engine/anim/anim.h"
#include "engine/core/world.h"
#include "tests/fuzz/game_rig.h"
#include "tests/fuzz/mutator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Kind { Scene, Prefab, Animation, Table, Script };

struct Target {
    Kind kind;
    std::string path;     // content path, or "script N.json"
    std::string text;     // the shipped text
    std::string stage;    // the scene that loads it (prefabs: empty means a stage of its own)
};

struct Options {
    fs::path contentDir;
    uint64_t seed = 1;
    long cases = 200;
    double minutes = 0;
    int frames = 240;
    double timeLimit = 30;
    int shard = 0, shards = 1;
    long from = 0;  // the first case number: reruns one case with --from N --cases N+1
};

// The scripts the fuzzer starts from: every kind of step, as the README shows them.
const char* kScripts[] = {
    R"([{"at": 0.2, "key": "W", "down": true}, {"at": 1.0, "key": "W", "down": false},
        {"at": 0.5, "button": "Fire", "down": true}, {"at": 0.8, "button": "Fire", "down": false},
        {"frame": 30, "print": "GameManager.levelTarget"}])",
    R"([{"at": 0.1, "touch": {"id": 0, "phase": "began", "x": 0.2, "y": 0.8}},
        {"at": 0.5, "touch": {"id": 0, "phase": "moved", "x": 0.2, "y": 0.7}},
        {"at": 1.5, "touch": {"id": 0, "phase": "ended", "x": 0.2, "y": 0.7}},
        {"at": 1.0, "set": "Player/Transform.position", "value": [0, 1, 5]}])",
    R"([{"at": 0.5, "call": "FPSPlayer.ApplyDamage", "arg": 10}, {"at": 2.0, "call": "GameManager.LevelCompleted"}])",
};

// The case now running, for the watchdog and the crash handler (plain storage: signal-safe).
char gCurrent[512] = "(no case yet)";
std::atomic<long long> gCaseStart{0};

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

#if !defined(__SANITIZE_ADDRESS__)
// Under the sanitizers their own report names the fault; the case line printed before it says which.
[[maybe_unused]] void OnFatal(int sig) {  // unused under ASan, which reports crashes itself
    const char prefix[] = "\ncs_content_fuzz: CRASH in ";
    (void)!::write(2, prefix, sizeof prefix - 1);
    (void)!::write(2, gCurrent, std::strlen(gCurrent));
    (void)!::write(2, "\n", 1);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--content") o.contentDir = next();
        else if (a == "--seed") o.seed = std::stoull(next());
        else if (a == "--cases") o.cases = std::stol(next());
        else if (a == "--minutes") o.minutes = std::stod(next());
        else if (a == "--frames") o.frames = std::stoi(next());
        else if (a == "--time-limit") o.timeLimit = std::stod(next());
        else if (a == "--from") o.from = std::stol(next());
        else if (a == "--shard") {
            const std::string v = next();
            const size_t slash = v.find('/');
            if (slash == std::string::npos) return false;
            o.shard = std::stoi(v.substr(0, slash));
            o.shards = std::stoi(v.substr(slash + 1));
        } else return false;
    }
    if (o.contentDir.empty())
        if (const char* dir = std::getenv("CS_CONTENT_DIR")) o.contentDir = dir;
    return !o.contentDir.empty() && o.shards > 0 && o.shard >= 0 && o.shard < o.shards;
}

// Which shipped scene places a prefab: the first whose text names it, else the first mission theme.
std::string SceneNaming(const std::vector<Target>& scenes, const std::string& prefabName) {
    for (const Target& s : scenes)
        if (s.text.find("\"" + prefabName + "\"") != std::string::npos ||
            s.text.find("prefabs/" + prefabName + ".json") != std::string::npos)
            return s.path;
    return "scenes/Theme1.json";
}

std::string SceneName(const std::string& scenePath) { return fs::path(scenePath).stem().string(); }

std::vector<Target> Corpus(const fs::path& root) {
    std::vector<Target> scenes, out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const std::string rel = fs::relative(e.path(), root).generic_string();
        Target t{Kind::Scene, rel, ReadAll(e.path()), {}};
        if (rel.starts_with("scenes/")) scenes.push_back(t);
        else if (rel.starts_with("prefabs/")) out.push_back({Kind::Prefab, rel, t.text, {}});
        else if (rel.starts_with("animations/")) out.push_back({Kind::Animation, rel, t.text, {}});
        // The build list, the input table, the layer, pool and mission tables: read at start-up.
        else if (rel.find('/') == std::string::npos) out.push_back({Kind::Table, rel, t.text, "scenes/Theme1.json"});
    }
    for (Target& t : out) {
        if (t.kind != Kind::Prefab) continue;
        const std::string name = t.path.substr(8, t.path.size() - 8 - 5);
        t.stage = SceneNaming(scenes, name);
    }
    for (Target& s : scenes) s.stage = s.path;
    out.insert(out.end(), scenes.begin(), scenes.end());
    for (size_t i = 0; i < std::size(kScripts); ++i)
        out.push_back({Kind::Script, "script" + std::to_string(i) + ".json", kScripts[i], "scenes/Theme1.json"});
    std::sort(out.begin(), out.end(), [](const Target& a, const Target& b) { return a.path < b.path; });
    return out;
}

struct Tally {
    long cases = 0, played = 0, refused = 0, unnamed = 0;
};

// The last error line that refused a load, if any: what the loader said about the case.
std::string Refusal(const engine::LogCapture& log, size_t from) {
    for (size_t i = log.Lines().size(); i > from; --i) {
        const auto& l = log.Lines()[i - 1];
        if (l.level != engine::LogLevel::Error) continue;
        if (l.message.find("could not be loaded") != std::string::npos ||
            l.message.find("refused") != std::string::npos || l.message.find("failed: ") != std::string::npos)
            return l.message;
    }
    return {};
}

// Refusals must say where: the file, then the line and column of a broken text, or the field and the
// object of a bad value.
bool NamesItsPlace(const std::string& message, const std::string& path, const fuzz::Mutation& m) {
    const auto has = [&message](const std::string& piece) { return message.find(piece) != std::string::npos; };
    // A renamed object may be refused where another file names it: that file's object and field then.
    if (!has(fs::path(path).filename().string())) return has(".json") && has("object \"") && has("field \"");
    if (m.wholeText) return has("line") && has("column");
    if (m.field.empty()) return true;
    // Any field on the way to the value will do, a list's entry named singly too ("track 0" for "tracks",
    // "axis 3" for "axes").
    const auto namesField = [&](const std::string& f) {
        if (has(f) || (f.size() > 1 && f.ends_with('s') && has(f.substr(0, f.size() - 1)))) return true;
        return f.size() > 2 && f.ends_with("es") && has(f.substr(0, f.size() - 2) + "is");
    };
    // A value that breaks a reference (a removed or renamed name) is refused where the reference is:
    // then the message names that object and field instead.
    const bool namesOtherPlace = has("object \"") && has("field \"");
    if (std::none_of(m.fields.begin(), m.fields.end(), namesField)) return namesOtherPlace;
    // An entry number counts only as a number of its own ("axis 3 (", "track 0:"), not a digit anywhere.
    const auto names = [&](const std::string& id) {
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return has(id);
        for (size_t at = message.find(id); at != std::string::npos; at = message.find(id, at + 1)) {
            const size_t after = at + id.size();
            if (at > 0 && message[at - 1] == ' ' && (after == message.size() || !std::isdigit(static_cast<unsigned char>(message[after]))))
                return true;
        }
        return false;
    };
    return m.objects.empty() || std::any_of(m.objects.begin(), m.objects.end(), names) || namesOtherPlace;
}

void RunCase(const Options& o, const Target& t, const fuzz::Mutation& m, Tally& tally, const fs::path& navCache) {
    engine::LogCapture log;
    auto assets = std::make_shared<fuzz::OverlayAssets>(o.contentDir);
    std::string refusal;
    bool loaded = false;
    if (t.kind == Kind::Animation) {
        engine::AnimationClip clip;
        std::string error;
        loaded = engine::ParseAnimationClip(m.text, t.path, clip, error);
        if (loaded) {
            // What a playing Animation does with it: sample every track across and past its length.
            for (const auto& track : clip.tracks)
                for (int i = -2; i <= 22; ++i) (void)track.Sample(clip.length * static_cast<float>(i) / 20.0f);
        } else {
            refusal = error;
        }
    } else {
        if (t.kind != Kind::Script) assets->Replace(t.path, m.text);
        fuzz::GameRig rig({.contentDir = o.contentDir, .navCacheDir = navCache, .seed = o.seed}, assets);
        app::ScriptRunner script;
        if (!rig.ok()) {
            refusal = rig.error();
        } else if (t.kind == Kind::Script &&
                   !script.Load(m.text, t.path, refusal, app::ScriptVocabulary::ForInputTable(*assets->ReadText("input.json")))) {
        } else {
            if (t.kind == Kind::Script) {
                script.SetInputSink([&rig](const app::InputStep& step) { rig.Press(step); });
                script.Attach(&rig.engine());
                rig.engine().AddModule(&script);
            }
            const size_t before = log.Lines().size();
            loaded = rig.LoadScene(SceneName(t.stage));
            if (loaded) rig.Step(o.frames);
            else refusal = Refusal(log, before);
            if (t.kind == Kind::Script) rig.engine().RemoveModule(&script);
        }
    }
    ++tally.cases;
    if (loaded) {
        ++tally.played;
        return;
    }
    ++tally.refused;
    if (!NamesItsPlace(refusal, t.path, m)) {
        ++tally.unnamed;
        std::cout << "UNNAMED REFUSAL in " << gCurrent << ": \"" << refusal << "\"\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::cerr << "usage: cs_content_fuzz [--content DIR] [--seed N] [--cases N | --minutes M] [--from N] [--frames N]"
                     " [--time-limit S] [--shard K/N]\n";
        return 2;
    }
#if !defined(__SANITIZE_ADDRESS__)
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnFatal);
#endif
    const std::vector<Target> corpus = Corpus(o.contentDir);
    const fs::path navCache = fs::temp_directory_path() / ("cs-fuzz-nav-" + std::to_string(::getpid()));
    fs::create_directories(navCache);

    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const long long start = gCaseStart.load();
            if (start != 0 && NowMs() - start > static_cast<long long>(o.timeLimit * 1000)) {
                std::fprintf(stderr, "\ncs_content_fuzz: HANG (over %.0f s) in %s\n", o.timeLimit, gCurrent);
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    });

    const auto started = Clock::now();
    Tally tally;
    for (long i = o.from;; ++i) {
        if (o.minutes > 0 ? Clock::now() - started > std::chrono::duration<double>(o.minutes * 60) : i >= o.cases) break;
        if (i % o.shards != o.shard) continue;
        // Each case's generator depends only on the seed and the case number: any case reruns alone.
        std::mt19937_64 rng(o.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(i));
        const Target& t = corpus[std::uniform_int_distribution<size_t>(0, corpus.size() - 1)(rng)];
        const fuzz::Mutation m = fuzz::Mutate(t.text, rng);
        std::snprintf(gCurrent, sizeof gCurrent, "case %ld (seed %llu): %s, %s", i,
                      static_cast<unsigned long long>(o.seed), t.path.c_str(), m.what.c_str());
        std::cout << gCurrent << "\n" << std::flush;
        gCaseStart = NowMs();
        RunCase(o, t, m, tally, navCache);
        gCaseStart = 0;
    }
    done = true;
    watchdog.join();
    std::error_code ec;
    fs::remove_all(navCache, ec);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::cout << "cs_content_fuzz: " << tally.cases << " cases (" << tally.played << " played, " << tally.refused
              << " refused), 0 crashes, 0 hangs, " << tally.unnamed << " refusals without their place, "
              << seconds << " s\n";
    return tally.unnamed == 0 ? 0 : 1;
}
