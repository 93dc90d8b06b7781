// Script runner: plays a JSON list of timed steps into a running game, for tests and demos.
//
// [{"at": 1.5, "call": "Player/FPSPlayer.ApplyDamage", "arg": 10},
//  {"frame": 90, "print": "GameManager.enemiesKilled"},
//  {"at": 2, "set": "Player/Transform.position", "value": [0, 1, 5]},
//  {"at": 2, "key": "W", "down": true}, {"at": 3, "button": "Fire", "down": true},
//  {"at": 4, "touch": {"id": 0, "phase": "began", "x": 0.7, "y": 0.5}},
//  {"at": 5, "press": "MenuCanvas/PlayButton"}]
//
// A "press" step presses a named widget as a finger would: a touch goes down at the centre of the
// widget's rectangle on screen and lifts there two frames later. The step fails when the widget is
// not on screen or something else lies over its centre, since a player could not press it either.
//
// A target is "Path/TypeName.member" (the object by its path from a scene root) or "TypeName.member"
// (the first live component of that type). Steps run at the start of the first frame whose unscaled
// time ("at", seconds) or frame number ("frame") has come, in the order they are listed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/type_info.h"

namespace app {

struct InputStep {
    enum class Kind { Key, Button, Touch } kind = Kind::Key;
    std::string name;  // key (SDL key name) or named button
    bool down = false;
    int touchId = 0;
    std::string phase;         // began, moved, stationary, ended, cancelled
    float x = 0.0f, y = 0.0f;  // screen fractions
};

// The names a script may press: a step naming anything else is refused at load.
struct ScriptVocabulary {
    std::function<bool(std::string_view)> isKey;     // null: any key name
    std::function<bool(std::string_view)> isButton;  // null: any button name

    // The window's key names and the named buttons of an input table (a table that does not parse
    // names none; loading it fails later with its own message).
    static ScriptVocabulary ForInputTable(const std::string& tableJson);
};

class ScriptRunner final : public engine::EngineModule {
public:
    // Parses and checks the script; false with a one-line `error` naming the step.
    bool Load(const std::string& text, const std::string& file, std::string& error,
              const ScriptVocabulary& names = {});
    // Where key, button and touch steps go; the input module connects it.
    void SetInputSink(std::function<void(const InputStep&)> sink) { inputSink_ = std::move(sink); }
    void Attach(engine::Engine* engine) { engine_ = engine; }
    bool Finished() const { return next_ >= steps_.size(); }
    bool Failed() const { return failed_; }

    void PollInput() override;

private:
    struct Step {
        size_t index = 0;
        bool byFrame = false;
        double at = 0.0;
        int64_t frame = 0;
        enum class Action { Call, Print, Set, Input, Press } action = Action::Call;
        std::string target;  // as written
        std::string path;    // object path, empty for "first live component"
        const engine::TypeInfo* type = nullptr;
        std::string member;
        engine::MethodArg arg;
        std::string valueJson;  // for set
        InputStep input;
    };
    bool Run(const Step& step);
    bool Press(const Step& step, std::string& error);
    void ReleasePress();
    engine::Component* Resolve(const Step& step, std::string& error) const;

    std::vector<Step> steps_;
    size_t next_ = 0;
    bool failed_ = false;
    engine::Engine* engine_ = nullptr;
    std::function<void(const InputStep&)> inputSink_;
    // The finger of a press step, lifted at `releaseFrame`.
    struct PendingRelease {
        bool active = false;
        int64_t releaseFrame = 0;
        float x = 0.0f, y = 0.0f;
    } release_;
};

}  // namespace app
