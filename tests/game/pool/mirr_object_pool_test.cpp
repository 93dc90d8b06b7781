// The object pool: copies made once at the start, handed out as a ring, put back without moving the
// ring, and clear answers for entries that have nothing to give.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/pool/mirr_object_pool.h"
#include "game/pool/temp_audio_timer.h"
#include "tests/game/shell/sound_game.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using game::MirrObjectPool;
using nlohmann::json;

// The identity rotation; the constructor takes w first.
const engine::Quaternion kNoTurn(1.0f, 0.0f, 0.0f, 0.0f);

// A pool at (5, 0, 0) with these entries: 0 sound objects (4), 1 things (3), 2 no template, 3 none.
class Pool : public ::testing::Test {
protected:
    // The prefabs are registered before any scene is loaded, because a registry entry is checked
    // against the content at load and a template that is not there makes the load fail.
    Pool() {
        game_.Prefab("Thing", R"({"name": "Thing"})");
        game_.Prefab("Sound",
                     R"({"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
                                  {"type": "TempAudioTimer", "aSource": "."}]})");
    }

    // Returns the outcome instead of asserting it, since some tests expect the load to fail. The
    // pool is both moved and turned, so copies that failed to take on its place or its rotation
    // would be noticed.
    bool Load(const json& registry) {
        // The braces matter here: nlohmann reads a list of pairs that start with a string as an
        // object and other lists as arrays, so adding or dropping a level changes the kind of
        // value.
        const json scene = {{"objects",
                             {{{"name", "Pool"},
                               {"transform", {{"position", {5, 0, 0}}, {"rotation", {0, 90, 0}}}},
                               {"components", {{{"type", "MirrObjectPool"}, {"objRegistry", registry}}}}}}}};
        return game_.h().LoadSceneText(scene.dump());
    }
    void LoadStandard() {
        // A failing ASSERT leaves this helper but not the test that called it, so the first error
        // reported is the one to look at.
        ASSERT_TRUE(
            Load({{{"template", "prefabs/Sound.json"}, {"poolSize", 4}},
                  {{"template", "prefabs/Thing.json"}, {"poolSize", 3}, {"ignorePlayerCollision", true}},
                  {{"template", nullptr}, {"poolSize", 2}},
                  {{"template", "prefabs/Thing.json"}, {"poolSize", 0}}}))
            << game_.h().lastError();
        // The pool fills itself when it starts, which takes a frame; before that its lists are
        // empty.
        game_.h().Step(1);
    }

    MirrObjectPool& pool() { return *MirrObjectPool::instance; }
    // Neither index is checked, so ask only for entries and copies that the pool really made.
    GameObject* Copy(int entry, int index) { return pool().objRegistry[entry].pooledObjs[index].Get(); }
    GameObject* Spawn(int entry, Vector3 at = {0, 0, 0}) { return pool().SpawnPooledObj(entry, at, kNoTurn); }

    soundtest::SoundGame game_;
};

TEST_F(Pool, EveryCopyIsMadeOnceAtTheStartAsAnIdleChildOfThePool) {
    LoadStandard();
    ASSERT_TRUE(pool().filled());
    // Entry 2 asks for 2 copies but has no template, and entry 3 has a template but asks for 0, so
    // both come out empty.
    const std::vector<size_t> sizes = {4, 3, 0, 0};
    engine::Transform* home = pool().gameObject()->transform();
    for (size_t e = 0; e < sizes.size(); ++e) {
        ASSERT_EQ(pool().objRegistry[e].pooledObjs.size(), sizes[e]) << "entry " << e;
        for (const auto& copy : pool().objRegistry[e].pooledObjs) {
            EXPECT_FALSE(copy->activeSelf());
            EXPECT_EQ(copy->transform()->parent(), home);
            EXPECT_LT(glm::distance(copy->transform()->position(), Vector3(5, 0, 0)), 1e-5f);
            EXPECT_NEAR(engine::Math::Angle(copy->transform()->rotation(), home->rotation()), 0.0f, 1e-2f);
        }
    }
    // Play makes no objects: hundreds of spawns and recycles later the world holds the same ones.
    const size_t objects = game_.h().world().ObjectCount();
    // Of every two rounds one puts its object back and the other leaves it out, and the objects
    // from entry 0 are never put back. The rings of 3 and 4 must therefore reuse copies that are
    // still out rather than make more.
    for (int i = 0; i < 300; ++i) {
        GameObject* thing = Spawn(1, {float(i), 0, 0});
        if (i % 2) pool().RecyclePooledObj(1, thing);
        Spawn(0);
        game_.h().Step(1);
    }
    EXPECT_EQ(game_.h().world().ObjectCount(), objects);
}

