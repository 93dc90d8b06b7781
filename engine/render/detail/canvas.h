// The overlay canvas behind Canvas2D: vertices gathered on the CPU in call order, cut into runs by
// texture and scissor, uploaded into one stream buffer and drawn when a pass ends.
#pragma once

#include <vector>

#include "engine/render/detail/gl.h"
#include "engine/render/render.h"

namespace engine::detail {

class GpuCache;

class CanvasBatch final : public Canvas2D {
public:
    CanvasBatch();
    ~CanvasBatch() override;

    void Begin(int width, int height);
    // Draws what was gathered; returns the number of draw calls.
    int Flush(GpuCache& cache, GLuint program, GLint screenSizeLoc, GLint linearLoc, int64_t& triangles);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void DrawRect(const Rect& rect, const Color& color) override;
    void DrawTexture(const Rect& rect, const Texture* texture, const Color& tint, const Rect& uv) override;
    void DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Texture* texture,
                  const Color& tint) override;
    void DrawTriangles(std::span<const Vertex2D> vertices, std::span<const uint16_t> indices,
                       const Texture* texture) override;
    void PushScissor(const Rect& rect) override;
    void PopScissor() override;

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t rgba[4];
    };
    struct Run {
        const Texture* texture;
        bool scissored;
        int sx, sy, sw, sh;
        uint32_t first, count;
    };
    void StartRun(const Texture* texture);
    void Push(float x, float y, float u, float v, const Color& c);

    int width_ = 0, height_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Run> runs_;
    std::vector<Rect> scissors_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace engine::detail
