// Scenes: loading from content, persistence across loads, asynchronous progress, and refusing
// malformed content without a trace.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/world.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/harness.h"

using engine::GameObject;
using test::Recorder;

namespace {

// A singleton that survives loads and removes later copies of itself.
class Keeper : public engine::Behaviour {
    CS_TYPE(Keeper)
    static inline engine::Ref<Keeper> instance;
    int serial = 0;
    void Awake() override {
        // Trace: scene One's Keeper, serial 1, finds no instance and claims the place. When scene
        // Two brings serial 2, the reference already points at another Keeper, so the newcomer
        // destroys its own object and returns before it can claim anything.
        if (instance && instance.Get() != this) {
            engine::Destroy(gameObject());
            return;
        }
        instance = this;
        // Without this the first Keeper would go away with its scene, and the next one would
        // simply take its place.
        engine::DontDestroyOnLoad(gameObject());
    }
};
CS_DEFINE_TYPE(Keeper, engine::Behaviour)
void Keeper::Reflect(engine::TypeBuilder<Keeper>& t) { t.Field("serial", &Keeper::serial); }

void RegisterAll() {
    test::RegisterTestTypes();
    engine::RegisterType<Keeper>();
}

// Writes a small content directory to disk, with a build list, three scenes and two prefabs, and
// runs a harness on it. The harness sits behind a pointer so that it can be created after the
// files are written and destroyed before they are removed.
class Scenes : public ::testing::Test {
protected:
    Scenes() {
        dir = std::filesystem::temp_directory_path() / ("cs-scenes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        // The position in this list is the build index: One is 0, Two is 1 and Big is 2.
        Write("build.json", R"({"scenes": ["One", "Two", "Big"]})");
        Write("scenes/One.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "Keeper", "serial": 1}]},
            {"name": "Level", "children": [{"name": "Spot", "transform": {"position": [1, 2, 3]}}]}]})");
        Write("scenes/Two.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "Keeper", "serial": 2}]},
            {"name": "Hero", "components": [{"type": "Recorder", "label": "H"}]}]})");
        std::string big = R"({"objects": [)";
        // The comma goes in front of each object except the first, which keeps the list valid
        // JSON. The names run from O0 to O299.
        for (int i = 0; i < 300; ++i) big += (i ? "," : "") + std::string(R"({"name": "O)") + std::to_string(i) + R"("})";
        Write("scenes/Big.json", big + "]}");
        // "Gun" has no leading slash and is looked up inside the prefab instance, so each soldier
        // finds its own gun.
        Write("prefabs/Soldier.json", R"({"name": "Soldier", "components": [{"type": "Recorder", "label": "S",
            "anchor": "Gun"}], "children": [{"name": "Gun", "components": [{"type": "Recorder", "label": "G"}]}]})");
        // The leading slash makes the path start at the root of the scene, outside the prefab.
        Write("prefabs/Marker.json", R"({"name": "Marker", "components": [{"type": "Recorder", "target": "/Level/Spot"}]})");
        h = std::make_unique<test::Harness>(test::HarnessOptions{.registerTypes = RegisterAll, .contentDir = dir});
        // The journal is shared by the whole process, so entries from earlier tests are dropped
        // here.
        test::Journal().clear();
    }
    ~Scenes() override {
        // The harness goes first, while its content directory still exists.
        h.reset();
        // The reference is static and would otherwise be carried into the next test.
        Keeper::instance = nullptr;
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    std::filesystem::path dir;
    std::unique_ptr<test::Harness> h;
};

