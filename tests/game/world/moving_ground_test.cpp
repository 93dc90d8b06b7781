// Moving ground: the player and an NPC ride an elevator and a platform through their turns without
// sliding or falling through; shells that land on one go back to the pool; and the load refuses
// travel that could never happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "game/pool/mirr_object_pool.h"
#include "game/weapons/shell_ejection.h"
#include "game/world/moving_ground.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using engine::Vector3;
using nlohmann::json;

// Carries no component, only a name and a place. The moving components refer to a marker by that
// name, so it has to match the string given as pointA or pointB.
json Marker(const std::string& name, Vector3 at) {
    return {{"name", name}, {"transform", {{"position", {at.x, at.y, at.z}}}}};
}

// A 4 by 4 deck half a unit thick, centred at `at`, carrying `component`.
json Deck(Vector3 at, json component) {
    // The name is fixed because the tests look the object up as "Deck" and expect that word in
    // load errors. With a box 0.5 high, the walkable top lies 0.25 above at.y.
    return {{"name", "Deck"},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {4, 0.5, 4}}},
              {{"type", "MeshRenderer"}, {"shape", "Box"}},
              component}}};
}

// One row of the ride table: where the deck starts, what it travels between and how to tell that
// it has arrived. Both predicates receive the deck's world position.
struct Ride {
    const char* name;
    Vector3 deck;  // the deck's start
    std::vector<json> markers;
    json component;
    // The deck's travel must reach both ends within the ride.
    std::function<bool(Vector3)> atFirstEnd, atSecondEnd;
};

TEST(MovingGround, ThePlayerAndAnNpcRideThroughBothTurnsWithoutSlidingOrFallingThrough) {
    // The thresholds stop just short of the turning points, so the deck need not be caught exactly
    // on one. The elevator travels between y 4 and y 2.5 and is tested at 3.95 and 2.6. The
    // platform travels between z 4 and z 9 and is tested at 4.1 and 8.9; its markers sit at y 0
    // while the deck is at y 3, so only z is compared.
    const Ride rides[] = {
        {"elevator",
         {0, 4, 8},
         {Marker("Bottom", {0, 2.5f, 8})},
         {{"type", "MovingElevator"}, {"pointB", "Bottom"}, {"speed", 0.04}},
         [](Vector3 p) { return p.y < 2.6f; },
         [](Vector3 p) { return p.y > 3.95f; }},
        {"platform",
         {2, 3, 6},
         {Marker("Near", {0, 0, 4}), Marker("Far", {0, 0, 9})},
         {{"type", "MovingPlatform"}, {"pointA", "Near"}, {"pointB", "Far"}, {"speed", 0.04}},
         [](Vector3 p) { return p.z > 8.9f; },
         [](Vector3 p) { return p.z < 4.1f; }},
    };
    for (const Ride& ride : rides) {
        SCOPED_TRACE(ride.name);
        // Each ride loads its own scene, so no deck, rider or parenting carries over from the
        // previous row.
        test::NpcRun run;
        test::NpcScene scene;
        // Height of the deck's upper face at the start: 4.25 for the elevator, 3.25 for the
        // platform.
        const float top = ride.deck.y + 0.25f;
        // The player begins 1.05 above the upper face, one unit to the left of the centre. The NPC
        // stands one unit to the right, so the two are apart and both well inside the deck's half
        // width of 2.
        scene.playerStart = ride.deck + Vector3(-1.0f, 1.3f, 0.0f);
        scene.extra.push_back(Deck(ride.deck, ride.component));
        for (const json& m : ride.markers) scene.extra.push_back(m);
        // Off the navigation mesh (the floor is far below): it stands where it is carried.
        scene.npcs.push_back(
            test::Npc({.name = "Rider", .position = {ride.deck.x + 1.0f, top, ride.deck.z}}));
        ASSERT_TRUE(run.Load(scene));
        engine::Transform* deck = run.Find("Deck")->transform();
        // Found by name: once it has boarded, it is the deck's child.
        engine::GameObject* rider = run.h().world().Find("Rider");
        ASSERT_TRUE(rider);
        engine::Transform* npc = rider->transform();
        engine::Transform* body = run.player().walker().transform();
        // The player has to drop onto the deck and board it before the offsets are taken;
        // otherwise that short fall would be counted as drift.
        run.h().Simulate(0.3f);
        ASSERT_TRUE(run.player().walker().surroundings.playerParented) << "the walker boards the deck";
        // Both offsets are relative to the deck, so the deck's own motion cancels out and what
        // remains later is sliding, sinking or lagging behind.
        const Vector3 playerOffset = body->position() - deck->position();
        const Vector3 npcOffset = npc->position() - deck->position();
        bool first = false, second = false;
        float playerDrift = 0.0f, npcDrift = 0.0f;
        // Ends as soon as both turning points have been seen, with 360 frames as the limit for a
        // deck that gets stuck.
        for (int frame = 0; frame < 360 && !(first && second); ++frame) {
            run.h().Step(1);
            first = first || ride.atFirstEnd(deck->position());
            // The second end counts only after the first. The elevator starts at y 4, already
            // above its 3.95 threshold, so without this condition the return trip would pass
            // before the deck had moved.
            second = second || (first && ride.atSecondEnd(deck->position()));
            // The largest deviation over the whole ride is kept, so a slip that corrects itself
            // before the last frame still shows.
            playerDrift =
                std::max(playerDrift, glm::length(body->position() - deck->position() - playerOffset));
            npcDrift = std::max(npcDrift, glm::length(npc->position() - deck->position() - npcOffset));
        }
        EXPECT_TRUE(first && second) << "travels to both ends";
        EXPECT_LT(playerDrift, 0.15f) << "the player keeps its place on the deck";
        EXPECT_LT(npcDrift, 0.05f) << "the NPC is carried";
        // This compares with the height at the start, which works because the elevator's loop ends
        // near its upper end: the deck is then at most 0.05 below where it began.
        EXPECT_GT(body->position().y, top + 0.8f) << "the player is still on top";
    }
}

