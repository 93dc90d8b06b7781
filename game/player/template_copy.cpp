// Object templates (see template_copy.h).
#include "game/player/template_copy.h"

#include <string_view>

#include "engine/content/content.h"
#include "engine/core/log.h"

namespace game {

namespace {

// "prefabs/ui/PainFade.json" -> "ui/PainFade"; empty when the path is not a prefab file.
std::string PrefabName(std::string_view path) { return engine::PrefabNameOf(path); }

}  // namespace

// `error` is written only on failure and quotes `field`, so the message names the setting to
// correct.
bool IsTemplatePath(const engine::AssetPath& templ, const char* field, std::string& error) {
    if (templ.empty() || !PrefabName(templ.path).empty()) return true;
    error = std::string("\"") + field + "\" must name a prefab file (\"prefabs/NAME.json\"), got \"" +
            templ.path + "\"";
    return false;
}

// The content library is looked up on each call, so the result depends on what is bound at that
// moment and callers must handle null.
engine::GameObject* CopyTemplate(const engine::AssetPath& templ) {
    if (templ.empty()) return nullptr;
    const std::string name = PrefabName(templ.path);
    engine::Content* content = engine::ContentLibrary::Bound();
    // The name is judged first: a bad path is reported as such even when no content is loaded
    // either.
    if (name.empty() || !content) {
        engine::Log::Error("No copy of the template \"", templ.path,
                           "\": ", name.empty() ? "it is not a prefab file" : "no content is loaded");
        return nullptr;
    }
    return content->InstantiatePrefab(name);
}

}  // namespace game
