// The navigation mesh cache: a bake is kept in memory and in a file per level, keyed by the hash of
// the level's geometry and the bake settings, so loading a level again reads the mesh instead of
// baking it. Part of engine/nav (see nav.h).
//
// A cache file holds one mesh: a header (magic "CSNAVMSH", format version, Detour's data version
// and polygon reference size, the input hash, the payload's size and hash) and the payload, the
// Detour tiles as baked. A file made for other input, by another format, or that does not check out
// is baked over, with one log line. Files are written to a temporary name and renamed into place,
// so a reader sees a whole file or none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/nav/nav_mesh.h"

namespace engine {

enum class NavBakeOrigin {
    Baked,        // baked now (and written to the cache file when there is a cache folder)
    DiskCache,    // read from the cache file
    MemoryCache,  // the mesh this cache handed out last, for the same input
    Failed,       // nothing to walk on: see NavBakeReport::error
};

struct NavBakeReport {
    NavBakeOrigin origin = NavBakeOrigin::Failed;
    double milliseconds = 0.0;   // baking or reading
    std::filesystem::path file;  // the cache file, empty without a cache folder
    std::string error;
    int polygons = 0;
};

// $XDG_CACHE_HOME/cellstrike/nav, else ~/.cache/cellstrike/nav; empty when neither is known.
std::filesystem::path DefaultNavCacheDirectory();

class NavMeshCache {
public:
    // Without a folder, meshes are kept in memory only.
    explicit NavMeshCache(std::filesystem::path directory = {}) : directory_(std::move(directory)) {}

    const std::filesystem::path& directory() const { return directory_; }
    void SetDirectory(std::filesystem::path directory) { directory_ = std::move(directory); }

    // The mesh of `geometry` baked with `settings`: the one handed out last if the input is the same,
    // else the cache file of `key` if it matches, else a new bake (written to that file). Null when
    // nothing walkable comes out (the report says why).
    std::shared_ptr<const NavMeshData> Get(std::string_view key, const NavGeometry& geometry,
                                           const NavBakeSettings& settings, NavBakeReport* report = nullptr);

    // The file `key` is cached in ("Theme1/Level" becomes Theme1_Level.navmesh).
    std::filesystem::path FileFor(std::string_view key) const;
    // Drops the mesh kept in memory (the next Get reads the file).
    void ForgetMemory() { last_.reset(); }

private:
    std::shared_ptr<const NavMeshData> Read(const std::filesystem::path& file, uint64_t hash,
                                            const NavBakeSettings& settings);
    void Write(const std::filesystem::path& file, uint64_t hash, const std::vector<unsigned char>& payload);

    std::filesystem::path directory_;
    std::shared_ptr<const NavMeshData> last_;
};

}  // namespace engine
