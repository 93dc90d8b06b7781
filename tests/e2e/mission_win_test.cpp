// End to end: the first three missions on the real content. Mission 1 is won the way a phone player
// wins it: a drag on the look pad turns the commando to the sentry on the watchtower behind the test
// course, a few taps on the fire button bring it down as a rag doll, and the complete page opens with
// the next mission unlocked. Each mission's enemies stand on its navigation mesh and walk their routes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::AllPrinted;
using test::RunGame;
using test::ScratchDir;

struct Point {
    float x = 0, y = 0, z = 0;
};

bool Parse(const std::string& text, Point& p) {
    std::istringstream in(text);
    return static_cast<bool>(in >> p.x >> p.y >> p.z);
}

float Distance(const Point& a, const Point& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

std::filesystem::path StoreFor(const ScratchDir& dir, int mission) {
    const auto path = dir / ("mission" + std::to_string(mission) + ".sqlite");
    auto store = engine::PrefsStore::Open(path);
    store->SetInt("SelectedLevel", mission);
    store->SetInt("LevelsUnlocked", mission);
    return path;
}

// Script pieces for a phone player: a tap, a drag on the look pad (it turns 0.48 degrees a pixel, on
// a 1280 x 720 screen), and a walk at half stick on the joystick. A drag starts on the right half.
struct Script {
    std::string steps;
    void Add(double at, const std::string& body) {
        steps +=
            std::string(steps.empty() ? "" : ",\n") + "{\"at\": " + std::to_string(at) + ", " + body + "}";
    }
    void Touch(double at, int id, const char* phase, double x, double y) {
        Add(at, "\"touch\": {\"id\": " + std::to_string(id) + ", \"phase\": \"" + phase +
                    "\", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}");
    }
    void Tap(double at, double x, double y) {
        Touch(at, 4, "began", x, y);
        Touch(at + 0.1, 4, "ended", x, y);
    }
    void Turn(double at, double yaw, double pitch = 0.0) {
        const double dx = yaw / (0.48 * 1280.0), dy = -pitch / (0.48 * 720.0);
        const double x0 = dx < 0 ? 0.8 : 0.55, y0 = 0.45;
        Touch(at, 3, "began", x0, y0);
        for (int i = 1; i <= 3; ++i) Touch(at + 0.05 * i, 3, "moved", x0 + dx * i / 3, y0 + dy * i / 3);
        Touch(at + 0.2, 3, "ended", x0 + dx, y0 + dy);
    }
    void Walk(double from, double to) {
        Touch(from, 1, "began", 0.2, 0.8);
        Touch(from + 0.05, 1, "moved", 0.2, 0.72);
        Touch(to, 1, "ended", 0.2, 0.72);
    }
    void Print(double at, const std::string& target) { Add(at, "\"print\": \"" + target + "\""); }
    std::string Text() const { return "[" + steps + "]"; }
};

// World to the frame of mission 1's level (and of the test course): placed at (0, 0, -20), turned 45
// degrees; the player starts at its origin facing +z, the compound lies beyond z = -4.5.
Point CourseLocal(const Point& w) {
    const float c = std::sqrt(0.5f), s = c, z = w.z + 20.0f;
    return {w.x * c - z * s, w.y, w.x * s + z * c};
}

// What an NPC says when it stands off the navigation mesh and so never moves.
constexpr const char* kOffMesh =
    "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer "
    "to navmesh.";

constexpr const char* kSentryHips =
    "Levels/Level1/Mission1/Enemies/AlienSentry/Model/Hips/Transform.position";

// The half turn to the watchtower and 18.5 degrees up to the sentry's waist, so that the rifle's
// climb walks the shots up through chest and head. The drag also dismisses the tutorial's first
// panel; the tutorial then waits for a press on the left half that never comes, so play is never
// frozen. Then six taps on the fire button, at (0.883, 0.792) of the screen, as a phone player fires
// a rifle at range.
std::string WinScript() {
    Script s;
    s.Print(0.9, kSentryHips);
    s.Turn(1.0, 180, 18.5);
    for (int tap = 0; tap < 6; ++tap) {
        s.Touch(1.6 + 0.4 * tap, 2, "began", 0.883, 0.792);
        s.Touch(1.75 + 0.4 * tap, 2, "ended", 0.883, 0.792);
    }
    s.Print(4.0, "GameManager.enemiesKilled");
    s.Print(4.0, kSentryHips);
    return s.Text();
}

TEST(MissionPlay, MissionOneIsWonByTurningToTheSentryAndFiring) {
    ScratchDir dir;
    const auto prefs = StoreFor(dir, 1);
    const auto script = dir.Write("win.json", WinScript());
    const auto run = RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--script",
                              script.string(), "--seconds", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    EXPECT_FALSE(run.Logged(kOffMesh)) << run.output;
    EXPECT_EQ(AllPrinted(run.output, "GameManager.enemiesKilled"), std::vector<std::string>{"1"})
        << run.output;
    EXPECT_EQ(run.CountLogged("RagDollDie"), 1) << run.output;
    EXPECT_EQ(run.CountLogged("UnlockLevel2"), 1) << run.output;
    EXPECT_TRUE(run.Logged("Scene \"LevelComplete\" loaded")) << run.output;
    EXPECT_FALSE(run.Logged("Scene \"LevelFailed\" loaded")) << run.output;

    // The sentry fell as a rag doll: its hips left the pose it stood in.
    const auto hips = AllPrinted(run.output, kSentryHips);
    ASSERT_EQ(hips.size(), 2u) << run.output;
    Point standing, fallen;
    ASSERT_TRUE(Parse(hips[0], standing) && Parse(hips[1], fallen)) << run.output;
    EXPECT_LT(fallen.y, standing.y - 0.4f) << run.output;

    auto store = engine::PrefsStore::Open(prefs);
    EXPECT_EQ(store->GetInt("LevelsUnlocked"), 2);
    const auto listed = RunGame({"prefs", "--prefs", prefs.string(), "get", "LevelsUnlocked"});
    EXPECT_EQ(listed.output, "2\n");
}

TEST(MissionPlay, TheCommandoWalksOutOfTheCourseOverTheBackWallIntoTheCompound) {
    ScratchDir dir;
    const auto prefs = StoreFor(dir, 1);
    Script s;
    // The tutorial first: a press on the right half, one on the left half, then its two freezing
    // panels are dismissed with their buttons in the middle of the screen.
    s.Tap(0.3, 0.7, 0.3);
    s.Tap(1.6, 0.2, 0.5);
    s.Tap(3.9, 0.5, 0.472);
    s.Tap(6.2, 0.5, 0.472);
    // To the foot of the ramp along the back wall, up it to the landing over the wall, down into the
    // compound.
    s.Turn(6.6, -122);
    s.Walk(7.1, 9.1);
    s.Turn(9.3, 32);
    s.Walk(9.6, 14.1);
    s.Print(14.15, "Player/Transform.position");
    s.Turn(14.3, -90);
    s.Walk(14.6, 21.1);
    s.Print(21.4, "Player/Transform.position");
    const auto script = dir.Write("walk.json", s.Text());
    const auto run = RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--script",
                              script.string(), "--seconds", "21.5"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto where = AllPrinted(run.output, "Player/Transform.position");
    ASSERT_EQ(where.size(), 2u) << run.output;
    Point landing, compound;
    ASSERT_TRUE(Parse(where[0], landing) && Parse(where[1], compound)) << run.output;
    landing = CourseLocal(landing);
    compound = CourseLocal(compound);
    EXPECT_NEAR(landing.y, 4.2f, 0.15f) << "on the landing over the wall, 3.2 up\n" << run.output;
    EXPECT_LT(compound.z, -15.0f) << "beyond the wall, past the foot of the outer ramp\n" << run.output;
    EXPECT_NEAR(compound.y, 1.0f, 0.1f) << "on the compound's ground\n" << run.output;
    EXPECT_FALSE(run.Logged("Scene \"LevelFailed\" loaded")) << run.output;
}

// A mission's level: its theme scene, and two of its enemies that walk a route.
struct MissionLevel {
    int mission;
    const char* scene;
    const char* walkers[2];
};

void PrintTo(const MissionLevel& m, std::ostream* os) {
    *os << "mission " << m.mission;
}

class MissionLevels : public ::testing::TestWithParam<MissionLevel> {};

TEST_P(MissionLevels, EnemiesStandOnTheMeshAndWalkTheirRoutes) {
    const MissionLevel& m = GetParam();
    ScratchDir dir;
    const auto prefs = StoreFor(dir, m.mission);
    const std::string enemies =
        "Levels/Level" + std::to_string(m.mission) + "/Mission" + std::to_string(m.mission) + "/Enemies/";
    std::string steps = "[";
    for (const char* at : {"0.5", "8"})
        for (const char* w : m.walkers)
            steps += std::string(steps.size() > 1 ? "," : "") + R"({"at": )" + at + R"(, "print": ")" +
                     enemies + w + "/Transform.position\"}";
    steps += R"(, {"at": 8, "print": "GameManager.levelTarget"}])";
    const auto script = dir.Write("watch.json", steps);
    const auto run = RunGame({"--headless", "--scene", m.scene, "--prefs", prefs.string(), "--script",
                              script.string(), "--seconds", "8.2"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.Logged(kOffMesh)) << run.output;
    EXPECT_FALSE(run.Logged("############destroyed")) << "every enemy of a mission level stays\n"
                                                      << run.output;
    for (const char* w : m.walkers) {
        const auto where = AllPrinted(run.output, enemies + w + "/Transform.position");
        ASSERT_EQ(where.size(), 2u) << w << "\n" << run.output;
        Point start, later;
        ASSERT_TRUE(Parse(where[0], start) && Parse(where[1], later)) << run.output;
        EXPECT_GT(Distance(start, later), 2.0f) << w << " walks its route\n" << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, MissionLevels,
                         ::testing::Values(MissionLevel{1, "Theme1", {"AlienPatrolWest", "AlienPatrolEast"}},
                                           MissionLevel{2, "Theme2", {"AlienPatrolWest", "AlienPatrolEast"}},
                                           MissionLevel{3, "Theme3", {"AlienPatrolWest", "AlienPatrolEast"}}),
                         [](const auto& info) { return "Mission" + std::to_string(info.param.mission); });

}  // namespace

// A player dropped in front of an enemy: the enemy notices, closes in as far as its weapon needs,
// and hurts the player - the soldier from range with its plasma rifle, the brute with its fists.
struct Encounter {
    const char* what;
    int mission;
    const char* scene;
    const char* enemy;
    Point playerAt;  // world position for the player's body
    float closesTo;  // the enemy ends at most this far from the player
};

void PrintTo(const Encounter& e, std::ostream* os) {
    *os << e.what;
}

class Encounters : public ::testing::TestWithParam<Encounter> {};

TEST_P(Encounters, TheEnemyNoticesClosesInAndHurtsThePlayer) {
    const Encounter& e = GetParam();
    ScratchDir dir;
    const auto prefs = StoreFor(dir, e.mission);
    const std::string enemy = "Levels/Level" + std::to_string(e.mission) + "/Mission" +
                              std::to_string(e.mission) + "/Enemies/" + e.enemy + "/Transform.position";
    Script s;
    s.Add(0.3, "\"set\": \"Player/Transform.position\", \"value\": [" + std::to_string(e.playerAt.x) + ", " +
                   std::to_string(e.playerAt.y) + ", " + std::to_string(e.playerAt.z) + "]");
    s.Print(0.5, "FPSPlayer.hitPoints");
    s.Print(0.5, enemy);
    s.Print(8.0, "FPSPlayer.hitPoints");
    s.Print(8.0, enemy);
    s.Print(8.0, "Player/Transform.position");
    const auto script = dir.Write("encounter.json", s.Text());
    const auto run = RunGame({"--headless", "--scene", e.scene, "--prefs", prefs.string(), "--script",
                              script.string(), "--seconds", "8.2"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto health = AllPrinted(run.output, "FPSPlayer.hitPoints");
    const auto where = AllPrinted(run.output, enemy);
    const auto player = AllPrinted(run.output, "Player/Transform.position");
    ASSERT_EQ(health.size(), 2u) << run.output;
    ASSERT_EQ(where.size(), 2u) << run.output;
    ASSERT_EQ(player.size(), 1u) << run.output;
    EXPECT_LT(std::stof(health[1]), std::stof(health[0]) - 5.0f) << run.output;
    Point first, last, body;
    ASSERT_TRUE(Parse(where[0], first) && Parse(where[1], last) && Parse(player[0], body)) << run.output;
    first.y = last.y = body.y = 0.0f;
    EXPECT_LE(Distance(last, body), e.closesTo) << run.output;
    EXPECT_LT(Distance(last, body), Distance(first, body)) << "it came closer\n" << run.output;
}

// The player's spots, in world units: in the desert compound 17 units from the western patrol's
// route, and in the hive's northern hall 6 units in front of the brute that guards it.
INSTANTIATE_TEST_SUITE_P(
    E2E, Encounters,
    ::testing::Values(Encounter{"soldier", 1, "Theme1", "AlienPatrolWest", {-17.0f, 1.0f, -34.1f}, 17.0f},
                      Encounter{"brute", 3, "Theme3", "AlienBruteNorth", {437.5f, 1.0f, -57.5f}, 2.6f}),
    [](const auto& info) { return std::string(info.param.what); });
