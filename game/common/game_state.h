// GameState: what game/common keeps for the running app, the event channels and the parts the
// mission publishes (Current<I>). It lives in the engine's service table, so a reset between runs
// leaves no subscription or published part behind.
#pragma once

#include <tuple>

#include "engine/core/services.h"
#include "game/common/events.h"
#include "game/common/interface_ref.h"

namespace game {

class Arsenal;
class MissionStatus;
class PlayerBody;
class PlayerView;

struct GameState {
    GameEvents events;
    // One slot per part a component may publish; naming another part here is all Current<I> needs.
    std::tuple<InterfaceRef<MissionStatus>, InterfaceRef<Arsenal>, InterfaceRef<PlayerBody>,
               InterfaceRef<PlayerView>>
        current;
};

inline GameState& SharedState() {
    return engine::ServiceState<GameState>(engine::Services().game);
}

}  // namespace game
