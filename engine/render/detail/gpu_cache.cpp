// GPU cache: see gpu_cache.h.
#include "engine/render/detail/gpu_cache.h"

#include <cassert>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/render/detail/gpu_hooks.h"

namespace engine::detail {

namespace {

void DeleteTexture(GpuTexture& t) {
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.texture) glDeleteTextures(1, &t.texture);
    // Zeroed handles mark the entry as empty, so a repeated delete does nothing.
    t = {};
}

void DeleteMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = {};
}
}  // namespace

// Reaches the cache through Services, which holds null when no cache exists. A texture may
// therefore outlive the renderer; its GL objects went with the cache.
void OnTextureDestroyed(uint64_t id) {
    if (Services().gpu) Services().gpu->ReleaseTexture(id);
}

void OnMeshDestroyed(uint64_t id) {
    if (Services().gpu) Services().gpu->ReleaseMesh(id);
}

GpuCache::GpuCache() {
    assert(!Services().gpu && "one render module at a time");
    // Registers this cache as the one the destroy hooks call. A second cache would take over the
    // pointer, and releases would no longer reach the first.
    Services().gpu = this;
    // One white texel stands in where a draw has no texture, so the same shader handles both cases
    // and the tint comes through unchanged.
    glGenTextures(1, &white_.texture);
    glBindTexture(GL_TEXTURE_2D, white_.texture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter wants mipmaps. This texture has none and would count as
    // incomplete without the change.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    white_.width = white_.height = 1;
}

// Needs the GL context still current, since it deletes every object the cache made.
GpuCache::~GpuCache() {
    for (auto& [id, t] : textures_) DeleteTexture(t);
    for (auto& [id, m] : meshes_) DeleteMesh(m);
    DeleteTexture(white_);
    // Clears the pointer only if it is this cache's own, so another registered cache is left in
    // place.
    if (Services().gpu == this) Services().gpu = nullptr;
}

void GpuCache::ReleaseTexture(uint64_t id) {
    auto it = textures_.find(id);
    // A texture that was never drawn has no entry, so an unknown id is normal.
    if (it == textures_.end()) return;
    DeleteTexture(it->second);
    textures_.erase(it);
}

void GpuCache::ReleaseMesh(uint64_t id) {
    auto it = meshes_.find(id);
    if (it == meshes_.end()) return;
    DeleteMesh(it->second);
    meshes_.erase(it);
}

// Brings the GL copy up to date under the same texture name. Storage is made anew only for a new
// texture or a changed size; otherwise the pixels are overwritten in place.
void GpuCache::Upload(const engine::Texture& tex, GpuTexture& gpu) {
    // Read before the name is generated, because the handle is no longer 0 afterwards.
    const bool fresh = gpu.texture == 0;
    if (fresh) glGenTextures(1, &gpu.texture);
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    // Has to be compared before the stored size is overwritten below.
    const bool sizeChanged = gpu.width != tex.width() || gpu.height != tex.height();
    gpu.width = tex.width();
    gpu.height = tex.height();
    // Rows are tightly packed. With GL's default alignment of 4, an Alpha8 texture 5 pixels wide
    // would be read as 8 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool mipmaps = tex.filter == TextureFilter::Trilinear;
    if (tex.isRenderTarget()) {
        // A target's pixels are drawn later by the GPU, so mipmaps built here would be stale.
        // Trilinear therefore falls back to plain linear.
        mipmaps = false;
        // The GL_RGBA8 storage hands back its bytes as they are, without the sRGB decoding that
        // ordinary colour textures get.
        gpu.encoded = true;
        // Passing no data reserves storage with undefined contents. A version change at the same
        // size skips this, so the picture already drawn survives.
        if (fresh || sizeChanged)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gpu.width, gpu.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        if (!gpu.framebuffer) glGenFramebuffers(1, &gpu.framebuffer);
        if (!gpu.depth) glGenRenderbuffers(1, &gpu.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
        // Depth must match the colour size for the framebuffer to be complete. It is respecified
        // on each upload, so earlier depth contents are lost.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, gpu.width, gpu.height);
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("render texture ", gpu.width, "x", gpu.height,
                       " is not usable as a target on this GPU");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (tex.format() == TextureFormat::Alpha8) {
        // One byte per pixel goes into the red channel, and the swizzle below moves it to alpha.
        if (fresh || sizeChanged)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, gpu.width, gpu.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                         tex.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gpu.width, gpu.height, GL_RED, GL_UNSIGNED_BYTE,
                            tex.data());
        // Coverage samples as white with that alpha, so glyphs tint like any other sprite.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    } else {
        // The sRGB format makes the GPU decode colour to linear when sampling, and this flag tells
        // the canvas shader so. Alpha is not converted.
        gpu.linearSamples = true;
        if (fresh || sizeChanged)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, gpu.width, gpu.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, tex.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gpu.width, gpu.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            tex.data());
    }
    // Has to follow the upload of level 0, from which the smaller levels are built.
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = tex.filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
    // The mipmap filter is chosen only when the levels exist; without them the texture would be
    // incomplete and sample as black.
    const GLint min = tex.filter == TextureFilter::Point ? GL_NEAREST
                      : mipmaps                          ? GL_LINEAR_MIPMAP_LINEAR
                                                         : GL_LINEAR;
    const GLint wrap = tex.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Marks the copy as current. Filter and wrap are read only during an upload, so a change to
    // either shows once the version differs again.
    gpu.version = tex.version();
}

const GpuTexture& GpuCache::Texture(const engine::Texture& tex) {
    // The first lookup creates an empty entry whose handle of 0 triggers the upload. Later lookups
    // cost only a version comparison.
    GpuTexture& gpu = textures_[tex.id()];
    if (gpu.texture == 0 || gpu.version != tex.version()) Upload(tex, gpu);
    return gpu;
}

// Describes the buffer currently bound to GL_ARRAY_BUFFER and stores that in the bound vertex
// array, so both must be bound first. Locations 0, 1 and 2 are position, normal and uv.
void GpuCache::MeshVertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
}

const GpuMesh& GpuCache::Mesh(const engine::Mesh& mesh) {
    GpuMesh& gpu = meshes_[mesh.id()];
    if (gpu.vao != 0 && gpu.version == mesh.version()) return gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    // A mesh that fails the check still goes through the upload with empty arrays. Its index count
    // becomes 0 and its version is recorded, so the error is logged once per version and not on
    // every draw.
    const std::string problem = mesh.Check();
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    if (problem.empty()) {
        vertices.resize(mesh.positions.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vector3& p = mesh.positions[i];
            // Normals and uvs may be shorter than the positions; the gaps get an up normal and uv
            // (0, 0).
            const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
            const Vector2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2(0.0f);
            vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}};
        }
        indices = mesh.indices;
    } else {
        Log::Error("mesh with ", mesh.positions.size(), " positions: ", problem, "; drawing nothing for it");
    }
    // The vertex array comes first because the index buffer binding is stored in it.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    MeshVertexLayout();
    // Unbound so that a later index buffer bind can't replace the one this mesh remembers.
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(indices.size());
    gpu.version = mesh.version();
    return gpu;
}

}  // namespace engine::detail
