// Overlay canvas: see canvas.h.
#include "engine/render/detail/canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/render/detail/color_bytes.h"
#include "engine/render/detail/gpu_cache.h"

namespace engine::detail {

// Needs a current GL context. The vertex array remembers the attribute setup and the index buffer,
// so Flush has only to bind it. Locations 0, 1 and 2 must match the inputs of the program given to
// Flush.
CanvasBatch::CanvasBatch() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the bytes 0..255 to 0..1 in the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    glBindVertexArray(0);
}

CanvasBatch::~CanvasBatch() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

// Flush ends by calling this too. Clearing the scissors keeps one left unpopped from clipping the
// next pass.
void CanvasBatch::Begin(int width, int height) {
    width_ = width;
    height_ = height;
    vertices_.clear();
    indices_.clear();
    runs_.clear();
    scissors_.clear();
}

// Decides whether the next indices extend the last run or open a new one. It has to be called
// before they are appended, since it takes the current index count as the run's start.
void CanvasBatch::StartRun(const Texture* texture) {
    Run next{texture, !scissors_.empty(), 0, 0, 0, 0, static_cast<uint32_t>(indices_.size()), 0};
    if (next.scissored) {
        const Rect& s = scissors_.back();
        // Rounds outwards so partly covered pixels stay in: x from 10.4 to 20.2 gives sx = 10 and
        // sw = 21 - 10 = 11.
        next.sx = static_cast<int>(std::floor(s.x));
        next.sy = static_cast<int>(std::floor(s.y));
        next.sw = std::max(0, static_cast<int>(std::ceil(s.xMax())) - next.sx);
        next.sh = std::max(0, static_cast<int>(std::ceil(s.yMax())) - next.sy);
    }
    if (!runs_.empty()) {
        const Run& last = runs_.back();
        // Compared after rounding, so rects covering the same pixels share a draw. Only the last
        // run is a candidate: joining an earlier one would change the order in which overlapping
        // shapes blend.
        const bool same = last.texture == next.texture && last.scissored == next.scissored &&
                          (!next.scissored || (last.sx == next.sx && last.sy == next.sy &&
                                               last.sw == next.sw && last.sh == next.sh));
        if (same) return;
        // A run that gathered no indices is replaced instead of being left in the list.
        if (last.count == 0) runs_.pop_back();
    }
    runs_.push_back(next);
}

void CanvasBatch::Push(float x, float y, float u, float v, const Color& c) {
    vertices_.push_back(
        {x, y, u, v, {ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)}});
}

void CanvasBatch::DrawRect(const Rect& rect, const Color& color) {
    // A null texture makes Flush bind the white texel, which leaves the plain colour.
    DrawTexture(rect, nullptr, color, {0, 0, 1, 1});
}

void CanvasBatch::DrawTexture(const Rect& r, const Texture* texture, const Color& tint, const Rect& uv) {
    const Vector2 corners[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.xMax(), uv.y}, {uv.xMax(), uv.yMax()}, {uv.x, uv.yMax()}};
    DrawQuad(corners, uvs, texture, tint);
}

void CanvasBatch::DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Texture* texture,
                           const Color& tint) {
    StartRun(texture);
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i) Push(corners[i].x, corners[i].y, uvs[i].x, uvs[i].y, tint);
    // Two triangles sharing the diagonal from corner 0 to corner 2, so corners must go round the
    // outline. A base of 8 gives 8, 9, 10 and 8, 10, 11.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    runs_.back().count += 6;
}

void CanvasBatch::DrawTriangles(std::span<const Vertex2D> vertices, std::span<const uint16_t> indices,
                                const Texture* texture) {
    assert(indices.size() % 3 == 0 && "DrawTriangles takes three indices per triangle");
    StartRun(texture);
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (const Vertex2D& v : vertices) Push(v.position.x, v.position.y, v.uv.x, v.uv.y, v.color);
    uint32_t added = 0;
    // The i + 2 bound ignores a trailing incomplete triangle where the assert is compiled out.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size())
            continue;  // a bad index drops its triangle, not the frame
        // Indices are local to this call, so they are shifted by base. The sum is 32-bit, which
        // lets a batch grow past 65,536 vertices.
        indices_.insert(indices_.end(), {base + indices[i], base + indices[i + 1], base + indices[i + 2]});
        added += 3;
    }
    runs_.back().count += added;
}

// Stores the overlap with the current scissor, so a nested one can only shrink it: 80..150 inside
// 0..100 becomes 80..100. Rects that don't meet give a zero size, and Flush skips their runs.
void CanvasBatch::PushScissor(const Rect& rect) {
    Rect r = rect;
    if (!scissors_.empty()) {
        const Rect& o = scissors_.back();
        const float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        const float x1 = std::min(r.xMax(), o.xMax()), y1 = std::min(r.yMax(), o.yMax());
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    scissors_.push_back(r);
}

void CanvasBatch::PopScissor() {
    assert(!scissors_.empty() && "PopScissor without a PushScissor");
    if (!scissors_.empty()) scissors_.pop_back();
}

// Adds to triangles rather than setting it, so one counter can span several passes.
int CanvasBatch::Flush(GpuCache& cache, GLuint program, GLint screenSizeLoc, GLint linearLoc,
                       int64_t& triangles) {
    int draws = 0;
    if (!indices_.empty()) {
        glUseProgram(program);
        glUniform2f(screenSizeLoc, static_cast<float>(width_), static_cast<float>(height_));
        glBindVertexArray(vao_);
        // Re-specifying the store each pass lets the driver hand out fresh memory instead of
        // waiting for the previous pass's draws.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                     indices_.data(), GL_STREAM_DRAW);
        // Call order alone decides what is on top, so depth is neither tested nor written. Depth,
        // culling and blend states stay this way on return; a later depth clear has no effect
        // until the depth mask is turned back on.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own source factor so that it adds up as coverage. Half-transparent over
        // opaque gives 0.5 + 1 * 0.5 = 1; with GL_SRC_ALPHA it would drop to 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        for (const Run& run : runs_) {
            if (run.count == 0) continue;
            if (run.scissored && (run.sw == 0 || run.sh == 0)) continue;
            // The lookup may upload the texture and change the binding on unit 0, so it comes
            // before the bind.
            const GpuTexture& t = run.texture ? cache.Texture(*run.texture) : cache.White();
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glUniform1i(linearLoc, t.linearSamples ? 1 : 0);
            if (run.scissored) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(run.sx, run.sy, run.sw, run.sh);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // The offset is in bytes: a run starting at index 6 begins at byte 24.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(run.first) * sizeof(uint32_t)));
            ++draws;
            triangles += run.count / 3;
        }
        // Left on, the scissor would also clip later clears and draws.
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }
    // Empties the batch even when nothing was drawn, so a second Flush doesn't repeat the shapes.
    Begin(width_, height_);
    return draws;
}

}  // namespace engine::detail
