// The renderer: see renderer.h. One frame:
//   1. the merged static geometry is brought up to date (usually: nothing to do);
//   2. the directional sun and the point and spot lights are gathered;
//   3. cameras render in order — those drawing into textures first, then by depth — each drawing
//      its visible opaque surfaces front to back, the sky behind them, then blended surfaces and
//      particles back to front;
//   4. the overlay passes draw the UI in screen pixels.
#include "engine/render/detail/renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/detail/color_bytes.h"
#include "engine/render/detail/frustum.h"
#include "engine/render/detail/scene_lists.h"

namespace engine::detail {

namespace {

// Approximates sRGB decoding with a plain 2.2 power, so 0.5 becomes about 0.218. Negative input is
// raised to 0 first, because a fractional power of a negative number is NaN; values above 1 pass
// through unclamped.
float ToLinear(float c) {
    return std::pow(std::max(c, 0.0f), 2.2f);
}
// Alpha is dropped here; a caller that needs it, such as UploadMaterial, passes it on unconverted.
Vector3 ToLinear(const Color& c) {
    return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
}
// Weights for linear light, not for gamma-encoded colour. They add up to 1, so white at intensity
// 1 has strength 1.
float Luminance(const Vector3& c) {
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

// The range test comes first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined. With mask 5 (binary 101), layers 0 and 2 are visible and layer 1 is not.
bool LayerVisible(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask >> layer) & 1u;
}

// Added light keeps the target's alpha; alpha blending composes it.
void SetBlendFunc(bool additive) {
    // Both modes scale the source colour by its alpha, so a fragment with alpha 0 leaves the
    // target as it was. Composing alpha 0.5 over a target alpha of 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75.
    if (additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

// Returns a shader object that the caller must delete, or 0 on failure, when the object is already
// deleted. The log is written on failure alone, and may be null.
GLuint CompileShader(GLenum stage, const std::string& source, std::string* log) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint okFlag = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &okFlag);
    if (okFlag) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating zero and is 0 when there is no message, so the buffer is
    // kept at one character or more.
    std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, info.data());
    if (log) *log = info;
    glDeleteShader(shader);
    return 0;
}

// Compiles both stages and links them, returning a program the caller owns, or 0. Every failing
// path frees what was created before it and puts the program's name and the failing stage into the
// log.
GLuint BuildProgram(const std::string& name, const std::string& vertex, const std::string& fragment,
                    std::string* log) {
    std::string info;
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, &info);
    if (!vs) {
        if (log) *log = name + " vertex shader: " + info;
        return 0;
    }
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, &info);
    if (!fs) {
        glDeleteShader(vs);
        if (log) *log = name + " fragment shader: " + info;
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is merely marked for deletion here; GL frees it when the
    // program goes. Doing this before the link check covers both outcomes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    info.assign(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, info.data());
    if (log) *log = name + " program: " + info;
    glDeleteProgram(program);
    return 0;
}

// GL calls act on the thread's current context, so the window's context is made current before
// anything is created. That is why the helpers are built in the body and not in the initialiser
// list.
Renderer::Renderer(platform::Window& window) : window_(window) {
    window_.MakeCurrent();
    cache_ = std::make_unique<GpuCache>();
    batcher_ = std::make_unique<StaticBatcher>();
    canvasBatch_ = std::make_unique<CanvasBatch>();
    // Holds no attributes; DrawSky binds it because a core profile context refuses to draw without
    // a vertex array object.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glGenBuffers(1, &particleIbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // The vertex array object records this index buffer binding, and the pointer calls below
    // record the vertex buffer. DrawParticles can therefore bind particleVao_ alone to get the
    // whole layout.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_);
    const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: the shader receives 0 to 255 as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, rgba)));
    glBindVertexArray(0);
    TextureDesc dot;
    dot.pattern = TexturePattern::SoftDot;
    dot.size = 64;
    dot.colorA = Color::White();
    dot.colorB = Color::White();
    particleTexture_ = PatternTexture(dot);
    // A failed build does not throw. The object stays destructible, and RenderFrame returns early
    // while ok_ is false.
    ok_ = BuildPrograms();
}

// Releases the GL objects with the window's context current, since deletions act on whichever
// context that is. The generated textures go before the cache, which holds their GL side.
Renderer::~Renderer() {
    window_.MakeCurrent();
    for (const LitProgram& l : lit_)
        if (l.id) glDeleteProgram(l.id);
    for (GLuint p : {sky_.id, particle_.id, canvas_.id})
        if (p) glDeleteProgram(p);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteBuffers(1, &particleIbo_);
    canvasBatch_.reset();
    batcher_.reset();
    // Static renderers keep their cache across render modules; none of them is merged any more.
    for (MeshRenderer* r : LiveRenderers()) r->cache().batched = false;
    patternTextures_.clear();
    cache_.reset();
}

