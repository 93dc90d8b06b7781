// WaveManager: see wave_manager.h.
#include "game/enemies/wave_manager.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/enemies/npc_spawner.h"
#include "game/enemies/wave_text.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/template_copy.h"

namespace engine {

namespace {

// Reads one list of a wave and puts the key in front of any failure. The codec's own message is
// used when it gives one; when it only returns false, the text is built from the expected type and
// the value found.
template <class T>
bool ReadList(const nlohmann::json& v, const char* key, std::vector<T>& out, RefResolver* resolver,
              std::string* error) {
    std::string inner;
    if (FieldCodec<std::vector<T>>::Read(v, out, resolver, &inner)) return true;
    *error = std::string("\"") + key + "\": " +
             (inner.empty() ? std::string("expected ") + FieldCodec<std::vector<T>>::Expected() + ", got " +
                                  detail::Describe(v)
                            : inner);
    return false;
}

}  // namespace

// Fills a local wave and moves it to `out` only at the end, so a failed read leaves `out` as it
// was. Keys may be absent: their lists stay empty, and WaveManager::Validate then rejects the wave
// because the sizes do not match the spawners.
bool FieldCodec<game::MultiDimensionalInt>::Read(const nlohmann::json& j, game::MultiDimensionalInt& out,
                                                 RefResolver* resolver, std::string* error) {
    if (!j.is_object()) return false;
    game::MultiDimensionalInt wave;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool ok = false;
        if (key == "NpcCounts")
            ok = ReadList(it.value(), "NpcCounts", wave.NpcCounts, resolver, error);
        else if (key == "NpcLoads")
            ok = ReadList(it.value(), "NpcLoads", wave.NpcLoads, resolver, error);
        else if (key == "NpcDelay")
            ok = ReadList(it.value(), "NpcDelay", wave.NpcDelay, resolver, error);
        else if (key == "NpcTypes")
            ok = ReadList(it.value(), "NpcTypes", wave.NpcTypes, resolver, error);
        else
            *error = "unknown key \"" + key + "\" (a wave has NpcCounts, NpcLoads, NpcDelay, NpcTypes)";
        if (!ok) return false;
    }
    out = std::move(wave);
    return true;
}

// Writes all four lists, even empty ones, under the same keys that Read accepts.
void FieldCodec<game::MultiDimensionalInt>::Write(const game::MultiDimensionalInt& v, nlohmann::json& j) {
    j = nlohmann::json::object();
    FieldCodec<std::vector<int>>::Write(v.NpcCounts, j["NpcCounts"]);
    FieldCodec<std::vector<int>>::Write(v.NpcLoads, j["NpcLoads"]);
    FieldCodec<std::vector<float>>::Write(v.NpcDelay, j["NpcDelay"]);
    FieldCodec<std::vector<engine::AssetPath>>::Write(v.NpcTypes, j["NpcTypes"]);
}

}  // namespace engine

