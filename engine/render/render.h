// Render: cameras, meshes, materials, lights, particles, the 2D overlay the UI draws through,
// screenshots and the timedemo. OpenGL 3.3 core with shaders kept to the GLES 3.0 subset, so the
// same renderer serves Android; no GL type appears here.
//
//   auto window = platform::Window::Create({}, &error);
//   RenderModule render(*window);       // needs the window's GL context current
//   engine.AddModule(&render);          // draws in the render phase: cameras by depth, then overlays
//   RegisterRenderTypes();              // content can then name Camera, MeshRenderer, Light, ...
//
// Conventions: world +Y up, +Z forward, +X right; a camera looks along its +Z. Screen points are
// pixels from the bottom-left corner of the screen (or of the camera's target texture), viewport
// points fractions of the camera's rect. Colours are sRGB as designers pick them; lighting and fog
// are computed in linear light and written back gamma-encoded.
//
// Static level geometry (`MeshRenderer::isStatic`) is merged per material, layer and area into a few
// large buffers, so a mission level draws in a few dozen calls; everything else draws one call per
// renderer. GL objects are made once and cached: textures and meshes when first drawn, the merged
// level geometry when the set of static renderers changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {

namespace platform {
class Window;
}
class Canvas2D;

// ---------------------------------------------------------------------------------------------
// Small value types

// A rectangle: position of its bottom-left corner and its size.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(const Vector2& p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

template <>
struct FieldCodec<Rect> {
    static const char* Expected() { return "a rectangle: [x, y, width, height]"; }
    static bool Read(const nlohmann::json& j, Rect& out, RefResolver*, std::string*) {
        return detail::ReadFloats(j, &out.x, 4, 4);
    }
    static void Write(const Rect& v, nlohmann::json& j) { j = {v.x, v.y, v.width, v.height}; }
};

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// ---------------------------------------------------------------------------------------------
// Textures

enum class TextureFormat {
    RGBA8,   // colour, sRGB-encoded like every colour a designer picks
    Alpha8,  // coverage only (font glyphs): samples as white with this alpha
};
enum class TextureFilter { Point, Bilinear, Trilinear };
enum class TextureWrap { Repeat, Clamp };

// Pixels kept on the CPU and uploaded when first drawn, or again after Apply(). A render target
// has no CPU pixels: a camera draws into it and overlays or materials show it.
class Texture {
public:
    static std::shared_ptr<Texture> Create(int width, int height,
                                           TextureFormat format = TextureFormat::RGBA8);
    static std::shared_ptr<Texture> CreateRenderTarget(int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool isRenderTarget() const { return renderTarget_; }

    TextureFilter filter = TextureFilter::Trilinear;
    TextureWrap wrap = TextureWrap::Repeat;

    // (0, 0) is the bottom-left pixel. Out-of-range pixels are ignored (set) or read as clear (get).
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void Fill(const Color& c);
    // Bytes per pixel: 4 (RGBA8) or 1 (Alpha8); rows bottom-up. Call Apply() after writing.
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    // Marks the pixels changed: they are uploaded again before the next draw.
    void Apply() { ++version_; }

    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }

private:
    Texture(int width, int height, TextureFormat format, bool renderTarget);
    int width_, height_;
    TextureFormat format_;
    bool renderTarget_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    uint64_t id_;
};

// Procedural patterns: the only textures the game ships. A pattern is two colours; the material's
// colour tints it, so designers keep colourA white and colourB a shade darker for surface grain.
enum class TexturePattern { None, Checker, Noise, Stripes, Grid, Bricks, SoftDot };

template <>
struct EnumNames<TexturePattern> {
    static constexpr const char* names[] = {"None", "Checker", "Noise",  "Stripes",
                                            "Grid", "Bricks",  "SoftDot"};
};

struct TextureDesc {
    TexturePattern pattern = TexturePattern::None;
    Color colorA = Color::White();
    Color colorB = {0.78f, 0.78f, 0.78f, 1.0f};
    int cells = 8;       // checker squares, stripes, grid lines or brick rows across the texture
    int size = 128;      // pixels on a side (a power of two keeps mipmaps clean)
    float scale = 4.0f;  // noise: features across the texture
    int seed = 0;        // noise: which noise
    friend bool operator==(const TextureDesc&, const TextureDesc&) = default;
};

