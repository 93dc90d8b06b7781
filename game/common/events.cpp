// The game's event channels (see events.h).
#include "game/common/events.h"

#include "game/common/game_state.h"

namespace game {

GameEvents& Events() {
    return SharedState().events;
}

}  // namespace game