// Tries every program even after one has failed, so a single run logs all the broken ones. Uniform
// locations are looked up once everything has linked.
bool Renderer::BuildPrograms() {
    const bool gles = window_.isGles();
    std::string log;
    const auto build = [&](ShaderKind kind, int variant) {
        const ShaderSource s = ShaderFor(kind, gles, variant);
        const GLuint id = BuildProgram(s.name, s.vertex, s.fragment, &log);
        if (!id) Log::Error("renderer: ", log);
        return id;
    };
    bool built = true;
    for (int v = 0; v < kLitVariants; ++v) {
        lit_[static_cast<size_t>(v)].id = build(ShaderKind::Lit, v);
        // The build call stands on its own line above; folded into this expression, it would be
        // skipped by short-circuiting after the first failure.
        built = built && lit_[static_cast<size_t>(v)].id;
    }
    sky_.id = build(ShaderKind::Sky, 0);
    particle_.id = build(ShaderKind::Particle, 0);
    canvas_.id = build(ShaderKind::Canvas, 0);
    if (!built || !sky_.id || !particle_.id || !canvas_.id) return false;

    // The lookup gives -1 for a uniform that a variant does not use, and GL ignores writes to
    // location -1. The drawing code can thus set the same uniforms on every variant without asking
    // which it has.
    const auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    for (LitProgram& l : lit_) {
        l.model = loc(l.id, "u_model");
        l.normalMatrix = loc(l.id, "u_normalMatrix");
        l.viewProj = loc(l.id, "u_viewProj");
        l.tiling = loc(l.id, "u_tiling");
        l.textureEncoded = loc(l.id, "u_textureEncoded");
        l.color = loc(l.id, "u_color");
        l.emissive = loc(l.id, "u_emissive");
        l.specular = loc(l.id, "u_specular");
        l.unlit = loc(l.id, "u_unlit");
        l.additive = loc(l.id, "u_additive");
        l.cameraPos = loc(l.id, "u_cameraPos");
        l.sunDirection = loc(l.id, "u_sunDirection");
        l.sunColor = loc(l.id, "u_sunColor");
        l.ambientSky = loc(l.id, "u_ambientSky");
        l.ambientGround = loc(l.id, "u_ambientGround");
        l.lightCount = loc(l.id, "u_lightCount");
        l.lightPosRange = loc(l.id, "u_lightPosRange");
        l.lightColor = loc(l.id, "u_lightColor");
        l.lightSpot = loc(l.id, "u_lightSpot");
        l.fogMode = loc(l.id, "u_fogMode");
        l.fogColor = loc(l.id, "u_fogColor");
        l.fogParams = loc(l.id, "u_fogParams");
        // glUniform writes to the program in use, hence the bind. The sampler value stays with the
        // program, so texture unit 0 is set once here and matches the GL_TEXTURE0 used when
        // drawing.
        glUseProgram(l.id);
        glUniform1i(loc(l.id, "u_texture"), 0);
    }
    sky_.inverseViewProj = loc(sky_.id, "u_inverseViewProj");
    sky_.top = loc(sky_.id, "u_skyTop");
    sky_.horizon = loc(sky_.id, "u_skyHorizon");
    sky_.bottom = loc(sky_.id, "u_skyBottom");
    sky_.fogMode = loc(sky_.id, "u_fogMode");
    sky_.fogColor = loc(sky_.id, "u_fogColor");
    sky_.fogParams = loc(sky_.id, "u_fogParams");
    particle_.viewProj = loc(particle_.id, "u_viewProj");
    particle_.cameraPos = loc(particle_.id, "u_cameraPos");
    particle_.additive = loc(particle_.id, "u_additive");
    particle_.fogMode = loc(particle_.id, "u_fogMode");
    particle_.fogColor = loc(particle_.id, "u_fogColor");
    particle_.fogParams = loc(particle_.id, "u_fogParams");
    canvas_.screenSize = loc(canvas_.id, "u_screenSize");
    canvas_.textureLinear = loc(canvas_.id, "u_textureLinear");
    for (GLuint p : {particle_.id, canvas_.id}) {
        glUseProgram(p);
        glUniform1i(loc(p, "u_texture"), 0);
    }
    glUseProgram(0);
    return true;
}

// Compiles and links the GLSL ES form of every shader and throws the results away. It returns true
// with a note in the log when this GL cannot do the check, so true alone does not mean the shaders
// were compiled. The context must already be current.
bool Renderer::CheckGles(std::string* log) {
    if (!window_.isGles() && !epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
        if (log) *log = "this GL cannot compile GLSL ES 3.00; not checked";
        return true;
    }
    for (ShaderKind kind : AllShaderKinds()) {
        for (int v = 0; v < (kind == ShaderKind::Lit ? kLitVariants : 1); ++v) {
            const ShaderSource s = ShaderFor(kind, true, v);
            std::string info;
            const GLuint p =
                BuildProgram(std::string(s.name) + " (GLSL ES 3.00)", s.vertex, s.fragment, &info);
            if (!p) {
                if (log) *log = info;
                return false;
            }
            glDeleteProgram(p);
        }
    }
    return true;
}

// The id is valid at once, even if the overlay itself has to wait. During RunOverlays an insertion
// could reallocate the vector being looped over, so the new entry is parked and first runs in the
// next frame.
int Renderer::AddOverlay(RenderModule::OverlayPass pass, int order) {
    const int id = nextOverlayId_++;
    Overlay o{id, order, std::move(pass)};
    if (runningOverlays_) {
        overlaysAdded_.push_back(std::move(o));
        return id;
    }
    InsertOverlay(std::move(o));
    return id;
}

