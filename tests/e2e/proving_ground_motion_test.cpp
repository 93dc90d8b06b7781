// End to end: the real binary plays the proving ground's climbing aids and moving ground with the
// desktop keys: up the ladder onto its tower, over the ledge (spent, then re-armed by walking back
// through its gate), a ride on the elevator down and up again, and a ride on the platform and off it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_game.h"

namespace {

using test::AllPrinted;
using test::RunGame;
using test::ScratchDir;

// Plays scripted runs of the ProvingGround scene and judges them by the values the scripts print.
// Each test writes its steps as JSON, Play runs them in a new game process, and Positions or
// AllPrinted turn the captured output into lists in the order printed. The tests depend on that
// order: with two looks at a value, entry 0 is the earlier and entry 1 the later. Exit codes and
// list sizes are asserted before an entry is indexed, so a run that printed too little stops
// there.
const std::string kMovement = "Levels/Level20/ProvingGround/Movement/";

struct Vec {
    float x = 0, y = 0, z = 0;
};

// Text that does not start with three numbers is dropped, so a bad value shows as a list that is
// too short, which the callers' size checks catch. A target is matched from the start of the log
// message: "Player" does not pick up a line printed for a deck's "/Player".
std::vector<Vec> Positions(const std::string& output, const std::string& target) {
    std::vector<Vec> out;
    for (const std::string& text : AllPrinted(output, target + "/Transform.position")) {
        std::istringstream in(text);
        Vec v;
        if (in >> v.x >> v.y >> v.z) out.push_back(v);
    }
    return out;
}

// The scratch folder goes when this returns, which is late enough: RunGame has waited for the game
// to exit and holds its output in memory. Each run gets its own prefs file, so none sees another's
// settings. Callers pass a length 0.1 s past their last step, so that step still falls within the
// run.
test::GameRun Play(const std::string& name, const std::string& script, float seconds) {
    ScratchDir dir;
    const auto path = dir.Write(name + ".json", script);
    return RunGame({"--headless", "--scene", "ProvingGround", "--prefs", (dir / "prefs.sqlite").string(),
                    "--script", path.string(), "--seconds", std::to_string(seconds)});
}

TEST(ProvingGroundMotion, UpTheLadderOntoTheTowerAndOverTheLedgeOnce) {
    // The ladder: walk in, let go of W, hold the jump key to climb, then W over the top.
    const auto ladder = Play("ladder", R"([
      {"at": 0.5, "set": "Player/Transform.position", "value": [3814, 1, -29]},
      {"at": 1.0, "key": "W", "down": true},
      {"at": 2.2, "print": "FPSRigidBodyWalker.climbing"},
      {"at": 2.2, "key": "W", "down": false},
      {"at": 2.2, "key": "Space", "down": true},
      {"at": 3.7, "key": "W", "down": true},
      {"at": 4.3, "key": "W", "down": false},
      {"at": 4.3, "key": "Space", "down": false},
      {"at": 5.0, "print": "FPSRigidBodyWalker.climbing"},
      {"at": 5.0, "print": "Player/Transform.position"}])",
                             5.1f);
    ASSERT_EQ(ladder.exitCode, 0) << ladder.output;
    EXPECT_EQ(AllPrinted(ladder.output, "FPSRigidBodyWalker.climbing"),
              (std::vector<std::string>{"true", "false"}))
        << ladder.output;
    const auto top = Positions(ladder.output, "Player");
    ASSERT_EQ(top.size(), 1u) << ladder.output;
    // The body's centre is 1 above the surface it stands on, so 5 + 1 = 6.
    EXPECT_NEAR(top[0].y, 6.0f, 0.1f) << "standing on the 5-high tower";
    // W walks towards -z, from the start at -29. Height alone would not show that the player went
    // over the top and onto the tower.
    EXPECT_LT(top[0].z, -32.0f) << "past its face";

    // The ledge: W through the gate and up the edge; S back down through the gate re-arms it.
    const std::string edge = kMovement + "Ledge/EdgeClimb/BoxCollider.enabled";
    // The raw string is closed and reopened around each use of edge, leaving the JSON quotes on
    // both sides of the inserted path.
    const auto ledge = Play("ledge", R"([
      {"at": 0.5, "set": "Player/Transform.position", "value": [3808, 1, -28]},
      {"at": 1.0, "key": "W", "down": true},
      {"at": 2.6, "print": "FPSRigidBodyWalker.climbing"},
      {"at": 5.2, "key": "W", "down": false},
      {"at": 5.4, "print": ")" + edge + R"("},
      {"at": 5.4, "print": "Player/Transform.position"},
      {"at": 5.5, "key": "S", "down": true},
      {"at": 8.0, "key": "S", "down": false},
      {"at": 8.2, "print": ")" + edge + R"("}])",
                            8.3f);
    ASSERT_EQ(ledge.exitCode, 0) << ledge.output;
    EXPECT_EQ(AllPrinted(ledge.output, "FPSRigidBodyWalker.climbing"), std::vector<std::string>{"true"});
    // The look at 5.4 s follows the climb and the one at 8.2 s follows 2.5 s of walking back with
    // S, so the order false, true is part of the check.
    EXPECT_EQ(AllPrinted(ledge.output, edge), (std::vector<std::string>{"false", "true"}))
        << "spent once climbed, re-armed by the gate\n"
        << ledge.output;
    const auto onLedge = Positions(ledge.output, "Player");
    ASSERT_EQ(onLedge.size(), 1u) << ledge.output;
    // Again the centre is 1 above the surface: 1.4 + 1 = 2.4.
    EXPECT_NEAR(onLedge[0].y, 2.4f, 0.1f) << "on the 1.4-high block";
}