// The texture for a pattern, generated on first use and shared by every material that names it.
std::shared_ptr<Texture> PatternTexture(const TextureDesc& desc);

// ---------------------------------------------------------------------------------------------
// Meshes

struct MeshBounds {
    Vector3 min{0.0f}, max{0.0f};
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 extents() const { return (max - min) * 0.5f; }
};

// Triangles with a normal and a texture coordinate per vertex. Front faces wind clockwise seen from
// outside, as in the designers' tools: for each triangle (a, b, c), cross(b - a, c - a) points out.
class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // one per position
    std::vector<Vector2> uvs;       // one per position
    std::vector<uint32_t> indices;  // three per triangle

    // Call after changing the arrays: recomputes the bounds and uploads again before the next draw.
    void Changed();
    // Smooth normals from the triangles (area-weighted), for meshes built without them.
    void RecalculateNormals();
    const MeshBounds& bounds() const { return bounds_; }
    size_t triangleCount() const { return indices.size() / 3; }
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }
    // A clear reason when the arrays do not fit together (lengths, indices out of range); empty if fine.
    std::string Check() const;

private:
    MeshBounds bounds_;
    uint64_t version_ = 1;
    uint64_t id_;
};

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Plane, Quad, Mesh };
template <>
struct EnumNames<PrimitiveShape> {
    static constexpr const char* names[] = {"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", "Mesh"};
};

// The shared primitive meshes, made once. Sizes match the designers' tools: Box a unit cube, Sphere
// diameter 1, Capsule and Cylinder diameter 1 and height 2 along Y, Plane 10 x 10 facing +Y, Quad
// 1 x 1 facing -Z (towards a camera looking along +Z). UVs run 0..1 across each face or around.
std::shared_ptr<const Mesh> PrimitiveMesh(PrimitiveShape shape);

// A mesh from the content: JSON {"positions": [x, y, z, ...], "indices": [...], "normals": [...],
// "uvs": [u, v, ...]} (normals and uvs optional). Loaded once per path; null, with one log line, when
// the file is missing or malformed.
std::shared_ptr<const Mesh> LoadMeshAsset(const std::string& path);

// ---------------------------------------------------------------------------------------------
// Materials

// How a surface looks. A value: two renderers whose materials are equal share one batch of static
// geometry and one texture.
struct Material {
    Color color = Color::White();
    TextureDesc texture;                   // a pattern, multiplied by `color`
    Vector2 tiling{1.0f, 1.0f};            // pattern repeats across the mesh's UVs
    Color emissive = Color::Black();       // glow added after lighting (cells, growths, muzzle flashes)
    float specular = 0.15f;                // strength of the highlight, 0 for matte sand and snow
    bool transparent = false;              // alpha-blended, drawn after opaque surfaces, back to front
    bool additive = false;                 // blended by adding light (flashes, glows); implies transparent
    bool unlit = false;                    // colour as given, no lights (but fog)
    bool doubleSided = false;              // both faces drawn (quads and planes seen from behind)
    std::shared_ptr<Texture> mainTexture;  // set by code; replaces the pattern

    bool blended() const { return transparent || additive; }
    // Equal materials have equal keys; used to group and sort draws.
    uint64_t Key() const;
};

// A material in content: {"color": "#c8a060", "texture": "Noise" | {"pattern": "Checker", "cells": 8,
// "colorA": ..., "colorB": ..., "size": 128, "scale": 4, "seed": 0}, "tiling": [4, 4], "emissive": ...,
// "specular": 0.1, "transparent": false, "additive": false, "unlit": false, "doubleSided": false}.
// Every key is optional; an unknown key is refused with its name.
template <>
struct FieldCodec<Material> {
    static const char* Expected() { return "a material: an object of color, texture, tiling, emissive, ..."; }
    static bool Read(const nlohmann::json& j, Material& out, RefResolver*, std::string* error);
    static void Write(const Material& v, nlohmann::json& j);
};

