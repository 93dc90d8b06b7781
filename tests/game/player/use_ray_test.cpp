// The crosshair, the hit marker and the use ray on the build's Player prefab and mission HUD: the
// crosshair's size and its return after aiming, the hit marker's 0.3 s with one sound, items picked
// up by a tap of E, the reticle over what the ray rests on, an ally ordered to follow and then sent
// to a point, and the back-stab chance behind an unaware NPC.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/player/smooth_mouse_look.h"
#include "game/world/pickups.h"
#include "game/world/weapon_pickup.h"
#include "tests/game/enemies/npc_fixture.h"
#include "tests/game/player/player_probe.h"

namespace {

using nlohmann::json;
using test::Box;
using test::Floor;
using test::Npc;
using test::NpcRun;
using test::PlayerRun;

// Looks at what the player sees at the crosshair and what the use key does, in small scenes with
// one object or NPC ahead. Crosshair and HitMarker give the live screen textures, so a check reads
// what is shown at that moment. PlayerRun serves the scenes without NPCs; NpcRun wraps one for
// those with an ally or a guard. Keys enter as key events and the view turns through rotationX, so
// time has to be stepped after either before its effect can be read. Tables of cases load a fresh
// scene for each row.
engine::ScreenTexture& Crosshair(PlayerRun& run) {
    return *run.player().CrosshairObject()->GetComponent<engine::ScreenTexture>();
}
engine::ScreenTexture& HitMarker(PlayerRun& run) {
    return *run.player().HitmarkerObject()->GetComponent<engine::ScreenTexture>();
}

// The E key held for `seconds`, then let go, as the keyboard sends it.
void HoldE(PlayerRun& run, float seconds) {
    run.inputSystem().KeyEvent("E", true);
    run.h().Simulate(seconds);
    // No step follows the release, so callers must step the game before they look for the effect
    // of a tap.
    run.inputSystem().KeyEvent("E", false);
}

// A usable object 1.6 ahead of a player at the origin, tall enough for the eye's ray to meet it.
json UsableAhead(const std::string& name, json component) {
    // A box 3 high centred at 1.5 reaches from the floor to 3, and its depth of 0.4 puts the near
    // face 1.4 ahead of the player.
    return {{"name", name},
            {"tag", "Usable"},
            {"transform", {{"position", {0, 1.5, 1.6}}}},
            {"components", {{{"type", "BoxCollider"}, {"size", {0.6, 3, 0.4}}}, component}}};
}

TEST(Crosshair, IsSizedByTheScreenHidesWhileAimingAndReturnsAFifthOfASecondAfter) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.h().Simulate(1.0f);
    engine::ScreenTexture& cross = Crosshair(run);
    // The size is a share of the screen's width, 1280 pixels here.
    const float side = run.player().crosshair.crosshairSize * 1280.0f;
    EXPECT_FLOAT_EQ(cross.pixelInset.width, side);
    EXPECT_FLOAT_EQ(cross.pixelInset.x, -side / 2.0f) << "centred on its point";
    // Positions are fractions of the screen, so 0.5 is its middle.
    EXPECT_FLOAT_EQ(cross.transform()->position().x, 0.5f);
    EXPECT_TRUE(cross.enabled());
    EXPECT_FLOAT_EQ(run.player().crosshair.reticleColor.a, 0.4f) << "the plain reticle's alpha";
    // The tint is shown at twice the stored alpha: 2 * 0.4 = 0.8.
    EXPECT_FLOAT_EQ(cross.color.a, 0.8f) << "shown as a legacy screen texture tint";

    run.input().zoomHold = true;
    run.h().Simulate(0.5f);
    ASSERT_TRUE(run.player().Zoomed());
    EXPECT_FALSE(cross.enabled()) << "no crosshair over the sights";
    run.input().zoomHold = false;
    // In hold mode the aim lasts only as long as the input, so the release above ends it.
    run.aim().zoomMode = game::zoomType::hold;
    // 0.1 s is enough to end the aim but is short of the fifth of a second before the crosshair
    // returns. The 0.15 s below makes it 0.25 s.
    run.h().Simulate(0.1f);
    ASSERT_FALSE(run.player().Zoomed());
    EXPECT_FALSE(cross.enabled()) << "not yet: the weapon is still coming down";
    run.h().Simulate(0.15f);
    EXPECT_TRUE(cross.enabled());
}

