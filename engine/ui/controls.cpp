// Controls: events bound by name (their content form and their calls), and the button and toggle
// behaviour behind a press, a release and a click.
#include <algorithm>
#include <cassert>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/detail/layout.h"
#include "engine/ui/ui.h"

namespace engine {

using namespace ui_detail;

namespace {

// The kind follows how the JSON number is written: 2 becomes an int and 2.0 a float, and
// ArgProblem takes an int for a float method but not a float for an int one. Null gives the same
// empty argument as leaving "arg" out. Arrays and objects return false and leave `out` as it was.
bool ReadArg(const nlohmann::json& j, MethodArg& out) {
    if (j.is_null())
        out = std::monostate{};
    else if (j.is_boolean())
        out = j.get<bool>();
    else if (j.is_number_integer())
        out = static_cast<int>(j.get<int64_t>());
    else if (j.is_number_float())
        out = j.get<float>();
    else if (j.is_string())
        out = j.get<std::string>();
    else
        return false;
    return true;
}

// Returns the first component, in the object's own order, that has the method; with a type name
// given, only components of that type or derived from it count. `found` is written only on
// success.
Component* FindReceiver(const GameObject& target, const std::string& component, const std::string& method,
                        const MethodInfo** found) {
    const TypeInfo* wanted = component.empty() ? nullptr : TypeRegistry::Get().Find(component);
    for (const auto& c : target.components()) {
        // A name the registry doesn't know leaves `wanted` null, and then every component is
        // skipped; it must not fall back to matching just any component.
        if (!component.empty() && (!wanted || !c->Type().IsA(wanted))) continue;
        if (const MethodInfo* m = c->Type().FindMethod(method)) {
            *found = m;
            return c.get();
        }
    }
    return nullptr;
}

// With component "Toggle", no target and method "Open" this reads: no Toggle of "its own object"
// has a method "Open".
std::string ReceiverText(const UiBinding& b) {
    return (b.component.empty() ? std::string("no component") : "no " + b.component) + " of \"" +
           (b.targetPath.empty() ? std::string("its own object") : b.targetPath) + "\" has a method \"" +
           b.method + "\"";
}

// What is wrong with calling `kind` with `arg`; empty when nothing is.
std::string ArgProblem(ArgKind kind, const MethodArg& arg, bool dynamicBool) {
    const bool none = std::holds_alternative<std::monostate>(arg);
    switch (kind) {
        case ArgKind::None:
            return none ? "" : "the method takes no argument";
        case ArgKind::Int:
            return std::holds_alternative<int>(arg) ? "" : "the method takes a whole number \"arg\"";
        case ArgKind::Float:
            // A whole number in content is stored as an int, so a float method has to accept both
            // kinds.
            return std::holds_alternative<int>(arg) || std::holds_alternative<float>(arg)
                       ? ""
                       : "the method takes a number \"arg\"";
        // An empty argument passes only when the event itself supplies a bool, as a toggle does
        // with its new state.
        case ArgKind::Bool:
            return std::holds_alternative<bool>(arg) || (none && dynamicBool)
                       ? ""
                       : "the method takes a true/false \"arg\"";
        case ArgKind::String:
            return std::holds_alternative<std::string>(arg) ? "" : "the method takes a string \"arg\"";
    }
    return "";
}

// Looks the receiver up by name on each call, so a binding holds on to the target object but not
// to a component. A failure is logged and ends this binding alone; Invoke goes on with the next
// one.
void InvokeBinding(const UiBinding& b, GameObject* self, const MethodArg& value) {
    GameObject* target = b.targetPath.empty() ? self : b.target.Get();
    if (!target) {
        Log::Error("UI event ", b.method, ": its target \"", b.targetPath, "\" is gone");
        return;
    }
    const MethodInfo* method = nullptr;
    Component* receiver = FindReceiver(*target, b.component, b.method, &method);
    if (!receiver) {
        Log::Error("UI event on \"", target->Path(), "\": ", ReceiverText(b));
        return;
    }
    // An argument set in content wins over the event's value. For an event fired with true, a bool
    // method gets true if the binding has no "arg" and false if its "arg" is false; a method
    // without parameters gets the binding's own empty argument, not the event's value.
    const MethodArg& arg =
        std::holds_alternative<std::monostate>(b.arg) && method->argKind != ArgKind::None ? value : b.arg;
    std::string error;
    if (!method->invoke(receiver, arg, &error))
        Log::Error("UI event ", receiver->Type().name, ".", b.method, " on \"", target->Path(),
                   "\": ", error);
}

}  // namespace

// Fills a local binding and moves it to `out` as the last step, so a failed read leaves `out`
// unchanged.
bool FieldCodec<UiBinding>::Read(const nlohmann::json& j, UiBinding& out, RefResolver* resolver,
                                 std::string* error) {
    // This refusal sets no message, unlike the later ones.
    if (!j.is_object()) return false;
    UiBinding b;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        // Each branch tests key and value kind together, so a known key with the wrong kind of
        // value drops to the branch that says what was expected, and only other keys are reported
        // as unknown. For "arg", ReadArg does the storing inside the condition.
        if (key == "method" && v.is_string()) {
            b.method = v.get<std::string>();
        } else if (key == "component" && v.is_string()) {
            b.component = v.get<std::string>();
        } else if (key == "target" && (v.is_string() || v.is_null())) {
            // Null means the same as no target: the binding acts on the object that owns the
            // event.
            b.targetPath = v.is_string() ? v.get<std::string>() : "";
        } else if (key == "arg" && ReadArg(v, b.arg)) {
        } else if (key == "method" || key == "component" || key == "target" || key == "arg") {
            *error = "the binding's \"" + key + "\" is " + detail::Describe(v) + "; expected " +
                     (key == "arg" ? "a number, true/false, a string or null" : "a string");
            return false;
        } else {
            *error = "unknown key \"" + key + "\" in a binding (it takes target, component, method and arg)";
            return false;
        }
    }
    if (b.method.empty()) {
        *error = "a binding needs a \"method\"";
        return false;
    }
    // Caught at load, since FindReceiver would match no component for such a name and the event
    // would fail each time it fired.
    if (!b.component.empty() && !TypeRegistry::Get().Find(b.component)) {
        *error = "the binding names an unknown component type \"" + b.component + "\"";
        return false;
    }
    if (!b.targetPath.empty()) {
        // Only a binding with a target path needs the resolver; one that acts on its own object
        // can be read without it.
        if (!resolver) {
            *error = "the binding's target \"" + b.targetPath + "\" needs a scene to be found in";
            return false;
        }
        GameObject* target = resolver->FindObject(b.targetPath, error);
        if (!target) return false;
        b.target = target;
    }
    out = std::move(b);
    return true;
}

