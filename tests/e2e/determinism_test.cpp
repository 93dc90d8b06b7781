// The same build, content, seed and input give the same run: two headless runs of a mission print
// the same values, line for line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

// The log's messages without their time stamps.
std::vector<std::string> Messages(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const size_t close = line.find("] ");
        if (close != std::string::npos) out.push_back(line.substr(close + 2));
    }
    return out;
}

TEST(Determinism, TwoRunsWithOneSeedAndScriptMatchLineForLine) {
    test::ScratchDir dir;
    const auto script = dir.Write("probe.json", R"([
        {"at": 0.5, "print": "Player/Transform.position"},
        {"at": 1.0, "call": "GameManager.PauseGame", "arg": true},
        {"at": 1.2, "call": "GameManager.PauseGame", "arg": false},
        {"at": 2.0, "print": "Player/Transform.position"},
        {"at": 2.0, "print": "GameManager.enemiesKilled"}])");
    // A navigation cache of the test's own: a cache left by another build would make the first run
    // say it bakes again and the second not.
    setenv("CS_TEST_CACHE", (dir / "cache").c_str(), 1);
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 2; ++i) {
        const auto prefs = dir / ("run" + std::to_string(i) + ".sqlite");
        engine::PrefsStore::Open(prefs)->SetInt("SelectedLevel", 1);
        const auto run = test::RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--seed", "7",
                                        "--script", script.string(), "--seconds", "2.5"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto messages = Messages(run.output);
        // The first line names the run's own store file.
        messages.erase(messages.begin());
        runs.push_back(std::move(messages));
    }
    unsetenv("CS_TEST_CACHE");
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GE(runs[0].size(), 3u);
}

}  // namespace
