// Name tables: the layers and the pool entries by name, so content writes what a number means
// instead of the number. The loader turns the names back into the very numbers the game tests.
//
// content/layers.json   {"layers": {"World": 0, "Player": 11, "NpcPart": 13, ...}}
// content/pools.json    {"pools": ["PoolTempAudio", "PoolShell", ...]}   entry number = position
//
// Where content may write names (a number stays valid everywhere):
//   an object's "layer"                    "layer": "NpcPart"
//   a layer mask (an int field whose name ends in "Mask", "mask" or "Layers")
//                                          "bulletMask": ["World", "NpcPart"]      those layers
//                                          "clipMask": {"except": ["Player"]}      all but those
//   a pool entry (an int field whose name ends in "PoolIndex")
//                                          "shellRBPoolIndex": "PoolShellPistol"
//                                          "projectilePoolIndex": null             not pooled (0)
// Pool entry 0 holds the one-shot sound objects, which is why 0 means "not pooled" in every field
// that names an entry; its name is therefore refused in those fields.
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/assets.h"

namespace engine {

class NameTables {
public:
    enum class FieldKind { Plain, LayerMask, PoolEntry };

    // Reads layers.json and pools.json when the content has them. False, with the file named in
    // `error`, when one is malformed.
    bool Read(const AssetSource& assets, std::string* error);
    bool ReadLayers(std::string_view text, std::string* error);
    bool ReadPools(std::string_view text, std::string* error);

    std::optional<int> Layer(std::string_view name) const;
    std::optional<int> Pool(std::string_view name) const;
    // Entry names in entry order (empty without pools.json).
    const std::vector<std::string>& PoolNames() const { return pools_; }

    // What an int field named `field` holds, by the naming rule above.
    static FieldKind KindOf(std::string_view field);

    // An object's layer: a number from 0 to 31 or a layer name.
    bool ResolveLayer(const nlohmann::json& value, int& out, std::string* error) const;
    // A field value written with names, turned into its number in `out`. A value that needs no
    // resolving (a number, or a field of no name kind) is left for the field's own reading: returns
    // true with `out` unchanged and `resolved` false.
    bool ResolveField(FieldKind kind, const nlohmann::json& value, nlohmann::json& out, bool& resolved,
                      std::string* error) const;

private:
    bool ResolveMask(const nlohmann::json& value, int& out, std::string* error) const;
    bool ResolvePool(const nlohmann::json& value, int& out, std::string* error) const;

    std::map<std::string, int, std::less<>> layers_;
    std::vector<std::string> pools_;
    bool hasLayers_ = false;
    bool hasPools_ = false;
};

}  // namespace engine
