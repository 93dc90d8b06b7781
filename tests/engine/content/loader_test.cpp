// The content loader's tables and shared parts. Layer and pool names: written by name, read back as
// the numbers the game tests, and refused with the file, the object and the field named when a
// name is not in its table. Scene parts: several roots shared by scenes, with the scene's overrides.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/content/content.h"
#include "engine/core/reflect.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "tests/support/harness.h"

namespace {

using engine::NameTables;

// Int fields named the way the game's masks and pool entries are, and some that are not.
class Named : public engine::Behaviour {
    // Reflect is defined below without a declaration in the class body, so this macro has to
    // supply it. CS_DEFINE_TYPE after the class is its counterpart.
    CS_TYPE(Named)
public:
    // The int fields start at -7, a value no test expects. A field the loader skipped therefore
    // can't pass as 0, -1 or any other expected result.
    int bulletMask = -7;
    int walkableLayers = -7;
    int raymask = -7;
    int shellRBPoolIndex = -7;
    int count = -7;
    // Named like a mask but typed as a string, to show that the name alone does not turn on layer
    // lookup.
    std::string labelMask;
    // Written in JSON as an object path such as "Level/Spot" and read back as a handle to that
    // object.
    engine::Ref<engine::GameObject> target;
};
CS_DEFINE_TYPE(Named, engine::Behaviour)
void Named::Reflect(engine::TypeBuilder<Named>& t) {
    // The strings here are the keys that the scene and prefab JSON uses, and they also appear in
    // the expected error messages. Renaming one means changing the JSON and the messages in the
    // tests below.
    t.Field("bulletMask", &Named::bulletMask)
        .Field("walkableLayers", &Named::walkableLayers)
        .Field("raymask", &Named::raymask)
        .Field("shellRBPoolIndex", &Named::shellRBPoolIndex)
        .Field("count", &Named::count)
        .Field("labelMask", &Named::labelMask)
        .Field("target", &Named::target);
}

// The numbers are bit positions in a mask, so World is bit 0 (value 1) and NpcPart is bit 13
// (value 8192). "Sky" must stay out of this table, because Gun.json and the refusal tests rely on
// it being unknown.
constexpr const char* kLayers = R"({"layers": {"World": 0, "Breakable": 1, "Player": 11, "NpcPart": 13,
                                               "PlayerLean": 20}})";
// A pool's number is its position in the list: PoolTempAudio is 0, PoolShell 1 and PoolShellPistol
// 2. Reordering the list changes the expected indices.
constexpr const char* kPools = R"({"pools": ["PoolTempAudio", "PoolShell", "PoolShellPistol"]})";

// Gives each test a content directory on disk and a harness that reads from it. Tests may rewrite
// files in the directory after construction.
class Loader : public ::testing::Test {
protected:
    Loader() {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Fixtures within one process share the path, so the destructor has to clear it for the
        // next test.
        dir = std::filesystem::temp_directory_path() / ("cs-names-" + std::to_string(::getpid()));
        // Creates the parent directory as well. An ofstream does not create directories, so this
        // must come before the first Write.
        std::filesystem::create_directories(dir / "prefabs");
        Write("build.json", R"({"scenes": ["One"]})");
        Write("layers.json", kLayers);
        Write("pools.json", kPools);
        // The object's layer resolves but "Sky" in the mask does not, so the prefab has exactly
        // one fault. It surfaces when a scene places Gun; scenes that don't place it still load.
        Write("prefabs/Gun.json", R"({"name": "Gun", "layer": "Player",
            "components": [{"type": "Named", "bulletMask": ["World", "Sky"]}]})");
        // The lowest of three values for the same field: the crate has count 1 here, Base.json
        // overrides it to 2, and a scene can override that again with 9.
        Write("prefabs/Crate.json", R"({"name": "Crate", "components": [{"type": "Named", "count": 1}]})");
        // Two roots that point at each other and at the scene that places them.
        Write("prefabs/Base.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "Named", "count": 1, "raymask": 5, "target": "Level/Spot"}]},
            {"name": "Depot", "children": [{"prefab": "Crate", "name": "Crate",
                                            "overrides": {"Named": {"count": 2, "target": "Manager"}}}]}]})");
        // Built last, so that the tables and prefabs are on disk before the harness is handed the
        // directory.
        h = std::make_unique<test::Harness>(
            test::HarnessOptions{.registerTypes = [] { engine::RegisterType<Named>(); }, .contentDir = dir});
    }
    ~Loader() override {
        // Members are destroyed after this body ends, so the harness is dropped by hand to make
        // sure it is gone before its content directory is deleted.
        h.reset();
        std::filesystem::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk when Write
    // returns. An existing file is replaced, which lets tests swap in a broken table or prefab.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Loads one object with a Named component carrying `fields` (and `objectKeys` on the object).
    bool LoadNamed(const std::string& fields, const std::string& objectKeys = "") {
        // The pieces are spliced in as raw JSON. `fields` must not be empty, because a comma
        // precedes it, and a non-empty `objectKeys` must end with its own comma, as in "layer":
        // "NpcPart", followed by a space.
        return h->LoadSceneText(R"({"objects": [{"name": "A", )" + objectKeys +
                                    R"("components": [{"type": "Named", )" + fields + "}]}]}",
                                "Scene");
    }
    // Dereferences both lookups unchecked, so call it after a load that is known to have
    // succeeded. Fetch it again after another load instead of keeping the reference.
    Named& Loaded() { return *engine::GameObject::Find("A")->GetComponent<Named>(); }

    std::filesystem::path dir;
    // Held by pointer so that it can be created after the files are written and destroyed before
    // they are removed.
    std::unique_ptr<test::Harness> h;
};

