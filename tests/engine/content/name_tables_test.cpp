// Layer and pool names in content: written by name, read back as the numbers the game tests, and
// refused with the file, the object and the field named when a name is not in its table.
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
    // Supplies the declaration of Reflect, which is defined outside the class below.
    CS_TYPE(Named)
public:
    // -7 marks a field as unwritten. Expected results here include 0 and -1, so a default of
    // either could hide a field that was never read.
    int bulletMask = -7;
    int walkableLayers = -7;
    int raymask = -7;
    int shellRBPoolIndex = -7;
    int count = -7;
    // A string whose name ends like a mask's; it has to come back as text.
    std::string labelMask;
};
CS_DEFINE_TYPE(Named, engine::Behaviour)
void Named::Reflect(engine::TypeBuilder<Named>& t) {
    // These strings tie the JSON keys to the members, and the refusal messages quote them too.
    t.Field("bulletMask", &Named::bulletMask)
        .Field("walkableLayers", &Named::walkableLayers)
        .Field("raymask", &Named::raymask)
        .Field("shellRBPoolIndex", &Named::shellRBPoolIndex)
        .Field("count", &Named::count)
        .Field("labelMask", &Named::labelMask);
}

// Layer numbers have gaps and serve as bit positions: Player is 1 << 11 = 2048 and PlayerLean is 1
// << 20 = 1048576. The tests use "Sky" and "Wrld" as unknown names, so neither may be added.
constexpr const char* kLayers = R"({"layers": {"World": 0, "Breakable": 1, "Player": 11, "NpcPart": 13,
                                               "PlayerLean": 20}})";
// Order matters, since the position in the list is the number stored in the field.
constexpr const char* kPools = R"({"pools": ["PoolTempAudio", "PoolShell", "PoolShellPistol"]})";

// Writes a small content directory for each test and runs a harness on it.
class Names : public ::testing::Test {
protected:
    Names() {
        // Separate processes get separate directories through the process id; tests in one process
        // reuse the path one after another.
        dir = std::filesystem::temp_directory_path() / ("cs-names-" + std::to_string(::getpid()));
        // Must precede the writes, since opening an ofstream in a missing directory fails.
        std::filesystem::create_directories(dir / "prefabs");
        Write("build.json", R"({"scenes": ["One"]})");
        Write("layers.json", kLayers);
        Write("pools.json", kPools);
        // Broken on purpose in one place, the unknown "Sky". The other tests are unaffected
        // because they never place Gun.
        Write("prefabs/Gun.json", R"({"name": "Gun", "layer": "Player",
            "components": [{"type": "Named", "bulletMask": ["World", "Sky"]}]})");
        // Comes after the writes because the harness takes its content from this directory.
        h = std::make_unique<test::Harness>(
            test::HarnessOptions{.registerTypes = [] { engine::RegisterType<Named>(); }, .contentDir = dir});
    }
    ~Names() override {
        // Ends the harness while its files still exist; left to the member destructors, it would
        // outlive the directory.
        h.reset();
        std::filesystem::remove_all(dir);
    }
    // Overwrites a file of the same name, and the temporary stream has closed it by the time the
    // call returns.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Loads one object with a Named component carrying `fields` (and `objectKeys` on the object).
    bool LoadNamed(const std::string& fields, const std::string& objectKeys = "") {
        // Both arguments are pasted into the JSON as they are: `fields` follows a comma and can't
        // be empty, while `objectKeys`, if given, has to bring its trailing comma.
        return h->LoadSceneText(R"({"objects": [{"name": "A", )" + objectKeys +
                                    R"("components": [{"type": "Named", )" + fields + "}]}]}",
                                "Scene");
    }
    // Valid only after a successful load, since neither the object nor the component is checked
    // for null.
    Named& Loaded() { return *engine::GameObject::Find("A")->GetComponent<Named>(); }

    std::filesystem::path dir;
    std::unique_ptr<test::Harness> h;
};

