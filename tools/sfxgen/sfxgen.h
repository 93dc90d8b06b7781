// sfxgen: the game's sounds, synthesised at build time. Every clip is an envelope over noise and
// tones, filtered, so a metal step rings, a shotgun booms and a pain grunt sounds like a voice.
// Output is deterministic: each clip's noise is seeded from its name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sfxgen {

constexpr int kSampleRate = 22050;

struct ClipInfo {
    std::string path;   // in the content: "audio/pain_big.wav"
    std::string group;  // variants share one: "step_metal"
    double seconds = 0.0;
    bool loop = false;  // made to loop without a seam
};

// Writes every clip as a 16-bit mono WAV into `outDir` (created if needed) and the list of them as
// `outDir`/index.json. False, with `error`, when a file cannot be written.
bool GenerateAll(const std::filesystem::path& outDir, std::vector<ClipInfo>& clips, std::string& error);

}  // namespace sfxgen