TEST_F(Loader, NamesReadAsTheNumbersTheyStandFor) {
    const struct {
        const char* fields;
        // A pointer to member lets one table cover several fields of Named.
        int Named::*field;
        // A list ORs one bit per layer, so World and NpcPart give 1 + 8192 = 8193, and an empty
        // list gives 0. "except" inverts the mask: Player, NpcPart and PlayerLean are 2048 + 8192
        // + 1048576 = 1058816, whose complement is -1058817, and excluding nothing leaves all bits
        // set, which is -1.
        int expected;
    } cases[] = {
        {R"("bulletMask": ["World", "NpcPart"])", &Named::bulletMask, 1 | (1 << 13)},
        {R"("bulletMask": 9747)", &Named::bulletMask, 9747},
        {R"("bulletMask": [])", &Named::bulletMask, 0},
        {R"("walkableLayers": {"except": ["Player", "NpcPart", "PlayerLean"]})", &Named::walkableLayers,
         -1058817},
        {R"("walkableLayers": {"except": []})", &Named::walkableLayers, -1},
        {R"("raymask": ["NpcPart"])", &Named::raymask, 8192},
        {R"("shellRBPoolIndex": "PoolShellPistol")", &Named::shellRBPoolIndex, 2},
        {R"("shellRBPoolIndex": 6)", &Named::shellRBPoolIndex, 6},
        {R"("shellRBPoolIndex": null)", &Named::shellRBPoolIndex, 0},  // not pooled
    };
    for (const auto& c : cases) {
        // ASSERT rather than EXPECT, because Loaded() would dereference a missing object after a
        // failed load.
        ASSERT_TRUE(LoadNamed(c.fields)) << c.fields << ": " << h->lastError();
        EXPECT_EQ(Loaded().*c.field, c.expected) << c.fields;
    }
    // The object's own layer takes a single name and yields the layer number 13, not the mask bit
    // 8192.
    ASSERT_TRUE(LoadNamed(R"("labelMask": "World")", R"("layer": "NpcPart", )")) << h->lastError();
    EXPECT_EQ(engine::GameObject::Find("A")->layer(), 13);
    EXPECT_EQ(Loaded().labelMask, "World") << "a string field keeps its text, whatever its name";
}

