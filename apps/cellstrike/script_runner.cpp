// Script runner: parsing, checking and running the steps.
#include "apps/cellstrike/script_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/platform/window_module.h"
#include "engine/ui/ui.h"

namespace app {

using nlohmann::json;

namespace {

// Resolves references in "set" values against the live scene.
class LiveResolver final : public engine::RefResolver {
public:
    // The message is written only when the lookup fails, and it goes through the pointer
    // unchecked, so a caller must pass a real string.
    engine::GameObject* FindObject(std::string_view path, std::string* error) override {
        engine::GameObject* o = engine::World::Current().FindByPath(path, true);
        if (!o) *error = "no object \"" + std::string(path) + "\" in the scene";
        return o;
    }
    // Says yes to every name, so this resolver never makes a set step fail over a missing asset.
    bool AssetExists(std::string_view) override { return true; }
};

// Six significant digits hide the noise of a float widened to double: 0.1f prints as 0.1, while
// 1234567.0 prints as 1.23457e+06.
std::string FormatNumber(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}

// Values as people read them: numbers plainly, vectors as "x y z", strings unquoted.
std::string FormatValue(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Tested before the float case so that whole numbers keep all their digits: 1234567 prints in
    // full instead of going through the six digits of FormatNumber.
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) return FormatNumber(v.get<double>());
    if (v.is_null()) return "null";
    // An empty array must be excluded by hand, because all_of is true for it and the result would
    // be an empty string; it falls through to dump and prints as [].
    if (v.is_array() && !v.empty() &&
        std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
        std::string s;
        // The space goes in front of each element but the first, so [0, 1, 5] becomes "0 1 5".
        for (const json& e : v) s += (s.empty() ? "" : " ") + FormatValue(e);
        return s;
    }
    return v.dump();
}

// Load compares a touch step's phase with these exactly, case included. Its error message spells
// out the same five words, so change both together.
const char* kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};

// The finger a press step uses: well above the ids scripts give their own touches.
constexpr int kPressFinger = 9;
// Frames between a press step's touch going down and lifting: long enough for every control to see
// the press in a frame of its own.
constexpr int64_t kPressFrames = 2;
// A script longer than a day of play, or a finger numbered past any screen's, is a typo. The press
// steps' finger stays the scripts' own.
constexpr double kMaxScriptSeconds = 86400.0;
// 86400 * 1000 = 86,400,000 frames, which is a day of play at a thousand frames per second.
constexpr double kMaxScriptFrames = kMaxScriptSeconds * 1000.0;
// Comes to 8, so a touch step can never name finger 9 and get mixed up with a press in progress.
constexpr int kMaxTouchId = kPressFinger - 1;

}  // namespace

ScriptVocabulary ScriptVocabulary::ForInputTable(const std::string& tableJson) {
    // The lambda below outlives this function and std::function copies what it holds, so the set
    // is shared between copies. The transparent std::less<> lets count take a string_view without
    // building a string.
    auto buttons = std::make_shared<std::set<std::string, std::less<>>>();
    json table;
    std::string ignored;
    // A table that fails these tests leaves the set empty, and an empty set refuses every button
    // name. That differs from a null isButton, which accepts any.
    if (engine::ParseJson(tableJson, table, ignored) && table.is_object() && table.contains("buttons") &&
        table["buttons"].is_array()) {
        for (const json& b : table["buttons"])
            if (b.is_object() && b.contains("name") && b["name"].is_string()) buttons->insert(b["name"].get<std::string>());
    }
    ScriptVocabulary v;
    v.isKey = engine::platform::IsKeyName;
    v.isButton = [buttons](std::string_view name) { return buttons->count(name) > 0; };
    return v;
}