TEST(ProvingGroundMotion, RidesTheElevatorAndThePlatformWithoutSlidingOrFallingThrough) {
    struct Ride {
        const char* name;
        const char* board;  // where the player is put, above the deck
        std::string deck;
        float minTravel;  // how far the deck must have gone during the ride
        float deckTop;    // above the deck's centre
    };
    const Ride rides[] = {
        {"elevator", R"({"at": 0.5, "set": "Player/Transform.position", "value": [3784, 7.5, -38]})",
         kMovement + "Elevator/ElevatorDeck", 3.5f, 0.2f},
        {"platform", R"({"frame": 30, "set": "Player/Transform.position", "value": [3775.1, 1.3, -41.1]})",
         kMovement + "Platform/PlatformDeck", 5.0f, 0.1f},
    };
    for (const Ride& ride : rides) {
        SCOPED_TRACE(ride.name);
        // While riding, the player is the deck's child: its path says it rides.
        std::string script = std::string("[") + ride.board;
        // Looks at 2, 4, 6, 8 and 10 s, five in all. Rider and deck are printed at the same time,
        // so entry i of one list belongs with entry i of the other.
        for (int t = 2; t <= 10; t += 2)
            for (const std::string& target : {ride.deck + "/Player", ride.deck})
                script += R"(, {"at": )" + std::to_string(t) + R"(, "print": ")" + target +
                          R"(/Transform.position"})";
        // Then off the side with A.
        script += R"(, {"at": 10.1, "key": "A", "down": true}, {"at": 11.0, "key": "A", "down": false},
                      {"at": 12.0, "print": "FPSRigidBodyWalker.playerParented"},
                      {"at": 12.0, "print": "Player/Transform.position"}])";
        const auto run = Play(ride.name, script, 12.1f);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto player = Positions(run.output, ride.deck + "/Player");
        const auto deck = Positions(run.output, ride.deck);
        // A look that finds no player under the deck gives no position for this path, so five
        // entries mean the player was still its child each time. The count also keeps the indexing
        // below in range.
        ASSERT_EQ(player.size(), 5u) << "aboard at every look\n" << run.output;
        ASSERT_EQ(deck.size(), 5u) << run.output;
        // The sum y + z is one measure of travel that serves a deck moving along either axis.
        // Taking the spread over all looks, not last minus first, still counts a deck that has
        // come back to where it began.
        float lo = deck[0].y + deck[0].z, hi = lo;
        for (size_t i = 0; i < player.size(); ++i) {
            // Sideways offsets are compared with those of the first look, so the player may land
            // anywhere on the deck but must not slide from there.
            EXPECT_NEAR(player[i].x - deck[i].x, player[0].x - deck[0].x, 0.1f) << "look " << i;
            EXPECT_NEAR(player[i].z - deck[i].z, player[0].z - deck[0].z, 0.1f) << "look " << i;
            // Centre to centre this is 1 + 0.2 = 1.2 on the elevator and 1 + 0.1 = 1.1 on the
            // platform. A smaller figure would mean sinking into the deck, a larger one floating
            // above it.
            EXPECT_NEAR(player[i].y - deck[i].y, 1.0f + ride.deckTop, 0.05f)
                << "standing on the deck, look " << i;
            lo = std::min(lo, deck[i].y + deck[i].z);
            hi = std::max(hi, deck[i].y + deck[i].z);
        }
        EXPECT_GT(hi - lo, ride.minTravel) << "the deck travelled";
        EXPECT_EQ(AllPrinted(run.output, "FPSRigidBodyWalker.playerParented"),
                  std::vector<std::string>{"false"})
            << "stepped off\n"
            << run.output;
        EXPECT_EQ(Positions(run.output, "Player").size(), 1u) << "back at the top of the scene";
    }
}

}  // namespace