TEST_F(Loader, AnUnknownNameIsRefusedWithItsPlaceNamed) {
    // The start shared by the component field messages: scene, file, object and component. Each
    // case adds the field and the reason.
    const std::string at =
        "Scene \"Scene\" could not be loaded: Scene.json: object \"A\", component Named, field ";
    // These are std::string and not const char* because the messages are joined to `at` at run
    // time.
    const struct {
        std::string fields;
        std::string message;
    } cases[] = {
        {R"("bulletMask": ["World", "Wrld"])", at + "\"bulletMask\": no layer \"Wrld\" in layers.json"},
        {R"("bulletMask": ["World", 13])",
         at + "\"bulletMask\": a mask names its layers: expected a layer name, got 13"},
        {R"("walkableLayers": {"only": ["World"]})",
         at + "\"walkableLayers\": a mask is a list of layer names or {\"except\": [layer names]}, got "
              "{\"only\":[\"World\"]}"},
        {R"("shellRBPoolIndex": "PoolShellRifle")",
         at + "\"shellRBPoolIndex\": no pool entry \"PoolShellRifle\" in pools.json"},
        {R"("shellRBPoolIndex": "PoolTempAudio")", at + "\"shellRBPoolIndex\": \"PoolTempAudio\" is entry 0, "
                                                        "the one-shot sounds, which here means not pooled: "
                                                        "write null"},
        {R"("count": "World")", at + "\"count\": expected a whole number, got \"World\""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(LoadNamed(c.fields)) << c.fields;
        // The whole message is compared, so any change to the loader's wording has to be made here
        // too.
        EXPECT_EQ(h->lastError(), c.message);
    }
    // The count is valid, which leaves the layer as the sole fault. It belongs to the object, so
    // the message has no component part and `at` can't be used.
    EXPECT_FALSE(LoadNamed("\"count\": 1", R"("layer": "Sky", )"));
    EXPECT_EQ(h->lastError(),
              "Scene \"Scene\" could not be loaded: Scene.json: object \"A\", field \"layer\": no layer "
              "\"Sky\" in layers.json");
    // Inside a prefab the refusal names the prefab's file.
    EXPECT_FALSE(h->LoadSceneText(R"({"objects": [{"prefab": "Gun", "name": "Gun"}]})", "Scene"));
    // World, the first name in the mask, resolves; the message reports the second one.
    EXPECT_EQ(h->lastError(),
              "Scene \"Scene\" could not be loaded: prefabs/Gun.json: object \"Gun\", component Named, "
              "field \"bulletMask\": no layer \"Sky\" in layers.json");
}

// Loads a scene that places Base between two objects of its own, then checks values and references
// in both directions across the boundary.
TEST_F(Loader, AScenePartAddsItsRootsAndTakesTheScenesOverrides) {
    // The last segment of an override key is the component type and what precedes it is the
    // object's path, so "Depot/Crate/Named" is the Named on Depot/Crate. Level/Spot has to exist
    // because Manager in the part targets it.
    ASSERT_TRUE(h->LoadSceneText(R"({"objects": [
        {"name": "Level", "children": [{"name": "Spot"}]},
        {"prefab": "Base", "overrides": {"Manager/Named": {"count": 7}, "Depot/Crate/Named": {"count": 9}}},
        {"name": "Hud", "components": [{"type": "Named", "target": "Depot/Crate"}]}]})",
                                 "Scene"))
        << h->lastError();
    auto& world = h->world();
    const Named* manager = world.FindByPath("Manager")->GetComponent<Named>();
    const Named* crate = world.FindByPath("Depot/Crate")->GetComponent<Named>();
    EXPECT_EQ(manager->count, 7) << "the scene's override wins over the part's value";
    EXPECT_EQ(manager->raymask, 5) << "fields the scene leaves alone keep the part's";
    EXPECT_EQ(manager->target.Get(), world.FindByPath("Level/Spot")) << "the part speaks the scene's paths";
    // Three layers meet here: 1 from Crate.json, 2 from Base.json and 9 from the scene, and the
    // outermost wins.
    EXPECT_EQ(crate->count, 9) << "over the part's own override of its prefab";
    // The scene's override of count leaves alone the target that Base.json set on the same
    // component.
    EXPECT_EQ(crate->target.Get(), world.FindByPath("Manager"));
    // Hud belongs to the scene, yet its path reaches an object that the part brought in.
    EXPECT_EQ(world.FindByPath("Hud")->GetComponent<Named>()->target.Get(), world.FindByPath("Depot/Crate"));
}