// Stops at the first bad step. Steps are appended one by one as they pass, so those before the bad
// one are already in steps_ when false comes back. Component types are looked up here, so they
// must be registered before this is called.
bool ScriptRunner::Load(const std::string& text, const std::string& file, std::string& error,
                        const ScriptVocabulary& names) {
    json doc;
    if (!engine::ParseJson(text, doc, error)) {
        error = file + ": " + error;
        return false;
    }
    if (!doc.is_array()) {
        error = file + ": a script is a list of steps";
        return false;
    }
    for (size_t i = 0; i < doc.size(); ++i) {
        const json& s = doc[i];
        const std::string where = file + ": step " + std::to_string(i);
        // Returns false so that each check below can set the error and leave Load in one
        // statement. Steps count from 0 in the message, as in "file: step 0: ...".
        auto fail = [&](const std::string& why) {
            error = where + ": " + why;
            return false;
        };
        if (!s.is_object()) return fail("a step is an object");
        // Every key a step may hold; anything else is a typo that would otherwise do nothing.
        for (auto it = s.begin(); it != s.end(); ++it) {
            // A new kind of step needs its key here and in the list that counts actions below; a
            // key that goes with only one kind also needs a row in companions.
            static const char* kStepKeys[] = {"at",    "frame", "call", "arg",  "print", "set",
                                              "value", "key",   "button", "down", "touch", "press"};
            if (std::none_of(std::begin(kStepKeys), std::end(kStepKeys), [&](const char* k) { return it.key() == k; }))
                return fail("unknown key \"" + it.key() + "\"");
        }
        Step step;
        step.index = i;
        // Equal answers mean both keys are present or both are missing, and either is refused.
        if (s.contains("at") == s.contains("frame"))
            return fail("give exactly one of \"at\" (seconds) or \"frame\"");
        if (s.contains("at")) {
            const json& at = s["at"];
            // The type test has to come first, since get<double> throws on a value that is not a
            // number.
            if (!at.is_number() || !(at.get<double>() >= 0 && at.get<double>() <= kMaxScriptSeconds))
                return fail("\"at\" must be seconds from 0 to " + std::to_string(int64_t(kMaxScriptSeconds)) +
                            ", got " + engine::DescribeJson(at));
            step.at = at.get<double>();
        } else {
            const json& frame = s["frame"];
            // Compared as a double so that an integer too large for int64_t is refused before the
            // conversion below. A value written as 12.0 is a float in JSON and is refused too.
            if (!frame.is_number_integer() || frame.get<double>() < 0 || frame.get<double>() > kMaxScriptFrames)
                return fail("\"frame\" must be a whole frame number from 0 to " +
                            std::to_string(int64_t(kMaxScriptFrames)) + ", got " + engine::DescribeJson(frame));
            step.byFrame = true;
            step.frame = frame.get<int64_t>();
        }
        int actions = 0;
        for (const char* k : {"call", "print", "set", "key", "button", "touch", "press"})
            actions += s.contains(k) ? 1 : 0;
        if (actions != 1) return fail("give exactly one of call, print, set, key, button, touch or press");
        // Keys that belong to one kind of step only.
        const struct {
            const char* key;
            bool allowed;
        } companions[] = {{"arg", s.contains("call")},
                          {"value", s.contains("set")},
                          {"down", s.contains("key") || s.contains("button")}};
        // Refuses only a companion on the wrong kind of step, such as "down" beside "press". A
        // companion that is missing where it is needed is caught in the branch for that kind.
        for (const auto& c : companions)
            if (s.contains(c.key) && !c.allowed) return fail(std::string("\"") + c.key + "\" does not go with this step");

        // Splits at the last '.' and then at the last '/' before it. "Player/Transform.position"
        // gives path "Player", type "Transform" and member "position"; "GameManager.enemiesKilled"
        // has no slash, so the path stays empty and Resolve searches by type. Searching from the
        // end lets object names contain dots. On failure the error is already set and the caller
        // just returns false.
        auto parseTarget = [&](const char* key) {
            if (!s[key].is_string())
                return fail(std::string("\"") + key + "\" must be \"Path/TypeName.member\"");
            step.target = s[key].get<std::string>();
            const size_t dot = step.target.rfind('.');
            if (dot == std::string::npos || dot + 1 == step.target.size())
                return fail(std::string("\"") + key + "\": \"" + step.target + "\" must be \"Path/TypeName.member\"");
            step.member = step.target.substr(dot + 1);
            const std::string left = step.target.substr(0, dot);
            const size_t slash = left.rfind('/');
            const std::string typeName = slash == std::string::npos ? left : left.substr(slash + 1);
            step.path = slash == std::string::npos ? std::string() : left.substr(0, slash);
            step.type = engine::TypeRegistry::Get().Find(typeName);
            if (!step.type) return fail("no component type \"" + typeName + "\"");
            return true;
        };

        if (s.contains("press")) {
            step.action = Step::Action::Press;
            // Only the form of the path is checked here. The widget is looked up when the step
            // runs, because it may not exist until the script has got that far.
            if (!s["press"].is_string() || s["press"].get<std::string>().empty())
                return fail("\"press\" must be the path of a widget, \"Canvas/Panel/Button\"");
            step.target = s["press"].get<std::string>();
        } else if (s.contains("call")) {
            step.action = Step::Action::Call;
            if (!parseTarget("call")) return false;
            const engine::MethodInfo* m = step.type->FindMethod(step.member);
            if (!m) return fail(step.type->name + " has no method \"" + step.member + "\"");
            if (s.contains("arg")) {
                const json& a = s["arg"];
                // Checked before the value is narrowed to int or float below.
                if (a.is_number() && !(std::fabs(a.get<double>()) <= engine::kMaxContentMagnitude))
                    return fail("\"arg\" must be a number from -" + engine::DescribeJson(engine::kMaxContentMagnitude) +
                                " to " + engine::DescribeJson(engine::kMaxContentMagnitude) + ", got " +
                                engine::DescribeJson(a));
                // The integer test must precede is_number, which is true for integers as well: 10
                // is passed as an int and 10.0 as a float. Null, arrays and objects end in the
                // error.
                if (a.is_boolean())
                    step.arg = a.get<bool>();
                else if (a.is_number_integer())
                    step.arg = a.get<int>();
                else if (a.is_number())
                    step.arg = a.get<float>();
                else if (a.is_string())
                    step.arg = a.get<std::string>();
                else
                    return fail("\"arg\" must be a bool, a number or a string");
            }
            // arg keeps its initial monostate when the step has no "arg" key.
            const bool hasArg = !std::holds_alternative<std::monostate>(step.arg);
            // Only the presence of an argument is compared with the method here. Its value goes to
            // invoke when the step runs, and a failure there fails the step.
            if (hasArg != (m->argKind != engine::ArgKind::None))
                return fail(step.type->name + "." + step.member + " takes " +
                            engine::ArgKindName(m->argKind) + " argument");
        } else if (s.contains("print") || s.contains("set")) {
            const bool isSet = s.contains("set");
            step.action = isSet ? Step::Action::Set : Step::Action::Print;
            if (!parseTarget(isSet ? "set" : "print")) return false;
            const engine::FieldInfo* field = step.type->FindField(step.member);
            if (!field) return fail(step.type->name + " has no field \"" + step.member + "\"");
            if (isSet) {
                if (!s.contains("value")) return fail("\"set\" needs a \"value\"");
                std::string why;
                // Needs no scene, so a bad value is refused at load; references inside the value
                // are resolved only when the step runs, through LiveResolver.
                if (!field->CheckRange(s["value"], &why)) return fail("\"value\": " + why);
                step.valueJson = s["value"].dump();
            }
        } else {
            step.action = Step::Action::Input;
            if (s.contains("touch")) {
                step.input.kind = InputStep::Kind::Touch;
                engine::JsonObjectReader t(s["touch"], where + ", touch");
                // Unlike the others, "id" is not marked as required; touchId starts at 0.
                t.Int("id", step.input.touchId, 0, kMaxTouchId)
                    .String("phase", step.input.phase, engine::JsonObjectReader::kRequired)
                    .Number("x", step.input.x, 0, 1, engine::JsonObjectReader::kRequired)
                    .Number("y", step.input.y, 0, 1, engine::JsonObjectReader::kRequired);
                // The reader was given the step's place as its prefix, so its error is used as it
                // is; fail would add the prefix a second time.
                if (!t.Finish()) return error = t.error(), false;
                if (std::find(std::begin(kPhases), std::end(kPhases), step.input.phase) == std::end(kPhases))
                    return fail("touch phase \"" + step.input.phase +
                                "\" is not one of began, moved, stationary, ended, cancelled");
            } else {
                const bool isKey = s.contains("key");
                step.input.kind = isKey ? InputStep::Kind::Key : InputStep::Kind::Button;
                const json& n = s[isKey ? "key" : "button"];
                if (!n.is_string() || n.get<std::string>().empty())
                    return fail(std::string("\"") + (isKey ? "key" : "button") + "\" must be a name");
                if (!s.contains("down") || !s["down"].is_boolean())
                    return fail("a key or button step needs \"down\"");
                step.input.name = n.get<std::string>();
                step.input.down = s["down"].get<bool>();
                // An empty function means no vocabulary was given for this kind, and then any
                // non-empty name passes.
                const auto& known = isKey ? names.isKey : names.isButton;
                if (known && !known(step.input.name))
                    return fail(std::string("no ") + (isKey ? "key" : "button") + " named \"" + step.input.name + "\"");
            }
        }
        steps_.push_back(std::move(step));
    }
    return true;
}