namespace {

TEST(ProvingGroundMotion, WanderingFarOutShiftsTheWorldBackUnderThePlayerOnce) {
    const std::string tower = kMovement + "LadderTower";
    const auto run = Play("far",
                          R"([
      {"at": 0.5, "set": "Player/Transform.position", "value": [3826, 1, -30]},
      {"at": 0.9, "print": "Player/Transform.position"},
      {"at": 0.9, "print": ")" +
                              tower + R"(/Transform.position"},
      {"at": 1.0, "key": "A", "down": true},
      {"at": 3.0, "key": "A", "down": false},
      {"at": 3.5, "print": "Player/Transform.position"},
      {"at": 3.5, "print": ")" +
                              tower + R"(/Transform.position"},
      {"at": 3.5, "print": "FPSRigidBodyWalker.grounded"},
      {"at": 3.5, "print": "FPSPlayer.hitPoints"}])",
                          3.6f);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto player = Positions(run.output, "Player");
    const auto ladder = Positions(run.output, tower);
    ASSERT_EQ(player.size(), 2u) << run.output;
    ASSERT_EQ(ladder.size(), 2u) << run.output;
    // Counted by the start of the message because the text goes on after "by "; CountLogged
    // matches whole messages only.
    size_t shifts = 0;
    for (size_t at = run.output.find("] WorldRecenter: the world moved back by "); at != std::string::npos;
         at = run.output.find("] WorldRecenter: the world moved back by ", at + 1))
        ++shifts;
    EXPECT_EQ(shifts, 1u) << "walking 4 units past the threshold of 3830 shifts once\n" << run.output;
    // The start was at x = 3826, so a sum this small is possible only if the coordinates
    // themselves were shifted.
    EXPECT_LT(std::abs(player[1].x) + std::abs(player[1].z), 5.0f) << "the player is near the origin";
    // The tower stands still while the player walks sideways (+x): its distance grows by the walk only.
    EXPECT_NEAR(ladder[0].y - player[0].y, ladder[1].y - player[1].y, 0.05f);
    // A shift moves player and tower by the same amount, so it cancels out of their difference.
    // What remains is the player's own movement, which should be none along y and z.
    EXPECT_NEAR(ladder[0].z - player[0].z, ladder[1].z - player[1].z, 0.05f);
    EXPECT_GT((player[1].x - ladder[1].x) - (player[0].x - ladder[0].x), 3.0f)
        << "walked on across the shift";
    EXPECT_EQ(AllPrinted(run.output, "FPSRigidBodyWalker.grounded"), std::vector<std::string>{"true"});
    // Dropping through the ground during the shift would show here as lost hit points, even if the
    // player had landed again by 3.5 s.
    EXPECT_EQ(AllPrinted(run.output, "FPSPlayer.hitPoints"), std::vector<std::string>{"100"}) << "no fall";
}

}  // namespace
