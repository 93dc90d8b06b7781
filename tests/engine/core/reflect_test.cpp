// Reflection: every field kind read from JSON, with the refusals that name what was expected,
// and methods called by name with their one argument.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"
#include "tests/support/harness.h"

namespace {

// Checks reflection from both ends: scene text goes in through the harness, and the typed members
// of the loaded components are compared with it. Everything has one field of each kind and methods
// that leave a trace in lastCall, while Grouped keeps its fields inside private structs. Refusals
// are checked by their message, which names the object, component and field. Methods are called
// through the type's table without a scene. Types must be registered by the harness before content
// can name them.
enum class Mood { Calm, Alert, Hunting };

}  // namespace

// A specialization has to stand in a namespace that encloses engine, so the unnamed namespace is
// closed before it and opened again after it.
template <>
struct engine::EnumNames<Mood> {
    // The names stand in the order of the enumerators, Calm at 0 to Hunting at 2. Position is the
    // only link between the two lists, so a new mood must go in the same place in both.
    static constexpr const char* names[] = {"Calm", "Alert", "Hunting"};
};

namespace {

class Everything : public engine::Behaviour {
    CS_TYPE(Everything)
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    double clock = 0.0;
    std::string label;
    engine::Vector2 size{0.0f};
    engine::Vector3 offset{0.0f};
    engine::Color tint;
    engine::Quaternion turn{1, 0, 0, 0};
    Mood mood = Mood::Calm;
    std::vector<std::string> names;
    std::vector<engine::Vector3> points;
    engine::AssetPath sound;
    engine::Ref<engine::GameObject> other;
    engine::Ref<Everything> peer;