TEST_F(Names, NamesReadAsTheNumbersTheyStandFor) {
    const struct {
        const char* fields;
        // Selects which int of Named the case reads back.
        int Named::*field;
        // World and NpcPart combine to 1 + 8192 = 8193. Excluding Player, NpcPart and PlayerLean
        // clears the bits worth 1058816 in total from an all-ones mask, and -1 - 1058816 =
        // -1058817. Plain numbers pass through unchanged, even a pool index of 6 with three
        // entries in the table.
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
        // Stops the test on a failed load, before Loaded() can dereference null.
        ASSERT_TRUE(LoadNamed(c.fields)) << c.fields << ": " << h->lastError();
        EXPECT_EQ(Loaded().*c.field, c.expected) << c.fields;
    }
    // Checks two things in one load: a layer name on the object becomes its number, and a string
    // field is not looked up.
    ASSERT_TRUE(LoadNamed(R"("labelMask": "World")", R"("layer": "NpcPart", )")) << h->lastError();
    EXPECT_EQ(engine::GameObject::Find("A")->layer(), 13);
    EXPECT_EQ(Loaded().labelMask, "World") << "a string field keeps its text, whatever its name";
}

TEST_F(Names, AnUnknownNameIsRefusedWithItsPlaceNamed) {
    // Common to the component field refusals. The cases append the field name and the reason.
    const std::string at =
        "Scene \"Scene\" could not be loaded: Scene.json: object \"A\", component Named, field ";
    // Owning strings, because the messages are concatenated when the test runs.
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
        // An exact match, so the wording, the quoting and the echoed JSON are all part of what is
        // tested.
        EXPECT_EQ(h->lastError(), c.message);
    }
    // The layer key sits on the object, so the refusal names the object and the field without a
    // component.
    EXPECT_FALSE(LoadNamed("\"count\": 1", R"("layer": "Sky", )"));
    EXPECT_EQ(h->lastError(),
              "Scene \"Scene\" could not be loaded: Scene.json: object \"A\", field \"layer\": no layer "
              "\"Sky\" in layers.json");
    // Inside a prefab the refusal names the prefab's file.
    EXPECT_FALSE(h->LoadSceneText(R"({"objects": [{"prefab": "Gun", "name": "Gun"}]})", "Scene"));
    // The place reported is the prefab's file and not Scene.json, since that is where the bad name
    // is written.
    EXPECT_EQ(h->lastError(),
              "Scene \"Scene\" could not be loaded: prefabs/Gun.json: object \"Gun\", component Named, "
              "field \"bulletMask\": no layer \"Sky\" in layers.json");
}

// Covers a number used twice, a number out of range, bad characters, a wrong shape, a repeated
// pool name, an empty pool list and an entry of the wrong type.
TEST(NameTables, MalformedTablesAreRefusedWithTheirFileNamed) {
    const struct {
        // True sends the text to ReadLayers, false to ReadPools.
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
        // New tables each time, so a refused case starts with no entries from the one before.
        NameTables t;
        std::string error;
        EXPECT_FALSE(c.layers ? t.ReadLayers(c.text, &error) : t.ReadPools(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Names, ContentWithAMalformedTableDoesNotStart) {
    // Replaces the valid table after the harness has started, so a second Content is needed to
    // read it.
    Write("layers.json", R"({"layers": {"World": "zero"}})");
    const engine::Content content(std::make_shared<engine::DirectoryAssetSource>(dir));
    // Construction reports the failure through ok() and does not throw.
    EXPECT_FALSE(content.ok());
    EXPECT_EQ(content.buildListError(),
              "layers.json: layer \"World\": expected a layer number from 0 to 31, got \"zero\"");
}

TEST(NameTables, WithoutTablesNamesAreRefusedAndNumbersStillRead) {
    // Neither reader is called, so there are no names to resolve against.
    const NameTables none;
    int layer = 0;
    std::string error;
    EXPECT_TRUE(none.ResolveLayer(nlohmann::json(11), layer, &error));
    EXPECT_EQ(layer, 11);
    // The same resolver that accepted 11 refuses a name, and its message says the table is absent
    // rather than that "Player" is unknown.
    EXPECT_FALSE(none.ResolveLayer(nlohmann::json("Player"), layer, &error));
    EXPECT_EQ(error, "a layer by name needs the layer table (layers.json), which the content does not have");
}

}  // namespace
