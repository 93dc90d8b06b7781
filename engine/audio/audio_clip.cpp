// Audio clips. Clips are decoded once per asset path and shared through the asset cache; the mixer
// uploads them to the device when they first play.
#include <cassert>

#include "engine/audio/audio.h"
#include "engine/audio/detail/wav.h"
#include "engine/content/asset_cache.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/services.h"

namespace engine {

// Turns asset paths into shared, read-only clips of 16-bit samples. Get asks the asset cache
// first; on a miss it reads the bytes from the current source, parses them with FromWav and stores
// the result. Entries are keyed by source as well as path, so a clip given to Add is found by Get
// only while the same source is current.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(samples)) {
    assert((channels_ == 1 || channels_ == 2) && "an audio clip is mono or stereo");
    assert(frequency_ > 0 && "an audio clip needs a positive sample rate");
    // Two channels with 7 samples would leave half a frame. The channel check above comes first,
    // so this division never sees 0.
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

const AssetSource* CurrentSource() {
    // A source set explicitly wins over the bound content library.
    if (const AssetSource* source = Services().clipSource.get()) return source;
    if (Content* content = ContentLibrary::Bound()) return &content->assets();
    return nullptr;
}

}  // namespace

namespace AudioClips {

void SetSource(std::shared_ptr<const AssetSource> assets) {
    // Setting the same source again keeps the cached clips; only a real change forgets them.
    if (Services().clipSource == assets) return;
    Services().clipSource = std::move(assets);
    AssetCache::Current().Forget(AssetKind::AudioClip);
}

std::shared_ptr<const AudioClip> Get(const AssetPath& path) {
    if (path.empty()) return nullptr;
    const AssetSource* source = CurrentSource();
    AssetCache& cache = AssetCache::Current();
    std::shared_ptr<const AudioClip> clip;
    if (cache.Find(AssetKind::AudioClip, source, path.path, clip)) return clip;

    if (!source) {
        Log::Error("Audio clip \"", path.path, "\" cannot be loaded: no content is bound");
    } else if (std::optional<std::string> bytes = source->ReadText(path.path); !bytes) {
        Log::Error("Audio clip \"", path.path, "\" is not in the content");
    } else {
        std::string error;
        clip = AudioClip::FromWav(path.path, *bytes, &error);
        if (!clip) Log::Error("Audio clip \"", path.path, "\" refused: ", error);
    }
    // A failed load is stored too, as a null clip, so a missing or refused file is not read and
    // logged on every Get. Clear or a change of source allows another try.
    cache.Store(AssetKind::AudioClip, source, path.path, clip);
    return clip;
}

void Add(const AssetPath& path, std::shared_ptr<const AudioClip> clip) {
    AssetCache::Current().Store(AssetKind::AudioClip, CurrentSource(), path.path, std::move(clip));
}

void Clear() {
    AssetCache::Current().Forget(AssetKind::AudioClip);
}

}  // namespace AudioClips

}  // namespace engine
