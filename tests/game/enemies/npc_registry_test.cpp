// The NPC registry: one indicator per NPC on the mission canvas, shown within 25 units and rolled
// towards the NPC, matched to the NPCs when one dies; entries of NPCs that are gone are passed over
// by every pass; the group move order for following allies.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using engine::Vector3;
using test::Npc;
using test::NpcRun;

// Checks the registry from its angle arithmetic up to whole missions with NPCs dying or vanishing.
// `Npcs` and `indicators` are parallel lists, so the tests compare them by index, in the order the
// NPCs were loaded. A death removes the entry from both, while an NPC destroyed outright leaves an
// empty reference that later passes must skip.
TEST(NpcRegistry, TheSignedYawFromThePlayersFacingIsZeroAheadAndOfOppositeSignsLeftAndRight) {
    const Vector3 from(0, 0, 0), forward(0, 0, 1);
    EXPECT_NEAR(game::NPCRegistry::LookAtAngle(from, forward, {0, 0, 10}), 0.0f, 1e-3f);
    EXPECT_NEAR(game::NPCRegistry::LookAtAngle(from, forward, {10, 0, 0}), 90.0f, 1e-3f);
    EXPECT_NEAR(game::NPCRegistry::LookAtAngle(from, forward, {-10, 0, 0}), -90.0f, 1e-3f);
    EXPECT_NEAR(game::NPCRegistry::LookAtAngle(from, forward, {-5, 0, -5}), -135.0f, 1e-3f);
}

TEST(NpcRegistry, IndicatorsShowWithinTwentyFiveUnitsPointAtTheirNpcsAndFollowThemThroughDeaths) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Npc({.name = "Near", .position = {24, 0, 0}, .faction = 1}),
                                   Npc({.name = "Dying", .position = {0, 0, 10}, .faction = 1}),
                                   Npc({.name = "Far", .position = {0, 0, 25}, .faction = 1})}}));
    // The indicators get their visibility and roll as the registry updates, so one step has to run
    // before they are read.
    run.h().Step(1);
    game::NPCRegistry& reg = run.registry();
    ASSERT_EQ(reg.indicators.size(), 3u);
    for (const auto& ind : reg.indicators) {
        ASSERT_TRUE(ind);
        EXPECT_EQ(ind->transform()->parent(), run.gm().CanvasMain->transform())
            << "on the mission HUD canvas";
    }
    EXPECT_TRUE(reg.indicators[0]->activeSelf()) << "24 units";
    EXPECT_TRUE(reg.indicators[1]->activeSelf());
    // Exactly 25 units is already out of range: the limit itself does not count as within it.
    EXPECT_FALSE(reg.indicators[2]->activeSelf()) << "25 units";
    const float forwardAngle = engine::Math::ToEuler(reg.indicators[1]->transform()->localRotation()).z;
    // An angle just below a full turn has to count as near zero. For example, 359 becomes 539,
    // then 179 after the remainder, then -1.
    EXPECT_NEAR(std::fmod(forwardAngle + 180.0f, 360.0f) - 180.0f, 0.0f, 3.0f) << "straight ahead";
    const float rightAngle = engine::Math::ToEuler(reg.indicators[0]->transform()->localRotation()).z;
    EXPECT_NEAR(rightAngle, 270.0f, 3.0f) << "a roll of -90 for the NPC on the right";

    run.Part("Dying", "Body").ApplyDamage(500, Vector3(0, 0, 1), Vector3(0, 1, 0), nullptr, true, false);
    run.h().Step(1);
    ASSERT_EQ(reg.Npcs.size(), 2u);
    ASSERT_EQ(reg.indicators.size(), 2u);
    // "Far" moves from index 2 to 1 when "Dying" leaves. Had the wrong indicator been removed, the
    // visible one of "Near" and the hidden one of "Far" would no longer line up with their NPCs.
    EXPECT_EQ(reg.Npcs[1].Get(), &run.Ai("Far"));
    EXPECT_TRUE(reg.indicators[0]->activeSelf());
    EXPECT_FALSE(reg.indicators[1]->activeSelf()) << "the far NPC's indicator stays its own";
}

TEST(NpcRegistry, EntriesOfNpcsThatAreGoneArePassedOverByEveryPass) {
    NpcRun run;
    ASSERT_TRUE(run.Load(
        {.npcs = {
             Npc({.name = "Gone", .position = {10, 0, 10}, .faction = 3}),
             Npc({.name = "Hunter", .position = {10, 0, 20}, .faction = 2}),
             Npc({.name = "Prey", .position = {14, 0, 24}, .faction = 1, .ai = {{"followPlayer", true}}})}}));
    engine::Destroy(run.Find("Gone"));
    run.h().Step(1);
    game::NPCRegistry& reg = run.registry();
    // The size stays 3 because destroying the object is not a death report. The entry remains and
    // only its reference is empty.
    ASSERT_EQ(reg.Npcs.size(), 3u);
    EXPECT_FALSE(reg.Npcs[0]);
    game::AI& hunter = run.Ai("Hunter");
    // The step above may already have given the hunter a target, so it is cleared to make the
    // result come from the call below.
    game::AIProbe::target(hunter) = nullptr;
    // Standing, the player would be about 22.4 units from the hunter and inside the 30 passed
    // below, so it could compete with "Prey", which is about 5.7 units away.
    run.player().walker().posture.crouched = true;  // the player is out of the hunter's range
    reg.FindClosestTarget(hunter.gameObject(), &hunter, hunter.transform()->position(), 30.0f, 2);
    EXPECT_EQ(hunter.TargetNpc(), &run.Ai("Prey"));
    run.player().walker().posture.crouched = false;

    reg.MoveFolowingNpcs(Vector3(-10, 0, -10));
    EXPECT_FALSE(run.Ai("Prey").pursuit.followPlayer);
    EXPECT_TRUE(run.Ai("Prey").OrderedMove());
    EXPECT_EQ(game::AIProbe::startPosition(run.Ai("Prey")), Vector3(-10, 0, -10));
    // The steps run the registry's regular update with the empty entry still in its list.
    run.h().Step(2);

    reg.HideAllEnemeis();
    EXPECT_FALSE(run.Find("Hunter")->activeSelf());
    EXPECT_FALSE(run.Find("Prey")->activeSelf());
}

}  // namespace