TEST_F(Scenes, LoadsByNameAndIndexAtTheEndOfTheFrame) {
    // The harness call returns with the scene already active, unlike SceneManager::LoadScene
    // below, which needs a frame to finish.
    ASSERT_TRUE(h->LoadScene("One"));
    EXPECT_EQ(h->world().ActiveScene().name, "One");
    EXPECT_EQ(h->world().ActiveScene().buildIndex, 0);
    const auto p = GameObject::Find("Level/Spot")->transform()->position();
    EXPECT_EQ(p, engine::Vector3(1, 2, 3));
    EXPECT_TRUE(h->log().Contains("Scene \"One\" loaded"));

    // Index 1 is "Two" in the build list.
    ASSERT_TRUE(engine::SceneManager::LoadScene(1));
    EXPECT_EQ(h->world().ActiveScene().name, "One") << "a load asked for mid-frame waits for the frame's end";
    h->Step();
    EXPECT_EQ(h->world().ActiveScene().name, "Two");
    EXPECT_EQ(GameObject::Find("Level"), nullptr);
    // An unknown name is refused at the call itself, with a log line, and not at the end of the
    // frame.
    EXPECT_FALSE(engine::SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(h->log().Contains("LoadScene: scene \"Nowhere\" is not in the build list"));
}

TEST_F(Scenes, PersistentSingletonSurvivesAndDestroysLaterCopies) {
    ASSERT_TRUE(h->LoadScene("One"));
    ASSERT_TRUE(Keeper::instance);
    Keeper* first = Keeper::instance.Get();
    ASSERT_TRUE(h->LoadScene("Two"));
    // One more frame passes before counting, so that the copy which destroyed itself in Awake is
    // gone.
    h->Step();
    std::vector<engine::Component*> keepers;
    h->world().FindObjectsOfType(Keeper::StaticType(), keepers, true);
    ASSERT_EQ(keepers.size(), 1u);
    // Both the address and the serial are checked: the survivor must be the very object from the
    // first load, not a new one with the same values.
    EXPECT_EQ(keepers[0], first);
    EXPECT_EQ(first->serial, 1);
    // Going back to the first scene brings its own Keeper again, which must give way just like the
    // one from "Two".
    ASSERT_TRUE(h->LoadScene("One"));
    h->Step();
    keepers.clear();
    h->world().FindObjectsOfType(Keeper::StaticType(), keepers, true);
    EXPECT_EQ(keepers.size(), 1u);
}

TEST_F(Scenes, AsyncLoadReportsRealProgress) {
    ASSERT_TRUE(h->LoadScene("One"));
    // At 40 a frame the 300 objects need about eight frames, enough to watch the progress grow.
    h->world().SetAsyncWorkPerFrame(40);
    auto op = engine::SceneManager::LoadSceneAsync("Big");
    std::vector<float> progress;
    // The bound of 100 frames ends the loop if the load never finishes; the assertion after it
    // then reports the failure.
    while (!op->isDone && progress.size() < 100) {
        h->Step();
        progress.push_back(op->progress);
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_GT(progress.size(), 5u) << "300 objects at 40 a frame take several frames";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The middle sample must lie well between the ends. A value that stays at 0 and then jumps to
    // 1 would pass the sorted check but fail here.
    EXPECT_GT(progress[progress.size() / 2], 0.2f);
    EXPECT_LT(progress[progress.size() / 2], 0.9f);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_NE(GameObject::Find("O299"), nullptr);
    // "Level" belonged to scene One, so its absence shows that the finished load replaced the old
    // scene.
    EXPECT_EQ(GameObject::Find("Level"), nullptr);
}

TEST_F(Scenes, PrefabInstancesTakeOverridesAndResolveTheirOwnPaths) {
    // An override key is a component type on the prefab's root, or a path and a type:
    // "Gun/Recorder" reaches the Recorder on the child. The target "Alpha" is the name given to
    // this instance, not the prefab's own name.
    ASSERT_TRUE(h->LoadSceneText(R"({"objects": [
        {"prefab": "Soldier", "name": "Alpha", "transform": {"position": [5, 0, 0]},
         "overrides": {"Recorder": {"count": 7}, "Gun/Recorder": {"target": "Alpha"}}},
        {"prefab": "Soldier", "name": "Bravo"}]})"))
        << h->lastError();
    GameObject* alpha = GameObject::Find("Alpha");
    ASSERT_NE(alpha, nullptr);
    auto* r = alpha->GetComponent<Recorder>();
    EXPECT_EQ(r->count, 7);
    // Alpha and Bravo come from the same prefab text, yet each anchor must point at the gun below
    // its own root.
    EXPECT_EQ(r->anchor.Get(), GameObject::Find("Alpha/Gun")->transform());
    EXPECT_EQ(GameObject::Find("Alpha/Gun")->GetComponent<Recorder>()->target.Get(), alpha);
    EXPECT_EQ(GameObject::Find("Bravo")->GetComponent<Recorder>()->anchor.Get(),
              GameObject::Find("Bravo/Gun")->transform());
    // Marker stands before Level in the list, so its target can only be found after the whole
    // scene has been built.
    ASSERT_TRUE(h->LoadSceneText(R"({"objects": [{"prefab": "Marker"}, {"name": "Level", "children": [{"name": "Spot"}]}]})"))
        << h->lastError();
    EXPECT_EQ(GameObject::Find("Marker")->GetComponent<Recorder>()->target.Get(), GameObject::Find("Level/Spot"))
        << "a path from the root reaches out of the prefab";
    // The same path must also resolve when the prefab is created in a running scene and not as
    // part of a load.
    EXPECT_EQ(h->content().InstantiatePrefab("Marker")->GetComponent<Recorder>()->target.Get(),
              GameObject::Find("Level/Spot"));
    GameObject* spawned = h->content().InstantiatePrefab("Soldier");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetComponent<Recorder>()->anchor->gameObject()->name(), "Gun");
}

