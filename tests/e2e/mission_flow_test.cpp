// End to end: the real binary on the real content, read back through its log and its store.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::RunGame;
using test::ScratchDir;

// Seeds a store file with a chosen mission and the number of missions unlocked. The handle it
// returns is still open, so the callers below drop it with reset() before they start the game on
// the same file.
std::unique_ptr<engine::PrefsStore> StoreWith(const std::filesystem::path& path, int selected, int unlocked) {
    auto store = engine::PrefsStore::Open(path);
    store->SetInt("SelectedLevel", selected);
    store->SetInt("LevelsUnlocked", unlocked);
    return store;
}

// The win is forced by a script call half a second in, with no fighting, so this checks only what
// follows a win: the unlock, the complete page and the saved progress.
TEST(MissionFlow, CompletingMissionOneUnlocksMissionTwoAndOpensTheCompletePage) {
    ScratchDir dir;
    const auto prefs = dir / "progress.sqlite";
    StoreWith(prefs, 1, 1).reset();
    const auto script = dir.Write("win.json", R"([{"at": 0.5, "call": "GameManager.LevelCompleted"}])");
    const auto run = RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--script",
                              script.string(), "--seconds", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged("SelLevl1")) << run.output;
    // Exactly one, because a win handled twice would log the unlock twice.
    EXPECT_EQ(run.CountLogged("UnlockLevel2"), 1) << run.output;
    EXPECT_TRUE(run.Logged("Scene \"LevelComplete\" loaded")) << run.output;
    // Opened afresh after the run has ended, so the 2 was read from the file. The store was seeded
    // with 1, so the run itself must have raised it.
    auto store = engine::PrefsStore::Open(prefs);
    EXPECT_EQ(store->GetInt("LevelsUnlocked"), 2);
}

TEST(MissionFlow, MissionOneRunsHeadlessForThreeSeconds) {
    ScratchDir dir;
    const auto prefs = dir / "scratch.sqlite";
    StoreWith(prefs, 1, 1).reset();
    // One step is placed by seconds and the other by frame number, so both ways of timing a step
    // are used.
    const auto script = dir.Write("look.json", R"([{"at": 1, "print": "GameManager.levelTarget"},
                                                   {"frame": 2, "print": "GameManager.SelectedLevel"}])");
    const auto run = RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--seconds", "3",
                              "--script", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged("GameManager.levelTarget = 1")) << run.output;
    EXPECT_TRUE(run.Logged("GameManager.SelectedLevel = 1")) << run.output;
    // The counterpart of the test above: with no LevelCompleted call, three seconds of play must
    // not win the mission.
    EXPECT_FALSE(run.Logged("Scene \"LevelComplete\" loaded"));
}

