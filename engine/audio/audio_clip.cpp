// Audio clips and the clip cache. Clips are decoded once per asset path and shared; the mixer
// uploads them to the device when they first play.
#include <cassert>
#include <unordered_map>

#include "engine/audio/audio.h"
#include "engine/audio/detail/wav.h"
#include "engine/content/content.h"
#include "engine/core/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(samples)) {
    assert((channels_ == 1 || channels_ == 2) && "an audio clip is mono or stereo");
    assert(frequency_ > 0 && "an audio clip needs a positive sample rate");
    assert(data_.size() % static_cast<size_t>(channels_) == 0 && "samples must come in whole frames");
}

std::shared_ptr<const AudioClip> AudioClip::FromWav(std::string name, std::string_view bytes,
                                                    std::string* error) {
    detail::WavData wav;
    std::string why;
    if (!detail::ParseWav(bytes, wav, why)) {
        if (error) *error = std::move(why);
        return nullptr;
    }
    return std::make_shared<const AudioClip>(std::move(name), wav.channels, wav.frequency,
                                             std::move(wav.samples));
}

namespace {

struct ClipCache {
    std::shared_ptr<const AssetSource> source;
    const AssetSource* loadedFrom = nullptr;  // the bound content the cached clips came from
    // A null entry is a path that failed and was logged: it is not tried (or logged) again.
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips;
};

ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

const AssetSource* CurrentSource() {
    ClipCache& c = Cache();
    if (c.source) return c.source.get();
    if (Content* content = ContentLibrary::Bound()) return &content->assets();
    return nullptr;
}

// The cache for `source`, emptied first if another content was bound: what it held came from the old one.
ClipCache& CacheFor(const AssetSource* source) {
    ClipCache& c = Cache();
    if (source != c.loadedFrom) {
        c.clips.clear();
        c.loadedFrom = source;
    }
    return c;
}

}  // namespace

namespace AudioClips {

void SetSource(std::shared_ptr<const AssetSource> assets) {
    ClipCache& c = Cache();
    if (c.source == assets) return;
    c.source = std::move(assets);
    c.clips.clear();
}

std::shared_ptr<const AudioClip> Get(const AssetPath& path) {
    if (path.empty()) return nullptr;
    const AssetSource* source = CurrentSource();
    ClipCache& c = CacheFor(source);
    if (auto it = c.clips.find(path.path); it != c.clips.end()) return it->second;

    std::shared_ptr<const AudioClip> clip;
    if (!source) {
        Log::Error("Audio clip \"", path.path, "\" cannot be loaded: no content is bound");
    } else if (std::optional<std::string> bytes = source->ReadText(path.path); !bytes) {
        Log::Error("Audio clip \"", path.path, "\" is not in the content");
    } else {
        std::string error;
        clip = AudioClip::FromWav(path.path, *bytes, &error);
        if (!clip) Log::Error("Audio clip \"", path.path, "\" refused: ", error);
    }
    c.clips.emplace(path.path, clip);
    return clip;
}

void Add(const AssetPath& path, std::shared_ptr<const AudioClip> clip) {
    CacheFor(CurrentSource()).clips[path.path] = std::move(clip);
}

void Clear() {
    Cache().clips.clear();
}

}  // namespace AudioClips

}  // namespace engine
