// AssetCache: every asset the engine reads from content, loaded once and shared, keyed by its kind
// and its resolved path (the asset source's root and the path under it): two contents on the same
// folder share what they read, and a content on another folder never gets another's files. A failed
// load is kept too (as null), so a broken file is told once, not every frame. The cache lives in the
// engine's service table: ResetServices() empties it.
//
//   AssetCache& cache = AssetCache::Current();
//   std::shared_ptr<const Mesh> mesh;
//   if (!cache.Find(AssetKind::Mesh, source, path, mesh)) {
//       mesh = ParseMesh(...);                             // null when it failed (and was logged)
//       cache.Store(AssetKind::Mesh, source, path, mesh);
//   }
#pragma once

#include <array>
#include <cassert>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/content/assets.h"

namespace engine {

enum class AssetKind : uint8_t {
    AudioClip,
    Sprite,
    Mesh,
    AnimationClip,
    Font,
    Data,  // a table read from a JSON file and checked, such as the game's missions
    Count
};

class AssetCache {
public:
    // The running app's cache (made on first use).
    static AssetCache& Current();

    // True when `path` of `source` (null: no source, paths stand alone) has been stored, with what
    // was stored, which may be null. Looking up allocates nothing.
    template <class T>
    bool Find(AssetKind kind, const AssetSource* source, std::string_view path,
              std::shared_ptr<T>& out) const {
        const Entry* e = Lookup(kind, source, path);
        if (!e) return false;
        assert((!e->asset || *e->type == typeid(T)) && "one kind of asset holds one type");
        out = std::const_pointer_cast<T>(std::static_pointer_cast<const T>(e->asset));
        return true;
    }
    template <class T>
    void Store(AssetKind kind, const AssetSource* source, std::string_view path, std::shared_ptr<T> asset) {
        Slot(kind, source, path) = Entry{std::move(asset), &typeid(T)};
    }

    // Drops every entry of one kind (a module that wants the files read afresh).
    void Forget(AssetKind kind);
    size_t Count(AssetKind kind) const;

private:
    struct Entry {
        std::shared_ptr<const void> asset;
        const std::type_info* type = nullptr;
    };
    // Resolved root, then path under it; both compare with string views, so a lookup copies nothing.
    using Paths = std::map<std::string, Entry, std::less<>>;
    using Roots = std::map<std::string, Paths, std::less<>>;

    const Entry* Lookup(AssetKind kind, const AssetSource* source, std::string_view path) const;
    Entry& Slot(AssetKind kind, const AssetSource* source, std::string_view path);

    std::array<Roots, static_cast<size_t>(AssetKind::Count)> kinds_;
};

}  // namespace engine
