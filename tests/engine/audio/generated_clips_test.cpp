// The build's synthesised sounds: every clip the game names is made, decodes through the engine's
// loader as its index says, loops without a seam where it loops, comes out the same on every build,
// and sounds like its kind rather than one beep for all.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/audio.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tools/sfxgen/sfxgen.h"

namespace audiotest {
namespace {

// The generator runs once for the whole suite into a temporary folder, and the tests then read
// that folder and the list of clips it returned, which they share and must leave unchanged. Listed
// paths start with "audio/" while the files lie directly in the folder, so the tests cut six
// characters off a path before they open it. Files are read as raw bytes, either to compare them
// or to decode them with the engine's WAV loader; one that cannot be opened reads as empty. Sound
// is judged from the decoded samples, without an engine or a mix.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Derives from the plain test class, since no engine has to run. What the tests share is static
// because a new fixture object is made for each test.
class GeneratedClips : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = MakeContentDir();
        std::string error;
        ASSERT_TRUE(sfxgen::GenerateAll(dir_, clips_, error)) << error;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    // A clip that does not decode is recorded as a failure and comes back null. EXPECT does not
    // end the test, so the loops over all clips assert the pointer before they use it.
    static std::shared_ptr<const engine::AudioClip> Load(const std::string& name) {
        std::string error;
        auto clip = engine::AudioClip::FromWav(name, ReadFile(dir_ / name), &error);
        EXPECT_TRUE(clip) << name << ": " << error;
        return clip;
    }

    // Seconds until the sound has died away to -40 dB of its peak, in 10 ms windows.
    static double AudibleSeconds(const engine::AudioClip& c) {
        // The samples are walked as one channel, which fits the mono clips made here.
        const auto& d = c.data();
        double peak = 0;
        for (int16_t s : d) peak = std::max(peak, std::fabs(double(s)));
        // A hundredth of a second in samples, 480 at 48000 Hz. The result is therefore a multiple
        // of 10 ms, and a shorter rest at the end of the clip is not looked at.
        const size_t window = static_cast<size_t>(c.frequency() / 100);
        size_t last = 0;
        for (size_t at = 0; at + window <= d.size(); at += window) {
            double sum = 0;
            for (size_t i = at; i < at + window; ++i) sum += double(d[i]) * d[i];
            // Keeps the end of the latest window that is loud enough, so a quiet gap in the middle
            // does not cut the sound short. A fully silent clip never passes the comparison and
            // gives 0.
            if (std::sqrt(sum / window) > peak * 0.01) last = at + window;
        }
        return double(last) / c.frequency();
    }

    // Sign changes per second over the audible part: a rough brightness.
    static double Brightness(const engine::AudioClip& c) {
        const auto& d = c.data();
        // Stops at the end of the audible part, because a silent tail would add time but no
        // crossings and make a short sound look duller. The clip needs an audible part, as its
        // length is the divisor below.
        const size_t end = static_cast<size_t>(AudibleSeconds(c) * c.frequency());
        int crossings = 0;
        for (size_t i = 1; i < end; ++i)
            if ((d[i - 1] < 0) != (d[i] < 0)) ++crossings;
        // A pure tone gives twice its frequency, so 440 Hz comes out near 880; noise with much
        // treble gives far more.
        return crossings / (double(end) / c.frequency());
    }

    static inline std::filesystem::path dir_;
    static inline std::vector<sfxgen::ClipInfo> clips_;
};

TEST_F(GeneratedClips, EveryClipTheGameNamesIsMade) {
    // Names without folder or extension; the loops below add the families that are built from a
    // gun or a surface. Clips made beyond this list are no failure.
    std::vector<std::string> wanted = {
        "music_menu",    "music_shop",          "music_mission",  "ui_press",
        "ui_panel_open", "ui_panel_close",      "page_complete",  "page_failed",
        "mission_start", "melee_swing",         "reload_mag_out", "reload_mag_in",
        "reload_bolt",   "reload_shell_insert", "empty_click",    "step_prone_1",
        "step_climb_1",  "pain_little",         "pain_big",       "pain_drown",
        "death",         "death_drowned",       "gasp",           "catch_breath",
        "jump",          "explosion_1",         "alien_alert_1",  "alien_pain_1",
        "alien_death_1", "alien_step_1",        "cell_charge",    "cell_loop",
        "cell_ready",    "cell_collect",        "bullettime_in",  "bullettime_out"};
    for (const char* gun : {"rifle", "shotgun", "sniper", "machinegun", "plasma", "pistol"})
        wanted.push_back(std::string("shot_") + gun);
    // Each surface needs four step variants and one landing, so "dirt" asks for step_dirt_1 to
    // step_dirt_4 and land_dirt.
    for (const char* surface : {"dirt", "metal", "wood", "stone", "water", "grass", "gravel", "sand"}) {
        for (int i = 1; i <= 4; ++i)
            wanted.push_back("step_" + std::string(surface) + "_" + std::to_string(i));
        wanted.push_back("land_" + std::string(surface));
    }
    // Not the same surfaces as for steps: flesh and glass are hit but not walked on, and only the
    // first variant is asked for.
    for (const char* surface : {"dirt", "metal", "wood", "stone", "water", "flesh", "glass"})
        wanted.push_back("impact_" + std::string(surface) + "_1");

    std::map<std::string, const sfxgen::ClipInfo*> byPath;
    // The map points into the shared list, which must not grow or change while the map is in use.
    for (const auto& c : clips_) byPath[c.path] = &c;
    for (const std::string& name : wanted) {
        EXPECT_TRUE(byPath.count("audio/" + name + ".wav")) << name;
        // Checked apart from the list, since an entry alone does not prove that its file was
        // written.
        EXPECT_TRUE(std::filesystem::exists(dir_ / (name + ".wav"))) << name;
    }
}

TEST_F(GeneratedClips, EveryClipDecodesAsItsIndexSays) {
    const auto index = nlohmann::json::parse(ReadFile(dir_ / "index.json"));
    // Equal counts come first, so that the loop over the index cannot pass by leaving clips out.
    ASSERT_EQ(index["clips"].size(), clips_.size());
    for (const auto& entry : index["clips"]) {
        const std::string path = entry["path"];
        SCOPED_TRACE(path);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. It has to hold before six characters are cut off below.
        ASSERT_EQ(path.rfind("audio/", 0), 0u);
        auto clip = Load(path.substr(6));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), sfxgen::kSampleRate);
        EXPECT_NEAR(clip->length(), entry["seconds"].get<double>(), 1e-3);
        int peak = 0;
        // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits; such
        // a sample then fails the upper limit below.
        for (int16_t s : clip->data()) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 32767 * 0.3) << "loud enough to be heard";
        EXPECT_LT(peak, 32767) << "never clipped";
        const bool music = path.find("music_") != std::string::npos;
        // Holds in both directions: music and names with "_loop", such as cell_loop, must be
        // marked as looping, and no other clip may be.
        EXPECT_EQ(entry["loop"].get<bool>(), music || path.find("_loop") != std::string::npos);
        if (music) {
            EXPECT_GT(clip->length(), 4.0f);
            EXPECT_LT(clip->length(), 12.0f);
        }
    }
}