void FieldCodec<UiBinding>::Write(const UiBinding& v, nlohmann::json& j) {
    j = nlohmann::json::object();
    if (!v.targetPath.empty()) {
        // A live target writes the path it has now, which may differ from the one that was read;
        // if the object is gone, the path as read is kept so that it isn't lost on saving.
        const GameObject* target = v.target.Get();
        j["target"] = target ? target->Path() : v.targetPath;
    }
    if (!v.component.empty()) j["component"] = v.component;
    j["method"] = v.method;
    // An empty argument writes no "arg" key, which Read turns back into an empty argument.
    std::visit(
        [&](const auto& a) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) j["arg"] = a;
        },
        v.arg);
}

int UiEvent::AddListener(Listener listener) {
    assert(listener && "AddListener needs a function");
    // The counter only goes up, so removing a listener doesn't free its id for a later one.
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void UiEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// Content bindings run first, in their order, then the listeners added from code.
void UiEvent::Invoke(GameObject* self, const MethodArg& value) const {
    for (const UiBinding& b : bindings) InvokeBinding(b, self, value);
    // A listener may remove itself or add others: call the ones there were when the event fired.
    const auto listeners = listeners_;
    // Because this walks the copy, a listener removed by an earlier one during the same firing is
    // still called this once.
    for (const auto& l : listeners) l.second(value);
}

// Repeats the lookups of InvokeBinding without calling anything and returns the first problem, or
// an empty string. Indices start at 0, so a fault in the second binding starts with "binding 1".
std::string UiEvent::Check(GameObject* self, bool dynamicBool) const {
    for (size_t i = 0; i < bindings.size(); ++i) {
        const UiBinding& b = bindings[i];
        const std::string where = "binding " + std::to_string(i) + " (" + b.method + "): ";
        GameObject* target = b.targetPath.empty() ? self : b.target.Get();
        if (!target) return where + "its target \"" + b.targetPath + "\" is missing";
        const MethodInfo* method = nullptr;
        if (!FindReceiver(*target, b.component, b.method, &method)) return where + ReceiverText(b);
        if (std::string problem = ArgProblem(method->argKind, b.arg, dynamicBool); !problem.empty())
            return where + problem;
    }
    return "";
}

// ---------------------------------------------------------------------------------------------
// Presses

bool UiPressDispatch::Down(GameObject& target) {
    Selectable* s = LiveComponent<Selectable>(target);
    // Refused before the count goes up, so a caller that gets false must not follow with Up;
    // SimulateClick returns at this point.
    if (s && !s->IsInteractable()) return false;
    // A count and not a flag: two presses held at once need two releases to bring it back to 0.
    if (s) ++s->presses_;
    // Behaviours that answer the press (a press sound) hear it before the control's own bindings.
    target.SendMessage("OnPointerDown");
    if (s) s->PointerDown();
    return true;
}

// The release is delivered wherever the pointer ends up; the click needs a release inside, a
// target and a control that can still be used. `target` and `s` are each allowed to be null.
void UiPressDispatch::Up(GameObject* target, Selectable* s, bool inside) {
    // OnDisable sets the count to 0 even while a press is held, so the release that comes later
    // would otherwise take it to -1.
    if (s) s->presses_ = std::max(0, s->presses_ - 1);
    if (target) target->SendMessage("OnPointerUp");
    if (s) s->PointerUp();
    // Tested after the release handlers have run, so a handler that turns `interactable` off also
    // cancels the click.
    if (!inside || !target || (s && !s->IsInteractable())) return;
    target->SendMessage("OnPointerClick");
    if (s) s->Clicked();
}

// ---------------------------------------------------------------------------------------------

CS_DEFINE_TYPE(Selectable, Behaviour)
void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor)
        .Field("shortcut", &Selectable::shortcut)
        .Method("SimulateClick", &Selectable::SimulateClick);
}