// ---------------------------------------------------------------------------------------------
// Components

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
template <>
struct EnumNames<CameraClearFlags> {
    static constexpr const char* names[] = {"Skybox", "SolidColor", "Depth", "Nothing"};
};

class Camera : public Behaviour {
    CS_TYPE(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};  // part of the screen or target drawn into, fractions
    float depth = 0.0f;                 // cameras draw in increasing depth; later ones on top
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int cullingMask = -1;  // bit n set: draws objects on layer n
    // The scene's fog applies to what this camera draws. Off for a camera whose objects sit at the eye
    // whatever their size and distance in the world (a weapon drawn large by its own camera).
    bool fog = true;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    // Draws the merged static level geometry and nothing that moves (no dynamic renderers, no
    // particles): a map whose moving things are shown by markers, at a fraction of a full pass.
    bool staticGeometryOnly = false;
    // Draws into this texture instead of the screen (a minimap, a monitor). Content sets a size.
    std::shared_ptr<Texture> targetTexture;
    Vector2 targetTextureSize{0.0f, 0.0f};
    // A camera with a target texture draws on one frame in this many and its target keeps the last
    // picture in between (a map that changes slowly); a camera on the screen draws every frame.
    int renderInterval = 1;
    // 2D drawn over what this camera drew, into the same target, in its pixels (WorldToScreenPoint's
    // frame): a minimap's markers. Set by code; runs in the render phase, after the camera's 3D.
    std::function<void(const Camera&, Canvas2D&)> onPostRender;

    // The enabled camera tagged "MainCamera", else the first enabled one; null when there is none.
    static Camera* main();
    // Enabled cameras, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    // Pixels of the screen (or target texture) this camera draws into.
    Rect pixelRect() const;
    float pixelWidth() const { return pixelRect().width; }
    float pixelHeight() const { return pixelRect().height; }
    float aspect() const;

    // GL conventions: eye space looks down -Z, clip depth -1..1.
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;

    // Screen points: x, y in pixels; z the distance in front of the camera along its forward axis
    // (negative behind it). Viewport points: x, y in fractions of the camera's rect.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // A ray from the near plane through the point, along the view.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

private:
    Vector3 ViewportToEye(const Vector3& viewport) const;
};

class MeshRenderer : public Behaviour {
    CS_TYPE(MeshRenderer)
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    AssetPath mesh;  // the mesh file for shape Mesh
    Material material;
    // Level geometry that does not move: merged with the static geometry of the same material.
    // Moving or switching it off still shows at once (its batch is rebuilt), but costs a rebuild.
    bool isStatic = false;

    // Replaces the mesh from code (shape becomes Mesh).
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    // The drawn mesh: the primitive, the loaded asset or the one set from code; null if none.
    const Mesh* sharedMesh() const;
    // World-space box around the drawn mesh.
    void GetWorldBounds(Vector3& center, Vector3& extents) const;

    MeshRenderer();
    ~MeshRenderer() override;
    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;

    struct Cache;  // the renderer's per-object bookkeeping (world bounds, batch membership)
    Cache& cache() const { return *cache_; }

private:
    std::shared_ptr<const Mesh> custom_;
    mutable std::shared_ptr<const Mesh> loaded_;
    mutable std::string loadedPath_;
    std::unique_ptr<Cache> cache_;
};

enum class LightType { Directional, Point, Spot };
template <>
struct EnumNames<LightType> {
    static constexpr const char* names[] = {"Directional", "Point", "Spot"};
};

// One directional light (the brightest) lights everything; point and spot lights light what is
// within their range, up to eight per draw, the strongest first. A directional light shines along
// its object's forward axis, a spot light too.
class Light : public Behaviour {
    CS_TYPE(Light)
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot: light reaches zero here
    float spotAngle = 30.0f;  // spot: full cone angle, degrees