// Looks the component up anew for each step and keeps no pointer, since the scene can change
// between steps. Returns null with error set when nothing matches.
engine::Component* ScriptRunner::Resolve(const Step& step, std::string& error) const {
    engine::World& w = engine::World::Current();
    if (step.path.empty()) {
        engine::Component* c = w.FindObjectOfType(*step.type, false);
        if (!c) error = "no live " + step.type->name + " in the scene";
        return c;
    }
    engine::GameObject* o = w.FindByPath(step.path, true);
    if (!o) {
        error = "no object \"" + step.path + "\"";
        return nullptr;
    }
    engine::Component* c = o->GetComponent(*step.type);
    if (!c) error = "object \"" + step.path + "\" has no " + step.type->name;
    return c;
}

bool ScriptRunner::Run(const Step& step) {
    std::string error;
    // Every failure at run time ends here: it is logged with the step's index, failed_ stops
    // PollInput from starting further steps, and the engine, if attached, is asked to quit with
    // code 1.
    auto fail = [&](const std::string& why) {
        engine::Log::Error("script step ", step.index, " (",
                           step.target.empty() ? step.input.name : step.target, "): ", why);
        failed_ = true;
        if (engine_) engine_->RequestQuit(1);
        return false;
    };
    if (step.action == Step::Action::Input) {
        // Without a sink the input is dropped and the step still counts as done.
        if (inputSink_) inputSink_(step.input);
        return true;
    }
    if (step.action == Step::Action::Press) return Press(step, error) || fail(error);
    engine::Component* c = Resolve(step, error);
    if (!c) return fail(error);
    switch (step.action) {
        case Step::Action::Call: {
            // There is no null check because Load accepted the step only after finding the member
            // on step.type; the component's own type must answer to the same name. The field
            // lookups below rely on the same thing.
            const engine::MethodInfo* m = c->Type().FindMethod(step.member);
            if (!m->invoke(c, step.arg, &error)) return fail(error);
            return true;
        }
        case Step::Action::Print: {
            json v;
            c->Type().FindField(step.member)->get(c, v);
            engine::Log::Info(step.target, " = ", FormatValue(v));
            return true;
        }
        case Step::Action::Set: {
            LiveResolver resolver;
            const json v = json::parse(step.valueJson);  // dumped by Load: always well formed
            if (!c->Type().FindField(step.member)->Read(c, v, &resolver, &error)) return fail(error);
            return true;
        }
        // Both kinds returned before the switch; they are listed so that it names every action.
        case Step::Action::Input:
        case Step::Action::Press:
            break;
    }
    return true;
}

