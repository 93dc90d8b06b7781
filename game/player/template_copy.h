// Object templates: a designer names a prefab asset ("prefabs/ui/PainFade.json") on a component, and
// the game makes a live copy of it whenever it needs one (a pain flash, a screen fade, a readout).
// Needs: engine/content.
#pragma once

#include <string>

#include "engine/core/reflect.h"

namespace game {

// True when `templ` is empty or names a prefab file ("prefabs/NAME.json"); otherwise `error` says why.
bool IsTemplatePath(const engine::AssetPath& templ, const char* field, std::string& error);

// A live copy of the prefab that `templ` names, in the active scene. Null without a word when `templ`
// is empty (an optional template left unset); null with one log line when it cannot be made.
engine::GameObject* CopyTemplate(const engine::AssetPath& templ);

}  // namespace game