// One live CanvasGroup with `interactable` off, on this object or any ancestor, blocks the control
// whatever its own flag says.
bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = transform(); t; t = t->parent())
        if (const CanvasGroup* g = LiveComponent<CanvasGroup>(*t->gameObject()); g && !g->interactable)
            return false;
    return true;
}

Graphic* Selectable::TargetGraphic() const {
    // A handle never set means "the graphic here"; one set to an object since destroyed means none.
    if (targetGraphic.Index() == 0) return GetComponent<Graphic>();
    return targetGraphic.Get();
}

Color Selectable::CurrentTint() const {
    // Disabled comes before pressed: a control blocked while held shows the disabled color.
    if (!IsInteractable()) return disabledColor;
    return IsPressed() ? pressedColor : normalColor;
}

void Selectable::OnEnable() {
    Selectables().push_back(this);
    // The text is resolved on enabling. "mouse 1" passes the test below; "mouse 3" fails on its
    // digit and "mouse 10" on its length, so both are treated as keys.
    shortcutKey_ = shortcut.empty() ? KeyId{} : Input::KeyIdOf(shortcut);
    // "mouse 0" .. "mouse 2" name a mouse button; anything else is a key.
    shortcutIsMouse_ = shortcut.size() == 7 && shortcut.compare(0, 6, "mouse ") == 0 && shortcut[6] >= '0' &&
                       shortcut[6] <= '2';
}

void Selectable::OnDisable() {
    std::erase(Selectables(), this);
    // Forgets held presses, so the control doesn't come back looking pressed.
    presses_ = 0;
}

// Goes through the same path as a real press, messages and events included, and does nothing if
// the control isn't interactable.
void Selectable::SimulateClick() {
    if (!UiPressDispatch::Down(*gameObject())) return;
    UiPressDispatch::Up(gameObject(), this, true);
}

CS_DEFINE_TYPE(Button, Selectable)
void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick)
        .Field("onPointerDown", &Button::onPointerDown)
        .Field("onPointerUp", &Button::onPointerUp);
}

void Button::PointerDown() {
    onPointerDown.Invoke(gameObject());
}
void Button::PointerUp() {
    onPointerUp.Invoke(gameObject());
}
void Button::Clicked() {
    onClick.Invoke(gameObject());
}

// Passes false to Check because a button's events carry no bool of their own: a bool method bound
// here needs an explicit "arg". Stops at the first faulty event and puts its name before the
// problem.
bool Button::Validate(std::string& error) const {
    const std::pair<const char*, const UiEvent*> events[] = {
        {"onClick", &onClick}, {"onPointerDown", &onPointerDown}, {"onPointerUp", &onPointerUp}};
    for (const auto& [name, event] : events) {
        if (std::string problem = event->Check(gameObject(), false); !problem.empty()) {
            error = std::string(name) + ", " + problem;
            return false;
        }
    }
    return true;
}

CS_DEFINE_TYPE(Toggle, Selectable)
void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Field("isOn", &Toggle::isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool value) {
    // Setting the current value again fires nothing, which also ends the loop when a handler sets
    // the toggle back to the value it was just given.
    if (isOn == value) return;
    // Stored before the event fires, so handlers that read `isOn` see the new state.
    isOn = value;
    ShowGraphic();
    onValueChanged.Invoke(gameObject(), value);
}

// Changes state and graphic but never fires onValueChanged, so code can match the toggle to
// outside state without setting off its handlers.
void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn = value;
    ShowGraphic();
}

void Toggle::Start() {
    // `isOn` may have been set by content without going through SetIsOn, so the graphic is brought
    // in line here, with no event.
    ShowGraphic();
}
void Toggle::Clicked() {
    SetIsOn(!isOn);
}

void Toggle::ShowGraphic() const {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

bool Toggle::Validate(std::string& error) const {
    // True, because SetIsOn passes the new state along: a bool method may leave out its "arg".
    if (std::string problem = onValueChanged.Check(gameObject(), true); !problem.empty()) {
        error = "onValueChanged, " + problem;
        return false;
    }
    return true;
}

}  // namespace engine