namespace game {

namespace {

constexpr float kFxVolume = 1.0f;
constexpr float kBulletTimeSeconds = 1.0f;
constexpr float kFadeRiseSpeed = 0.05f;  // screen heights per second

// The display's main text component and the second one in its hierarchy (the shadow).
template <class T>
void TakeTexts(engine::GameObject* display, engine::Ref<T>& main, engine::Ref<T>& second) {
    // A display that could not be made is passed over here, leaving both refs null; the code that
    // uses the texts checks each one, so the waves run without them.
    if (!display) return;
    std::vector<T*> found;
    display->GetComponentsInChildren<T>(found, true);
    if (!found.empty()) main = found[0];
    if (found.size() > 1) second = found[1];
    if (found.empty())
        engine::Log::Error("WaveManager: the display \"", display->Path(), "\" has no ",
                           T::StaticType().name);
}

}  // namespace

CS_DEFINE_TYPE(WaveManager, engine::Behaviour)
void WaveManager::Reflect(engine::TypeBuilder<WaveManager>& t) {
    t.Field("NpcSpawners", &WaveManager::NpcSpawners)
        .Field("waves", &WaveManager::waves)
        .Field("warmupTime", &WaveManager::warmupTime)
        .Range(0.0, 3600.0)
        .Field("waveStartFx", &WaveManager::waveStartFx)
        .Field("waveEndFx", &WaveManager::waveEndFx)
        .Field("waveGuiObj", &WaveManager::waveGuiObj)
        .Field("warmupGuiObj", &WaveManager::warmupGuiObj);
}

// The four lists of a wave run parallel to NpcSpawners: entry i of each belongs to spawner i.
// StartWave indexes them without checking, so it depends on the size test here.
bool WaveManager::Validate(std::string& error) const {
    if (waves.empty()) return error = "\"waves\" must hold at least one wave", false;
    if (!IsTemplatePath(waveGuiObj, "waveGuiObj", error)) return false;
    if (!IsTemplatePath(warmupGuiObj, "warmupGuiObj", error)) return false;
    const size_t spawners = NpcSpawners.size();
    for (size_t w = 0; w < waves.size(); ++w) {
        const MultiDimensionalInt& wave = waves[w];
        const std::string where = "\"waves\" entry " + std::to_string(w) + ": ";
        const std::pair<const char*, size_t> sizes[] = {{"NpcCounts", wave.NpcCounts.size()},
                                                        {"NpcLoads", wave.NpcLoads.size()},
                                                        {"NpcDelay", wave.NpcDelay.size()},
                                                        {"NpcTypes", wave.NpcTypes.size()}};
        // Must come before the loop below, which reads every list up to the spawner count: with 3
        // spawners and 2 NpcCounts, index 2 would be past the end.
        for (const auto& [key, size] : sizes)
            if (size != spawners)
                return error = where + "\"" + key + "\" has " + std::to_string(size) + " entries for " +
                               std::to_string(spawners) + " spawners in \"NpcSpawners\"",
                       false;
        int total = 0;
        for (size_t i = 0; i < spawners; ++i) {
            if (wave.NpcCounts[i] < 0 || wave.NpcLoads[i] < 0 || wave.NpcDelay[i] < 0.0f)
                return error = where + "\"NpcCounts\", \"NpcLoads\" and \"NpcDelay\" must not be negative",
                       false;
            // The sum also rejects a manager with no spawners: its empty lists pass the size test,
            // but the total stays 0.
            total += wave.NpcCounts[i];
            std::string why;
            if (!IsNpcTemplate(wave.NpcTypes[i], "NpcTypes", why)) return error = where + why, false;
        }
        // Cleared only by deaths, a wave that spawns nobody would hold the arena for ever.
        if (total == 0) return error = where + "\"NpcCounts\" must spawn at least one NPC", false;
    }
    return true;
}

void WaveManager::Awake() {
    // A spawner of this manager reports its deaths here even when the scene left its link unset.
    for (const auto& ref : NpcSpawners)
        if (NPCSpawner* spawner = ref.Get(); spawner && !spawner->WaveManager) spawner->WaveManager = this;
}

// Order matters: the displays are copied first, then their texts are found, then the authored
// colors are saved, and only then does StartWave run, which writes those saved colors back to the
// texts.
void WaveManager::Start() {
    if (engine::GameObject* cam = engine::GameObject::FindWithTag("MainCamera"))
        if (auto* control = cam->GetComponent<CameraControl>())
            if (engine::GameObject* player = control->playerObj.Get())
                FPSPlayerComponent = player->GetComponent<FPSPlayer>();
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->spatialBlend = 0.0f;
    audio_ = source;
    // The displays are screen elements at the origin, unturned: the depth of each text orders it in
    // front of its shadow, and a turned manager (a level placed the other way round) would swap them.
    for (auto [templ, display] : {std::pair{&waveGuiObj, &waveGui_}, std::pair{&warmupGuiObj, &warmupGui_}}) {
        engine::GameObject* copy = CopyTemplate(*templ);
        if (copy)
            copy->transform()->SetPositionAndRotation(engine::Vector3(0.0f), engine::Quaternion(1, 0, 0, 0));
        *display = copy;
    }
    TakeTexts(waveGui_.Get(), WaveText_, WaveText2_);
    TakeTexts(warmupGui_.Get(), WarmupText_, WarmupText2_);
    ShowWave();
    ShowCountdown();
    // The authored color is kept here as the working copy for fading; StartWave sets its alpha to
    // 1 for each wave, so only the red, green and blue of the template last.
    if (WarmupText* t = WarmupText_.Get()) tempColor_ = t->placement.textColor;
    if (WarmupText* t = WarmupText2_.Get()) tempColor2_ = t->placement.textColor;
    StartRoutine("StartWave", StartWave());
}

// NpcKilled only raises the counter; this brings the number of NPCs left to both texts, writing
// only when it has changed.
void WaveManager::FixedUpdate() {
    const int remaining = NpcsToSpawn_ - killedNpcs_;
    for (WaveText* t : {WaveText_.Get(), WaveText2_.Get()})
        if (t && t->waveGui2 != remaining) t->waveGui2 = remaining;
}

void WaveManager::ShowWave() {
    for (WaveText* t : {WaveText_.Get(), WaveText2_.Get()})
        if (t) {
            t->waveGui = waveNumber_;
            t->waveGui2 = NpcsToSpawn_ - killedNpcs_;
        }
}

void WaveManager::ShowCountdown() {
    for (WarmupText* t : {WarmupText_.Get(), WarmupText2_.Get()})
        if (t) t->warmupGui = countDown_;
}

// The clamp works on a copy, so the saved alphas may stay below 0 while the texts get 0: an alpha
// of 0.01 less a 0.02 second frame is saved as -0.01 and shown as 0.
void WaveManager::ApplyWarmupColors() {
    // The fade runs the alphas past 0 on its last frame.
    auto faded = [](engine::Color c) { return c.a = std::max(c.a, 0.0f), c; };
    if (WarmupText* t = WarmupText_.Get()) t->placement.textColor = faded(tempColor_);
    if (WarmupText* t = WarmupText2_.Get()) t->placement.textColor = faded(tempColor2_);
}

// The two flags give the warmup texts three states in StartWave: both false during a plain
// countdown, only `complete` after a cleared wave, only `begins` once the spawners are released.
void WaveManager::SetWarmupFlags(bool begins, bool complete) {
    for (WarmupText* t : {WarmupText_.Get(), WarmupText2_.Get()})
        if (t) {
            t->waveBegins = begins;
            t->waveComplete = complete;
        }
}

void WaveManager::PlayOnce(const engine::AssetPath& clip) {
    if (engine::AudioSource* source = audio_.Get(); source && !clip.empty())
        source->PlayOneShot(clip, kFxVolume);
}

// Counts a death only when it comes from a spawner in the list. With NpcCounts of 3 and 2 the wave
// holds 5 NPCs, and the fifth death starts the next wave; StartWave sets both counters back to 0
// before adding up the new total.
void WaveManager::NpcKilled(NPCSpawner* spawner) {
    const bool ours = std::any_of(NpcSpawners.begin(), NpcSpawners.end(),
                                  [spawner](const engine::Ref<NPCSpawner>& r) { return r.Get() == spawner; });
    if (!ours) return;
    ++killedNpcs_;
    if (killedNpcs_ != NpcsToSpawn_) return;
    // The last announcement of the wave may still be on the screen: the new wave takes over.
    StopRoutine("FadeWarmupText");
    // The previous StartWave may still be in its loop when a wave is cleared quickly; left
    // running, two copies would lower the same countdown.
    StopRoutine("StartWave");
    StartRoutine("StartWave", StartWave());
}

// Runs one wave's opening: it picks the wave, loads it into the paused spawners, then loops once a
// frame through the completion message, the countdown, the release and the incoming message, and
// ends by starting the fade. It does not wait for the fight; NpcKilled starts it again when the
// last NPC has died.
engine::Routine WaveManager::StartWave() {
    // A wave cleared while its "INCOMING WAVE" was still up cut the last routine short: its start
    // announcement is over all the same, or the new wave would never be let out.
    fxPlayed_ = false;
    countDown_ = warmupTime;
    ShowCountdown();
    NpcsToSpawn_ = 0;
    killedNpcs_ = 0;

    const int waveCount = static_cast<int>(waves.size());
    // waveNumber_ counts from 1. After the last wave the set begins again: with 3 waves and
    // waveNumber_ at 3, lastWave_ becomes true and waveNumber_ goes to 1.
    if (waveNumber_ >= waveCount) {
        if (waveNumber_ == waveCount) lastWave_ = true;
        waveNumber_ = 1;
    } else {
        ++waveNumber_;
    }
    // The last fade left the alphas at or below 0, so without this the new countdown would be
    // invisible.
    tempColor_.a = 1.0f;
    tempColor2_.a = 1.0f;
    SetWarmupFlags(false, false);

    // The very first wave has nothing to announce as completed. After a wrap the number is 1 as
    // well, and lastWave_ is what tells the two apart.
    if (waveNumber_ > 1 || lastWave_) {
        startTime_ = engine::Time::time();
        SetWarmupFlags(false, true);
        // fxPlayed2_ allows the end effects once per cleared wave and is cleared when the next
        // wave is released. The bullet time shares this condition, so with no waveEndFx clip it
        // does not happen either.
        if (!waveEndFx.empty() && !fxPlayed2_) {
            PlayOnce(waveEndFx);
            fxPlayed2_ = true;
            if (FPSPlayer* player = FPSPlayerComponent.Get())
                player->StartRoutine(player->ActivateBulletTime(kBulletTimeSeconds));
        }
        lastWave_ = false;
    }

    const MultiDimensionalInt& wave = waves[static_cast<size_t>(waveNumber_ - 1)];
    for (size_t i = 0; i < NpcSpawners.size(); ++i) {
        NPCSpawner* spawner = NpcSpawners[i].Get();
        // A missing spawner adds nothing to the total. With counts of 4 and 6 and the second
        // spawner gone, the wave is cleared after 4 deaths instead of waiting for 10.
        if (!spawner) continue;
        spawner->NPCTemplate = wave.NpcTypes[i];
        spawner->NpcsToSpawn = wave.NpcCounts[i];
        spawner->maxActiveNpcs = wave.NpcLoads[i];
        spawner->spawnDelay = wave.NpcDelay[i];
        NpcsToSpawn_ += spawner->NpcsToSpawn;
        // Held back until the countdown ends. Resetting spawnedNpcAmt gives the spawner its full
        // count again, and turning unlimitedSpawning off makes that count a limit, without which
        // the total of deaths to wait for would mean nothing.
        spawner->pauseSpawning = true;
        spawner->spawnedNpcAmt = 0;
        spawner->huntPlayer = true;
        spawner->unlimitedSpawning = false;
    }
    // Has to follow the loop above, which adds up the total the texts show.
    ShowWave();

    while (true) {
        // Undoes the shift that FadeWarmupText gave the texts after the previous wave.
        for (WarmupText* t : {WarmupText_.Get(), WarmupText2_.Get()})
            if (t) t->placement.verticalOffsetAmt = t->placement.verticalOffset;
        // The countdown stands still until the completion message has had its time, so the player
        // gets the full warmupTime after it.
        if (engine::Time::time() - startTime_ >= kWaveCompleteSeconds) {
            for (WarmupText* t : {WarmupText_.Get(), WarmupText2_.Get()})
                if (t) t->waveComplete = false;
            countDown_ -= engine::Time::deltaTime();
            ShowCountdown();
        }
        ApplyWarmupColors();
        // fxPlayed_ makes the release happen once, although countDown_ stays at or below 0 for all
        // the following frames.
        if (countDown_ <= 0.0f && !fxPlayed_) {
            for (const auto& ref : NpcSpawners)
                if (NPCSpawner* spawner = ref.Get()) spawner->pauseSpawning = false;
            SetWarmupFlags(true, false);
            fxPlayed_ = true;
            fxPlayed2_ = false;
            PlayOnce(waveStartFx);
        }
        // The same counter goes on below zero to time the incoming message: it reaches 0 at the
        // release and -kIncomingHoldSeconds when the message may fade.
        if (countDown_ <= -kIncomingHoldSeconds) {
            // Started under its own name so that NpcKilled can stop it if the wave is cleared
            // while the text is still fading; otherwise it would go on lowering the alphas of the
            // new countdown.
            StartRoutine("FadeWarmupText", FadeWarmupText());
            fxPlayed_ = false;
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// Takes 1 off the alphas per second, so from the 1 set by StartWave the texts are gone after about
// a second, having moved by about 0.05 of the screen height. The time step keeps this independent
// of the frame rate.
engine::Routine WaveManager::FadeWarmupText() {
    while (tempColor_.a > 0.0f || tempColor2_.a > 0.0f) {
        const float dt = engine::Time::deltaTime();
        tempColor_.a -= dt;
        tempColor2_.a -= dt;
        for (WarmupText* t : {WarmupText_.Get(), WarmupText2_.Get()})
            if (t) t->placement.verticalOffsetAmt -= kFadeRiseSpeed * dt;
        ApplyWarmupColors();
        co_await engine::NextFrame();
    }
}

}  // namespace game
