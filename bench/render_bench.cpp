// Renderer benchmarks, offscreen at 1280x720: a frame of a 500-piece level in six materials (with
// its level geometry merged, and without for comparison), rebuilding the merged geometry (what a
// broken crate costs), and a full-screen HUD's worth of overlay quads. Each reports its draw calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/window.h"
#include "engine/render/render.h"

namespace {

using namespace engine;

// One engine, window and renderer for the whole run: making a GL context per benchmark would
// measure the driver's start-up.
struct Rig {
    Engine engine;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<RenderModule> render;

    Rig() {
        RegisterRenderTypes();
        std::string error;
        window = platform::Window::Create({.width = 1280, .height = 720, .highDpi = false, .offscreen = true},
                                          &error);
        if (window) render = std::make_unique<RenderModule>(*window);
    }
    static Rig& Get() {
        static Rig rig;
        return rig;
    }
};

bool Ready(benchmark::State& state) {
    Rig& rig = Rig::Get();
    if (rig.render && rig.render->ok()) return true;
    state.SkipWithError("no GL context (SDL offscreen driver)");
    return false;
}

MeshRenderer* Piece(const char* name, PrimitiveShape shape, const Vector3& position, const Vector3& scale,
                    const Material& material, bool isStatic) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->shape = shape;
    r->material = material;
    r->isStatic = isStatic;
    return r;
}

// A desert outpost of 500 pieces over 200 x 200 m: ground, bunkers, crates, sandbags, pipes and
// glowing cells, a sun, eight lamps and fog.
std::vector<GameObject*> BuildLevel(bool isStatic) {
    std::vector<GameObject*> made;
    Material mats[6];
    mats[0].color = {0.86f, 0.74f, 0.52f};
    mats[0].texture.pattern = TexturePattern::Noise;
    mats[0].tiling = {20, 20};
    mats[1].color = {0.72f, 0.56f, 0.30f};
    mats[1].texture.pattern = TexturePattern::Bricks;
    mats[2].color = {0.55f, 0.40f, 0.22f};
    mats[2].texture.pattern = TexturePattern::Stripes;
    mats[3].color = {0.70f, 0.63f, 0.45f};
    mats[4].color = {0.45f, 0.47f, 0.50f};
    mats[4].specular = 0.5f;
    mats[5].color = {0.30f, 1.0f, 0.40f};
    mats[5].emissive = {0.1f, 0.7f, 0.2f};
    made.push_back(
        Piece("Ground", PrimitiveShape::Plane, {0, 0, 0}, {20, 1, 20}, mats[0], true)->gameObject());
    const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Box, PrimitiveShape::Capsule,
                                     PrimitiveShape::Cylinder, PrimitiveShape::Sphere};
    const Vector3 sizes[] = {{6, 3, 5}, {1, 1, 1}, {0.5f, 0.3f, 1.2f}, {0.4f, 4, 0.4f}, {0.6f, 0.6f, 0.6f}};
    for (int i = 1; i < 500; ++i) {
        const int kind = i % 5;
        const float x = static_cast<float>((i * 37) % 197) - 98.0f;
        const float z = static_cast<float>((i * 61) % 193) - 96.0f;
        const Vector3 size = sizes[kind];
        auto* r = Piece("Piece", shapes[kind], {x, size.y * 0.5f, z}, size, mats[kind + 1], isStatic);
        r->transform()->SetEulerAngles({0, static_cast<float>((i * 29) % 360), 0});
        made.push_back(r->gameObject());
    }
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({40, -30, 0});
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    light->color = {1, 0.92f, 0.8f};
    made.push_back(sun);
    for (int i = 0; i < 8; ++i) {
        auto* lamp = GameObject::Create("Lamp");
        lamp->transform()->SetPosition({-70.0f + 20.0f * i, 3, static_cast<float>((i * 41) % 120) - 60.0f});
        auto* l = lamp->AddComponent<Light>();
        l->range = 15;
        l->intensity = 1.5f;
        l->color = {1, 0.8f, 0.5f};
        made.push_back(lamp);
    }
    auto* env = GameObject::Create("Atmosphere");
    auto* settings = env->AddComponent<RenderSettings>();
    settings->fogColor = {0.85f, 0.72f, 0.55f};
    settings->skyHorizonColor = {0.9f, 0.78f, 0.6f};
    made.push_back(env);
    auto* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->farClipPlane = 400;
    made.push_back(cam);
    return made;
}