// Keeps overlays_ sorted by order, with equal orders in the sequence they were inserted. With
// orders 0, 10, 10 in the list, a new 5 goes to index 1 and a new 10 to index 3.
void Renderer::InsertOverlay(Overlay o) {
    const auto at = std::upper_bound(overlays_.begin(), overlays_.end(), o.order,
                                     [](int ord, const Overlay& x) { return ord < x.order; });
    overlays_.insert(at, std::move(o));
}

void Renderer::RemoveOverlay(int id) {
    // Erasing now would pull the vector, and possibly the running pass itself, from under
    // RunOverlays. The id is noted instead, and RunOverlays calls back here when its loop is done.
    if (runningOverlays_) {
        overlaysRemoved_.push_back(id);
        return;
    }
    overlays_.erase(
        std::remove_if(overlays_.begin(), overlays_.end(), [&](const Overlay& o) { return o.id == id; }),
        overlays_.end());
    // An overlay added and removed within the same run is still waiting in this list, so both
    // lists have to be searched.
    overlaysAdded_.erase(std::remove_if(overlaysAdded_.begin(), overlaysAdded_.end(),
                                        [&](const Overlay& o) { return o.id == id; }),
                         overlaysAdded_.end());
}

// An explicit texture wins over a generated pattern. Null means the material has neither, and the
// drawing code then samples the cache's white texture. The pointer is borrowed from the material
// or from patternTextures_.
const Texture* Renderer::TextureFor(const Material& m) {
    if (m.mainTexture) return m.mainTexture.get();
    if (m.texture.pattern == TexturePattern::None) return nullptr;
    // Keyed by the pattern alone: materials whose colour game code animates share one entry.
    Material patternOnly;
    patternOnly.texture = m.texture;
    // The first use of a pattern generates its texture. The entry then stays until the renderer is
    // destroyed, so a pattern is not regenerated for each draw.
    auto& slot = patternTextures_[patternOnly.Key()];
    if (!slot) slot = PatternTexture(m.texture);
    return slot.get();
}

// Runs once per frame, before any camera. Draw items refer to local lights by index into locals_,
// so those indices hold until the next call.
void Renderer::GatherLights() {
    sunColor_ = Vector3(0.0f);  // black: no sun this frame
    float brightest = -1.0f;
    locals_.clear();
    for (const Light* light : Light::allLights()) {
        // Intensity multiplies the linear colour, so doubling it doubles the light. Black lights
        // and those with zero or negative intensity are dropped just below.
        const Vector3 color = ToLinear(light->color) * light->intensity;
        const float strength = Luminance(color);
        if (strength <= 0.0f) continue;
        const Transform* t = light->transform();
        if (light->type == LightType::Directional) {
            // One directional light is kept: the strongest. On a tie the strict comparison keeps
            // the one met first.
            if (strength > brightest) {
                brightest = strength;
                // Negated, so the stored vector points from the surface towards the sun, against
                // the way the light travels.
                sunDirection_ = -Math::Normalized(t->forward());
                sunColor_ = color;
            }
            continue;
        }
        if (light->range <= 0.0f) continue;
        const bool spot = light->type == LightType::Spot;
        // spotAngle is the full cone angle, so half of it goes into the cosine: 60 degrees gives
        // cos 30, about 0.866. Point lights store -2, a value below any cosine, so no direction
        // can lie outside their cone.
        locals_.push_back({t->position(), light->range, color, Math::Normalized(t->forward()),
                           spot ? std::cos(light->spotAngle * 0.5f * Math::Deg2Rad) : -2.0f, strength});
    }
}

// Picks the local lights that matter most to a world-space box and returns how many it wrote. The
// caller's array needs room for kMaxLocalLights indices into locals_.
int Renderer::SelectLights(const Vector3& min, const Vector3& max, int* chosen) const {
    float scores[kMaxLocalLights];
    int count = 0;
    for (int i = 0; i < static_cast<int>(locals_.size()); ++i) {
        const LocalLight& l = locals_[static_cast<size_t>(i)];
        // Clamping the light's position to the box gives the box's nearest point. A light inside
        // the box is its own nearest point, so its distance is 0 and its reach is 1.
        const Vector3 nearest = glm::clamp(l.position, min, max);
        const float d = glm::length(nearest - l.position);
        if (d >= l.range) continue;
        const float reach = 1.0f - d / l.range;
        // The score falls with the square of the remaining reach. A light with range 10 at
        // distance 5 has reach 0.5 and scores a quarter of its strength.
        const float score = l.strength * reach * reach;
        // Keep the strongest few, sorted; a weaker light past the last slot is dropped.
        int at = count;
        while (at > 0 && scores[at - 1] < score) --at;
        if (at >= kMaxLocalLights) continue;
        // Shifts weaker entries down by one; when the list is full, the weakest is overwritten.
        // With scores 5 and 3 and room for a third, a new 4 moves 3 to slot 2 and takes slot 1.
        const int last = std::min(count, kMaxLocalLights - 1);
        for (int k = last; k > at; --k) {
            scores[k] = scores[k - 1];
            chosen[k] = chosen[k - 1];
        }
        scores[at] = score;
        chosen[at] = i;
        count = std::min(count + 1, kMaxLocalLights);
    }
    // A stable order (by light index) lets consecutive draws with the same lights skip the upload.
    std::sort(chosen, chosen + count);
    return count;
}

