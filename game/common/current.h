// Current<I>: the one live component of the running mission that plays the part I (the mission
// manager as MissionStatus, the inventory as Arsenal, the walker as PlayerView). The component
// publishes itself when it wakes; callers below it in the folder graph ask here instead of naming
// its class. Reads null once the component is gone. The slots are in the service table (GameState).
#pragma once

#include "game/common/game_state.h"
#include "game/common/interface_ref.h"

namespace game {

template <class I>
class Current {
public:
    static I* Get() { return Slot().Get(); }
    template <class T>
    static void Publish(T* component) {
        Slot() = InterfaceRef<I>(component);
    }

private:
    static InterfaceRef<I>& Slot() { return std::get<InterfaceRef<I>>(SharedState().current); }
};

}  // namespace game
