// Timedemo: a camera flown along a fixed loop through the loaded scene for a fixed number of whole
// engine frames. Game time advances by a fixed step, so every run draws the same frames and the
// figures compare across builds and machines.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/detail/scene_lists.h"

namespace engine {

namespace {

// Flies a temporary camera around a closed loop and measures how fast whole engine frames run.
// RunTimedemo() takes the caller's path, or one that LoopAroundScene() builds from the renderers'
// bounds, places the camera with OnLoop() and steps the engine by a fixed time. Other cameras
// without a target texture are switched off for the run and on again after it. Warm-up frames run
// but are not counted, and each measured frame waits for the GPU, so its time includes that work.
std::vector<Vector3> LoopAroundScene() {
    Vector3 lo(INFINITY), hi(-INFINITY);
    for (const MeshRenderer* r : detail::LiveRenderers()) {
        Vector3 c, e;
        r->GetWorldBounds(c, e);
        lo = glm::min(lo, c - e);
        hi = glm::max(hi, c + e);
    }
    // With no renderers lo is still +infinity and hi -infinity, so a 20 by 20 area around the
    // origin stands in. The loop then runs 6 units from the centre at a height of 1.7.
    if (!(lo.x <= hi.x)) lo = Vector3(-10, 0, -10), hi = Vector3(10, 0, 10);
    const Vector3 center = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    const float eye = lo.y + 1.7f;  // a player's eye over the lowest floor
    std::vector<Vector3> path;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) / 8.0f * 2.0f * Math::PI;
        path.emplace_back(center.x + std::sin(a) * half.x * 0.6f, eye,
                          center.z + std::cos(a) * half.z * 0.6f);
    }
    return path;
}

// A point on the closed Catmull-Rom loop through `path`, `t` from 0 to 1 once around.
Vector3 OnLoop(const std::vector<Vector3>& path, float t) {
    const auto n = static_cast<int>(path.size());
    const float u = Math::Repeat(t, 1.0f) * static_cast<float>(n);
    // With 8 points, t = 0.3 gives u = 2.4: segment 2, s = 0.4. The min keeps the segment in range
    // should rounding bring u up to n.
    const int seg = std::min(static_cast<int>(u), n - 1);
    const float s = u - static_cast<float>(seg);
    // Closes the loop. In C++ -1 % 8 is -1, so n is added and the remainder taken again, which
    // gives 7, the last point.
    const auto at = [&](int i) { return path[static_cast<size_t>(((i % n) + n) % n)]; };
    const Vector3 p0 = at(seg - 1), p1 = at(seg), p2 = at(seg + 1), p3 = at(seg + 2);
    const float s2 = s * s, s3 = s2 * s;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * s3);
}

}  // namespace

TimedemoResult RunTimedemo(Engine& engine, RenderModule& render, const TimedemoOptions& options) {
    TimedemoResult result;
    if (!render.ok()) {
        result.error = "the renderer is not running (shaders did not build)";
        return result;
    }
    if (options.frames <= 0) {
        result.error = "a timedemo needs at least one frame";
        return result;
    }
    std::vector<Vector3> path = options.path.size() >= 2 ? options.path : LoopAroundScene();

    // Our own camera, set up like the scene's main one; the scene's cameras sit the run out.
    const Camera* main = Camera::main();
    GameObject* rig = GameObject::Create("Timedemo Camera");
    auto* camera = rig->AddComponent<Camera>();
    if (main) {
        camera->fieldOfView = main->fieldOfView;
        camera->nearClipPlane = main->nearClipPlane;
        camera->farClipPlane = main->farClipPlane;
        camera->clearFlags = main->clearFlags;
        camera->backgroundColor = main->backgroundColor;
        camera->cullingMask = main->cullingMask;
    }
    std::vector<Ref<Camera>> parked;
    // Walks a copy, so switching cameras off cannot disturb the list being walked.
    for (Camera* c : std::vector<Camera*>(Camera::allCameras())) {
        if (c == camera || c->targetTexture) continue;
        c->SetEnabled(false);
        parked.emplace_back(c);
    }

    using Clock = std::chrono::steady_clock;
    const int total = options.warmupFrames + options.frames;
    double drawCalls = 0.0, triangles = 0.0, slowest = 0.0;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < total && !engine.QuitRequested(); ++i) {
        if (i == options.warmupFrames) {
            // Lets the GPU finish the warm-up first; otherwise the first measured frame would pay
            // for it.
            render.WaitForGpu();
            start = Clock::now();
        }
        // Counted from the first warm-up frame. With 10 warm-up and 100 measured frames, measuring
        // runs from t = 0.1 to 1.09, which OnLoop() wraps: one full lap.
        const float t = static_cast<float>(i) / static_cast<float>(std::max(options.frames, 1));
        const Vector3 p = OnLoop(path, t);
        const Vector3 ahead = OnLoop(path, t + 0.02f);
        Vector3 look = ahead - p;
        // The length is taken before y changes, so on a level path the view drops by a slope of
        // 0.15, about 8.5 degrees.
        look.y -= 0.15f * glm::length(look);  // a touch downwards, as a player walks
        rig->transform()->SetPositionAndRotation(p, Math::LookRotation(look));
        const Clock::time_point frameStart = Clock::now();
        engine.Frame(options.frameTime);
        // A headless run gets its drawing from this loop; `present` chooses Render(), which also
        // swaps, over RenderFrame().
        if (engine.settings().headless) {
            if (options.present)
                render.Render();
            else
                render.RenderFrame();
        }
        if (i >= options.warmupFrames) {
            render.WaitForGpu();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
            slowest = std::max(slowest, ms);
            drawCalls += render.stats().drawCalls;
            triangles += static_cast<double>(render.stats().triangles);
            ++result.frames;
        }
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // The frames just run may have destroyed a parked camera, so each reference is checked before
    // use.
    for (const Ref<Camera>& c : parked)
        if (Camera* cam = c.Get()) cam->SetEnabled(true);
    rig->SetActive(false);
    Destroy(rig);

    result.ok = result.frames > 0;
    if (!result.ok) result.error = "the run ended before its first measured frame";
    result.fps = result.seconds > 0.0 ? result.frames / result.seconds : 0.0;
    result.averageDrawCalls = result.frames ? drawCalls / result.frames : 0.0;
    result.averageTriangles = result.frames ? triangles / result.frames : 0.0;
    result.slowestFrameMs = slowest;
    return result;
}

}  // namespace engine