// Draws one frame into the back buffer without presenting it. With withCameras false, the batcher,
// lights and cameras are skipped, and the overlays run over a black screen.
void Renderer::RenderFrame(bool withCameras) {
    assert(!inFrame_ && "RenderFrame called from inside a frame (an overlay pass?)");
    // Reset ahead of every early return, so a frame that draws nothing reports zeros and not the
    // previous frame's numbers.
    stats_ = {};
    if (!ok_) return;
    inFrame_ = true;
    window_.MakeCurrent();
    width_ = window_.drawableWidth();
    height_ = window_.drawableHeight();
    // A window can have no drawable area, for example while minimised. inFrame_ has to be cleared
    // on this path too, or the next call would trip the assertion above.
    if (width_ <= 0 || height_ <= 0) {
        inFrame_ = false;
        return;
    }
    // Set before cameras and overlays run, so whatever reads Screen during the frame sees this
    // frame's size.
    Screen::SetSize(width_, height_);

    std::vector<Camera*> cameras;
    // Works on a local copy, since the list is filtered and sorted below and the live list must
    // keep its own order.
    if (withCameras) cameras = Camera::allCameras();
    const uint64_t frame = frameIndex_++;
    // A camera drawing into a texture with renderInterval 3 renders when the frame number divides
    // by 3; in between, its texture keeps the last image. Cameras drawing to the screen are kept
    // whatever their interval.
    std::erase_if(cameras, [frame](const Camera* c) {
        return c->targetTexture && c->renderInterval > 1 &&
               frame % static_cast<uint64_t>(c->renderInterval) != 0;
    });
    const RenderSettings& env = RenderSettings::Active();
    // Both must precede the cameras: the batcher decides which renderers are merged, and
    // RenderCamera skips those in its per-object loop; SelectLights reads the gathered lights.
    if (withCameras) {
        batcher_->Update(LiveRenderers());
        GatherLights();
    }
    // Texture cameras go first so that screen cameras can show textures drawn in this same frame.
    // The sort is stable, so cameras of equal depth keep their list order.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        const bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
        if (at != bt) return at;
        return a->depth < b->depth;
    });

    glFrontFace(GL_CW);  // the designers' winding: clockwise seen from outside
    glCullFace(GL_BACK);
    // Equal depth passes, so of two coplanar surfaces the one drawn later wins. This is why the
    // opaque sort in RenderCamera needs a repeatable order.
    glDepthFunc(GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    const bool anyOnScreen = std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) {
        return c->targetTexture == nullptr && c->clearFlags != CameraClearFlags::Nothing;
    });
    if (!anyOnScreen) {
        // Nothing clears the screen this frame: start from black, not from a stale frame.
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const Camera* camera : cameras) RenderCamera(*camera, env);

    // The last camera may have left a texture's framebuffer and its own viewport bound, while the
    // overlays belong on the whole window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    RunOverlays();
    inFrame_ = false;
}

// Runs the overlay passes in order over the finished picture. While the loop runs, AddOverlay and
// RemoveOverlay queue their changes, so a pass may call either one, even to remove itself.
void Renderer::RunOverlays() {
    CanvasBatch& canvas = *canvasBatch_;
    canvas.Begin(width_, height_);
    const RenderContext context{canvas, stats_, width_, height_};
    runningOverlays_ = true;
    for (const Overlay& o : overlays_) {
        // A pass removed by an earlier pass in this same run must not be called any more, though
        // it is still in the list.
        if (std::find(overlaysRemoved_.begin(), overlaysRemoved_.end(), o.id) != overlaysRemoved_.end())
            continue;
        o.pass(context);
        // Flushing after each pass puts its drawing on screen before the next pass starts, so
        // higher orders land on top.
        const int draws =
            canvas.Flush(*cache_, canvas_.id, canvas_.screenSize, canvas_.textureLinear, stats_.triangles);
        stats_.overlayDrawCalls += draws;
        stats_.drawCalls += draws;
    }
    // Must be cleared before the loop below. Otherwise RemoveOverlay would append to
    // overlaysRemoved_ while it is being iterated, and nothing would be erased.
    runningOverlays_ = false;
    for (int id : overlaysRemoved_) RemoveOverlay(id);
    overlaysRemoved_.clear();
    std::vector<Overlay> added;
    // Removals have already been applied to this queue, so an overlay both added and removed
    // during the run is not inserted.
    added.swap(overlaysAdded_);
    for (Overlay& o : added) InsertOverlay(std::move(o));
}