    // Not registered as a field. Each method overwrites it with its name and argument, which shows
    // both that the call arrived and what value it carried.
    std::string lastCall;
    void Reset() { lastCall = "Reset"; }
    void Heal(int n) { lastCall = "Heal " + std::to_string(n); }
    // std::to_string prints a float with six decimals, so 2 arrives as "Scale 2.000000".
    void Scale(float f) { lastCall = "Scale " + std::to_string(f); }
    void Pause(bool b) { lastCall = std::string("Pause ") + (b ? "true" : "false"); }
    void Say(std::string s) { lastCall = "Say " + s; }
};
CS_DEFINE_TYPE(Everything, engine::Behaviour)
void Everything::Reflect(engine::TypeBuilder<Everything>& t) {
    // These strings are the keys that scene text, error messages and lookups by name use. Renaming
    // a member leaves content working as long as its string stays.
    t.Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("clock", &Everything::clock)
        .Field("label", &Everything::label)
        .Field("size", &Everything::size)
        .Field("offset", &Everything::offset)
        .Field("tint", &Everything::tint)
        .Field("turn", &Everything::turn)
        .Field("mood", &Everything::mood)
        .Field("names", &Everything::names)
        .Field("points", &Everything::points)
        .Field("sound", &Everything::sound)
        .Field("other", &Everything::other)
        .Field("peer", &Everything::peer)
        .Method("Reset", &Everything::Reset)
        .Method("Heal", &Everything::Heal)
        .Method("Scale", &Everything::Scale)
        .Method("Pause", &Everything::Pause)
        .Method("Say", &Everything::Say);
}

// A component that keeps its fields private and grouped by concern; content still names them flat.
class Grouped : public engine::Behaviour {
    CS_TYPE(Grouped)
public:
    float spread() const { return aim_.spread; }
    int shots() const { return magazine_.shots; }

private:
    struct Aim {
        float spread = 1.0f;
    } aim_;
    struct Magazine {
        int shots = 6;
    } magazine_;
};
CS_DEFINE_TYPE(Grouped, engine::Behaviour)
void Grouped::Reflect(engine::TypeBuilder<Grouped>& t) {
    // Each field is reached in two steps, first the group inside the component, then the value
    // inside the group. Reflect is a member, so it may name the private parts.
    t.Field("spread", &Grouped::aim_, &Aim::spread).Field("shots", &Grouped::magazine_, &Magazine::shots);
}

class Reflection : public ::testing::Test {
protected:
    // The registration runs as a callback of the harness, so both types are known before a test
    // loads its first scene.
    Reflection()
        : h({.registerTypes = [] {
              engine::RegisterType<Everything>();
              engine::RegisterType<Grouped>();
          }}) {}
    test::Harness h;
};

TEST_F(Reflection, EveryFieldKindLoadsFromContent) {
    // Object A refers to "B" and "B/C", which come later in the list, so references can only be
    // resolved once all objects of the scene exist. B sets little more than its tint, to cover the
    // list form of a colour.
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
        {"name": "A", "components": [{"type": "Everything", "flag": true, "count": -7, "speed": 2.5, "clock": 1e9,
          "label": "alpha", "size": [2, 3], "offset": [1, 2, 3], "tint": "#ff800080", "turn": [0, 90, 0],
          "mood": "Hunting", "names": ["x", "y"], "points": [[0, 0, 1], [1, 0, 0]], "sound": null,
          "other": "B/C", "peer": "B"}]},
        {"name": "B", "components": [{"type": "Everything", "tint": [0.5, 0.25, 0]}], "children": [{"name": "C"}]}]})"))
        << h.lastError();
    auto* a = engine::GameObject::Find("A")->GetComponent<Everything>();
    auto* b = engine::GameObject::Find("B")->GetComponent<Everything>();
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->count, -7);
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    // The double takes 1e9, although a float field is refused beyond 100000.
    EXPECT_DOUBLE_EQ(a->clock, 1e9);
    EXPECT_EQ(a->label, "alpha");
    EXPECT_EQ(a->size, engine::Vector2(2, 3));
    EXPECT_EQ(a->offset, engine::Vector3(1, 2, 3));
    // The digits of "#ff800080" are read in pairs as red, green, blue and alpha. Green and alpha
    // are both hex 80, which is 128 of 255, about 0.502.
    EXPECT_NEAR(a->tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(a->tint.a, 128 / 255.0f, 1e-6f);
    // A list of three numbers leaves alpha at 1.
    EXPECT_EQ(b->tint, engine::Color(0.5f, 0.25f, 0.0f, 1.0f));
    // The rotation is checked by its effect: 90 degrees about Y turns the Z axis onto the X axis.
    // This avoids comparing quaternions, where two opposite values mean the same turn.
    EXPECT_NEAR((a->turn * engine::Vector3(0, 0, 1)).x, 1.0f, 1e-5f);
    EXPECT_EQ(a->mood, Mood::Hunting);
    EXPECT_EQ(a->names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(a->points.size(), 2u);
    EXPECT_TRUE(a->sound.empty());
    EXPECT_EQ(a->other.Get(), engine::GameObject::Find("B/C"));
    EXPECT_EQ(a->peer.Get(), b);

    nlohmann::json out;
    // The getter goes the other way, from member to JSON: an enum comes back as its name and a
    // reference as the path of its object, the same forms that content uses.
    Everything::StaticType().FindField("mood")->get(a, out);
    EXPECT_EQ(out, "Hunting");
    Everything::StaticType().FindField("other")->get(a, out);
    EXPECT_EQ(out, "B/C");
}

TEST_F(Reflection, GroupedPrivateFieldsKeepTheirFlatNames) {
    ASSERT_TRUE(h.LoadSceneText(
        R"({"objects": [{"name": "G", "components": [{"type": "Grouped", "spread": 2.5}]}]})"))
        << h.lastError();
    auto* g = engine::GameObject::Find("G")->GetComponent<Grouped>();
    EXPECT_FLOAT_EQ(g->spread(), 2.5f);
    EXPECT_EQ(g->shots(), 6);  // not in the content: the default stays
    nlohmann::json out;
    Grouped::StaticType().FindField("shots")->get(g, out);
    EXPECT_EQ(out, 6);

    // The refusal must also use the flat name "shots", with no word of the struct that holds it.
    EXPECT_FALSE(h.LoadSceneText(
        R"({"objects": [{"name": "H", "components": [{"type": "Grouped", "shots": "six"}]}]})"));
    EXPECT_NE(h.lastError().find("component Grouped, field \"shots\": expected a whole number, got \"six\""),
              std::string::npos)
        << h.lastError();
}

struct BadField {
    const char* field;
    const char* value;
    const char* message;
};

// GoogleTest finds this by argument lookup and prints the field name for a case instead of the raw
// bytes of the struct.
void PrintTo(const BadField& c, std::ostream* os) { *os << c.field; }

class RefusedField : public Reflection, public ::testing::WithParamInterface<BadField> {};

TEST_P(RefusedField, NamesWhatWasExpected) {
    // The value is pasted in as raw JSON, so a case for a string must bring its own quotes: count
    // gives "count": 3000000000, speed gives "speed": "fast".
    const std::string scene = std::string(R"({"objects": [{"name": "A", "components": [{"type": "Everything", ")") +
                              GetParam().field + "\": " + GetParam().value + "}]}]}";
    EXPECT_FALSE(h.LoadSceneText(scene));
    // The whole message is compared, so a change in the wording of the loader has to be repeated
    // here.
    EXPECT_EQ(h.lastError(), std::string("Scene \"Test\" could not be loaded: Test.json: object \"A\", component "
                                         "Everything, field \"") +
                                 GetParam().field + "\": " + GetParam().message);
}

// The count case is a whole number but larger than an int can hold (2147483647), so it must be
// refused and not wrapped. List entries are counted from zero, which makes the 2 in ["a", 2] entry
// 1. The field name also becomes the test's name, so it must be unique in this table and contain
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedField,
    ::testing::Values(BadField{"flag", "1", "expected true or false, got 1"},
                      BadField{"count", "3000000000", "expected a whole number, got 3000000000"},
                      BadField{"speed", "\"fast\"", "expected a number, got \"fast\""},
                      BadField{"offset", "[1, 2]", "expected a list of 3 numbers, got [1,2]"},
                      BadField{"tint", "\"#12345\"", "expected a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\", got \"#12345\""},
                      BadField{"mood", "\"Sleepy\"", "expected one of \"Calm\" \"Alert\" \"Hunting\", got \"Sleepy\""},
                      BadField{"names", "[\"a\", 2]", "entry 1: expected a string, got 2"},
                      BadField{"sound", "\"audio/none.wav\"", "no asset \"audio/none.wav\" in the content"},
                      BadField{"peer", "\"A/Nope\"", "no object \"A/Nope\" in the scene"}),
    [](const auto& info) { return std::string(info.param.field); });