// Does the checks a real finger would face, then sends the touch down and leaves the lift to a
// later PollInput. All checks come before any input, so a refused press sends nothing and leaves
// an earlier press held.
bool ScriptRunner::Press(const Step& step, std::string& error) {
    engine::GameObject* widget = engine::World::Current().FindByPath(step.target, false);
    if (!widget || !widget->activeInHierarchy()) {
        error = "no widget \"" + step.target + "\" on screen";
        return false;
    }
    engine::Vector2 corners[4];
    if (!engine::UI::GetScreenCorners(widget, corners)) {
        error = "\"" + step.target + "\" is under no canvas";
        return false;
    }
    // Corners 0 and 2 lie opposite each other, so their mean is the middle: (100, 50) and (300,
    // 150) give (200, 100).
    const engine::Vector2 centre = (corners[0] + corners[2]) * 0.5f;
    // What a finger there would hit: the widget itself or something inside it.
    const engine::Graphic* hit = engine::UI::Raycast(centre);
    bool inside = false;
    // Climbs from the graphic that was hit towards the root, so a label inside a button counts as
    // the button. With no hit the loop does not run and inside stays false.
    for (const engine::Transform* t = hit ? hit->transform() : nullptr; t && !inside; t = t->parent())
        inside = t->gameObject() == widget;
    if (!inside) {
        error = "\"" + step.target + "\" cannot be pressed: " +
                (hit ? "\"" + hit->gameObject()->Path() + "\" lies over it"
                     : std::string("nothing there takes a touch"));
        return false;
    }
    // Presses share one finger, so an earlier one must be lifted before the next goes down. With
    // presses on frames 10 and 11, the first would lift on frame 12 but is lifted on 11 instead.
    if (release_.active) ReleasePress();
    const engine::Vector2 screen = engine::UI::ScreenSize();
    InputStep touch;
    touch.kind = InputStep::Kind::Touch;
    touch.touchId = kPressFinger;
    touch.phase = "began";
    touch.x = centre.x / screen.x;
    // With a 1280x720 screen, a centre at (640, 180) becomes x = 0.5 and y = 1 - 0.25 = 0.75.
    touch.y = 1.0f - centre.y / screen.y;  // touches count from the top
    if (inputSink_) inputSink_(touch);
    // A press on frame 100 is lifted by the first PollInput at frame 102 or later. The position is
    // stored because the widget may have moved or gone by then.
    release_ = {true, engine::World::Current().clock().frameCount + kPressFrames, touch.x, touch.y};
    return true;
}

