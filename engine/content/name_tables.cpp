// Name tables: reading layers.json and pools.json, and resolving names in field values
// (see name_tables.h).
#include "engine/content/name_tables.h"

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/reflect.h"

namespace engine {

namespace {

using nlohmann::json;

// Reads two JSON tables into name lookups and uses them to replace names in field values by
// numbers. Read passes each file the assets yield to its reader, which checks the whole text into
// locals and stores the table only when all of it has passed. ResolveField sends a value to the
// mask or pool resolver by the kind that KindOf derives from the field name, so the tables have to
// be read before values that use names. Failures return false with a message in the caller's error
// string, which must exist.
constexpr int kLayerCount = 32;
constexpr const char* kLayersFile = "layers.json";
constexpr const char* kPoolsFile = "pools.json";
// Entry 0 holds the one-shot sounds; every other field naming an entry reads 0 as "not pooled".
constexpr int kNotPooled = 0;

// The suffix has to be shorter than the string, so "clipMask" matches "Mask" but a field called
// just "Mask" does not. The size test also keeps the subtraction from wrapping around.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool PlainName(std::string_view name) {
    // ReadLayers takes an empty string as the mark of an unused number, so an empty name must
    // never get through.
    if (name.empty()) return false;
    // isalnum is undefined for negative values other than EOF, which bytes outside ASCII can be as
    // plain char, hence the cast.
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

json Parse(std::string_view text, const char* file, std::string* error) {
    json doc;
    if (ParseJson(text, doc, *error)) return doc;
    *error = std::string(file) + ": " + *error;
    // Failure is a discarded value and not null, because null can also be the result of a
    // successful parse.
    return json(json::value_t::discarded);
}

}  // namespace

bool NameTables::Read(const AssetSource& assets, std::string* error) {
    // A file without text counts as success and leaves its table unset. If pools.json is then
    // refused, the layers read here stay in place.
    if (auto text = assets.ReadText(kLayersFile); text && !ReadLayers(*text, error)) return false;
    if (auto text = assets.ReadText(kPoolsFile); text && !ReadPools(*text, error)) return false;
    return true;
}

bool NameTables::ReadLayers(std::string_view text, std::string* error) {
    const json doc = Parse(text, kLayersFile, error);
    if (doc.is_discarded()) return false;
    const std::string file = kLayersFile;
    // The order matters: indexing a const json with a key it lacks is undefined, so contains has
    // to come before doc["layers"]. The size test refuses extra top-level keys.
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("layers") || !doc["layers"].is_object()) {
        *error = file + ": expected {\"layers\": {\"Name\": number, ...}}";
        return false;
    }
    std::map<std::string, int, std::less<>> layers;
    // The inverse of the map, which catches a second name for the same number and lets the message
    // quote the first.
    std::string byNumber[kLayerCount];
    for (auto it = doc["layers"].begin(); it != doc["layers"].end(); ++it) {
        const std::string& name = it.key();
        const json& v = it.value();
        const std::string where = file + ": layer \"" + name + "\"";
        if (!PlainName(name)) {
            *error = where + ": a layer name is letters, digits and '_'";
            return false;
        }
        // The range is tested on 64 bits before narrowing to int, where 4294967296 would turn into
        // 0 and pass.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= kLayerCount) {
            *error = where + ": expected a layer number from 0 to 31, got " + detail::Describe(v);
            return false;
        }
        const int number = v.get<int>();
        if (!byNumber[number].empty()) {
            *error = where + ": layer " + std::to_string(number) + " is named \"" + byNumber[number] +
                     "\" already";
            return false;
        }
        byNumber[number] = name;
        layers.emplace(name, number);
    }
    layers_ = std::move(layers);
    // A flag and not a test for an empty map: {"layers": {}} is accepted, and a name is then
    // reported as unknown instead of the table as absent.
    hasLayers_ = true;
    return true;
}

bool NameTables::ReadPools(std::string_view text, std::string* error) {
    const json doc = Parse(text, kPoolsFile, error);
    if (doc.is_discarded()) return false;
    const std::string file = kPoolsFile;
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("pools") || !doc["pools"].is_array() ||
        doc["pools"].empty()) {
        *error = file + ": expected {\"pools\": [entry names in entry order]}";
        return false;
    }
    std::vector<std::string> pools;
    for (const json& v : doc["pools"]) {
        // Accepted names are appended one by one, so the size is the index of the entry being
        // read.
        const std::string where = file + ": entry " + std::to_string(pools.size());
        if (!v.is_string() || !PlainName(v.get<std::string>())) {
            *error = where + ": expected an entry name (letters, digits and '_'), got " + detail::Describe(v);
            return false;
        }
        // Pool returns the first match, so a repeated name would leave its later position out of
        // reach. In ["A", "B", "A"] entry 2 is refused because "A" is entry 0.
        for (size_t i = 0; i < pools.size(); ++i) {
            if (pools[i] == v.get<std::string>()) {
                *error = where + ": \"" + pools[i] + "\" is entry " + std::to_string(i) + " already";
                return false;
            }
        }
        pools.push_back(v.get<std::string>());
    }
    pools_ = std::move(pools);
    hasPools_ = true;
    return true;
}

