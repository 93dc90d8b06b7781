// AudioListener: which transform the scene is heard from. Enabled listeners stack; the last enabled
// one is heard, so a camera switched on later takes over and the earlier one comes back after it.
#include <algorithm>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"

namespace engine {

CS_DEFINE_TYPE(AudioListener, Behaviour)

void AudioListener::Reflect(TypeBuilder<AudioListener>&) {}

namespace {
using Listeners = std::vector<Ref<AudioListener>>;
Listeners& Enabled() {
    return ServiceState<Listeners>(Services().audioListeners);
}

void Prune() {
    auto& list = Enabled();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<AudioListener>& r) { return !r; }),
               list.end());
}
}  // namespace

AudioListener* AudioListener::active() {
    Prune();
    return Enabled().empty() ? nullptr : Enabled().back().Get();
}

void AudioListener::OnEnable() {
    Prune();
    auto& list = Enabled();
    if (!list.empty())
        Log::Warning("Two AudioListeners are enabled (on \"", list.back()->gameObject()->Path(), "\" and \"",
                     gameObject()->Path(), "\"): only the one on \"", gameObject()->Path(), "\" is heard");
    list.emplace_back(this);
}

void AudioListener::OnDisable() {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), Ref<AudioListener>(this)), list.end());
}

}  // namespace engine