TEST(HitMarker, ShowsForAFewTenthsWithOneSoundExceptWithABladeInHand) {
    struct Case {
        const char* what;
        int slot;
        bool shown;
    };
    for (const Case c : {Case{"a gun", 1, true}, Case{"a blade", 3, false}}) {
        SCOPED_TRACE(c.what);
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        // At 0.05 s the clip is well over by the check at 0.15 s, while the marker is still up.
        // Were the sound started again each frame, it would still be playing then.
        run.player().crosshair.hitMarker = PlayerRun::Clip("hit_marker", 0.05f);
        run.inventory().StartRoutine(run.inventory().SelectWeapon(c.slot, false, false));
        // This lets the weapon switch finish, so the hit is judged by the weapon in hand.
        run.h().Simulate(1.5f);
        run.player().UpdateHitTime();
        run.h().Step(1);
        EXPECT_EQ(HitMarker(run).enabled(), c.shown);
        EXPECT_EQ(game::FPSPlayerProbe::hitmarkfx(run.player())->isPlaying(), c.shown);
        run.h().Simulate(0.15f);
        EXPECT_EQ(HitMarker(run).enabled(), c.shown);
        EXPECT_FALSE(game::FPSPlayerProbe::hitmarkfx(run.player())->isPlaying())
            << "one sound, not one per frame";
        // 0.15 + 0.2 s is past the 0.3 s the marker stays.
        run.h().Simulate(0.2f);
        EXPECT_FALSE(HitMarker(run).enabled()) << "gone after 0.3 s";
    }
}

TEST(UseRay, ATapOfEOnAnItemPicksItUpAndALongerPressDoesNot) {
    struct Case {
        float press;
        bool taken;
    };
    // The limit for a tap lies somewhere between these two presses.
    for (const Case c : {Case{0.3f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.press);
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor(), UsableAhead("Medkit", {{"type", "HealthPickup"}})}}));
        run.h().Simulate(1.0f);
        // 50 leaves room for the whole heal: 50 + 25 = 75 if the item is taken.
        game::FPSPlayerProbe::hitPoints(run.player()) = 50.0f;
        engine::ScreenTexture& cross = Crosshair(run);
        EXPECT_EQ(cross.texture, run.player().crosshair.pickupReticle) << "the ray rests on the item";
        HoldE(run, c.press);
        // Time for the release to be handled, the item to go and the reticle to change.
        run.h().Simulate(0.2f);
        EXPECT_EQ(run.player().HitPoints(), c.taken ? 75.0f : 50.0f);
        EXPECT_EQ(run.h().world().FindByPath("Medkit") == nullptr, c.taken);
        if (c.taken) {
            EXPECT_EQ(cross.texture, run.player().crosshair.aimingReticle) << "nothing under the ray";
        }
    }
}

TEST(UseRay, ATapTakesNothingWhileTheGameIsFrozenOrWhenThePressBeganOffTheItem) {
    struct Case {
        const char* what;
        bool frozen;
        bool pressedLookingAway;
    };
    for (const Case c : {Case{"under a panel's freeze", true, false},
                         Case{"pressed looking away, let go over it", false, true}}) {
        SCOPED_TRACE(c.what);
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor(), UsableAhead("Medkit", {{"type", "HealthPickup"}})}}));
        run.h().Simulate(1.0f);
        game::FPSPlayerProbe::hitPoints(run.player()) = 50.0f;
        game::SmoothMouseLook& look = *run.player().MouseLook();
        // The scale is set to 0 before the key goes down and stays there past the release, so the
        // whole tap falls within the freeze.
        if (c.frozen) engine::Time::SetTimeScale(0.0f);
        if (c.pressedLookingAway) {
            // Half a turn puts the item behind the player before the key goes down.
            look.rotationX = 180.0f;
            run.h().Simulate(0.2f);
        }
        run.inputSystem().KeyEvent("E", true);
        // These steps let the press be noticed while the view is still where the case put it.
        run.h().Step(2);
        // Brings the view back onto the item with the key still down; in the frozen case it was
        // never turned.
        look.rotationX = 0.0f;
        run.h().Simulate(0.2f);
        // The key was down for about 0.23 s, shorter than the 0.3 s tap that does pick an item up,
        // so the press is not refused for its length.
        run.inputSystem().KeyEvent("E", false);
        run.h().Simulate(0.2f);
        // Time runs again before the check, so a tap that was only put off until the end of the
        // freeze would show up here.
        engine::Time::SetTimeScale(1.0f);
        run.h().Simulate(0.2f);
        EXPECT_EQ(run.player().HitPoints(), 50.0f);
        EXPECT_TRUE(run.h().world().FindByPath("Medkit"));
    }
}