std::optional<int> NameTables::Layer(std::string_view name) const {
    // The map's std::less<> comparator lets find take the string_view without building a
    // std::string.
    const auto it = layers_.find(name);
    if (it == layers_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> NameTables::Pool(std::string_view name) const {
    for (size_t i = 0; i < pools_.size(); ++i)
        if (pools_[i] == name) return static_cast<int>(i);
    return std::nullopt;
}

NameTables::FieldKind NameTables::KindOf(std::string_view field) {
    // The comparison is case-sensitive, so both spellings of the mask ending are listed.
    if (EndsWith(field, "Mask") || EndsWith(field, "mask") || EndsWith(field, "Layers"))
        return FieldKind::LayerMask;
    if (EndsWith(field, "PoolIndex")) return FieldKind::PoolEntry;
    return FieldKind::Plain;
}

bool NameTables::ResolveLayer(const json& value, int& out, std::string* error) const {
    // Numbers work without the layer table. One outside 0 to 31 falls through to the string test,
    // which reports it.
    if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() < kLayerCount) {
        out = value.get<int>();
        return true;
    }
    if (!value.is_string()) {
        *error = "expected a layer number from 0 to 31, got " + detail::Describe(value);
        return false;
    }
    if (!hasLayers_) {
        *error = "a layer by name needs the layer table (layers.json), which the content does not have";
        return false;
    }
    const auto layer = Layer(value.get<std::string>());
    if (!layer) {
        *error = "no layer \"" + value.get<std::string>() + "\" in layers.json";
        return false;
    }
    out = *layer;
    return true;
}

bool NameTables::ResolveMask(const json& value, int& out, std::string* error) const {
    // {"except": [...]}: every layer but those.
    const bool except = value.is_object();
    const json* names = &value;
    if (except) {
        if (value.size() != 1 || !value.contains("except")) {
            *error = "a mask is a list of layer names or {\"except\": [layer names]}, got " +
                     detail::Describe(value);
            return false;
        }
        names = &value["except"];
    }
    if (!names->is_array()) {
        *error =
            "a mask is a list of layer names or {\"except\": [layer names]}, got " + detail::Describe(value);
        return false;
    }
    uint32_t bits = 0;
    for (const json& n : *names) {
        int layer = 0;
        // ResolveLayer would take a number as well, so numbers inside a list are turned away here.
        if (!n.is_string()) {
            *error = "a mask names its layers: expected a layer name, got " + detail::Describe(n);
            return false;
        }
        if (!ResolveLayer(n, layer, error)) return false;
        // The unsigned 1 keeps the shift to bit 31 well defined. A layer listed twice sets the
        // same bit again and does no harm.
        bits |= 1u << layer;
    }
    // With World 0 and Player 11, ["World", "Player"] gives 1 | 2048 = 2049, and the same list
    // under "except" gives ~2049, stored as -2050. An empty list gives 0, an empty "except" list
    // -1, which is every layer.
    out = static_cast<int>(except ? ~bits : bits);
    return true;
}

bool NameTables::ResolvePool(const json& value, int& out, std::string* error) const {
    // Null is handled before the table test, so "not pooled" can be written without pools.json.
    if (value.is_null()) {
        out = kNotPooled;
        return true;
    }
    if (!value.is_string()) {
        *error = "expected a pool entry number, a pool entry name or null (not pooled), got " +
                 detail::Describe(value);
        return false;
    }
    if (!hasPools_) {
        *error = "a pool entry by name needs the pool table (pools.json), which the content does not have";
        return false;
    }
    const std::string& name = value.get_ref<const std::string&>();
    const auto entry = Pool(name);
    if (!entry) {
        *error = "no pool entry \"" + name + "\" in pools.json";
        return false;
    }
    if (*entry == kNotPooled) {
        *error = "\"" + name + "\" is entry 0, the one-shot sounds, which here means not pooled: write null";
        return false;
    }
    out = *entry;
    return true;
}

bool NameTables::ResolveField(FieldKind kind, const json& value, json& out, bool& resolved,
                              std::string* error) const {
    resolved = false;
    // Negative and fractional numbers pass here too, with no range check.
    if (kind == FieldKind::Plain || value.is_number()) return true;
    int number = 0;
    if (!(kind == FieldKind::LayerMask ? ResolveMask(value, number, error)
                                       : ResolvePool(value, number, error)))
        return false;
    // The assignment makes out a JSON integer, so the field's own reading sees what it would see
    // had the number been written. On failure out is untouched.
    out = number;
    resolved = true;
    return true;
}

}  // namespace engine