void ScriptRunner::ReleasePress() {
    InputStep touch;
    touch.kind = InputStep::Kind::Touch;
    touch.touchId = kPressFinger;
    touch.phase = "ended";
    touch.x = release_.x;
    touch.y = release_.y;
    // Cleared before the sink is called, so the state already shows no finger down while the sink
    // runs.
    release_.active = false;
    if (inputSink_) inputSink_(touch);
}

void ScriptRunner::PollInput() {
    const engine::Clock& clock = engine::World::Current().clock();
    // Done before the steps, so a finger due to lift is up before new input arrives. Being outside
    // the loop, it also runs after the last step has been taken or one has failed.
    if (release_.active && clock.frameCount >= release_.releaseFrame) ReleasePress();
    while (next_ < steps_.size() && !failed_) {
        const Step& s = steps_[next_];
        // The small margin absorbs rounding in the summed clock: at 1.4999999995 a step set for
        // 1.5 still runs, not one frame late.
        const bool due = s.byFrame ? clock.frameCount >= s.frame : clock.unscaledTime + 1e-9 >= s.at;
        // Stops at the first step that is not due, which keeps the listed order: a step at 2
        // listed after one at 5 waits until 5. Several due steps run in the same frame.
        if (!due) break;
        // Moved on before the step runs, so a failing step is never tried again. If the last step
        // fails, Finished() and Failed() are both true, so check Failed() as well.
        ++next_;
        Run(s);
    }
}

}  // namespace app