// Sends the values that stay the same for one camera. Uniforms belong to a program, so every lit
// variant gets its own copy. RenderCamera calls this before any drawing.
void Renderer::SetFrameUniforms(const CameraView& view, const RenderSettings& env, bool fogged) {
    const Vector3 ambient = ToLinear(env.ambientLight);
    const Vector3 ground = ambient * 0.5f;
    for (const LitProgram& l : lit_) {
        glUseProgram(l.id);
        glUniformMatrix4fv(l.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
        glUniform3fv(l.cameraPos, 1, &view.position.x);
        glUniform3fv(l.sunDirection, 1, &sunDirection_.x);
        glUniform3fv(l.sunColor, 1, &sunColor_.x);
        glUniform3fv(l.ambientSky, 1, &ambient.x);
        glUniform3fv(l.ambientGround, 1, &ground.x);
    }
    const Vector3 fog = ToLinear(env.fogColor);
    // Mode 0 means no fog, so the enum values are moved up by one. Fog needs both the scene
    // setting and the camera's own flag.
    const int mode = env.fog && fogged ? static_cast<int>(env.fogMode) + 1 : 0;
    const auto setFog = [&](GLuint program, GLint modeLoc, GLint colorLoc, GLint paramsLoc) {
        glUseProgram(program);
        glUniform1i(modeLoc, mode);
        glUniform3fv(colorLoc, 1, &fog.x);
        glUniform3f(paramsLoc, env.fogStartDistance, env.fogEndDistance, env.fogDensity);
    };
    for (const LitProgram& l : lit_) setFog(l.id, l.fogMode, l.fogColor, l.fogParams);
    setFog(sky_.id, sky_.fogMode, sky_.fogColor, sky_.fogParams);
    setFog(particle_.id, particle_.fogMode, particle_.fogColor, particle_.fogParams);
    // Forgets what the previous camera or frame uploaded. Light indices are reassigned by
    // GatherLights every frame, so equal indices may stand for different lights.
    litState_ = {};
    hasStateMaterial_ = false;
}

// Collects what DrawItems needs for one draw. The item keeps pointers to the material and the
// matrix without copying them, so both must stay in place until the camera's lists are drawn. A
// null model means the vertices are already in world space.
Renderer::DrawItem Renderer::MakeItem(const Material& material, uint64_t key, GLuint vao, GLsizei count,
                                      uint32_t first, const Matrix4* model, const Vector3& min,
                                      const Vector3& max, const CameraView& view) {
    DrawItem item{};
    item.material = &material;
    item.materialKey = key;
    item.texture = TextureFor(material);
    item.vao = vao;
    item.count = count;
    item.first = first;
    item.model = model;
    // A negative determinant means the transform flips handedness. Scale (-1, 1, 1) gives -1 and
    // counts as mirrored; (-1, -1, 1) gives +1 and does not.
    item.mirrored = model && glm::determinant(glm::mat3(*model)) < 0.0f;
    // Distance of the box centre along the view direction, not straight-line distance. For a
    // camera at the origin looking along +z, a box from z = 4 to z = 6 has depth 5.
    item.depth = glm::dot((min + max) * 0.5f - view.position, view.forward);
    // Unlit materials ask for no lights, which skips the selection and puts them in the variant
    // for zero lights.
    item.lightCount = material.unlit ? 0 : SelectLights(min, max, item.lights);
    item.variant = LitVariantFor(item.lightCount);
    return item;
}

void Renderer::RenderCamera(const Camera& camera, const RenderSettings& env) {
    GLuint framebuffer = 0;
    if (camera.targetTexture) {
        if (!camera.targetTexture->isRenderTarget()) {
            Log::Error("camera \"", camera.gameObject()->Path(),
                       "\": its target texture is not a render target");
            return;
        }
        framebuffer = cache_->Texture(*camera.targetTexture).framebuffer;
    }
    const Rect pr = camera.pixelRect();
    // The edges are rounded, not the size, so neighbouring rects meet without a gap or overlap.
    // Rects covering 0 to 100.5 and 100.5 to 201 both round the shared edge to 101, giving widths
    // 101 and 100.
    const int vx = static_cast<int>(std::lround(pr.x)), vy = static_cast<int>(std::lround(pr.y));
    const int vw = static_cast<int>(std::lround(pr.xMax())) - vx,
              vh = static_cast<int>(std::lround(pr.yMax())) - vy;
    if (vw <= 0 || vh <= 0) return;
    ++stats_.cameras;

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(vx, vy, vw, vh);
    // Clearing ignores the viewport; the scissor keeps a camera with a small rect to its rect.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // glClear obeys the write masks, so both are opened first; with depth writes off, the depth
    // buffer would keep its old contents.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (camera.clearFlags) {
        case CameraClearFlags::SolidColor: {
            const Color& c = camera.backgroundColor;
            // The background's alpha is ignored and the cleared area is opaque.
            glClearColor(c.r, c.g, c.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Skybox:
        case CameraClearFlags::Depth:
            // Colour is left alone here. For Skybox, DrawSky paints the background after the
            // opaque surfaces; for Depth, the picture of earlier cameras stays and this one draws
            // over it.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    CameraView view;
    view.view = camera.worldToCameraMatrix();
    view.proj = camera.projectionMatrix();
    view.viewProj = view.proj * view.view;
    const Transform* ct = camera.transform();
    view.position = ct->position();
    view.right = ct->right();
    view.up = ct->up();
    view.forward = ct->forward();
    const Frustum frustum(view.viewProj);
    const auto mask = static_cast<uint32_t>(camera.cullingMask);

    opaque_.clear();
    blended_.clear();
    // Merged geometry is culled per batch and drawn with a null model, as its vertices are already
    // in world space. Every batch shares the batcher's vertex array and differs in its index
    // range.
    for (const StaticBatch& b : batcher_->batches()) {
        if (b.indexCount == 0 || !LayerVisible(mask, b.layer) || !frustum.Intersects(b.min, b.max)) continue;
        opaque_.push_back(MakeItem(b.material, b.materialKey, batcher_->vao(),
                                   static_cast<GLsizei>(b.indexCount), b.firstIndex, nullptr, b.min, b.max,
                                   view));
        ++stats_.staticBatches;
    }
    for (const MeshRenderer* r : LiveRenderers()) {
        if (camera.staticGeometryOnly) break;
        MeshRenderer::Cache& c = r->cache();
        // Already drawn as part of a static batch above; going on would draw it twice.
        if (c.batched) continue;
        const Mesh* mesh = r->sharedMesh();
        if (!mesh) continue;
        if (!LayerVisible(mask, r->gameObject()->layer())) {
            ++stats_.culledRenderers;
            continue;
        }
        // Fills the cached bounds, which the frustum test and the item's depth and light selection
        // read next.
        RefreshWorldBounds(*r, *mesh);
        if (!frustum.Intersects(c.worldMin, c.worldMax)) {
            ++stats_.culledRenderers;
            continue;
        }
        // Asked for after culling, so a mesh is not uploaded before some camera can see it.
        const GpuMesh& gm = cache_->Mesh(*mesh);
        if (gm.indexCount == 0) continue;
        ++stats_.visibleRenderers;
        const Matrix4& model = r->transform()->localToWorldMatrix();
        (r->material.blended() ? blended_ : opaque_)
            .push_back(MakeItem(r->material, c.materialKey, gm.vao, gm.indexCount, 0, &model, c.worldMin,
                                c.worldMax, view));
    }

    SetFrameUniforms(view, env, camera.fog);
    // Opaque draws grouped by shader variant, then texture and material; front to back within.
    // Textures order by id, not by address: coplanar surfaces must resolve the same way every run.
    const auto textureId = [](const Texture* t) { return t ? t->id() : 0ull; };
    std::sort(opaque_.begin(), opaque_.end(), [&](const DrawItem& a, const DrawItem& b) {
        if (a.variant != b.variant) return a.variant < b.variant;
        if (a.texture != b.texture) return textureId(a.texture) < textureId(b.texture);
        if (a.materialKey != b.materialKey) return a.materialKey < b.materialKey;
        return a.depth < b.depth;
    });
    DrawItems(opaque_, false);
    // Drawn after the opaque surfaces so the depth test can reject sky pixels they cover, and
    // before blended ones, which need the sky behind them.
    if (camera.clearFlags == CameraClearFlags::Skybox) DrawSky(view, env);
    // Sorted by depth alone, since grouping by material would break the back-to-front order that
    // blending depends on. Items at equal depth keep their gathering order.
    std::stable_sort(blended_.begin(), blended_.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    DrawItems(blended_, true);
    if (!camera.staticGeometryOnly) DrawParticles(view, mask);
    if (camera.onPostRender) {
        // The camera's 2D lands in its own rect, over its 3D; the canvas maps pixels of the whole target.
        const int tw = camera.targetTexture ? camera.targetTexture->width() : width_;
        const int th = camera.targetTexture ? camera.targetTexture->height() : height_;
        // The viewport widens to the whole target to match the canvas coordinates, while the
        // scissor set above still limits drawing to the camera's rect.
        glViewport(0, 0, tw, th);
        CanvasBatch& canvas = *canvasBatch_;
        canvas.Begin(tw, th);
        canvas.PushScissor({pr.x, pr.y, pr.width, pr.height});
        camera.onPostRender(camera, canvas);
        canvas.PopScissor();
        const int draws =
            canvas.Flush(*cache_, canvas_.id, canvas_.screenSize, canvas_.textureLinear, stats_.triangles);
        stats_.overlayDrawCalls += draws;
        stats_.drawCalls += draws;
    }
    // Left on, it would cut the overlays down to the last camera's rect.
    glDisable(GL_SCISSOR_TEST);
}

// Sets the uniforms that depend on the material. The given program must already be in use, because
// glUniform writes to the current one. Alpha is coverage and not light, so it is passed without
// linearising.
void Renderer::UploadMaterial(const LitProgram& p, const DrawItem& item) {
    const Material& m = *item.material;
    const Vector3 color = ToLinear(m.color);
    glUniform4f(p.color, color.x, color.y, color.z, m.color.a);
    const Vector3 emissive = ToLinear(m.emissive);
    glUniform3fv(p.emissive, 1, &emissive.x);
    glUniform1f(p.specular, m.specular);
    glUniform1i(p.unlit, m.unlit ? 1 : 0);
    glUniform1i(p.additive, m.additive ? 1 : 0);
    glUniform2f(p.tiling, m.tiling.x, m.tiling.y);
    const GpuTexture& t = item.texture ? cache_->Texture(*item.texture) : cache_->White();
    // Render targets hold gamma-encoded colour while sRGB textures already sample as linear, so
    // the shader has to be told which kind it is reading.
    glUniform1i(p.textureEncoded, t.encoded ? 1 : 0);
}

// Sets the material's texture, blending and culling, which are global to the context. They are
// tracked in stateMaterial_, apart from the uniforms in litState_, because changing program keeps
// this state but switches to another set of uniforms.
void Renderer::ApplyMaterialState(const DrawItem& item) {
    const Material& m = *item.material;
    const GpuTexture& t = item.texture ? cache_->Texture(*item.texture) : cache_->White();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    if (m.blended()) SetBlendFunc(m.additive);
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    stateMaterial_ = item.materialKey;
    hasStateMaterial_ = true;
}

// Draws the items in the order given, sending just the state that differs from the previous draw.
// SetFrameUniforms must have run for this camera. On return, culling and depth writes are on,
// blending is off and the winding is back to clockwise.
void Renderer::DrawItems(std::vector<DrawItem>& items, bool blended) {
    if (items.empty()) return;
    glEnable(GL_DEPTH_TEST);
    // Blended surfaces are tested against depth but do not write it; otherwise particles behind
    // them, which are drawn later, would vanish.
    glDepthMask(blended ? GL_FALSE : GL_TRUE);
    if (blended)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // The sky, particles and canvas change texture, blending and culling between calls, so that
    // state is treated as unknown. The uniforms in litState_ stay valid across the opaque and
    // blended calls of one camera.
    hasStateMaterial_ = false;
    int variant = -1;
    GLuint boundVao = 0;
    bool frontCw = true;
    glFrontFace(GL_CW);
    static const Matrix4 kIdentity(1.0f);
    static const glm::mat3 kIdentity3(1.0f);
    for (const DrawItem& item : items) {
        if (item.variant != variant) {
            variant = item.variant;
            glUseProgram(lit_[static_cast<size_t>(variant)].id);
        }
        const LitProgram& p = lit_[static_cast<size_t>(variant)];
        LitState& st = litState_[static_cast<size_t>(variant)];
        // Each variant remembers its own material. If variant 0 draws A, variant 1 draws B and
        // variant 0 returns to A, A's uniforms are still in place; ApplyMaterialState below still
        // has to run again.
        if (!st.hasMaterial || st.material != item.materialKey) {
            UploadMaterial(p, item);
            st.material = item.materialKey;
            st.hasMaterial = true;
        }
        if (!hasStateMaterial_ || stateMaterial_ != item.materialKey) ApplyMaterialState(item);
        if (item.model) {
            // The inverse transpose keeps normals perpendicular under uneven scale: scaling by (2,
            // 1, 1) multiplies a normal's x by 0.5. It needs an invertible matrix.
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(*item.model)));
            glUniformMatrix4fv(p.model, 1, GL_FALSE, &(*item.model)[0][0]);
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
            st.identityModel = false;
        } else if (!st.identityModel) {
            // Merged geometry needs no transform. The identity is sent once per variant and again
            // only after an item with its own matrix has replaced it.
            glUniformMatrix4fv(p.model, 1, GL_FALSE, &kIdentity[0][0]);
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &kIdentity3[0][0]);
            st.identityModel = true;
        }
        // SelectLights returns indices in ascending order, so two items lit by the same lights
        // compare equal here and the upload is skipped.
        if (item.lightCount != st.lightCount ||
            !std::equal(item.lights, item.lights + item.lightCount, st.lights)) {
            Vector4 posRange[kMaxLocalLights], color[kMaxLocalLights], spot[kMaxLocalLights];
            for (int i = 0; i < item.lightCount; ++i) {
                const LocalLight& l = locals_[static_cast<size_t>(item.lights[i])];
                posRange[i] = Vector4(l.position, l.range);
                color[i] = Vector4(l.color, 0.0f);
                spot[i] = Vector4(l.direction, l.cosOuter);
            }
            glUniform1i(p.lightCount, item.lightCount);
            // With no lights the arrays above are unfilled, and sending the count alone is enough.
            if (item.lightCount > 0) {
                glUniform4fv(p.lightPosRange, item.lightCount, &posRange[0].x);
                glUniform4fv(p.lightColor, item.lightCount, &color[0].x);
                glUniform4fv(p.lightSpot, item.lightCount, &spot[0].x);
            }
            std::copy(item.lights, item.lights + item.lightCount, st.lights);
            st.lightCount = item.lightCount;
        }
        // A mirrored transform (negative scale) turns its triangles' winding over.
        if (item.mirrored == frontCw) {
            // Reached when the current winding is wrong for this item: mirrored while clockwise,
            // or unmirrored while counter-clockwise. Runs of items with the same handedness cost
            // no GL call.
            frontCw = !item.mirrored;
            glFrontFace(frontCw ? GL_CW : GL_CCW);
        }
        if (item.vao != boundVao) {
            glBindVertexArray(item.vao);
            boundVao = item.vao;
        }
        // The last argument is a byte offset into the bound index buffer, so a batch whose first
        // index is 300 starts at byte 1200.
        glDrawElements(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(item.first) * sizeof(uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += item.count / 3;
    }
    // Restores the state that later steps count on. Unbinding the vertex array also keeps a later
    // index buffer binding from being recorded in some mesh's layout.
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void Renderer::DrawSky(const CameraView& view, const RenderSettings& env) {
    Matrix4 rotation = view.view;
    // Column 3 holds the view's translation. Clearing it makes the sky depend on where the camera
    // looks and not on where it stands.
    rotation[3] = Vector4(0, 0, 0, 1);
    const Matrix4 inverse = glm::inverse(view.proj * rotation);
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_.inverseViewProj, 1, GL_FALSE, &inverse[0][0]);
    const Vector3 top = ToLinear(env.skyTopColor), horizon = ToLinear(env.skyHorizonColor),
                  bottom = ToLinear(env.skyBottomColor);
    glUniform3fv(sky_.top, 1, &top.x);
    glUniform3fv(sky_.horizon, 1, &horizon.x);
    glUniform3fv(sky_.bottom, 1, &bottom.x);
    glEnable(GL_DEPTH_TEST);
    // The sky is tested against the opaque depth but writes none, so blended surfaces and
    // particles are still judged against real geometry.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    // One triangle with no vertex buffer: emptyVao_ supplies no attributes, so the vertex shader
    // has to make the corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++stats_.drawCalls;
    ++stats_.triangles;
}

// Builds camera-facing quads for all visible systems in one vertex buffer, then draws one range
// per system. Systems are ordered far to near by their transform's position, and particles are
// sorted within their own system, so two overlapping systems are not interleaved.
void Renderer::DrawParticles(const CameraView& view, uint32_t mask) {
    particleSystems_.clear();
    for (const ParticleSystem* ps : ParticleSystem::allSystems()) {
        if (ps->particleCount() == 0 || !LayerVisible(mask, ps->gameObject()->layer())) continue;
        particleSystems_.emplace_back(glm::dot(ps->transform()->position() - view.position, view.forward),
                                      ps);
    }
    if (particleSystems_.empty()) return;
    std::stable_sort(particleSystems_.begin(), particleSystems_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    struct Run {
        uint32_t firstQuad, quads;
        bool additive;
    };
    std::vector<Run> runs;
    particleVertices_.clear();
    for (const auto& [depth, ps] : particleSystems_) {
        const auto& particles = ps->particles();
        particleOrder_.clear();
        for (uint32_t i = 0; i < particles.size(); ++i)
            particleOrder_.emplace_back(glm::dot(particles[i].position - view.position, view.forward), i);
        // Smoke blends over itself, so its particles go far to near; added light does not care.
        if (ps->blend == ParticleBlend::Alpha)
            std::sort(particleOrder_.begin(), particleOrder_.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
        // Taken before this system's vertices are appended, so it marks where they begin: with 400
        // vertices already stored, the first quad is number 100.
        const Run run{static_cast<uint32_t>(particleVertices_.size() / 4),
                      static_cast<uint32_t>(particles.size()), ps->blend == ParticleBlend::Additive};
        for (const auto& [d, index] : particleOrder_) {
            const ParticleSystem::Particle& p = particles[index];
            // Share of the particle's life that has passed, from 0 to 1. At age 1 of 4 it is 0.25,
            // so a size going from 2 to 6 is 3 and half becomes 1.5.
            const float t = Math::Clamp01(p.age / p.lifetime);
            const float half = Math::LerpUnclamped(ps->startSize, ps->endSize, t) * 0.5f;
            const Color c = Math::Lerp(ps->startColor, ps->endColor, t);
            const uint8_t rgba[4] = {ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
            // The camera's own right and up axes span the quad, so it faces the view whichever way
            // the system is turned.
            const Vector3 r = view.right * half, u = view.up * half;
            const Vector3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                                        p.position - r + u};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k)
                particleVertices_.push_back({{corners[k].x, corners[k].y, corners[k].z},
                                             {uvs[k][0], uvs[k][1]},
                                             {rgba[0], rgba[1], rgba[2], rgba[3]}});
        }
        runs.push_back(run);
        stats_.particles += static_cast<int>(particles.size());
    }

    const size_t quads = particleVertices_.size() / 4;
    // Has to be bound before the index buffer below, since that binding is recorded in whichever
    // vertex array is current.
    glBindVertexArray(particleVao_);
    if (quads > particleQuadCapacity_) {
        // The quad index pattern only grows, and rarely: a few thousand sparks at most.
        particleQuadCapacity_ = std::max<size_t>(quads, 1024);
        std::vector<uint32_t> indices;
        indices.reserve(particleQuadCapacity_ * 6);
        // Two clockwise triangles per quad, sharing the diagonal from corner 0 to corner 2. Quad 1
        // gives 4, 6, 5 and 4, 7, 6. The pattern depends on the quad number alone, so it can be
        // reused whatever the particles do.
        for (uint32_t q = 0; q < particleQuadCapacity_; ++q)
            indices.insert(indices.end(), {q * 4, q * 4 + 2, q * 4 + 1, q * 4, q * 4 + 3, q * 4 + 2});
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Replaces the whole buffer on every call, because positions, order and facing differ for each
    // camera.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVertices_.size() * sizeof(ParticleVertex)),
                 particleVertices_.data(), GL_STREAM_DRAW);

    glUseProgram(particle_.id);
    glUniformMatrix4fv(particle_.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
    glUniform3fv(particle_.cameraPos, 1, &view.position.x);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_->Texture(*particleTexture_).texture);
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by solid geometry but do not hide one another through the depth buffer;
    // their draw order settles that.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (const Run& run : runs) {
        glUniform1i(particle_.additive, run.additive ? 1 : 0);
        SetBlendFunc(run.additive);
        // Six indices of four bytes per quad: a run starting at quad 100 begins at index 600,
        // which is byte 2400.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(run.firstQuad) * 6 * sizeof(uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += run.quads * 2;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Copies the window's picture at the size of the last frame, and returns false if no size is known
// yet or GL reports an error. On an error the image has already been resized, so its contents
// should be used only after true.
bool Renderer::ReadPixels(ImageRGBA& out) {
    if (width_ <= 0 || height_ <= 0) return false;
    window_.MakeCurrent();
    // Clears errors left by earlier calls, so the check at the end speaks for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Reads the back buffer, whose contents are undefined after a swap, so the call belongs
    // between RenderFrame and presenting.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    out.width = width_;
    out.height = height_;
    out.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    // GL returns the bottom row first, and the rows are stored in that order without flipping.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine::detail
