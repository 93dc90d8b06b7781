// The renderer behind RenderModule: the frame (cameras by depth, each drawing its merged static
// geometry, its visible renderers, the sky, blended surfaces and particles), then the overlay passes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/detail/canvas.h"
#include "engine/render/detail/gl.h"
#include "engine/render/detail/gpu_cache.h"
#include "engine/render/detail/shaders.h"
#include "engine/render/detail/static_batcher.h"
#include "engine/render/render.h"

namespace engine::detail {

class Renderer {
public:
    explicit Renderer(platform::Window& window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool ok() const { return ok_; }
    // With `withCameras` false only the overlays draw, over a black screen.
    void RenderFrame(bool withCameras = true);
    int AddOverlay(RenderModule::OverlayPass pass, int order);
    void RemoveOverlay(int id);
    const FrameStats& stats() const { return stats_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool ReadPixels(ImageRGBA& out);
    void WaitForGpu() { glFinish(); }
    bool CheckGles(std::string* log);
    bool inFrame() const { return inFrame_; }
    int batchRebuilds() const { return batcher_ ? batcher_->rebuilds() : 0; }

private:
    struct LitProgram {
        GLuint id = 0;
        GLint model, normalMatrix, viewProj, tiling, textureEncoded, color, emissive, specular, unlit,
            additive, cameraPos, sunDirection, sunColor, ambientSky, ambientGround, lightCount, lightPosRange,
            lightColor, lightSpot, fogMode, fogColor, fogParams;
    };
    struct SkyProgram {
        GLuint id = 0;
        GLint inverseViewProj, top, horizon, bottom, fogMode, fogColor, fogParams;
    };
    struct ParticleProgram {
        GLuint id = 0;
        GLint viewProj, cameraPos, additive, fogMode, fogColor, fogParams;
    };
    struct CanvasProgram {
        GLuint id = 0;
        GLint screenSize, textureLinear;
    };
    struct LocalLight {
        Vector3 position;
        float range;
        Vector3 color;  // linear, times intensity
        Vector3 direction;
        float cosOuter;  // -2 for a point light
        float strength;
    };
    struct DrawItem {
        const Material* material;
        uint64_t materialKey;
        const Texture* texture;
        GLuint vao;
        GLsizei count;
        uint32_t first;
        const Matrix4* model;  // null: world space (merged geometry)
        bool mirrored;
        float depth;
        int variant;  // lit shader variant, by the number of lights
        int lightCount;
        int lights[kMaxLocalLights];  // indices into locals_, ascending
    };
    // What one lit variant's uniforms hold, to skip uploads a draw does not need.
    struct LitState {
        uint64_t material = 0;
        bool hasMaterial = false;
        bool identityModel = false;
        int lightCount = -1;
        int lights[kMaxLocalLights] = {};
    };
    struct Overlay {
        int id;
        int order;
        RenderModule::OverlayPass pass;
    };
    struct CameraView {
        Matrix4 view, proj, viewProj;
        Vector3 position, right, up, forward;
    };

    bool BuildPrograms();
    void GatherLights();
    void RenderCamera(const Camera& camera, const RenderSettings& env);
    void SetFrameUniforms(const CameraView& view, const RenderSettings& env, bool fogged);
    void DrawItems(std::vector<DrawItem>& items, bool blended);
    void UploadMaterial(const LitProgram& program, const DrawItem& item);
    void ApplyMaterialState(const DrawItem& item);
    DrawItem MakeItem(const Material& material, uint64_t key, GLuint vao, GLsizei count, uint32_t first,
                      const Matrix4* model, const Vector3& min, const Vector3& max, const CameraView& view);
    int SelectLights(const Vector3& min, const Vector3& max, int* chosen) const;
    void DrawSky(const CameraView& view, const RenderSettings& env);
    void DrawParticles(const CameraView& view, uint32_t mask);
    void RunOverlays();
    // Places an overlay after those of the same or a lower order.
    void InsertOverlay(Overlay o);
    const Texture* TextureFor(const Material& material);

    platform::Window& window_;
    bool ok_ = false;
    bool inFrame_ = false;
    uint64_t frameIndex_ = 0;  // frames drawn: which target cameras draw this one
    int width_ = 0, height_ = 0;
    FrameStats stats_;

    std::array<LitProgram, kLitVariants> lit_;
    SkyProgram sky_;
    ParticleProgram particle_;
    CanvasProgram canvas_;
    std::unique_ptr<GpuCache> cache_;
    std::unique_ptr<StaticBatcher> batcher_;
    std::unique_ptr<CanvasBatch> canvasBatch_;
    GLuint emptyVao_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0, particleIbo_ = 0;
    size_t particleQuadCapacity_ = 0;

    Vector3 sunDirection_{0, 1, 0}, sunColor_{0.0f};  // the brightest directional light; black if none
    std::vector<LocalLight> locals_;
    std::vector<DrawItem> opaque_, blended_;
    std::unordered_map<uint64_t, std::shared_ptr<Texture>> patternTextures_;
    std::shared_ptr<Texture> particleTexture_;

    struct ParticleVertex {
        float position[3];
        float uv[2];
        uint8_t rgba[4];
    };
    std::vector<ParticleVertex> particleVertices_;
    std::vector<std::pair<float, const ParticleSystem*>> particleSystems_;
    std::vector<std::pair<float, uint32_t>> particleOrder_;

    std::vector<Overlay> overlays_;
    std::vector<Overlay> overlaysAdded_;
    std::vector<int> overlaysRemoved_;
    bool runningOverlays_ = false;
    int nextOverlayId_ = 1;

    // Per-draw state already on the GL side, to skip redundant uploads.
    std::array<LitState, kLitVariants> litState_;
    uint64_t stateMaterial_ = 0;  // whose texture, blending and culling are set
    bool hasStateMaterial_ = false;
};

}  // namespace engine::detail
