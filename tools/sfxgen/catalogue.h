// The catalogue of clips: each entry names its file and says how to make it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/sfxgen/synth.h"

namespace sfxgen {

struct Entry {
    std::string file;   // "pain_big.wav"
    std::string group;  // "pain_big"; variants share one ("step_metal")
    bool loop = false;
    float peak = 0.8f;  // loudness relative to the others
    std::function<Sound(Rng&)> make;
};

void AddMusic(std::vector<Entry>& out);
void AddEffects(std::vector<Entry>& out);

}  // namespace sfxgen