TEST(MovingGround, AShellLandingOnTheDeckGoesBackToThePoolOneOnTheFloorDoesNot) {
    test::NpcRun run;
    test::NpcScene scene;
    scene.extra = {Deck({0, 1, 6}, {{"type", "MovingPlatform"}, {"pointA", "Near"}, {"pointB", "Far"}}),
                   Marker("Near", {0, 0, 4}), Marker("Far", {0, 0, 9})};
    ASSERT_TRUE(run.Load(scene));
    game::MirrObjectPool& pool = *game::MirrObjectPool::instance;
    // The new entry goes at the back of the registry, so its index is the size before the resize.
    const int entry = static_cast<int>(pool.objRegistry.size());
    pool.objRegistry.resize(entry + 1);
    // Taken after the resize, because growing the registry may move its entries and leave an
    // earlier reference dangling.
    game::MultiDimensionalPool& shells = pool.objRegistry.back();
    shells.poolSize = 2;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* copy = engine::GameObject::Create("Shell" + std::to_string(i));
        copy->SetActive(false);
        // Shells wait inactive under the pool's own transform. The recycled shell is later
        // expected to have this same parent again.
        copy->transform()->SetParent(pool.myTransform.Get(), true);
        copy->SetLayer(12);
        copy->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.05f, 0.05f, 0.1f));
        copy->AddComponent<engine::Rigidbody>()->SetMass(0.02f);
        // Its own timer would return it to the pool regardless: only the landing may do that here.
        auto* ejection = copy->AddComponent<game::ShellEjection>();
        // Ties the shell to the entry added above, the same index that is passed to
        // SpawnPooledObj.
        ejection->objectPoolIndex = entry;
        ejection->SetEnabled(false);
        shells.pooledObjs.emplace_back(copy);
    }
    // The deck's top is at 1.25, so this shell falls 0.75 onto its middle. The other one drops at
    // x -8, far outside the deck's reach of -2 to 2, and the platform travels along z, so it
    // cannot pass underneath.
    engine::GameObject* onDeck = pool.SpawnPooledObj(entry, {0, 2, 6}, engine::Quaternion(1, 0, 0, 0));
    engine::GameObject* onFloor = pool.SpawnPooledObj(entry, {-8, 1, 6}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(onDeck && onFloor && onDeck != onFloor);
    run.h().Simulate(1.0f);
    EXPECT_FALSE(onDeck->activeSelf()) << "recycled on landing";
    EXPECT_EQ(onDeck->transform()->parent(), pool.myTransform.Get());
    // The shell on the floor is the control: had anything other than the deck recycled shells
    // within this second, it would be inactive too.
    EXPECT_TRUE(onFloor->activeSelf());
}

TEST(MovingGround, TravelThatCouldNeverHappenIsRefusedAtLoadByObjectAndField) {
    struct Case {
        const char* name;
        json component;
        const char* field;
    };
    // Each row breaks one rule and names the field that the error has to blame. Near is at z 4 and
    // Far at z 9, so swapping them reverses the travel. High is at y 5, above the deck's start at
    // y 1, while Near at y 0 is a valid bottom, which leaves the speed as the only mistake in the
    // last row.
    const Case cases[] = {
        {"platform, identical ends",
         {{"type", "MovingPlatform"}, {"pointA", "Near"}, {"pointB", "Near"}},
         "\"pointB\""},
        {"platform, ends the wrong way round",
         {{"type", "MovingPlatform"}, {"pointA", "Far"}, {"pointB", "Near"}},
         "\"pointA\""},
        {"platform, no speed",
         {{"type", "MovingPlatform"}, {"pointA", "Near"}, {"pointB", "Far"}, {"speed", 0}},
         "\"speed\""},
        {"platform, no end", {{"type", "MovingPlatform"}, {"pointA", "Near"}}, "\"pointB\""},
        {"elevator, bottom above the start", {{"type", "MovingElevator"}, {"pointB", "High"}}, "\"pointB\""},
        {"elevator, no speed", {{"type", "MovingElevator"}, {"pointB", "Near"}, {"speed", 0}}, "\"speed\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PlayerRun run;
        test::PlayerScene scene;
        // All three markers are present in every case, so a row that names no pointB fails for the
        // absent field and not for an absent object.
        scene.geometry = {test::Floor(), Deck({0, 1, 6}, c.component), Marker("Near", {0, 0, 4}),
                          Marker("Far", {0, 0, 9}), Marker("High", {0, 5, 6})};
        EXPECT_FALSE(run.h().LoadSceneText(json{{"objects", scene.geometry}}.dump(), "Theme1"));
        const std::string error = run.h().lastError();
        EXPECT_NE(error.find("Deck"), std::string::npos) << error;
        // The expected text includes the quotation marks around the field name, so the same word
        // without quotes elsewhere in the message would not satisfy it.
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

}  // namespace