// `--mission` is how a locked mission is played on purpose: it picks the scene and passes the lock.
TEST(MissionFlow, MissionFlagPlaysThatMissionInItsSceneOnAFreshStore) {
    ScratchDir dir;
    // Nothing seeds this store, so the mission can come only from the flag and neither key has a
    // value beforehand.
    const auto prefs = dir / "fresh.sqlite";
    const auto run = RunGame({"--headless", "--mission", "5", "--prefs", prefs.string(), "--seconds", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged("Scene \"Theme2\" loaded")) << run.output;
    EXPECT_TRUE(run.Logged("SelLevl5")) << run.output;
    EXPECT_FALSE(run.Logged("not unlocked yet")) << run.output;
    auto store = engine::PrefsStore::Open(prefs);
    // The flag's mission is written to the store as the selected one, while the unlock count stays
    // at 0.
    EXPECT_EQ(store->GetInt("SelectedLevel"), 5);
    EXPECT_EQ(store->GetInt("LevelsUnlocked"), 0) << "playing a mission unlocks nothing";
}

TEST(MissionFlow, AStoredMissionNotYetUnlockedPlaysMissionOne) {
    ScratchDir dir;
    const auto prefs = dir / "edited.sqlite";
    // Mission 3 is selected with only 2 unlocked. The fallback is mission 1, not the highest
    // unlocked mission, which would be 2.
    StoreWith(prefs, 3, 2).reset();
    const auto run = RunGame({"--headless", "--scene", "Theme3", "--prefs", prefs.string(), "--seconds", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.CountLogged("GameManager: the stored \"SelectedLevel\" 3 is not unlocked yet "
                             "(\"LevelsUnlocked\" 2); playing mission 1 instead"), 1)
        << run.output;
    EXPECT_TRUE(run.Logged("SelLevl1")) << run.output;
}

// One refused command line. An argument starting with "@" is a placeholder that the test body
// swaps for a path in its scratch folder, since that folder does not exist yet when the table is
// built.
struct BadRun {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    const char* says;  // a piece of the one error line
};

// Lets GoogleTest name a failing row by its label instead of dumping the struct's bytes. It is
// found through the argument's type, so it must stay in the same namespace as BadRun.
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.what; }

class CommandLine : public ::testing::TestWithParam<BadRun> {};

TEST_P(CommandLine, RefusesWithOneLineAndItsExitStatus) {
    ScratchDir dir;
    // A copy, because the parameter is const and the placeholders are replaced in place.
    std::vector<std::string> args = GetParam().args;
    for (auto& a : args) {
        if (a == "@missing-type") a = dir.Write("s.json", R"([{"at": 0, "call": "Rocket.Launch"}])").string();
        if (a == "@missing-object") a = dir.Write("s.json", R"([{"at": 0, "print": "Nobody/Transform.position"}])").string();
        if (a == "@prefs") a = (dir / "p.sqlite").string();
        // rfind with position 0 matches only at the start of the argument, and 8 is the length of
        // "@script:". So "@script:[{...}]" writes "[{...}]" to s.json and passes that file's path.
        // The overflow row expects the name s.json in its message, so renaming the file breaks it.
        if (a.rfind("@script:", 0) == 0) a = dir.Write("s.json", a.substr(8)).string();
    }
    const auto run = RunGame(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output;
    EXPECT_NE(run.output.find(GetParam().says), std::string::npos) << run.output;
}

// Status 2 marks a command line or script refused as given; script_object expects 1, as a missing
// object shows only once a scene is loaded. The 1e308 rows fit a double and so reach the range
// checks, while 1e999 does not and fails in the JSON parser, at column 9 where the number starts.
// The last argument names each test after its row, so labels must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    E2E, CommandLine,
    ::testing::Values(
        BadRun{"unknown_flag", {"--fly"}, 2, "cellstrike: unknown option --fly (see --help)"},
        BadRun{"bad_frames", {"--headless", "--frames", "ten"}, 2, "--frames needs a whole number of frames, got 'ten'"},
        BadRun{"missing_value", {"--scene"}, 2, "option --scene needs a value"},
        BadRun{"unknown_scene", {"--headless", "--scene", "Moon"}, 2, "no scene \"Moon\" in the build list"},
        BadRun{"mission_zero", {"--headless", "--mission", "0"}, 2, "--mission needs a mission number, got '0'"},
        BadRun{"mission_past_the_table", {"--headless", "--mission", "21"}, 2, "--mission: missions are 1 to 20, got 21"},
        BadRun{"mission_and_scene", {"--headless", "--mission", "2", "--scene", "Theme1"}, 2,
               "give --mission or --scene, not both"},
        BadRun{"script_type", {"--headless", "--script", "@missing-type"}, 2, "step 0: no component type \"Rocket\""},
        BadRun{"script_object",
               {"--headless", "--prefs", "@prefs", "--scene", "Menu", "--frames", "30", "--script", "@missing-object"},
               1,
               "script step 0 (Nobody/Transform.position): no object \"Nobody\""},
        BadRun{"flag_twice", {"--headless", "--seed", "1", "--seed", "2"}, 2, "option --seed is given twice"},
        BadRun{"script_unknown_key", {"--headless", "--script", R"(@script:[{"at": 0, "key": "Wq", "down": true}])"}, 2,
               "step 0: no key named \"Wq\""},
        BadRun{"script_unknown_button", {"--headless", "--script", R"(@script:[{"at": 0, "button": "Fier", "down": true}])"},
               2, "step 0: no button named \"Fier\""},
        BadRun{"script_unknown_step_key",
               {"--headless", "--script", R"(@script:[{"at": 0, "print": "GameManager.levelTarget", "valeu": 1}])"}, 2,
               "step 0: unknown key \"valeu\""},
        BadRun{"script_value_out_of_range",
               {"--headless", "--script", R"(@script:[{"at": 0, "set": "FPSPlayer.hitPoints", "value": 1e308}])"}, 2,
               "step 0: \"value\": expected a number from -100000.0 to 100000.0, got 1e+308"},
        BadRun{"script_touch_off_screen",
               {"--headless", "--script", R"(@script:[{"at": 0, "touch": {"id": 0, "phase": "began", "x": 1e308, "y": 0.5}}])"},
               2, "step 0, touch, field \"x\": expected a number from 0.0 to 1.0, got 1e+308"},
        BadRun{"script_touch_id_text",
               {"--headless", "--script", R"(@script:[{"at": 0, "touch": {"id": "one", "phase": "began", "x": 0.5, "y": 0.5}}])"},
               2, "step 0, touch, field \"id\": expected a whole number from 0 to 8, got \"one\""},
        BadRun{"script_number_overflow", {"--headless", "--script", R"(@script:[{"at": 1e999, "print": "GameManager.levelTarget"}])"},
               2, "s.json: malformed JSON at line 1, column 9: number overflow parsing '1e999'"}),
    [](const auto& info) { return std::string(info.param.what); });

// The other two content files are small but well formed, leaving the text "two" as the intended
// fault. The message counts missions from 1 and entries from 0, so the second element is mission
// 2, entry 1.
TEST(MissionFlow, AMalformedMissionTableStopsTheGameBeforeItStarts) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "content");
    dir.Write("content/build.json", R"({"scenes": ["Theme1"]})");
    dir.Write("content/input.json", R"({"axes": [], "buttons": []})");
    dir.Write("content/missions.json", R"({"startSound": 6, "outsideCampaign": {"killTarget": 2, "scene": "Theme1"},
        "missions": [{"killTarget": 1, "scene": "Theme1"}, {"killTarget": "two", "scene": "Theme1"}]})");
    // The frame limit ends the run even if the bad table were accepted, so the test would fail
    // instead of hanging.
    const auto run = RunGame({"--headless", "--content", (dir / "content").string(), "--frames", "1"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("missions.json: mission 2 (\"missions\" entry 1), field \"killTarget\""),
              std::string::npos)
        << run.output;
}

// The table's tests run under the prefix E2E/CommandLine, so this plain test can share the suite
// name without a clash.
TEST(CommandLine, HelpListsTheFlags) {
    const auto run = RunGame({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* flag : {"--headless", "--scene", "--content", "--prefs", "--frames", "--seconds", "--script",
                             "--seed", "--log-file", "--log-level"})
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag;
}

// Set and get run as separate processes, so the value has to pass through the store file.
TEST(PrefsCommand, ReadsAndWritesTheStoreTheGameUses) {
    ScratchDir dir;
    const auto prefs = (dir / "p.sqlite").string();
    EXPECT_EQ(RunGame({"prefs", "--prefs", prefs, "set", "TotalMoney", "250"}).exitCode, 0);
    const auto get = RunGame({"prefs", "--prefs", prefs, "get", "TotalMoney"});
    EXPECT_EQ(get.exitCode, 0);
    // Compares the whole output: the bare value and a newline, with no label or log line around
    // it.
    EXPECT_EQ(get.output, "250\n");
}

}  // namespace
