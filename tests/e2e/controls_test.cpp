// End to end: every keyboard and mouse control of the README's table, pressed as the keyboard and
// mouse send them into a real mission, each read back from the state it should change. Mission 3
// (grenades are in play from there) with the shop's first weapons: the assault rifle in slot 1, the
// pistol in slot 2 and the knife in slot 3. The inventory takes no weapon command in the first 2 s
// of a level, so the weapon rows press their keys after that.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::AllPrinted;
using test::RunGame;
using test::ScratchDir;

struct Press {
    double at;
    const char* key;
    double release;  // when the key goes up again
};

struct Reading {
    double at;
    const char* target;
    const char* value;  // as the log prints it
};

struct ControlRow {
    const char* name;
    std::vector<Press> presses;
    std::vector<Reading> readings;
};

void PrintTo(const ControlRow& row, std::ostream* os) { *os << row.name; }

// The row as a script, its steps in time order (a script plays them in the order it lists them).
std::string Script(const ControlRow& row) {
    std::vector<std::pair<double, std::string>> steps;
    for (const Press& p : row.presses) {
        steps.emplace_back(p.at, std::string("\"key\": \"") + p.key + "\", \"down\": true");
        steps.emplace_back(p.release, std::string("\"key\": \"") + p.key + "\", \"down\": false");
    }
    for (const Reading& r : row.readings) steps.emplace_back(r.at, std::string("\"print\": \"") + r.target + "\"");
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream s;
    s << "[";
    const char* sep = "";
    for (const auto& [at, body] : steps) {
        s << sep << "{\"at\": " << at << ", " << body << "}";
        sep = ",\n";
    }
    s << "]";
    return s.str();
}

class ControlsTable : public ::testing::TestWithParam<ControlRow> {};

TEST_P(ControlsTable, EachKeyChangesWhatTheTableSays) {
    const ControlRow& row = GetParam();
    ScratchDir dir;
    const auto prefs = dir / "p.sqlite";
    {
        auto store = engine::PrefsStore::Open(prefs);
        store->SetInt("SelectedLevel", 3);
        store->SetInt("LevelsUnlocked", 3);
    }
    const auto script = dir.Write("controls.json", Script(row));
    double end = 0.0;
    for (const Reading& r : row.readings) end = std::max(end, r.at);
    const auto run = RunGame({"--headless", "--scene", "Theme3", "--prefs", prefs.string(), "--script", script.string(),
                              "--seconds", std::to_string(end + 0.2)});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The readings of one target in the order they were taken.
    std::map<std::string, std::vector<std::string>> expected;
    for (const Reading& r : row.readings) expected[r.target].push_back(r.value);
    for (const auto& [target, values] : expected)
        EXPECT_EQ(AllPrinted(run.output, target), values) << target << "\n" << run.output;
}

// Keys, mouse buttons (the input table's "mouse N") and what each one changes.
INSTANTIATE_TEST_SUITE_P(
    E2E, ControlsTable,
    ::testing::Values(
        ControlRow{"W_walks", {{1.0, "W", 2.0}},
                   {{1.5, "InputControl.moveY", "1"}, {1.5, "InputControl.sprintHold", "false"},
                    {1.5, "FPSRigidBodyWalker.moving", "true"}}},
        ControlRow{"A_and_D_strafe", {{1.0, "A", 1.2}, {1.5, "D", 1.7}},
                   {{1.1, "InputControl.moveX", "-1"}, {1.6, "InputControl.moveX", "1"}}},
        ControlRow{"S_backs_off", {{1.0, "S", 1.3}}, {{1.2, "InputControl.moveY", "-1"}}},
        ControlRow{"arrows_move_too", {{1.0, "Up", 1.3}, {1.5, "Left", 1.8}},
                   {{1.2, "InputControl.moveY", "1"}, {1.7, "InputControl.moveX", "-1"}}},
        ControlRow{"Shift_sprints", {{1.0, "W", 2.5}, {1.0, "Left Shift", 2.5}},
                   {{2.0, "InputControl.sprintHold", "true"}, {2.0, "FPSRigidBodyWalker.sprintActive", "true"}}},
        ControlRow{"Space_jumps", {{1.5, "Space", 1.6}}, {{1.7, "FPSRigidBodyWalker.jumping", "true"}}},
        ControlRow{"C_crouches_and_stands_again", {{1.0, "C", 1.1}, {2.0, "C", 2.1}},
                   {{1.5, "FPSRigidBodyWalker.crouched", "true"}, {2.6, "FPSRigidBodyWalker.crouched", "false"}}},
        ControlRow{"left_button_fires",
                   {{2.5, "mouse 0", 2.7}},
                   {{2.4, "WeaponBehavior.bulletsLeft", "30"}, {3.0, "WeaponBehavior.bulletsLeft", "27"}}},
        // The aim state itself comes with the weapon camera; the button holds the aim flag it reads.
        ControlRow{"right_button_aims_while_held", {{2.5, "mouse 1", 3.5}},
                   {{3.2, "InputControl.zoomHold", "true"}, {3.7, "InputControl.zoomHold", "false"}}},
        ControlRow{"R_reloads",
                   {{2.5, "mouse 0", 2.8}, {3.5, "R", 3.6}},
                   {{3.7, "Ironsights.reloading", "true"}}},
        ControlRow{"number_keys_and_Q_switch",
                   {{2.5, "2", 2.6}, {3.6, "3", 3.7}, {4.7, "1", 4.8}, {5.8, "Q", 5.9}},
                   {{3.5, "PlayerWeapons.currentWeapon", "2"},
                    {4.6, "PlayerWeapons.currentWeapon", "3"},
                    {5.7, "PlayerWeapons.currentWeapon", "1"},
                    {6.8, "PlayerWeapons.currentWeapon", "2"}}},
        ControlRow{"B_cycles_the_rifles_fire_mode",
                   {{2.5, "B", 2.6}, {3.0, "B", 3.1}},
                   {{2.4, "WeaponBehavior.semiAuto", "false"},
                    {2.8, "WeaponBehavior.semiAuto", "true"},
                    {3.3, "WeaponBehavior.semiAuto", "false"}}},
        ControlRow{"V_strikes", {{2.5, "V", 2.6}}, {{2.65, "WeaponBehavior.meleeActive", "true"}}},
        ControlRow{"H_holsters_and_draws_again",
                   {{2.5, "H", 2.6}, {3.6, "H", 3.7}},
                   {{3.5, "PlayerWeapons.currentWeapon", "0"}, {4.6, "PlayerWeapons.currentWeapon", "1"}}},
        ControlRow{"Backspace_drops_the_pistol",
                   {{2.5, "2", 2.6}, {3.6, "Backspace", 3.7}},
                   {{3.5, "PlayerWeapons.totalWeapons", "2"}, {4.8, "PlayerWeapons.totalWeapons", "1"}}},
        ControlRow{"G_pulls_a_grenade", {{2.5, "G", 3.5}}, {{2.8, "PlayerWeapons.pullGrenadeState", "true"}}},
        ControlRow{"P_pauses_and_resumes",
                   {{1.0, "P", 1.1}, {1.5, "P", 1.6}},
                   {{1.3, "FPSPlayer.paused", "true"}, {1.8, "FPSPlayer.paused", "false"}}},
        ControlRow{"Escape_opens_and_closes_the_exit_dialog",
                   {{1.0, "Escape", 1.1}, {1.5, "Escape", 1.6}},
                   {{1.3, "ExitPageHandler.IsExitPageOpened", "true"},
                    {1.8, "ExitPageHandler.IsExitPageOpened", "false"}}}));

}  // namespace
