// Timer: a countdown shown on a text display as minutes and seconds ("2:05"). The display's content
// starts it with startTimer; reaching zero only stops it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class Text;
}

namespace game {

class Timer : public engine::Behaviour {
    CS_TYPE(Timer)
public:
    float timeLeft = 0.0f;
    bool stop = true;
    engine::Ref<engine::Text> text;

    void Update() override;
    void startTimer(float from);

private:
    void Step();
    engine::Routine Refresh();
    float minutes = 0.0f;
    float seconds = 0.0f;
};

}  // namespace game