// Here the path is good and object B exists; the load fails because B lacks the component type
// that the reference asks for.
TEST_F(Reflection, ComponentReferenceNeedsThatComponent) {
    EXPECT_FALSE(h.LoadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "Everything", "peer": "B"}]},
                                                 {"name": "B"}]})"));
    EXPECT_NE(h.lastError().find("field \"peer\": object \"B\" has no Everything"), std::string::npos) << h.lastError();
}

struct CallCase {
    const char* method;
    engine::MethodArg arg;
    bool ok;
    const char* result;
};

TEST_F(Reflection, MethodsTakeNoneOrOneArgumentByName) {
    auto* e = engine::GameObject::Create("E")->AddComponent<Everything>();
    // Conversion goes one way only: a whole number is accepted for a float, but 1 is not accepted
    // for a bool, nor text for an int.
    const CallCase cases[] = {
        {"Reset", {}, true, "Reset"},
        {"Heal", 25, true, "Heal 25"},
        {"Scale", 2, true, "Scale 2.000000"},  // a whole number serves a float parameter
        {"Scale", 0.5f, true, "Scale 0.500000"},
        {"Pause", true, true, "Pause true"},
        {"Say", std::string("hi"), true, "Say hi"},
        {"Heal", std::string("lots"), false, ""},
        {"Pause", 1, false, ""},
    };
    for (const auto& c : cases) {
        // Cleared before each call, so an empty string after a refused call proves that the method
        // did not run.
        e->lastCall.clear();
        std::string error;
        // The lookup result is used without a check, so each name in the table must be a
        // registered method.
        const bool ok = Everything::StaticType().FindMethod(c.method)->invoke(e, c.arg, &error);
        EXPECT_EQ(ok, c.ok) << c.method;
        EXPECT_EQ(e->lastCall, c.result) << c.method;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