void Clear(std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) Destroy(o);
    objects.clear();
    Rig::Get().engine.world().FlushDestroyed();
}

// A walk around the level at eye height, a step per frame.
void PlaceCamera(int64_t frame) {
    const float a = static_cast<float>(frame % 600) / 600.0f * 2.0f * Math::PI;
    Transform* t = Camera::main()->transform();
    t->SetPosition({std::sin(a) * 60.0f, 1.7f, std::cos(a) * 60.0f});
    t->SetEulerAngles({5, a * Math::Rad2Deg + 90.0f, 0});
}

void LevelFrame(benchmark::State& state, bool isStatic) {
    if (!Ready(state)) return;
    Rig& rig = Rig::Get();
    auto level = BuildLevel(isStatic);
    int64_t frame = 0;
    PlaceCamera(frame);
    rig.render->RenderFrame();  // first uploads and the merge, outside the timing
    rig.render->WaitForGpu();
    double draws = 0, triangles = 0;
    for (auto _ : state) {
        PlaceCamera(++frame);
        rig.render->RenderFrame();
        rig.render->WaitForGpu();
        draws += rig.render->stats().drawCalls;
        triangles += static_cast<double>(rig.render->stats().triangles);
    }
    state.counters["draw_calls"] = draws / static_cast<double>(state.iterations());
    state.counters["triangles"] = triangles / static_cast<double>(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Clear(level);
}

// The figures that matter: a mission level's frame and its draw calls (budget: 150).
void BM_RenderLevelFrame(benchmark::State& state) {
    LevelFrame(state, true);
}
BENCHMARK(BM_RenderLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same level with nothing merged: what batching saves.
void BM_RenderLevelFrameUnbatched(benchmark::State& state) {
    LevelFrame(state, false);
}
BENCHMARK(BM_RenderLevelFrameUnbatched)->Unit(benchmark::kMillisecond)->UseRealTime();

// Merging the level's static geometry again, as when a static piece moves or is switched off.
void BM_StaticBatchRebuild(benchmark::State& state) {
    if (!Ready(state)) return;
    Rig& rig = Rig::Get();
    auto level = BuildLevel(true);
    PlaceCamera(0);
    rig.render->RenderFrame();
    Transform* crate = level[2]->transform();
    float nudge = 0.0f;
    for (auto _ : state) {
        nudge = -nudge + 0.01f;
        crate->SetPosition(crate->position() + Vector3(nudge, 0, 0));
        rig.render->RenderFrame();
        rig.render->WaitForGpu();
    }
    Clear(level);
}
BENCHMARK(BM_StaticBatchRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// A busy HUD: 600 textured quads and 200 rectangles in one overlay pass over an empty view.
void BM_OverlayQuads(benchmark::State& state) {
    if (!Ready(state)) return;
    Rig& rig = Rig::Get();
    auto* cam = GameObject::Create("Camera");
    auto* c = cam->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    auto atlas = Texture::Create(256, 256, TextureFormat::Alpha8);
    const int id = rig.render->AddOverlayPass([&](const RenderContext& ctx) {
        for (int i = 0; i < 600; ++i) {
            const float x = static_cast<float>((i * 53) % 1260), y = static_cast<float>((i * 31) % 700);
            ctx.canvas.DrawTexture({x, y, 12, 16}, atlas.get(), Color::White(), {0.1f, 0.1f, 0.05f, 0.06f});
        }
        for (int i = 0; i < 200; ++i)
            ctx.canvas.DrawRect({static_cast<float>(i * 6), 10, 5, 40}, {0.2f, 0.8f, 0.2f, 0.6f});
    });
    for (auto _ : state) {
        rig.render->RenderFrame();
        rig.render->WaitForGpu();
    }
    state.counters["draw_calls"] = rig.render->stats().drawCalls;
    rig.render->RemoveOverlayPass(id);
    Destroy(cam);
    rig.engine.world().FlushDestroyed();
}
BENCHMARK(BM_OverlayQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
