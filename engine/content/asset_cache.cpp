// AssetCache: see asset_cache.h.
#include "engine/content/asset_cache.h"

#include "engine/core/services.h"

namespace engine {

namespace {
// Keeps loaded assets in nested ordered maps, one set for each kind: first by resolved root, then
// by path under it. Lookup walks both levels and adds nothing, while Slot adds whichever level is
// missing; the header's Find and Store are built on the two. A null source is filed under the
// empty root.
std::string_view RootOf(const AssetSource* source) {
    return source ? source->ResolvedRoot() : std::string_view();
}
}  // namespace

AssetCache& AssetCache::Current() {
    return ServiceState<AssetCache>(Services().assetCache);
}

const AssetCache::Entry* AssetCache::Lookup(AssetKind kind, const AssetSource* source,
                                            std::string_view path) const {
    const Roots& roots = kinds_[static_cast<size_t>(kind)];
    const auto root = roots.find(RootOf(source));
    if (root == roots.end()) return nullptr;
    const auto entry = root->second.find(path);
    return entry == root->second.end() ? nullptr : &entry->second;
}

// A new entry starts out null until Store assigns it. The reference survives later insertions,
// since map nodes do not move, but not a Forget of its kind.
AssetCache::Entry& AssetCache::Slot(AssetKind kind, const AssetSource* source, std::string_view path) {
    Roots& roots = kinds_[static_cast<size_t>(kind)];
    auto root = roots.find(RootOf(source));
    if (root == roots.end()) root = roots.emplace(std::string(RootOf(source)), Paths{}).first;
    auto entry = root->second.find(path);
    if (entry == root->second.end()) entry = root->second.emplace(std::string(path), Entry{}).first;
    return entry->second;
}

void AssetCache::Forget(AssetKind kind) {
    kinds_[static_cast<size_t>(kind)].clear();
}

size_t AssetCache::Count(AssetKind kind) const {
    size_t n = 0;
    for (const auto& [root, paths] : kinds_[static_cast<size_t>(kind)]) n += paths.size();
    return n;
}

}  // namespace engine