TEST_F(Scenes, InstantiateCopiesFieldsAndPointsInnerReferencesAtTheCopies) {
    ASSERT_TRUE(h->LoadSceneText(R"({"objects": [
        {"name": "Hud"},
        {"name": "Template", "active": false, "transform": {"position": [1, 2, 3]},
         "components": [{"type": "Recorder", "label": "T", "count": 4, "numbers": [1, 2], "anchor": "Template/Part",
                         "target": "Hud", "enabled": false}],
         "children": [{"name": "Part", "components": [{"type": "Recorder", "label": "P", "target": "Template"}]}]}]})"))
        << h->lastError();
    GameObject* hud = GameObject::Find("Hud");
    // Template is inactive, so it is looked up with the extra flag and not with GameObject::Find.
    GameObject* original = h->world().FindByPath("Template", true);
    // Clears what loading the scene recorded, so that the journal shows only what the copy does.
    test::Journal().clear();
    GameObject* copy = engine::Instantiate(original, hud->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(test::Journal().empty()) << "an inactive copy does not wake";
    EXPECT_EQ(copy->transform()->parent(), hud->transform());
    auto* r = copy->GetComponent<Recorder>();
    EXPECT_EQ(r->count, 4);
    EXPECT_EQ(r->numbers, (std::vector<int>{1, 2}));
    EXPECT_FALSE(r->enabled());
    EXPECT_EQ(r->target.Get(), hud) << "references out of the tree stay";
    EXPECT_EQ(r->anchor.Get(), copy->transform()->Find("Part")) << "references into the tree follow the copy";
    EXPECT_EQ(copy->transform()->Find("Part")->gameObject()->GetComponent<Recorder>()->target.Get(), copy);
    // The part wakes and is enabled, but the Recorder on the root was copied with enabled off: it
    // gets Awake and no OnEnable. No frame is stepped, so neither records Start.
    copy->SetActive(true);
    EXPECT_EQ(test::Journal(), (std::vector<std::string>{"T.Awake", "P.Awake", "P.OnEnable"}));
}

// A scene of `depth` objects, each the only child of the one before, all named "N".
std::string DeepChain(int depth) {
    // The first loop opens the objects and the second closes them, with the innermost needing no
    // list bracket. A depth of 2 gives {"objects": [{"name": "N", "children": [{"name": "N"}]}]}.
    std::string s = "{\"objects\": [";
    for (int i = 0; i < depth; ++i) s += std::string(i ? ", \"children\": [" : "") + "{\"name\": \"N\"";
    for (int i = 0; i < depth; ++i) s += i + 1 < depth ? "}]" : "}";
    return s + "]}";
}

struct BadContent {
    // Also becomes the test's name, with spaces turned into underscores, so it must be unique and
    // free of punctuation.
    const char* what;
    std::string json;
    const char* message;  // the full refusal, as logged
};

void PrintTo(const BadContent& c, std::ostream* os) { *os << c.what; }

// Takes over the files and the harness of Scenes, so that each case starts from a fresh world.
class RefusedContent : public Scenes, public ::testing::WithParamInterface<BadContent> {};

TEST_P(RefusedContent, IsRefusedWithItsPlaceNamedAndNothingLoaded) {
    // A good scene is loaded first, because the refusal has to be seen leaving something intact.
    ASSERT_TRUE(h->LoadScene("One"));
    // Counting all objects also catches leftovers whose names the test does not know.
    const size_t objectsBefore = h->world().ObjectCount();
    test::Journal().clear();
    EXPECT_FALSE(h->LoadSceneText(GetParam().json, "Broken"));
    EXPECT_EQ(h->lastError(), std::string("Scene \"Broken\" could not be loaded: ") + GetParam().message);
    EXPECT_EQ(h->world().ActiveScene().name, "One") << "the running scene stays";
    EXPECT_NE(GameObject::Find("Level/Spot"), nullptr);
    EXPECT_EQ(h->world().ObjectCount(), objectsBefore) << "nothing of the bad scene is left";
    // A case may hold valid objects before the bad one, such as the Recorder next to the unknown
    // Rocket. Their hooks must stay silent too, so nothing may wake until the whole scene is
    // accepted.
    EXPECT_TRUE(test::Journal().empty()) << "no hook of a refused object ran";
}