    static const std::vector<Light*>& allLights();

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
template <>
struct EnumNames<FogMode> {
    static constexpr const char* names[] = {"Linear", "Exponential", "ExponentialSquared"};
};

// A scene's atmosphere: fog, ambient light and the sky gradient cameras clear to. The last one
// enabled wins (a scene's own over a persistent one); with none, the defaults below apply.
class RenderSettings : public Behaviour {
    CS_TYPE(RenderSettings)
public:
    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.62f, 0.67f, 0.74f, 1.0f};
    float fogDensity = 0.01f;  // exponential modes
    float fogStartDistance = 30.0f;
    float fogEndDistance = 220.0f;
    Color ambientLight{0.36f, 0.38f, 0.43f, 1.0f};  // from the sky; surfaces facing down get half
    Color skyTopColor{0.24f, 0.42f, 0.70f, 1.0f};
    Color skyHorizonColor{0.66f, 0.72f, 0.80f, 1.0f};
    Color skyBottomColor{0.36f, 0.36f, 0.38f, 1.0f};

    // The settings in force: the last enabled RenderSettings, else one holding the defaults.
    static const RenderSettings& Active();

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;
    ~RenderSettings() override;
};

enum class ParticleBlend { Additive, Alpha };
template <>
struct EnumNames<ParticleBlend> {
    static constexpr const char* names[] = {"Additive", "Alpha"};
};

// Billboard particles: muzzle flashes, impacts, sparks, smoke. Particles start at the object, fly
// within a cone around its forward axis and live in world space. Size and colour move from start
// to end over each particle's life. Simulated in late update, with game time (pause freezes them).
class ParticleSystem : public Behaviour {
    CS_TYPE(ParticleSystem)
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 1.0f;       // seconds of emission when not looping
    float emissionRate = 10.0f;  // particles per second while playing
    int burstCount = 0;          // emitted at once on Play
    int maxParticles = 200;
    float startLifetime = 1.0f;      // seconds
    float lifetimeVariation = 0.0f;  // fraction: lifetime in [1 - v, 1] x startLifetime
    float startSpeed = 2.0f;
    float speedVariation = 0.0f;  // fraction
    float spreadAngle = 25.0f;    // half-angle of the cone, degrees; 180 all around
    float startSize = 0.3f;
    float endSize = 0.3f;
    Color startColor = Color::White();
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravityModifier = 0.0f;  // times 9.81 downwards
    float drag = 0.0f;             // per second
    ParticleBlend blend = ParticleBlend::Additive;

    void Play();
    void Stop();   // no new particles; live ones finish their lives
    void Clear();  // removes live particles
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age;
        float lifetime;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances by `dt` seconds; late update calls it with the frame time.
    void Simulate(float dt);
    // Moves the live particles by `shift` (the world's origin moved, Engine::ShiftOrigin).
    void ShiftParticles(const Vector3& shift);

    static const std::vector<ParticleSystem*>& allSystems();

    bool Validate(std::string& error) const override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    ~ParticleSystem() override;

private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0.0f;
    float emitDebt_ = 0.0f;
    uint32_t random_ = 0;
    float NextRandom();
};

// Adds every render component type to the type registry.
void RegisterRenderTypes();

// ---------------------------------------------------------------------------------------------
// The 2D overlay: what the UI draws through, after every camera

struct Vertex2D {
    Vector2 position;  // pixels from the bottom-left
    Vector2 uv;
    Color color;
};

// Quads and triangles in screen pixels, batched by texture and scissor and drawn in call order.
// A null texture draws plain colour. Colours are sRGB, blended over the 3D view by their alpha.
class Canvas2D {
public:
    virtual ~Canvas2D() = default;
    virtual int width() const = 0;  // drawable pixels
    virtual int height() const = 0;

    virtual void DrawRect(const Rect& rect, const Color& color) = 0;
    // `uv` picks the part of the texture (fractions from its bottom-left): a sprite of an atlas, a
    // glyph of a font, a partly filled bar.
    virtual void DrawTexture(const Rect& rect, const Texture* texture, const Color& tint = Color::White(),
                             const Rect& uv = {0.0f, 0.0f, 1.0f, 1.0f}) = 0;
    // Any quad (rotated icons), corners in order bottom-left, bottom-right, top-right, top-left.
    virtual void DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Texture* texture,
                          const Color& tint) = 0;
    // Triangles (radial fills, outlines): three indices per triangle into `vertices`.
    virtual void DrawTriangles(std::span<const Vertex2D> vertices, std::span<const uint16_t> indices,
                               const Texture* texture) = 0;
    // Clips what follows to `rect` (intersected with any scissor already pushed).
    virtual void PushScissor(const Rect& rect) = 0;
    virtual void PopScissor() = 0;
};

