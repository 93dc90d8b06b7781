// The aim state from the aim control in its three modes: aim while held, toggle on each press, and the
// mixed mode where a tap toggles and a longer hold aims until let go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/fps_player.h"
#include "game/weapons/ironsights.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using game::zoomType;

// Drives the aim control through a table of presses for each mode and compares the player's zoomed
// state twice per press: at the end of the hold and 0.3 seconds after letting go. Presses within a
// case share one run, so each starts from the state the last one left; each case gets a new run,
// so modes cannot affect each other.
TEST(AimState, EachModeTurnsPressesOfTheAimControlIntoAiming) {
    struct Press {
        float seconds;
        bool whileHeld;
        bool afterRelease;
    };
    struct Case {
        zoomType mode;
        const char* name;
        std::vector<Press> presses;
    };
    // In "both", the first 0.1 s tap turns the aim on and it stays on, the second turns it off,
    // and the 1.0 s hold aims only until release. The same long press under "toggle" leaves the
    // aim on.
    const Case cases[] = {
        {zoomType::hold, "hold", {{1.0f, true, false}, {0.1f, true, false}}},
        {zoomType::toggle, "toggle", {{0.1f, true, true}, {0.1f, false, false}, {1.0f, true, true}}},
        {zoomType::both, "both", {{0.1f, true, true}, {0.1f, false, false}, {1.0f, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WeaponRun run;
        ASSERT_TRUE(run.Load());
        run.run().aim().zoomMode = c.mode;
        game::FPSPlayer& player = run.run().player();
        int n = 0;
        for (const Press& p : c.presses) {
            SCOPED_TRACE("press " + std::to_string(++n));
            run.input().zoomHold = true;
            run.h().Simulate(p.seconds);
            EXPECT_EQ(game::FPSPlayerProbe::zoomed(player), p.whileHeld);
            run.input().zoomHold = false;
            run.h().Simulate(0.3f);
            EXPECT_EQ(game::FPSPlayerProbe::zoomed(player), p.afterRelease);
        }
    }
}

TEST(AimState, AWeaponThatCannotAimAndGoingProneKeepTheAimDown) {
    test::WeaponRun run;
    // The callback clears canZoom as part of loading, before the control is first held.
    ASSERT_TRUE(run.Load({}, [](game::WeaponBehavior& g) { game::WeaponProbe::feel(g).canZoom = false; }));
    run.input().zoomHold = true;
    run.h().Simulate(0.5f);
    EXPECT_FALSE(game::FPSPlayerProbe::zoomed(run.run().player()));
    run.input().zoomHold = false;
    game::WeaponProbe::feel(run.gun()).canZoom = true;
    // The control rests for 0.2 s, so that the next hold counts as a new press.
    run.h().Simulate(0.2f);
    run.input().zoomHold = true;
    run.h().Simulate(0.2f);
    ASSERT_TRUE(game::FPSPlayerProbe::zoomed(run.run().player()));
    // The control is still held here, so only going prone can end the aim, and it has a single
    // frame to do so.
    run.run().walker().posture.proneMove = true;
    run.h().Step(1);
    EXPECT_FALSE(game::FPSPlayerProbe::zoomed(run.run().player())) << "going prone ends the aim at once";
}

}  // namespace