INSTANTIATE_TEST_SUITE_P(
    Content, RefusedContent,
    ::testing::Values(
        BadContent{"malformed", "{\"objects\": [\n  {\"name\": \"A\",,}]}",
                   "Broken.json: malformed JSON at line 2, column 16: syntax error while parsing object key - "
                   "unexpected ','; expected string literal"},
        BadContent{"unknown type", R"({"objects": [{"name": "A", "children": [{"name": "B",
                   "components": [{"type": "Recorder"}, {"type": "Rocket"}]}]}]})",
                   "Broken.json: object \"A/B\", component Rocket: unknown component type \"Rocket\""},
        BadContent{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "lable": "x"}]}]})",
                   "Broken.json: object \"A\", component Recorder, field \"lable\": no such field on Recorder"},
        BadContent{"wrong value type", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "count": "many"}]}]})",
                   "Broken.json: object \"A\", component Recorder, field \"count\": expected a whole number, got \"many\""},
        BadContent{"wrong list entry", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "numbers": [1, 2.5]}]}]})",
                   "Broken.json: object \"A\", component Recorder, field \"numbers\": entry 1: expected a whole number, "
                   "got 2.5"},
        BadContent{"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "target": "A/Ghost"}]}]})",
                   "Broken.json: object \"A\", component Recorder, field \"target\": no object \"A/Ghost\" in the scene"},
        BadContent{"missing prefab", R"({"objects": [{"prefab": "Tank", "name": "T"}]})",
                   "Broken.json: object \"T\", field \"prefab\": no prefab \"Tank\" (prefabs/Tank.json is missing)"},
        BadContent{"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})",
                   "Broken.json: object \"A\", field \"layer\": expected a layer number from 0 to 31, got 40"},
        BadContent{"number too large for a double", R"({"objects": [{"name": "A", "transform": {"position": [1e999, 0, 0]}}]})",
                   "Broken.json: malformed JSON at line 1, column 55: number overflow parsing '1e999'"},
        BadContent{"key given twice", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "count": 1, "count": 2}]}]})",
                   "Broken.json: malformed JSON at line 1, column 76: the key \"count\" is given twice in one object"},
        BadContent{"key given twice on a later line after the same key in another object",
                   "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Recorder\", \"count\": 1}]},\n"
                   " {\"name\": \"B\\\"\", \"components\": [{\"type\": \"Recorder\",\n"
                   "  \"count\": 1, \"count\": 2}]}]}",
                   "Broken.json: malformed JSON at line 3, column 15: the key \"count\" is given twice in one object"},
        BadContent{"huge position", R"({"objects": [{"name": "A", "transform": {"position": [0, 1e30, 0]}}]})",
                   "Broken.json: object \"A\", field \"transform.position\": expected a list of 3 numbers from -100000.0 "
                   "to 100000.0, got [0,1e+30,0]"},
        BadContent{"huge scale", R"({"objects": [{"name": "A", "transform": {"scale": [1, 5000, 1]}}]})",
                   "Broken.json: object \"A\", field \"transform.scale\": expected a list of 3 numbers from -1000.0 to "
                   "1000.0, got [1,5000,1]"},
        BadContent{"huge float field", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "speed": 1e308}]}]})",
                   "Broken.json: object \"A\", component Recorder, field \"speed\": expected a number from -100000.0 to "
                   "100000.0, got 1e+308"},
        BadContent{"text for a number", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "speed": "fast"}]}]})",
                   "Broken.json: object \"A\", component Recorder, field \"speed\": expected a number, got \"fast\""},
        BadContent{"nested too deep", "{\"objects\": [" + std::string(70, '[') + std::string(70, ']') + "]}",
                   "Broken.json: malformed JSON at line 1, column 76: nested deeper than 64 levels"},
        BadContent{"objects too deep", DeepChain(25),
                   "Broken.json: object \"N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N\", field \"children\": objects "
                   "nest deeper than 24 levels"}),
    [](const auto& info) {
        std::string n = info.param.what;
        // GoogleTest allows only letters, digits and underscores in a test name, so "unknown type"
        // becomes "unknown_type".
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

}  // namespace
