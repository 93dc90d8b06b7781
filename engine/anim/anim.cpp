// Animation: clip files, sampling, cross-fades and the animator's transitions.
#include "engine/anim/anim.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/content/asset_cache.h"
#include "engine/content/content.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/services.h"

namespace engine {

// Turns JSON clips and controllers into keyframe tracks, then blends them into child transforms
// every frame. LoadAnimationClip hands out shared, read-only clips; the changing part (time,
// weight, fade) sits in the AnimationState entries of each AnimationPlayer. Animation fills its
// player from a list of clips, Animator from a controller's states, whose transitions pick the
// next cross-fade. Both join the live lists in OnEnable and leave them in OnDisable, and
// AnimationModule::Animate walks those lists. Within a frame an Animator evaluates its transitions
// before its player advances.
template <>
struct EnumNames<WrapMode> {
    // Same order as the enumerators of WrapMode; "clamp" stands for ClampForever. Keep the two
    // lists in step.
    static constexpr const char* names[] = {"once", "loop", "pingpong", "clamp"};
};

namespace {
// The enabled players, advanced in the order they were enabled.
struct LivePlayers {
    std::vector<Animation*> animations;
    std::vector<Animator*> animators;
};

LivePlayers& Live() {
    return ServiceState<LivePlayers>(Services().animation);
}

// Maps a state's running time to a time inside the clip. A clip without length gives 0, which
// samples its first key. Once and ClampForever hold the same end pose here; they differ in
// Advance, which disables a finished Once state and keeps a clamped one going.
float WrapTime(float t, float length, WrapMode mode) {
    if (length <= 0.0f) return 0.0f;
    switch (mode) {
        case WrapMode::Loop: return Math::Repeat(t, length);
        case WrapMode::PingPong: return Math::PingPong(t, length);
        case WrapMode::Once:
        case WrapMode::ClampForever: return Math::Clamp(t, 0.0f, length);
    }
    return t;
}
}  // namespace

// Interpolates linearly between neighbouring keys and holds the first or last value outside them.
// Angles are blended as plain numbers, not along the shorter arc: halfway from 350 to 10 is 180.
Vector3 AnimationClip::Track::Sample(float t) const {
    if (times.empty()) return Vector3(0.0f);
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // The returns above leave t strictly between the first and last key, so the search never
    // yields begin or end, and i - 1 and i are both valid. With keys at 0, 0.1 and 0.4, t = 0.25
    // gives i = 2 and u = 0.5.
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    const size_t i = static_cast<size_t>(it - times.begin());
    const float u = (t - times[i - 1]) / (times[i] - times[i - 1]);
    return values[i - 1] + (values[i] - values[i - 1]) * u;
}

// Clip times in seconds and the values they key (positions, angles, scales) stay inside the content
// bounds every float field has.
constexpr double kMaxClipValue = kMaxContentMagnitude;

// Builds the clip in a local and moves it to `out` at the very end, so a refused file leaves `out`
// untouched. The `return error = ..., false` form sets the message and returns false in one
// statement.
bool ParseAnimationClip(const std::string& text, const std::string& file, AnimationClip& out, std::string& error) {
    using nlohmann::json;
    json doc;
    if (!ParseJson(text, doc, error)) return error = file + ": " + error, false;
    JsonObjectReader r(doc, file);
    AnimationClip clip;
    std::string wrap = "once";
    // Negative means the file gave no length; the range passed to Number starts at 0, so a file
    // cannot supply this value itself.
    float length = -1.0f;
    r.String("name", clip.name, JsonObjectReader::kRequired).String("wrap", wrap).Number("length", length, 0, kMaxClipValue);
    const json* tracks = r.Array("tracks", JsonObjectReader::kRequired);
    if (r.ok() && !FieldCodec<WrapMode>::Read(json(wrap), clip.wrap, nullptr, &error))
        r.Fail("wrap", "must be one of once, loop, pingpong, clamp, got \"" + wrap + "\"");
    // Must come before the loop: a missing required "tracks" ends here, so the pointer is not
    // dereferenced when null.
    if (!r.Finish()) return error = r.error(), false;
    float lastKey = 0.0f;
    for (size_t i = 0; i < tracks->size(); ++i) {
        const json& t = (*tracks)[i];
        JsonObjectReader tr(t, file + ": track " + std::to_string(i));
        AnimationClip::Track track;
        std::string prop = "localPosition";
        tr.String("path", track.path).String("property", prop);
        const json* keys = tr.Array("keys", JsonObjectReader::kRequired);
        if (!tr.Finish()) return error = tr.error(), false;
        if (prop == "localPosition") track.property = AnimationClip::Track::Property::LocalPosition;
        else if (prop == "localEulerAngles") track.property = AnimationClip::Track::Property::LocalEulerAngles;
        else if (prop == "localScale") track.property = AnimationClip::Track::Property::LocalScale;
        else return error = file + ": track " + std::to_string(i) + ": property must be localPosition, localEulerAngles or localScale", false;
        if (keys->empty()) {
            tr.Fail("keys", "needs [[time, x, y, z], ...]");
            return error = tr.error(), false;
        }
        for (const json& k : *keys) {
            // The type test comes first because get<double> throws on a non-number. The bound is
            // checked as a double, before the values are narrowed to float below.
            const auto inBounds = [](const json& v) {
                return v.is_number() && std::fabs(v.get<double>()) <= kMaxClipValue;
            };
            if (!k.is_array() || k.size() != 4 || !std::all_of(k.begin(), k.end(), inBounds)) {
                tr.Fail("keys", "each key is [time, x, y, z] with numbers from -" + DescribeJson(kMaxClipValue) +
                                    " to " + DescribeJson(kMaxClipValue) + ", got " + DescribeJson(k));
                return error = tr.error(), false;
            }
            const float time = k[0].get<float>();
            // Compared after narrowing to float, so times that differ only in double precision are
            // refused as equal. Strictly rising times keep the divisor in Sample above zero.
            if (time < 0.0f || (!track.times.empty() && time <= track.times.back()))
                return error = file + ": track " + std::to_string(i) + ": key times must increase", false;
            track.times.push_back(time);
            track.values.emplace_back(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
            lastKey = std::max(lastKey, time);
        }
        clip.tracks.push_back(std::move(track));
    }
    // Without a stated length, the clip lasts until the latest key of all tracks: tracks ending at
    // 0.3 and 0.4 give 0.4. A stated length wins even when it is 0 or shorter than the keys.
    clip.length = length >= 0.0f ? length : lastKey;
    out = std::move(clip);
    return true;
}

// Asks the cache first, with the bound content's source beside the path. Failures are not stored,
// so a missing or malformed file is read and logged again on the next request.
std::shared_ptr<const AnimationClip> LoadAnimationClip(std::string_view assetPath) {
    Content* content = ContentLibrary::Bound();
    const AssetSource* source = content ? &content->assets() : nullptr;
    AssetCache& cache = AssetCache::Current();
    std::shared_ptr<const AnimationClip> cached;
    if (cache.Find(AssetKind::AnimationClip, source, assetPath, cached)) return cached;
    const auto text = source ? source->ReadText(assetPath) : std::nullopt;
    if (!text) {
        Log::Error("Animation clip \"", assetPath, "\" is missing from the content");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    std::string error;
    if (!ParseAnimationClip(*text, std::string(assetPath), *clip, error)) {
        Log::Error("Animation clip refused: ", error);
        return nullptr;
    }
    cache.Store(AssetKind::AnimationClip, source, assetPath, std::shared_ptr<const AnimationClip>(clip));
    return clip;
}

// ---------------------------------------------------------------------------------------------

AnimationState* AnimationPlayer::Find(std::string_view name) {
    // The first match wins when names repeat. The pointer goes into the vector, so a later Add may
    // invalidate it.
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// Needs a non-null clip, whose wrap mode is read here. The new state is disabled with weight 0
// until Play or CrossFade picks it. The returned reference holds only until the next Add, which
// may move the states.
AnimationState& AnimationPlayer::Add(std::shared_ptr<const AnimationClip> clip, std::string name) {
    AnimationState s;
    // Name and wrap mode are read before the clip pointer is moved away below.
    s.name = name.empty() ? clip->name : std::move(name);
    s.wrapMode = clip->wrap;
    s.clip = std::move(clip);
    states_.push_back(std::move(s));
    return states_.back();
}

// Restarts the named state at full weight and cuts off the others at once. A name that matches
// nothing therefore stops everything, which is why the components check names before calling.
void AnimationPlayer::Play(std::string_view name) {
    for (auto& s : states_) {
        if (s.name == name) {
            s.enabled = true;
            s.time = 0.0f;
            s.weight = s.targetWeight = 1.0f;
            s.fadeRate = 0.0f;
        } else {
            s.enabled = false;
            s.weight = s.targetWeight = 0.0f;
        }
    }
}

void AnimationPlayer::CrossFade(std::string_view name, float fadeLength) {
    // Also keeps the division by fadeLength below away from zero.
    if (fadeLength <= 0.0f) return Play(name);
    for (auto& s : states_) {
        if (s.name == name) {
            // A state that is still enabled keeps its time and weight, so turning back in the
            // middle of a fade goes on from the current pose instead of jumping to the start.
            if (!s.enabled) {
                s.enabled = true;
                s.time = 0.0f;
                s.weight = 0.0f;
            }
            s.targetWeight = 1.0f;
        } else {
            s.targetWeight = 0.0f;
        }
        // Weight change per second: a fade of 0.25 s gives 4. A state already at weight 0.5
        // reaches its target in half that time.
        s.fadeRate = 1.0f / fadeLength;
    }
}

// Transforms are not written here, so they keep the last pose applied instead of returning to
// rest.
void AnimationPlayer::Stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.time = 0.0f;
        s.weight = s.targetWeight = 0.0f;
    }
}

void AnimationPlayer::Stop(std::string_view name) {
    if (AnimationState* s = Find(name)) {
        s->enabled = false;
        s->time = 0.0f;
        s->weight = s->targetWeight = 0.0f;
    }
}

bool AnimationPlayer::IsPlaying(std::string_view name) const {
    for (const auto& s : states_)
        if (s.name == name) return s.enabled;
    return false;
}

bool AnimationPlayer::IsPlaying() const {
    // States that are fading out still count until their weight reaches 0.
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

// Captures a channel's value the first time a clip drives it, before Advance writes it, and
// returns that same value ever after; later moves by other code do not update it. The reference
// holds until the next new entry.
AnimationPlayer::Rest& AnimationPlayer::RestFor(Transform* target, AnimationClip::Track::Property property) {
    for (auto& r : rest_)
        if (r.target.Get() == target && r.property == property) return r;
    Vector3 v = property == AnimationClip::Track::Property::LocalPosition      ? target->localPosition()
                : property == AnimationClip::Track::Property::LocalEulerAngles ? target->localEulerAngles()
                                                                               : target->localScale();
    // Angles read back from a rotation lie in [0, 360): a rest of -0.1 degrees reads 359.9. Clips key
    // signed angles around 0, so a part-weighted blend with 359.9 would swing the part half a turn.
    if (property == AnimationClip::Track::Property::LocalEulerAngles)
        for (int i = 0; i < 3; ++i) v[i] = Math::DeltaAngle(0.0f, v[i]);
    rest_.push_back({target, property, v});
    return rest_.back();
}

// Works in two passes: the first moves time and weights on and sums weighted samples per target
// and property, the second writes each summed channel once. Several states can thus share a
// channel without overwriting each other.
void AnimationPlayer::Advance(float dt, Transform* root) {
    struct Accum {
        Transform* target;
        AnimationClip::Track::Property property;
        Vector3 sum;
        float weight;
    };
    Accum accum[32];
    int count = 0;
    auto addTo = [&](Transform* t, AnimationClip::Track::Property p, const Vector3& v, float w) {
        for (int i = 0; i < count; ++i) {
            if (accum[i].target == t && accum[i].property == p) {
                accum[i].sum += v * w;
                accum[i].weight += w;
                return;
            }
        }
        if (count < 32) accum[count++] = {t, p, v * w, w};
    };
    for (auto& s : states_) {
        if (!s.enabled) continue;
        // Time runs on unwrapped, also for looping clips; WrapTime folds it just for sampling. It
        // moves before sampling, so the first frame after Play shows the pose at dt * speed, not
        // at 0.
        s.time += dt * s.speed;
        // Play leaves a rate of 0, so a weight set by code on the state afterwards stays as set.
        if (s.fadeRate > 0.0f) s.weight = Math::MoveTowards(s.weight, s.targetWeight, s.fadeRate * dt);
        // A clip played once shows its last pose in the frame it ends, then stops.
        bool ends = s.targetWeight == 0.0f && s.weight <= 0.0f;
        if (s.wrapMode == WrapMode::Once && s.time >= s.length()) ends = true;
        if (s.weight > 0.0f && s.clip) {
            const float t = WrapTime(s.time, s.length(), s.wrapMode);
            for (const auto& track : s.clip->tracks) {
                // An empty path drives the animated object itself. A path that finds nothing skips
                // just that track.
                Transform* target = track.path.empty() ? root : root->Find(track.path);
                if (!target) continue;
                // Called for its side effect: the rest pose is recorded before the second pass
                // writes any channel.
                RestFor(target, track.property);
                addTo(target, track.property, track.Sample(t), s.weight);
            }
        }
        if (ends) {
            s.enabled = false;
            s.weight = s.targetWeight = 0.0f;
        }
    }
    // Only channels a clip drives this frame are written, so other code may move the rest freely;
    // while the weights sum below one, the rest pose fills the gap.
    for (int i = 0; i < count; ++i) {
        const Accum& a = accum[i];
        const Vector3 rest = RestFor(a.target, a.property).value;
        // Weights of 0.75 and 0.75 sum to 1.5 and are divided back to an average. A lone weight of
        // 0.25 with rest 2 and sample 6 gives 2 * 0.75 + 1.5 = 3.
        const Vector3 value = a.weight >= 1.0f ? a.sum / a.weight : rest * (1.0f - a.weight) + a.sum;
        switch (a.property) {
            case AnimationClip::Track::Property::LocalPosition: a.target->SetLocalPosition(value); break;
            case AnimationClip::Track::Property::LocalEulerAngles: a.target->SetLocalEulerAngles(value); break;
            case AnimationClip::Track::Property::LocalScale: a.target->SetLocalScale(value); break;
        }
    }
}

// ---------------------------------------------------------------------------------------------

CS_DEFINE_TYPE(Animation, Behaviour)
void Animation::Reflect(TypeBuilder<Animation>& t) {
    // "Play" binds to PlayByName, which has a single signature; Play itself is overloaded.
    t.Field("clips", &Animation::clips)
        .Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Method("Play", &Animation::PlayByName)
        .Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
}

// Runs once, so later edits to `clips` have no effect. A file that fails to load is skipped, and
// states take the name written inside the clip file, not its path.
void Animation::LoadClips() {
    if (loaded_) return;
    loaded_ = true;
    for (const auto& path : clips)
        if (auto c = LoadAnimationClip(path.path)) player_.Add(std::move(c));
}

void Animation::Awake() { LoadClips(); }

void Animation::OnEnable() {
    Live().animations.push_back(this);
    // Disabling the component leaves its states as they were, so one still playing carries on from
    // there when enabled again instead of restarting.
    if (playAutomatically && !clip.empty() && !player_.IsPlaying()) Play(clip);
}

void Animation::OnDisable() {
    std::erase(Live().animations, this);
}

bool Animation::HasClip(std::string_view name) {
    // Lets Play and CrossFade work even before Awake has run.
    LoadClips();
    if (player_.Find(name)) return true;
    Log::Warning("Animation on \"", gameObject()->Path(), "\" has no clip \"", name, "\"");
    return false;
}

bool Animation::Play(std::string_view name) {
    // An unknown name leaves the current playback alone, whereas the player's own Play would stop
    // it.
    if (!HasClip(name)) return false;
    player_.Play(name);
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
    if (HasClip(name)) player_.CrossFade(name, fadeLength);
}

// ---------------------------------------------------------------------------------------------

CS_DEFINE_TYPE(Animator, Behaviour)
void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

// Parameters and states are read before transitions, because each transition is checked against
// both.
bool Animator::LoadController(std::string& error) {
    using nlohmann::json;
    Content* content = ContentLibrary::Bound();
    const auto text = content ? content->assets().ReadText(controller.path) : std::nullopt;
    if (!text) return error = "the controller file is missing", false;
    json doc;
    if (!ParseJson(*text, doc, error)) return false;
    JsonObjectReader r(doc, controller.path);
    const json* parameters = r.Array("parameters");
    const json* states = r.Array("states");
    const json* transitions = r.Array("transitions");
    r.String("default", default_);
    if (!r.Finish()) return error = r.error(), false;
    // An absent section counts as an empty list.
    for (const json& p : parameters ? *parameters : json::array()) {
        if (!p.is_string()) return error = "parameters are names, got " + DescribeJson(p), false;
        parameters_.emplace_back(p.get<std::string>(), false);
    }
    for (const json& s : states ? *states : json::array()) {
        JsonObjectReader sr(s, "state");
        std::string name, clipPath;
        float speed = 1.0f;
        bool loop = false;
        sr.String("name", name, JsonObjectReader::kRequired)
            .String("clip", clipPath, JsonObjectReader::kRequired)
            .Number("speed", speed, -kMaxContentMagnitude, kMaxContentMagnitude);
        // Tells an absent "loop" from a false one: absent keeps the clip's own wrap mode, so a
        // pingpong clip stays pingpong, while false forces Once.
        const bool hasLoop = sr.Any("loop") != nullptr;
        sr.Bool("loop", loop);
        if (!sr.Finish()) return error = sr.error(), false;
        auto clip = LoadAnimationClip(clipPath);
        if (!clip) return error = "state \"" + name + "\" has no usable clip", false;
        auto& st = player_.Add(clip, name);
        st.speed = speed;
        if (hasLoop) st.wrapMode = loop ? WrapMode::Loop : WrapMode::Once;
    }
    for (const json& t : transitions ? *transitions : json::array()) {
        JsonObjectReader trr(t, "transition");
        Transition tr;
        tr.from = "*";
        tr.fade = 0.25f;
        trr.String("from", tr.from).String("to", tr.to).Number("fade", tr.fade, 0, kMaxContentMagnitude);
        const json* when = trr.Object("when");
        if (!trr.Finish()) return error = trr.error(), false;
        if (!player_.Find(tr.to)) return error = "a transition goes to an unknown state \"" + tr.to + "\"", false;
        if (when) {
            for (auto& [k, v] : when->items()) {
                if (!v.is_boolean()) return error = "conditions are name: true or false", false;
                // GetBool answers false for unknown names, so without this check a misspelled name
                // tested for false would pass every time.
                if (std::none_of(parameters_.begin(), parameters_.end(), [&](const auto& p) { return p.first == k; }))
                    return error = "a transition tests an unknown parameter \"" + k + "\"", false;
                tr.when.emplace_back(k, v.get<bool>());
            }
        }
        transitions_.push_back(std::move(tr));
    }
    // The default is optional. Without one nothing plays until a transition from "*" passes.
    if (!default_.empty() && !player_.Find(default_)) return error = "the default state is unknown", false;
    return true;
}

void Animator::Awake() {
    if (loaded_) return;
    // Set before loading, so a controller that fails is reported once and not tried again.
    loaded_ = true;
    if (controller.empty()) return;
    std::string error;
    if (!LoadController(error)) {
        Log::Error("Animator on \"", gameObject()->Path(), "\": controller \"", controller.path, "\": ", error);
        return;
    }
    if (!default_.empty()) {
        current_ = default_;
        player_.Play(current_);
    }
}

void Animator::OnEnable() {
    Live().animators.push_back(this);
}
void Animator::OnDisable() {
    std::erase(Live().animators, this);
}

// Takes effect at the next Evaluate, and the value stays until it is set again. Parameters exist
// only once Awake has loaded the controller.
void Animator::SetBool(std::string_view name, bool value) {
    for (auto& p : parameters_) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    Log::Warning("Animator on \"", gameObject()->Path(), "\" has no parameter \"", name, "\"");
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& p : parameters_)
        if (p.first == name) return p.second;
    return false;
}

// Takes the first passing transition in file order, at most one per call. The current state
// changes at once, so another transition can follow on the next frame while the fade is still
// running.
void Animator::Evaluate() {
    for (const Transition& t : transitions_) {
        // Otherwise a "*" transition into the current state would keep matching, hide those listed
        // after it and restart a Once clip that has ended.
        if (t.to == current_) continue;
        if (t.from != "*" && t.from != current_) continue;
        // A transition without conditions passes as soon as its source state matches.
        const bool pass = std::all_of(t.when.begin(), t.when.end(), [&](const auto& c) { return GetBool(c.first) == c.second; });
        if (!pass) continue;
        current_ = t.to;
        player_.CrossFade(current_, t.fade);
        return;
    }
}

void AnimationModule::Animate(float dt) {
    LivePlayers& live = Live();
    // Animations go first, so where an Animator drives the same channel, its value is the one that
    // stays.
    for (size_t i = 0; i < live.animations.size(); ++i)
        live.animations[i]->player().Advance(dt, live.animations[i]->transform());
    for (size_t i = 0; i < live.animators.size(); ++i) {
        Animator* a = live.animators[i];
        // Evaluated before advancing, so a parameter set earlier in the frame already shapes this
        // frame's pose.
        a->Evaluate();
        // The speed scales fades as well as clip time: at speed 2, a fade of 0.2 s takes 0.1 s.
        a->player().Advance(dt * a->speed, a->transform());
    }
}

void RegisterAnimationTypes() {
    RegisterType<Animation>();
    RegisterType<Animator>();
}

}  // namespace engine
