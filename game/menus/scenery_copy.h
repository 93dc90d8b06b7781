// SceneryCopy: the look of content objects without their behaviour. The pages show a mission's level
// and the shop's weapons as they are in the game, so they build them from the same content files —
// but only their transforms, mesh renderers and lights: a weapon on the stand must not fire, and a
// level in the preview must not wake its enemies or its physics.
//
//   nlohmann::json level = SceneryCopy::Expand(sceneObject);   // prefab instances resolved
//   SceneryCopy::Build(level, stage->transform(), kPreviewLayer);
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {
class Transform;
}

namespace game::SceneryCopy {

// A content file's JSON (a scene or a prefab); nullopt, with one log line, when it is missing or
// malformed.
std::optional<nlohmann::json> ReadContent(std::string_view path);

// `object` (an object of a scene or prefab file) with every prefab instance below it replaced by the
// prefab's own objects, renamed, placed and switched as the instance says.
nlohmann::json Expand(const nlohmann::json& object);

// The first object named `name` below `object` (a scene or an object), searching depth first. With
// `offset`, adds the positions along the way to it (where it stands, ignoring turns and scales).
const nlohmann::json* FindNamed(const nlohmann::json& object, std::string_view name,
                                engine::Vector3* offset = nullptr);

// Builds the expanded `object` under `parent`: every object keeps its name, place and active flag,
// and of its components only MeshRenderer and Light are copied, with their content fields. Every
// object is put on `layer`. Returns the copy's root.
engine::Transform* Build(const nlohmann::json& object, engine::Transform* parent, int layer);

// A stable hash of JSON text, for caches that must follow content changes.
uint64_t Hash(std::string_view text);

}  // namespace game::SceneryCopy