struct FrameStats {
    int drawCalls = 0;  // every draw of the frame: 3D, sky, particles and overlay
    int64_t triangles = 0;
    int overlayDrawCalls = 0;
    int cameras = 0;
    int visibleRenderers = 0;  // dynamic renderers drawn (all cameras)
    int culledRenderers = 0;   // dynamic renderers skipped by frustum or layer
    int staticBatches = 0;     // merged batches drawn (all cameras)
    int particles = 0;
};

struct RenderContext {
    Canvas2D& canvas;
    const FrameStats& stats;  // the 3D part of this frame
    int width = 0;            // drawable pixels
    int height = 0;
};

// ---------------------------------------------------------------------------------------------
// The module

// Pixels read back from the screen: rows bottom-up, RGBA.
struct ImageRGBA {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

namespace detail {
class Renderer;
}

class RenderModule final : public EngineModule {
public:
    // The window's GL context must be current. Check ok(): shaders that do not build leave the
    // module drawing nothing (and say why in the log).
    explicit RenderModule(platform::Window& window);
    ~RenderModule() override;
    RenderModule(const RenderModule&) = delete;
    RenderModule& operator=(const RenderModule&) = delete;

    static RenderModule* Current();
    bool ok() const;

    // The render phase: RenderFrame(), then shows it.
    void Render() override;
    // Draws the frame into the default framebuffer without showing it.
    void RenderFrame();

    // Overlay passes run after every camera, in increasing `order` (then in the order added).
    using OverlayPass = std::function<void(const RenderContext&)>;
    int AddOverlayPass(OverlayPass pass, int order = 0);
    void RemoveOverlayPass(int id);

    const FrameStats& stats() const;
    int width() const;  // drawable pixels
    int height() const;

    // Blocks until the GPU has finished what was drawn: honest timings.
    void WaitForGpu();

    // Reads back the default framebuffer as drawn by the last RenderFrame().
    bool ReadPixels(ImageRGBA& out);
    // Draws the current state again and writes it as a PNG; false (and a log line) on failure.
    bool SaveScreenshotPNG(const std::string& path);

    // Shader sources as compiled for GLES 3.0, for checking that they keep to the shared subset.
    static std::vector<std::pair<std::string, std::string>> GlesShaderSources();
    // Compiles every shader as GLSL ES 3.00 on this context when it accepts them (desktop GL with
    // ES 3 compatibility); false with the compiler's log when one fails. True when it cannot check.
    bool CheckGlesShaders(std::string* log);

private:
    platform::Window& window_;
    std::unique_ptr<detail::Renderer> renderer_;
};

// Screenshot of the running game through the current render module.
bool SaveScreenshotPNG(const std::string& path);
// Writes pixels as a PNG; false when the file cannot be written.
bool WritePNG(const std::string& path, const ImageRGBA& image);

// ---------------------------------------------------------------------------------------------
// Timedemo: a fixed flight through the loaded scene, for frame-rate figures

struct TimedemoOptions {
    int frames = 600;
    int warmupFrames = 10;           // run first and not counted (shaders, uploads, batches)
    float frameTime = 1.0f / 60.0f;  // game time per frame, so every run sees the same frames
    // The camera's path, visited in order and closed into a loop. Empty: a loop around the middle
    // of the scene's geometry at eye height.
    std::vector<Vector3> path;
    bool present = true;  // show each frame (swap); off measures drawing alone
};

struct TimedemoResult {
    bool ok = false;
    std::string error;
    int frames = 0;
    double seconds = 0.0;
    double fps = 0.0;
    double averageDrawCalls = 0.0;
    double averageTriangles = 0.0;
    double slowestFrameMs = 0.0;
};

// Flies a camera of its own along the path (other cameras are switched off for the run and back on
// after), running whole engine frames and drawing each one.
TimedemoResult RunTimedemo(Engine& engine, RenderModule& render, const TimedemoOptions& options = {});

}  // namespace engine
