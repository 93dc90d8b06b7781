// SceneryCopy: see scenery_copy.h.
#include "game/menus/scenery_copy.h"

#include <cmath>

#include "engine/content/content.h"
#include "engine/core/game_object.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace game::SceneryCopy {

using nlohmann::json;

namespace {

// Prefabs inside prefabs go this deep at most; content deeper than this is a loop.
constexpr int kMaxPrefabDepth = 8;

// The component types that make up how an object looks (the sky and fog of a level too).
constexpr std::string_view kLookTypes[] = {"MeshRenderer", "Light", "RenderSettings"};

// Turns content JSON into scenery objects that carry only their look. ReadContent parses a file,
// Expand replaces prefab references with the prefabs' own trees, and Build creates game objects
// from the result. Expansion has to come first, because Build does not follow a "prefab" key.
// FindNamed searches such a tree without building it and adds up positions on the way down.
json ExpandAt(const json& object, int depth) {
    if (!object.is_object()) return json::object();
    json out = object;
    if (object.contains("prefab") && object["prefab"].is_string()) {
        const std::string name = object["prefab"].get<std::string>();
        std::optional<json> prefab =
            depth < kMaxPrefabDepth ? ReadContent("prefabs/" + name + ".json") : std::nullopt;
        if (!prefab || !prefab->is_object()) {
            // Only the depth case is logged here, since ReadContent has already reported a missing
            // or malformed file. A prefab that contains itself is read at depths 0 to 7 and
            // refused at 8.
            if (depth >= kMaxPrefabDepth)
                engine::Log::Warning("scenery: prefab \"", name, "\" nests too deep");
            return json::object();
        }
        if (prefab->contains("objects")) {
            // A prefab of several roots stands under one group named after the instance.
            json group = json::object();
            group["name"] = name;
            group["children"] = (*prefab)["objects"];
            out = std::move(group);
        } else {
            out = std::move(*prefab);
        }
        // The instance's values replace the prefab's whole: a transform giving only a position
        // drops the prefab's rotation and scale, which Build then sets to 0 and 1. Other keys of
        // the instance are not carried over.
        for (const char* key : {"name", "transform", "active"})
            if (object.contains(key)) out[key] = object[key];
        // Depth counts nested prefabs, not levels of children, so a deep but plain hierarchy is
        // never cut off.
        ++depth;
    }
    if (out.contains("children") && out["children"].is_array())
        for (json& child : out["children"]) child = ExpandAt(child, depth);
    return out;
}

// This copy reads content the loader has not checked: every value keeps the loader's bounds.
engine::Vector3 ReadVector(const json& j, const char* key, const engine::Vector3& fallback, double bound) {
    if (!j.contains(key)) return fallback;
    const json& v = j[key];
    if (!v.is_array() || v.size() != 3) return fallback;
    // One bad element rejects the whole vector, so content and fallback are never mixed. The
    // negated comparison also refuses NaN, which a plain "greater than bound" test would let
    // through.
    for (const json& e : v)
        if (!e.is_number() || !(std::fabs(e.get<double>()) <= bound)) return fallback;
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

std::string StringOr(const json& j, const char* key, const char* fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// Adds one component if its type is on the look list and registered, then fills its fields by name
// through reflection. Keys that match no field are ignored.
void CopyLook(engine::GameObject& target, const json& component) {
    const std::string type = StringOr(component, "type", "");
    bool wanted = false;
    for (std::string_view t : kLookTypes) wanted = wanted || type == t;
    if (!wanted) return;
    const engine::TypeInfo* info = engine::TypeRegistry::Get().Find(type);
    if (!info) return;
    engine::Component* c = target.AddComponent(*info);
    for (auto it = component.begin(); it != component.end(); ++it) {
        if (it.key() == "type") continue;
        // The enabled state goes through SetEnabled, not through a reflected field, and applies
        // only to components that are Behaviours.
        if (it.key() == "enabled" && it.value().is_boolean()) {
            if (auto* b = dynamic_cast<engine::Behaviour*>(c)) b->SetEnabled(it.value().get<bool>());
            continue;
        }
        const engine::FieldInfo* field = info->FindField(it.key());
        std::string error;
        // Looks name meshes and materials, never other objects: a field that needs a scene is skipped.
        if (field) field->Read(c, it.value(), nullptr, &error);
    }
}

engine::Transform* BuildAt(const json& object, engine::Transform* parent, int layer) {
    engine::GameObject* o = engine::GameObject::Create(StringOr(object, "name", "Object"));
    // The object stays off until its transform, components and children are in place, so it does
    // not go live half built. Children are finished first, and the root is switched on last.
    o->SetActive(false);
    o->SetLayer(layer);
    engine::Transform* t = o->transform();
    t->SetParent(parent, false);
    if (object.contains("transform") && object["transform"].is_object()) {
        const json& tr = object["transform"];
        t->SetLocalPosition(ReadVector(tr, "position", engine::Vector3(0.0f), engine::kMaxContentMagnitude));
        t->SetLocalEulerAngles(
            ReadVector(tr, "rotation", engine::Vector3(0.0f), engine::kMaxContentMagnitude));
        // Scale falls back to 1, since 0 would collapse the object, and has a bound of its own.
        t->SetLocalScale(ReadVector(tr, "scale", engine::Vector3(1.0f), engine::kMaxTransformScale));
    }
    if (object.contains("components") && object["components"].is_array())
        for (const json& c : object["components"])
            if (c.is_object()) CopyLook(*o, c);
    if (object.contains("children") && object["children"].is_array())
        for (const json& child : object["children"]) BuildAt(child, t, layer);
    // A missing or non-boolean "active" counts as on.
    const bool active =
        !object.contains("active") || !object["active"].is_boolean() || object["active"].get<bool>();
    o->SetActive(active);
    return t;
}

}  // namespace

// Gives nothing when no content is bound, the file is missing or the JSON does not parse; the
// first case is not logged. The document may be any JSON value, so callers check that it is an
// object.
std::optional<json> ReadContent(std::string_view path) {
    const engine::Content* content = engine::ContentLibrary::Bound();
    if (!content) return std::nullopt;
    const std::optional<std::string> text = content->assets().ReadText(path);
    if (!text) {
        engine::Log::Warning("scenery: no content file \"", path, "\"");
        return std::nullopt;
    }
    json doc;
    std::string error;
    if (!engine::ParseJson(*text, doc, error)) {
        engine::Log::Warning("scenery: \"", path, "\": ", error);
        return std::nullopt;
    }
    return doc;
}

// The result is always an object, empty if the input was not one, so a caller can set keys on it
// directly.
json Expand(const json& object) {
    return ExpandAt(object, 0);
}

// Searches depth first and returns the first match below `object`, never `object` itself. The
// pointer leads into the caller's JSON and lasts only as long as that stays unchanged. `offset`
// goes in as a starting point and changes only on success; rotation and scale are not applied.
const json* FindNamed(const json& object, std::string_view name, engine::Vector3* offset) {
    if (!object.is_object()) return nullptr;
    const engine::Vector3 here = offset ? *offset : engine::Vector3(0.0f);
    const auto position = [](const json& o) {
        return o.contains("transform") && o["transform"].is_object()
                   ? ReadVector(o["transform"], "position", engine::Vector3(0.0f),
                                engine::kMaxContentMagnitude)
                   : engine::Vector3(0.0f);
    };
    for (const char* key : {"objects", "children"}) {
        if (!object.contains(key) || !object[key].is_array()) continue;
        for (const json& child : object[key]) {
            if (!child.is_object()) continue;
            engine::Vector3 at = here + position(child);
            if (StringOr(child, "name", "") == name) {
                if (offset) *offset = at;
                return &child;
            }
            // With a start of 0, a child at (10, 0, 0) and the match inside it at (1, 2, 0), the
            // inner call raises `at` from (10, 0, 0) to (11, 2, 0).
            if (const json* found = FindNamed(child, name, &at)) {
                if (offset) *offset = at;
                return found;
            }
        }
    }
    return nullptr;
}

// The returned transform is the root of the copy, placed in the parent's local space, and every
// object below it gets the same layer.
engine::Transform* Build(const json& object, engine::Transform* parent, int layer) {
    return BuildAt(object, parent, layer);
}

uint64_t Hash(std::string_view text) {
    // FNV-1a: stable across runs and platforms, which std::hash is not.
    uint64_t h = 1469598103934665603ull;
    for (const char ch : text) {
        // Whether plain char is signed depends on the platform; without the cast, a byte above 127
        // could extend its sign into the upper bits and change the hash.
        h ^= static_cast<unsigned char>(ch);
        // Unsigned overflow wraps modulo 2^64, so the product is well defined.
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace game::SceneryCopy