TEST_F(Pool, ARingOfThreeHandsOutCopiesOneTwoThreeAndThenOneAgainMoved) {
    LoadStandard();
    // Four places for three copies, so the fourth spawn has to come round to the first copy and
    // move it.
    const Vector3 places[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 2, 0}};
    const engine::Quaternion turn = engine::Math::Euler(0, 45, 0);
    std::vector<GameObject*> got;
    for (const Vector3& at : places) got.push_back(pool().SpawnPooledObj(1, at, turn));

    EXPECT_EQ(got, (std::vector<GameObject*>{Copy(1, 0), Copy(1, 1), Copy(1, 2), Copy(1, 0)}));
    for (GameObject* copy : got) EXPECT_TRUE(copy->activeSelf());
    EXPECT_LT(glm::distance(got[3]->transform()->position(), places[3]), 1e-5f);
    EXPECT_NEAR(engine::Math::Angle(got[3]->transform()->rotation(), turn), 0.0f, 1e-2f);
    EXPECT_LT(glm::distance(got[1]->transform()->position(), places[1]), 1e-5f) << "the others stay put";
    EXPECT_EQ(got[3]->transform()->parent(), pool().gameObject()->transform()) << "a spawn keeps the parent";
    // Four spawns in a ring of three leave the index at 4 mod 3 = 1, the next copy to be given.
    EXPECT_EQ(pool().objRegistry[1].nextActive, 1);
}

TEST_F(Pool, RecyclingPutsTheCopyBackButLeavesTheRingWhereItWas) {
    LoadStandard();
    GameObject* first = Spawn(1);
    // A second spawn moves the ring on to copy 2, so taking the recycled copy next and following
    // the ring give different answers.
    Spawn(1);
    engine::Transform* stray = GameObject::Create("Stray")->transform();
    first->transform()->SetParent(stray);  // where a bullet mark sticks, say

    EXPECT_EQ(pool().RecyclePooledObj(1, first), first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), pool().gameObject()->transform());
    EXPECT_EQ(Spawn(1), Copy(1, 2)) << "the copy after the last one handed out";
    // Once copy 2 is out the ring wraps to copy 0, the recycled one; recycling neither moves it
    // forward nor drops it.
    EXPECT_EQ(Spawn(1), first);
}

// The pool looks for the object among the copies of the entry that is named. When it is not there,
// the answer is null and the object stays active where it is.
TEST_F(Pool, RecyclingIntoTheWrongEntryIsRefusedAndLeavesTheObjectAlone) {
    LoadStandard();
    GameObject* thing = Spawn(1);
    EXPECT_EQ(pool().RecyclePooledObj(0, thing), nullptr);
    EXPECT_TRUE(thing->activeSelf());
    EXPECT_TRUE(game_.h().log().Contains(
        "MirrObjectPool.RecyclePooledObj: \"Pool/Thing\" is not a copy of entry 0; it is left as it is"));
}

