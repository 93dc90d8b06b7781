// Materials: identity for batching, and reading them from content. A material in a scene file is
// an object of optional keys; anything misspelt is refused by name so a designer sees the typo.
#include <cstring>

#include "engine/render/render.h"

namespace engine {

namespace {

// Turns a material into a 64-bit key for batching, and converts materials to and from JSON. Key
// feeds the hasher field by field, so the order and choice of fields define what counts as the
// same material. Reading first rejects unknown keys, then reads each known key over a default
// value, then checks ranges; the first failure fills the error text and stops. Writing produces
// the same key names that reading accepts, so a key added to one side must be added to the other.
struct Hasher {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Add(const Color& c) {
        const float f[4] = {c.r, c.g, c.b, c.a};
        Bytes(f, sizeof f);
    }
};

}  // namespace

// Equal fields give equal keys across separate Material objects. Floats are hashed by their bytes,
// so the smallest change in a colour gives other input to the hash, and 0.0 and -0.0 count as
// different.
uint64_t Material::Key() const {
    Hasher k;
    k.Add(color);
    k.Add(static_cast<int>(texture.pattern));
    // Without a pattern the other texture settings are left out, so two plain materials that
    // differ just in a leftover `seed` or `colorA` still share a key.
    if (texture.pattern != TexturePattern::None) {
        k.Add(texture.colorA);
        k.Add(texture.colorB);
        k.Add(texture.cells);
        k.Add(texture.size);
        k.Add(texture.scale);
        k.Add(texture.seed);
    }
    k.Add(tiling.x);
    k.Add(tiling.y);
    k.Add(emissive);
    k.Add(specular);
    // Each switch has its own bit, so combinations stay distinct: transparent and doubleSided give
    // 1 + 8 = 9.
    const uint8_t flags = static_cast<uint8_t>((transparent ? 1 : 0) | (additive ? 2 : 0) | (unlit ? 4 : 0) |
                                               (doubleSided ? 8 : 0));
    k.Add(flags);
    // The texture counts by its id, not its pixels; 0 is hashed when there is none.
    k.Add(mainTexture ? mainTexture->id() : 0ull);
    return k.h;
}

namespace {

template <class V>
bool ReadKey(const nlohmann::json& j, const char* key, V& out, std::string* error, const std::string& where) {
    // An absent key is a success that leaves `out` as it was, which is how defaults survive. The
    // test must also come before j[key], because indexing a const JSON object with a missing key
    // is undefined.
    if (!j.contains(key)) return true;
    std::string inner;
    if (FieldCodec<V>::Read(j[key], out, nullptr, &inner)) return true;
    *error = where + "\"" + key + "\": " +
             (inner.empty()
                  ? std::string("expected ") + FieldCodec<V>::Expected() + ", got " + detail::Describe(j[key])
                  : inner);
    return false;
}

// Runs before the ReadKey calls, since those skip what they don't find: a misspelt "colour" would
// otherwise leave the default colour without a word.
bool CheckKeys(const nlohmann::json& j, std::initializer_list<const char*> known, std::string* error,
               const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (!found) {
            std::string list;
            for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
            *error = where + "unknown key \"" + it.key() + "\" (known: " + list + ")";
            return false;
        }
    }
    return true;
}

// Accepts three forms: null resets to the defaults, a bare string sets the pattern alone, an
// object sets any of the keys. On failure `d` may be half filled, so the caller passes a material
// it can throw away.
bool ReadTexture(const nlohmann::json& j, TextureDesc& d, std::string* error) {
    if (j.is_null()) {
        d = {};
        return true;
    }
    if (j.is_string())
        return ReadKey(nlohmann::json{{"pattern", j}}, "pattern", d.pattern, error, "texture ");
    if (!j.is_object()) {
        *error = "texture: expected a pattern name or an object, got " + detail::Describe(j);
        return false;
    }
    const std::string where = "texture ";
    if (!CheckKeys(j, {"pattern", "colorA", "colorB", "cells", "size", "scale", "seed"}, error, where))
        return false;
    if (!ReadKey(j, "pattern", d.pattern, error, where) || !ReadKey(j, "colorA", d.colorA, error, where) ||
        !ReadKey(j, "colorB", d.colorB, error, where) || !ReadKey(j, "cells", d.cells, error, where) ||
        !ReadKey(j, "size", d.size, error, where) || !ReadKey(j, "scale", d.scale, error, where) ||
        !ReadKey(j, "seed", d.seed, error, where))
        return false;
    // Checked after all keys are in, so defaults and given values are judged together. A size of
    // 2048 passes, 2049 does not.
    if (d.cells < 1 || d.size < 1 || d.size > 2048 || d.scale <= 0.0f) {
        *error = "texture: cells must be at least 1, size 1 to 2048 and scale above 0";
        return false;
    }
    return true;
}

}  // namespace

bool FieldCodec<Material>::Read(const nlohmann::json& j, Material& out, RefResolver*, std::string* error) {
    if (!j.is_object()) return false;  // the loader says what was expected
    // Reading goes into a local, so a failure leaves `out` untouched, and a key missing from the
    // JSON gets the Material default rather than what `out` held before.
    Material m;
    const std::string where;
    if (!CheckKeys(j,
                   {"color", "texture", "tiling", "emissive", "specular", "transparent", "additive", "unlit",
                    "doubleSided"},
                   error, where))
        return false;
    if (!ReadKey(j, "color", m.color, error, where) || !ReadKey(j, "tiling", m.tiling, error, where) ||
        !ReadKey(j, "emissive", m.emissive, error, where) ||
        !ReadKey(j, "specular", m.specular, error, where) ||
        !ReadKey(j, "transparent", m.transparent, error, where) ||
        !ReadKey(j, "additive", m.additive, error, where) || !ReadKey(j, "unlit", m.unlit, error, where) ||
        !ReadKey(j, "doubleSided", m.doubleSided, error, where))
        return false;
    if (j.contains("texture") && !ReadTexture(j["texture"], m.texture, error)) return false;
    if (m.specular < 0.0f) {
        *error = "\"specular\" must not be negative";
        return false;
    }
    out = std::move(m);
    return true;
}

void FieldCodec<Material>::Write(const Material& v, nlohmann::json& j) {
    j = nlohmann::json::object();
    FieldCodec<Color>::Write(v.color, j["color"]);
    // A material without a pattern gets no "texture" key at all, so its other texture settings are
    // not stored.
    if (v.texture.pattern != TexturePattern::None) {
        auto& t = j["texture"];
        FieldCodec<TexturePattern>::Write(v.texture.pattern, t["pattern"]);
        FieldCodec<Color>::Write(v.texture.colorA, t["colorA"]);
        FieldCodec<Color>::Write(v.texture.colorB, t["colorB"]);
        t["cells"] = v.texture.cells;
        t["size"] = v.texture.size;
        t["scale"] = v.texture.scale;
        t["seed"] = v.texture.seed;
    }
    j["tiling"] = {v.tiling.x, v.tiling.y};
    FieldCodec<Color>::Write(v.emissive, j["emissive"]);
    j["specular"] = v.specular;
    j["transparent"] = v.transparent;
    j["additive"] = v.additive;
    j["unlit"] = v.unlit;
    j["doubleSided"] = v.doubleSided;
}

}  // namespace engine
