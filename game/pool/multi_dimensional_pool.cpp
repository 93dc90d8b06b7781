// MultiDimensionalPool: a pool entry as the content writes it (see multi_dimensional_pool.h).
#include "game/pool/multi_dimensional_pool.h"

#include <string_view>

#include "engine/content/content.h"

namespace game {

// Converts a pool entry between its JSON form and the struct the pool works with. Read checks each
// key as it meets it and hands over a complete entry or none, while Write produces the same three
// keys, so written content can be read back. PrefabName serves both sides: Read uses it to refuse
// paths that are not prefabs, and the pool uses it to make copies.
std::string MultiDimensionalPool::PrefabName() const { return engine::PrefabNameOf(template_.path); }

}  // namespace game

namespace engine {

bool FieldCodec<game::MultiDimensionalPool>::Read(const nlohmann::json& j, game::MultiDimensionalPool& out,
                                                  RefResolver* resolver, std::string* error) {
    if (!j.is_object()) return false;
    // Filled separately so that `out` is untouched when a later key fails. Keys that are absent
    // keep the struct's defaults, such as a poolSize of 0.
    game::MultiDimensionalPool entry;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "template") {
            if (v.is_null()) continue;
            // A value that is not a string becomes an empty path, so the check below refuses it
            // with the same message as a malformed path.
            entry.template_.path = v.is_string() ? v.get<std::string>() : std::string();
            if (entry.PrefabName().empty()) {
                *error = "\"template\": expected a prefab path \"prefabs/NAME.json\" or null, got " +
                         detail::Describe(v);
                return false;
            }
            // A misspelt name would only show as an empty entry in the middle of a fight.
            if (resolver && !resolver->AssetExists(entry.template_.path)) {
                *error = "\"template\": no prefab \"" + entry.template_.path + "\" in the content";
                return false;
            }
        } else if (key == "poolSize") {
            if (!FieldCodec<int>::Read(v, entry.poolSize, resolver, error) || entry.poolSize < 0 ||
                entry.poolSize > kMaxContentCount) {
                *error = "\"poolSize\": expected a whole number of 0 or more, up to " +
                         std::to_string(static_cast<int>(kMaxContentCount)) + ", got " + detail::Describe(v);
                return false;
            }
        } else if (key == "ignorePlayerCollision") {
            if (!v.is_boolean()) {
                *error = "\"ignorePlayerCollision\": expected true or false, got " + detail::Describe(v);
                return false;
            }
            entry.ignorePlayerCollision = v.get<bool>();
        } else {
            *error =
                "unknown key \"" + key + "\" (a pool entry has template, poolSize, ignorePlayerCollision)";
            return false;
        }
    }
    // Replaces the run-time members too: the ring position returns to 0 and the list of copies is
    // empty.
    out = std::move(entry);
    return true;
}

void FieldCodec<game::MultiDimensionalPool>::Write(const game::MultiDimensionalPool& v, nlohmann::json& j) {
    // An unset template is written as null because Read refuses an empty string.
    j = {{"template", v.template_.empty() ? nlohmann::json(nullptr) : nlohmann::json(v.template_.path)},
         {"poolSize", v.poolSize},
         {"ignorePlayerCollision", v.ignorePlayerCollision}};
}

}  // namespace engine
