// The navigation mesh cache: memory, then the level's file, then a bake.
#include "engine/nav/nav_cache.h"

#include <DetourNavMesh.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/nav/detail/hash.h"
#include "engine/nav/detail/recast_bake.h"

namespace engine {

namespace {

// Finds the mesh for a level's geometry and settings in the cheapest place that has it: the mesh
// handed out last, then the file on disk, then a fresh bake, which is written back to that file.
// One hash of the geometry and settings is what memory and file are matched against. A file is a
// FileHeader followed by the payload, and Read checks the header and the checksum before the
// payload is turned into a mesh. A file that cannot be read or written costs a log line and
// another bake, but does not make Get fail.
constexpr char kMagic[8] = {'C', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// Compared for equality in Read, so changing it makes files of other versions bake again. It has
// to change whenever FileHeader or the payload's structure does.
constexpr uint32_t kFormatVersion = 1;
// Detour's tile layout depends on its data version and on the width of a polygon reference.
constexpr uint32_t kLayout = static_cast<uint32_t>(DT_NAVMESH_VERSION) << 8 | sizeof(dtPolyRef);
// No level's mesh comes near this; a larger file is damage, not a mesh.
constexpr uintmax_t kMaxFileSize = 256u << 20;

// Written and read as raw memory, so field order and sizes are the file format. The fields add up
// to 8 + 4 + 4 + 8 + 8 + 8 = 40 bytes.
struct FileHeader {
    char magic[8];
    uint32_t formatVersion;
    uint32_t layout;
    uint64_t inputHash;
    uint64_t payloadSize;
    uint64_t payloadHash;
};

uint64_t PayloadHash(const unsigned char* data, size_t size) {
    detail::Hash64 h;
    h.Add(data, size);
    return h.Finish();
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// A variable that is set but empty counts as unset. The empty path returned when neither helps
// turns the disk cache off when used as the cache's directory.
std::filesystem::path DefaultNavCacheDirectory() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "cellstrike" / "nav";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "cellstrike" / "nav";
    return {};
}

// Slashes become underscores, so the file lies directly in directory_: "levels/a b" gives
// levels_a_b.navmesh. Different keys can end up with the same name; the input hash in the header
// then tells their meshes apart.
std::filesystem::path NavMeshCache::FileFor(std::string_view key) const {
    std::string name;
    for (char c : key) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_';
        name += plain ? c : '_';
    }
    // An empty key becomes navmesh.navmesh, and a key of dots alone gets the same prefix, so the
    // name does not start with a dot.
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "navmesh" + name;
    return directory_ / (name + ".navmesh");
}

std::shared_ptr<const NavMeshData> NavMeshCache::Get(std::string_view key, const NavGeometry& geometry,
                                                     const NavBakeSettings& settings, NavBakeReport* report) {
    const auto start = std::chrono::steady_clock::now();
    NavBakeReport local;
    NavBakeReport& r = report ? *report : local;
    r = {};
    // Comes before everything else because BakePayload requires settings that have passed Check().
    r.error = settings.Check();
    if (!r.error.empty()) return nullptr;
    const uint64_t hash = NavInputHash(geometry, settings);
    if (!directory_.empty()) r.file = FileFor(key);

    std::shared_ptr<const NavMeshData> mesh;
    // Only one mesh is remembered, so switching between two levels goes to the disk each time.
    if (last_ && last_->inputHash() == hash && last_->settings() == settings) {
        mesh = last_;
        r.origin = NavBakeOrigin::MemoryCache;
    } else if (!r.file.empty() && (mesh = Read(r.file, hash, settings))) {
        r.origin = NavBakeOrigin::DiskCache;
    } else {
        std::vector<unsigned char> payload;
        if (!detail::BakePayload(geometry, settings, payload, r.error)) {
            r.milliseconds = MillisecondsSince(start);
            return nullptr;
        }
        // A fresh bake takes the same route into a mesh as a file's bytes, and is written only
        // once that has worked, so a payload that cannot be loaded does not reach the disk.
        mesh = NavMeshData::FromPayload(payload, settings, hash, &r.error);
        if (!mesh) return nullptr;
        if (!r.file.empty()) Write(r.file, hash, payload);
        r.origin = NavBakeOrigin::Baked;
    }
    // Replaces this cache's share only; callers still holding the earlier mesh keep it alive.
    last_ = mesh;
    r.polygons = mesh->PolygonCount();
    r.milliseconds = MillisecondsSince(start);
    return mesh;
}

std::shared_ptr<const NavMeshData> NavMeshCache::Read(const std::filesystem::path& file, uint64_t hash,
                                                      const NavBakeSettings& settings) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return nullptr;  // no file yet: a first bake, nothing to report
    const auto unreadable = [&](const std::string& why) {
        Log::Warning("navigation cache ", file.string(), " cannot be read (", why,
                     "): baking the mesh again");
        return nullptr;
    };
    // Done before the buffer is allocated, so a damaged file cannot ask for an enormous one, and
    // the header copy below has enough bytes.
    if (size < sizeof(FileHeader) || size > kMaxFileSize)
        return unreadable("it is not a navigation mesh file");
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return unreadable(std::strerror(errno));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The size was taken before the file was opened, so the file may have shrunk in between.
    if (got != bytes.size()) return unreadable("it is shorter than it was");

    FileHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0)
        return unreadable("it is not a navigation mesh file");
    // Expected after a level or its settings change, so it is logged as information and not as a
    // warning.
    if (header.formatVersion != kFormatVersion || header.layout != kLayout || header.inputHash != hash) {
        Log::Info("navigation cache ", file.string(),
                  " was made for other geometry, settings or engine version: ", "baking the mesh again");
        return nullptr;
    }
    // The size is compared first, which spares hashing a payload of the wrong length.
    if (header.payloadSize != bytes.size() - sizeof header ||
        PayloadHash(bytes.data() + sizeof header, bytes.size() - sizeof header) != header.payloadHash)
        return unreadable("its contents do not match their checksum");
    // FromPayload takes the payload alone, starting at its first byte.
    bytes.erase(bytes.begin(), bytes.begin() + sizeof header);
    std::string error;
    auto mesh = NavMeshData::FromPayload(bytes, settings, hash, &error);
    if (!mesh) return unreadable(error);
    return mesh;
}

// Writes a temporary file and renames it into place, so that a reader finds the earlier file or
// the complete new one, not a half-written one.
void NavMeshCache::Write(const std::filesystem::path& file, uint64_t hash,
                         const std::vector<unsigned char>& payload) {
    FileHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.formatVersion = kFormatVersion;
    header.layout = kLayout;
    header.inputHash = hash;
    header.payloadSize = payload.size();
    header.payloadHash = PayloadHash(payload.data(), payload.size());

    std::error_code ec;
    // A failure here is not handled at once; opening the temporary file then fails and leads to
    // the warning below.
    std::filesystem::create_directories(file.parent_path(), ec);
    // A name of this process's own, so two games writing the same level do not mix their bytes.
    const std::filesystem::path temp = file.string() + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(&header, sizeof header, 1, f) == 1 &&
              std::fwrite(payload.data(), 1, payload.size(), f) == payload.size();
    // Closing flushes buffered bytes, so it can fail after every write succeeded. It stands first
    // in the condition so that the file is closed even when a write failed.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (ok) {
        std::filesystem::rename(temp, file, ec);
        ok = !ec;
    }
    if (!ok) {
        Log::Warning("navigation cache ", file.string(), " cannot be written (",
                     ec ? ec.message() : std::string(std::strerror(errno)),
                     "): the mesh is baked again next time");
        // Clears away a partial temporary file; whether the removal succeeds is not checked, as
        // there may be none.
        std::filesystem::remove(temp, ec);
    }
}

}  // namespace engine
