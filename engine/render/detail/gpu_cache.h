// The GL side of textures and meshes: one GL object per texture or mesh, made when first drawn,
// uploaded again only when its version changes, deleted when the texture or mesh goes away.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/render/detail/gl.h"
#include "engine/render/render.h"

namespace engine::detail {

struct GpuTexture {
    GLuint texture = 0;
    GLuint framebuffer = 0;  // render targets
    GLuint depth = 0;
    int width = 0, height = 0;
    uint64_t version = 0;
    bool linearSamples = false;  // an sRGB texture: samples come out in linear light
    bool encoded = false;        // a render target: holds gamma-encoded colour
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
};

// Interleaved vertex of every mesh and of the merged static geometry.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    const GpuTexture& Texture(const engine::Texture& texture);
    const GpuMesh& Mesh(const engine::Mesh& mesh);
    // 1 x 1 white: what untextured materials and plain overlay rectangles sample.
    const GpuTexture& White() const { return white_; }

    void ReleaseTexture(uint64_t id);
    void ReleaseMesh(uint64_t id);

    // Sets up the attribute layout of MeshVertex for the bound VAO and array buffer.
    static void MeshVertexLayout();

private:
    void Upload(const engine::Texture& texture, GpuTexture& gpu);
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    GpuTexture white_;
};

}  // namespace engine::detail
