// The game's event channels (see events.h).
#include "game/common/events.h"

namespace game {

GameEvents& Events() {
    static GameEvents events;
    return events;
}

}  // namespace game
