// Audio benchmark: the cost of mixing on the loopback device, as a share of one core. 32 sources play
// looping clips at once (half of them positioned and circling the listener, at various pitches, so
// the mixer resamples, pans and follows them every frame); each iteration is one engine frame, which
// places the sources and renders the frame's 1/60 s of 48 kHz audio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace {

std::shared_ptr<const engine::AudioClip> Tone(float hz, int channels) {
    constexpr int kRate = 22050;
    std::vector<int16_t> samples(static_cast<size_t>(kRate * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * static_cast<double>(i / channels) / kRate));
    return std::make_shared<const engine::AudioClip>("bench", channels, kRate, std::move(samples));
}

void BM_Mix32Sources(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine e;
    e.clock().fixedDeltaTime = 1000.0f;  // no physics steps: the frame is audio and dispatch only
    engine::AudioModule audio(engine::AudioSettings{.headless = true, .sampleRate = 48000});
    e.AddModule(&audio);
    engine::GameObject::Create("Camera")->AddComponent<engine::AudioListener>();
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < count; ++i) {
        const engine::AssetPath path{"bench/tone_" + std::to_string(i) + ".wav"};
        engine::AudioClips::Add(path, Tone(200.0f + 37.0f * i, i % 8 == 7 ? 2 : 1));
        auto* s = engine::GameObject::Create("Source")->AddComponent<engine::AudioSource>();
        s->clip = path;
        s->loop = true;
        s->volume = 0.5f;
        s->pitch = 0.85f + 0.01f * i;
        s->spatialBlend = i % 2 ? 1.0f : 0.0f;
        s->maxDistance = 50.0f;
        s->Play();
        sources.push_back(s);
    }
    e.Frame();

    double angle = 0.0;
    int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        angle += 0.02;
        for (size_t i = 1; i < sources.size(); i += 2) {
            const double a = angle + static_cast<double>(i);
            sources[i]->transform()->SetPosition({float(10 * std::cos(a)), 0.0f, float(10 * std::sin(a))});
        }
        e.Frame();
        ++frames;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rendered = static_cast<double>(frames) / 60.0;
    if (audio.VoiceCount() != count) state.SkipWithError("not every source was playing");
    state.counters["core_percent"] = 100.0 * wall / rendered;
    state.counters["voices"] = count;
    e.RemoveModule(&audio);
}
BENCHMARK(BM_Mix32Sources)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
