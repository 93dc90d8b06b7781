// The Recast side of a bake: level triangles in, the bytes of a Detour mesh out (see
// NavMeshData::FromPayload for their layout). Included by engine/nav's .cpp files only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"

namespace engine::detail {

// Bakes `geometry` into `payload`; false with `error` when nothing walkable came out or Recast
// failed. `settings` must have passed Check().
bool BakePayload(const NavGeometry& geometry, const NavBakeSettings& settings,
                 std::vector<unsigned char>& payload, std::string& error);

}  // namespace engine::detail

namespace engine::detail {

// The payload: this header, then `tileCount` tiles, each a uint32 byte count and that many bytes of
// Detour tile data, padded to four bytes.
struct PayloadHeader {
    float origin[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
    uint32_t tileCount;
};

}  // namespace engine::detail