TEST(UseRay, AWeaponAlreadyCarriedOnARackThatStaysShowsTheNoPickupReticle) {
    PlayerRun run;
    ASSERT_TRUE(run.Load(
        {.geometry = {Floor(), UsableAhead("Rack", {{"type", "WeaponPickup"}, {"removeOnUse", false}})}}));
    // The rack holds the weapon in hand.
    auto* rack = run.Obj("Rack").GetComponent<game::WeaponPickup>();
    // The number is copied from the weapon in hand, so the rack offers something the player
    // already has.
    rack->weaponNumber = run.weapon()->IdentityFields().weaponNumber;
    rack->weaponObj = nullptr;
    run.h().Simulate(1.0f);
    EXPECT_EQ(Crosshair(run).texture, run.player().crosshair.noPickupReticle);
}

TEST(UseRay, EOrdersAnAllyToFollowAndThenSendsTheFollowersToWhereTheViewMeetsTheGround) {
    NpcRun run;
    // The ally stands 1.8 ahead, within reach of the use ray. The wall is 20 behind the player, so
    // after the turn nothing near takes the key press.
    ASSERT_TRUE(run.Load(
        {.npcs = {Npc(
             {.name = "Buddy", .position = {0, 0, 1.8f}, .faction = 1, .ai = {{"followOnUse", true}}})},
         .extra = json::array({Box("FarWall", {0, 2, -20}, {20, 4, 1})})}));
    run.h().Simulate(1.0f);
    game::AI& buddy = run.Ai("Buddy");
    // The ally must not be following yet, or the check after the first tap would prove nothing.
    ASSERT_FALSE(buddy.pursuit.followPlayer);
    EXPECT_EQ(Crosshair(run.player()).texture, run.vitals().crosshair.pickupReticle)
        << "an ally takes orders";
    HoldE(run.player(), 0.1f);
    run.h().Step(2);
    EXPECT_TRUE(buddy.pursuit.followPlayer) << "E over the ally: it follows";

    // Turned to the far wall, nothing within reach: E sends the followers there.
    run.vitals().MouseLook()->rotationX = 180.0f;
    // The wait lets the view finish its half turn; a tap before that could still meet the ally.
    run.h().Simulate(0.7f);
    HoldE(run.player(), 0.1f);
    run.h().Step(2);
    EXPECT_TRUE(buddy.OrderedMove()) << "it runs to the ordered point";
    // The order to move replaces following, so one ally never has both.
    EXPECT_FALSE(buddy.pursuit.followPlayer);
}

TEST(UseRay, MarksABackStabOnlyWithABladeBehindALivingUnawareNpc) {
    struct Case {
        const char* what;
        int slot;
        bool dead;
        bool backstab;
    };
    // Each of the last two rows changes one thing from the first, the weapon or the guard's life,
    // so a refusal has a single cause.
    const Case cases[] = {
        {"a blade behind it", 3, false, true},
        {"a gun behind it", 1, false, false},
        {"a blade behind a dead one", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NpcRun run;
        // At yaw 0 the guard looks the same way as the player behind it, so its back is turned.
        ASSERT_TRUE(run.Load({.npcs = {Npc({.name = "Guard", .position = {0, 0, 1.8f}, .yaw = 0.0f})}}));
        run.player().inventory().StartRoutine(run.player().inventory().SelectWeapon(c.slot, false, false));
        run.h().Simulate(1.5f);
        // Checked for all rows: without it, a row that expects no chance could pass just because
        // the guard had turned round.
        ASSERT_TRUE(game::AIProbe::playerIsBehind(run.Ai("Guard"))) << "it faces away and has not heard";
        if (c.dead) game::CharacterDamageProbe::hitPoints(run.Damage("Guard")) = 0.0f;
        // The chance is worked out in the frame's update, so one step must follow the change to
        // the guard's hit points.
        run.h().Step(1);
        EXPECT_EQ(run.vitals().CanBackstab(), c.backstab);
    }
}

}  // namespace
