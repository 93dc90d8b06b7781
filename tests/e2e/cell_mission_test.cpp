// End to end: the energy-cell missions of the three themes, won by the cell on the real content. The
// commando turns on the look pad towards the cell, walks there on the keyboard until its prompt stops
// play, presses the activate button with a finger, holds out the charge against the guards it wakes,
// and takes the cell with E; the mission is won with no kill at all.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::AllPrinted;
using test::RunGame;
using test::ScratchDir;

std::string Step(double at, const std::string& body) {
    std::ostringstream s;
    s << "{\"at\": " << at << ", " << body << "}";
    return s.str();
}

std::string Touch(double at, const char* phase, double x, double y) {
    std::ostringstream s;
    s << "\"touch\": {\"id\": 3, \"phase\": \"" << phase << "\", \"x\": " << x << ", \"y\": " << y << "}";
    return Step(at, s.str());
}

// A drag on the look pad turning the view by `yaw` degrees (0.48 degrees a pixel, 1280 pixels wide).
std::vector<std::string> Turn(double at, double yaw) {
    const double dx = yaw / (0.48 * 1280.0), x0 = dx < 0 ? 0.8 : 0.55, y = 0.45;
    std::vector<std::string> steps{Touch(at, "began", x0, y)};
    for (int i = 1; i <= 3; ++i) steps.push_back(Touch(at + 0.05 * i, "moved", x0 + dx * i / 3, y));
    steps.push_back(Touch(at + 0.2, "ended", x0 + dx, y));
    return steps;
}

struct CellMission {
    int mission;
    const char* scene;
    double yaw;  // from the start's heading to the cell
};

// The charge takes 45 s of game time; the prompt stops play on the way, so the steps after it come
// that much later in unscaled time.
std::string WinScript(const CellMission& m) {
    const std::string level = "Levels/Level" + std::to_string(m.mission) + "/CellSite/";
    std::vector<std::string> steps = Turn(0.5, m.yaw);
    steps.push_back(Step(1.0, "\"key\": \"W\", \"down\": true"));
    steps.push_back(Step(1.1, "\"print\": \"DirectionManager.LookPos\""));
    steps.push_back(Step(1.1, "\"print\": \"" + level + "EnergyCell/Transform.position\""));
    steps.push_back(Step(10.0, "\"key\": \"W\", \"down\": false"));
    steps.push_back(Step(10.5, "\"print\": \"Cell.State\""));
    steps.push_back(Step(10.6, "\"press\": \"MissionCanvas/CellActivator\""));
    steps.push_back(Step(11.0, "\"print\": \"Cell.State\""));
    steps.push_back(Step(57.0, "\"print\": \"Cell.State\""));
    steps.push_back(Step(57.0, "\"print\": \"GameManager.enemiesKilled\""));
    steps.push_back(Step(57.1, "\"key\": \"E\", \"down\": true"));
    steps.push_back(Step(57.2, "\"key\": \"E\", \"down\": false"));
    steps.push_back(Step(57.5, "\"print\": \"Cell.State\""));
    steps.push_back(Step(57.5, "\"print\": \"" + level + "CellGuards/CellGuard1/AI.huntPlayer\""));
    std::string text = "[";
    for (size_t i = 0; i < steps.size(); ++i) text += (i ? ",\n" : "") + steps[i];
    return text + "]";
}

TEST(CellMissions, EachThemesCellMissionIsWonByChargingAndTakingTheCell) {
    const CellMission missions[] = {{4, "Theme1", 0.0}, {5, "Theme2", -11.3}, {6, "Theme3", -42.0}};
    for (const CellMission& m : missions) {
        SCOPED_TRACE(m.scene);
        ScratchDir dir;
        const auto prefs = dir / "prefs.sqlite";
        const auto script = dir.Write("cell.json", WinScript(m));
        const auto run = RunGame({"--headless", "--seed", "7", "--mission", std::to_string(m.mission),
                                  "--prefs", prefs.string(), "--script", script.string(), "--seconds", "60"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.Logged("Scene \"" + std::string(m.scene) + "\" loaded")) << run.output;

        // The arrow points level at this level's cell.
        const auto look = AllPrinted(run.output, "DirectionManager.LookPos");
        const auto cell = AllPrinted(run.output, "Levels/Level" + std::to_string(m.mission) +
                                                     "/CellSite/EnergyCell/Transform.position");
        ASSERT_EQ(look.size(), 1u) << run.output;
        ASSERT_EQ(cell.size(), 1u) << run.output;
        float lx, ly, lz, cx, cy, cz;
        std::istringstream(look[0]) >> lx >> ly >> lz;
        std::istringstream(cell[0]) >> cx >> cy >> cz;
        EXPECT_NEAR(lx, cx, 1e-3f);
        EXPECT_NEAR(lz, cz, 1e-3f);

        // Static at the prompt, charging after the press, charged and then collected.
        EXPECT_EQ(AllPrinted(run.output, "Cell.State"),
                  (std::vector<std::string>{"Static", "Activated", "Charged", "Collected"}))
            << run.output;
        EXPECT_EQ(run.CountLogged("ActivateCell"), 1) << run.output;
        EXPECT_EQ(run.CountLogged("CollectCell"), 1) << run.output;
        EXPECT_EQ(AllPrinted(run.output, "GameManager.enemiesKilled"), std::vector<std::string>{"0"})
            << "won below the kill target\n"
            << run.output;
        EXPECT_EQ(AllPrinted(run.output, "Levels/Level" + std::to_string(m.mission) +
                                             "/CellSite/CellGuards/CellGuard1/AI.huntPlayer"),
                  std::vector<std::string>{"false"})
            << run.output;
        EXPECT_EQ(run.CountLogged("UnlockLevel" + std::to_string(m.mission + 1)), 1) << run.output;
        EXPECT_TRUE(run.Logged("Scene \"LevelComplete\" loaded")) << run.output;
        EXPECT_FALSE(run.Logged("Scene \"LevelFailed\" loaded")) << run.output;
        EXPECT_EQ(engine::PrefsStore::Open(prefs)->GetInt("LevelsUnlocked"), m.mission + 1);
    }
}

}  // namespace