TEST_F(GeneratedClips, LoopsRunIntoTheirStartWithoutASeam) {
    for (const auto& c : clips_) {
        if (!c.loop) continue;
        SCOPED_TRACE(c.path);
        auto clip = Load(c.path.substr(6));
        ASSERT_TRUE(clip);
        const auto& d = clip->data();
        int steepest = 0;  // the largest step between neighbours inside the clip
        for (size_t i = 1; i < d.size(); ++i) steepest = std::max(steepest, std::abs(d[i] - d[i - 1]));
        // When the clip repeats, its last sample is followed by its first. If neighbours inside
        // differ by up to 900, an end at -300 and a start at 200 are 500 apart and pass, as that
        // step is no sharper than the sound itself.
        EXPECT_LE(std::abs(d.front() - d.back()), steepest);
    }
}

TEST_F(GeneratedClips, TheSameBuildMakesTheSameBytes) {
    // The second set goes to a folder of its own, so the first stays in place for the comparison
    // and for the other tests.
    const auto again = MakeContentDir();
    std::vector<sfxgen::ClipInfo> clips;
    std::string error;
    ASSERT_TRUE(sfxgen::GenerateAll(again, clips, error)) << error;
    for (const auto& c : clips) {
        const std::string file = c.path.substr(6);
        EXPECT_TRUE(ReadFile(dir_ / file) == ReadFile(again / file)) << file;
    }
    std::filesystem::remove_all(again);
}

TEST_F(GeneratedClips, ClipsSoundLikeTheirKind) {
    struct Brighter {
        const char* bright;
        const char* dull;
    };
    // Compared as ratios with a margin of 1.3, so the sounds can be retuned as long as each pair
    // stays clearly apart.
    for (const Brighter& b :
         {Brighter{"step_metal_1", "step_dirt_1"}, Brighter{"step_gravel_1", "step_sand_1"},
          Brighter{"impact_glass_1", "impact_flesh_1"}, Brighter{"impact_metal_1", "impact_wood_1"},
          Brighter{"shot_pistol", "shot_shotgun"}, Brighter{"alien_pain_1", "pain_big"}}) {
        SCOPED_TRACE(std::string(b.bright) + " over " + b.dull);
        EXPECT_GT(Brightness(*Load(std::string(b.bright) + ".wav")),
                  1.3 * Brightness(*Load(std::string(b.dull) + ".wav")));
    }
    struct Longer {
        const char* longer;
        const char* shorter;
    };
    // Uses the audible length and not the file length, so silence added to the end of a clip does
    // not count.
    for (const Longer& l : {Longer{"explosion_1", "shot_rifle"}, Longer{"shot_sniper", "shot_machinegun"},
                            Longer{"land_dirt", "step_dirt_1"}, Longer{"death", "pain_little"},
                            Longer{"pain_big", "pain_little"}}) {
        SCOPED_TRACE(std::string(l.longer) + " over " + l.shorter);
        EXPECT_GT(AudibleSeconds(*Load(std::string(l.longer) + ".wav")),
                  1.3 * AudibleSeconds(*Load(std::string(l.shorter) + ".wav")));
    }
    // Variants of one sound differ, so repeated steps do not machine-gun.
    std::map<std::string, std::vector<std::string>> groups;
    // Collects the whole file contents by group; each later variant is then compared with the
    // first, and a group of one has nothing to compare.
    for (const auto& c : clips_) groups[c.group].push_back(ReadFile(dir_ / c.path.substr(6)));
    for (const auto& [group, files] : groups)
        for (size_t i = 1; i < files.size(); ++i) EXPECT_NE(files[i], files[0]) << group;
}

}  // namespace
}  // namespace audiotest