// Mistakes written in the scene are blamed on Scene.json even when they concern the part's
// objects; a mistake in the part's own text is blamed on its prefab file.
TEST_F(Loader, AScenePartIsRefusedWithTheFileAtFault) {
    const std::string refused = "Scene \"Scene\" could not be loaded: ";
    const struct {
        std::string scene;
        std::string message;
    } cases[] = {
        {R"({"prefab": "Base", "overrides": {"Manager/Named": {"count": "many"}}})",
         "Scene.json: object \"Manager\", component Named, field \"count\": expected a whole number, got "
         "\"many\""},
        {R"({"prefab": "Base", "overrides": {"Depot/Box/Named": {"count": 1}}})",
         "Scene.json: object \"Depot/Box\", component Named: override names an object the prefab does not "
         "have"},
        {R"({"prefab": "Base", "overrides": {"Named": {"count": 1}}})",
         "Scene.json: component Named, field \"overrides\": an override of a scene part names its object: "
         "\"RootName/Path/Type\""},
        {R"({"prefab": "Base", "name": "Base"})",
         "Scene.json: object \"Base\": unknown key \"name\" on a scene part (it takes \"overrides\")"},
        {R"({"name": "Holder", "children": [{"prefab": "Base"}]})",
         "Scene.json: object \"Holder/GameObject\": a scene part (prefabs/Base.json) is placed at the top of "
         "a scene, "
         "not inside an object"},
    };
    for (const auto& c : cases) {
        // Level/Spot is present in each case so that Manager's target can't be the reason for the
        // refusal.
        EXPECT_FALSE(h->LoadSceneText(
            R"({"objects": [{"name": "Level", "children": [{"name": "Spot"}]}, )" + c.scene + "]}", "Scene"))
            << c.scene;
        EXPECT_EQ(h->lastError(), refused + c.message);
    }
    // A fault inside the part names the part's file.
    Write("prefabs/Base.json",
          R"({"objects": [{"name": "Manager", "components": [{"type": "Named", "target": "Nowhere"}]}]})");
    // The expected message can come only from the rewritten Base.json, so the prefab's text has to
    // be read afresh for this load.
    EXPECT_FALSE(h->LoadSceneText(R"({"objects": [{"prefab": "Base"}]})", "Scene"));
    EXPECT_EQ(h->lastError(),
              refused +
                  "prefabs/Base.json: object \"Manager\", component Named, field \"target\": no "
                  "object \"Nowhere\" in the scene");
}

// Feeds table text straight to the readers, with no fixture or files. The messages still name
// layers.json or pools.json.
TEST(NameTables, MalformedTablesAreRefusedWithTheirFileNamed) {
    const struct {
        // Picks the reader: true for ReadLayers, false for ReadPools.
        bool layers;
        const char* text;
        const char* error;
    } cases[] = {
        {true, R"({"layers": {"Ground": 0, "World": 0}})",
         "layers.json: layer \"World\": layer 0 is named \"Ground\" already"},
        {true, R"({"layers": {"Sky": 32}})",
         "layers.json: layer \"Sky\": expected a layer number from 0 to 31, got 32"},
        {true, R"({"layers": {"Npc Part": 13}})",
         "layers.json: layer \"Npc Part\": a layer name is letters, digits and '_'"},
        {true, R"({"layers": [0, 1]})", "layers.json: expected {\"layers\": {\"Name\": number, ...}}"},
        {false, R"({"pools": ["PoolA", "PoolB", "PoolA"]})",
         "pools.json: entry 2: \"PoolA\" is entry 0 already"},
        {false, R"({"pools": []})", "pools.json: expected {\"pools\": [entry names in entry order]}"},
        {false, R"({"pools": ["PoolA", 3]})",
         "pools.json: entry 1: expected an entry name (letters, digits and '_'), got 3"},
    };
    for (const auto& c : cases) {
        // A fresh object for each case, so names accepted before a fault can't leak into the next
        // one.
        NameTables t;
        std::string error;
        EXPECT_FALSE(c.layers ? t.ReadLayers(c.text, &error) : t.ReadPools(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Loader, ContentWithAMalformedTableDoesNotStart) {
    // The fixture's harness was built from the good table, so the broken one is tested through a
    // separate Content on the same directory.
    Write("layers.json", R"({"layers": {"World": "zero"}})");
    const engine::Content content(std::make_shared<engine::DirectoryAssetSource>(dir));
    EXPECT_FALSE(content.ok());
    // The table's fault arrives through the build list error, although build.json itself is well
    // formed.
    EXPECT_EQ(content.buildListError(),
              "layers.json: layer \"World\": expected a layer number from 0 to 31, got \"zero\"");
}

TEST(NameTables, WithoutTablesNamesAreRefusedAndNumbersStillRead) {
    // Default-constructed, with neither reader called, which stands for content that has no table
    // files.
    const NameTables none;
    int layer = 0;
    std::string error;
    // A number needs no lookup, so it passes through as 11 without a table. A name has nothing to
    // be looked up in and is refused.
    EXPECT_TRUE(none.ResolveLayer(nlohmann::json(11), layer, &error));
    EXPECT_EQ(layer, 11);
    EXPECT_FALSE(none.ResolveLayer(nlohmann::json("Player"), layer, &error));
    EXPECT_EQ(error, "a layer by name needs the layer table (layers.json), which the content does not have");
}

}  // namespace