TEST_F(Pool, EntriesWithNothingToGiveReturnNoObjectAndSaySoOnce) {
    LoadStandard();
    struct Case {
        int entry;
        const char* line;
    };
    const Case cases[] = {
        {2, "MirrObjectPool: entry 2 has no pooled objects (no template is set); nothing is spawned from it"},
        {3,
         "MirrObjectPool: entry 3 has no pooled objects (template \"prefabs/Thing.json\" made none); nothing "
         "is spawned "
         "from it"},
        {7, "MirrObjectPool.SpawnPooledObj: there is no entry 7 (the pool has 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(Spawn(c.entry), nullptr);
        EXPECT_EQ(Spawn(c.entry), nullptr);
        // An entry with no copies is reported once however often it is asked for, which keeps the
        // log short when something fires every frame. An index outside the registry is reported on
        // each call, so two calls give two lines.
        EXPECT_EQ(game_.h().log().Count(c.line), c.entry == 7 ? 2 : 1);
    }
    EXPECT_EQ(Spawn(1), Copy(1, 0)) << "the other entries are untouched";
}

TEST_F(Pool, ASpawnBeforeThePoolsStartFillsItFirst) {
    GameObject* home = GameObject::Create("LatePool");
    auto* late = home->AddComponent<MirrObjectPool>();
    game::MultiDimensionalPool entry;
    entry.template_ = {"prefabs/Thing.json"};
    entry.poolSize = 2;
    // The registry is set after the component is added but before a frame has run, so the pool has
    // its settings and has not yet started.
    late->objRegistry = {entry};
    ASSERT_FALSE(late->filled());

    // The spawn has to fill the pool itself and then hand out a copy in the same call, or whoever
    // spawns before the pool's start would get nothing.
    GameObject* copy = late->SpawnPooledObj(0, {1, 2, 3}, kNoTurn);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(late->objRegistry[0].pooledObjs.size(), 2u);
    game_.h().Step(1);  // the pool's own start does not fill it again
    EXPECT_EQ(late->objRegistry[0].pooledObjs.size(), 2u);
    EXPECT_TRUE(copy->activeSelf());
}

TEST_F(Pool, MalformedEntriesAreRefusedAtLoadNamingWhatIsWrong) {
    struct Case {
        json entry;
        const char* says;
    };
    const Case cases[] = {
        {{{"template", "prefabs/Thnig.json"}, {"poolSize", 2}},
         "no prefab \"prefabs/Thnig.json\" in the content"},
        {{{"template", "Thing"}}, "\"template\": expected a prefab path \"prefabs/NAME.json\" or null"},
        {{{"template", "prefabs/Thing.json"}, {"poolSize", -1}},
         "\"poolSize\": expected a whole number of 0 or more"},
        {{{"template", "prefabs/Thing.json"}, {"size", 2}}, "unknown key \"size\""},
        {{{"template", 3}}, "\"template\": expected a prefab path"},
        {"Thing", "expected a pool entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        // json::array makes the list of one explicit; with plain braces the single value could be
        // taken as the registry itself. Each bad entry then fails alone, so its error cannot come
        // from another.
        EXPECT_FALSE(Load(json::array({c.entry})));
        const std::string& error = game_.h().lastError();
        // The message must name both the property and what is wrong in it, so that whoever edits
        // the content can find the place.
        EXPECT_NE(error.find("objRegistry"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// With the simulation running, copies of an entry marked ignorePlayerCollision fall through the
// player's body where the same copies of another entry land on it.
TEST_F(Pool, CopiesMarkedIgnorePlayerCollisionNeverTouchThePlayersBody) {
    engine::PhysicsModule physics;
    game_.h().engine().AddModule(&physics);
    struct Detach {
        test::Harness& h;
        engine::PhysicsModule& m;
        // Locals are destroyed in reverse order, so this takes the module out of the engine before
        // physics itself goes away. Being a destructor, it also runs when an ASSERT leaves the
        // test early.
        ~Detach() { h.engine().RemoveModule(&m); }
    } detach{game_.h(), physics};
    game_.Prefab("Crate",
                 R"({"name": "Crate", "components": [{"type": "BoxCollider", "size": [0.4, 0.4, 0.4]},
                              {"type": "Rigidbody", "mass": 1}]})");
    const json player = {
        {"name", "Player"},
        {"components",
         {{{"type", "FPSPlayer"}}, {{"type", "CapsuleCollider"}, {"radius", 1}, {"height", 2}}}}};
    // Both entries use the same crate and differ only in the flag. The pool stands 10 units from
    // the player, which keeps the idle copies away from the body.
    const json poolObject = {
        {"name", "Pool"},
        {"transform", {{"position", {10, 0, 0}}}},
        {"components",
         {{{"type", "MirrObjectPool"},
           {"objRegistry",
            {{{"template", "prefabs/Crate.json"}, {"poolSize", 2}, {"ignorePlayerCollision", true}},
             {{"template", "prefabs/Crate.json"}, {"poolSize", 2}}}}}}}};
    ASSERT_TRUE(game_.h().LoadSceneText(json{{"objects", {player, poolObject}}}.dump()))
        << game_.h().lastError();
    game_.h().Step(1);

    const engine::Collider* body = pool().FPSWalkerCapsule.Get();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->gameObject()->name(), "Player");
    // Both entries are checked, so a pool that ignored the player for all its copies would fail
    // just as one that ignored none.
    for (const int e : {0, 1})
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(
                engine::Physics::GetIgnoreCollision(Copy(e, i)->GetComponent<engine::BoxCollider>(), body),
                e == 0);

    struct Case {
        int entry;
        bool passesThrough;
    };
    // The crate that lands goes first and proves that the body can be hit at all. The capsule
    // reaches y = 1 and the crate is 0.2 from centre to face, so it rests near 1.2. With a gravity
    // of 9.81 a free fall of 0.8 s covers about 3.1, which takes the other one from 3 to well
    // below 0.5.
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.entry);
        GameObject* crate = Spawn(c.entry, {0, 3, 0});
        game_.h().Simulate(0.8f);
        const float y = crate->transform()->position().y;
        if (c.passesThrough) {
            EXPECT_LT(y, 0.5f);
        } else {
            EXPECT_GT(y, 1.0f) << "resting on the body's top";
        }
        // Puts the crate away so that it does not lie in the path of the next one.
        pool().RecyclePooledObj(c.entry, crate);
    }
}

TEST(PoolContent, EachMissionSceneFillsItsPool) {
    soundtest::SoundGame game(soundtest::SoundGame::ContentKind::Build);
    game.h().prefs().SetInt("SelectedLevel", 1);
    for (const char* theme : {"Theme1", "Theme2", "Theme3"}) {
        SCOPED_TRACE(theme);
        ASSERT_TRUE(game.h().LoadScene(theme)) << game.h().lastError();
        game.h().Step(1);
        // The instance is read again after each load, because each scene brings a pool of its own.
        ASSERT_TRUE(MirrObjectPool::instance);
        const auto& entries = MirrObjectPool::instance->objRegistry;
        ASSERT_GE(entries.size(), 4u) << "sounds, shells, bullet marks, projectiles";
        for (size_t e = 0; e < entries.size(); ++e) {
            EXPECT_GE(entries[e].poolSize, 1) << "entry " << e;
            EXPECT_EQ(entries[e].pooledObjs.size(), size_t(entries[e].poolSize)) << "entry " << e;
        }
        EXPECT_TRUE(entries[0].pooledObjs[0]->GetComponent<game::TempAudioTimer>()) << "entry 0 holds sounds";
    }
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(game.h().log().CountContaining("rror"), 0);
}

}  // namespace
