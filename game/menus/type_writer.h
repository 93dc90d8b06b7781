// TypeWriter: a help panel that types its messages letter by letter, one after another, over a dark
// backdrop (`Tint`). After the last message it closes by itself or shows its OK button.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}

namespace game {

class TypeWriter : public engine::Behaviour {
    CS_TYPE(TypeWriter)
public:
    float letterPause = 0.2f;  // seconds between letters
    engine::Ref<engine::Text> TextMsg;
    std::vector<std::string> AllMessages;
    int totalMsgs = 0;
    int msgCount = 0;  // messages finished
    engine::Ref<engine::GameObject> OkBtn;
    bool autoClose = false;
    bool callName = false;  // the first message ends with the stored "PlayerName"
    engine::Ref<engine::GameObject> Tint;

    void Awake() override;
    void StartTyping();
    void CloseHelp();
    // The backdrop's fade, called by its tween.
    void TintFade(float alpha);

private:
    engine::Routine Type();
    std::string message;
};

}  // namespace game
