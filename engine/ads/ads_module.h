// AdsModule: the desktop's ad networks. It plays the part of all four networks from an ad
// environment (fill, latency, failure codes, the viewer's choices) with a generator seeded from the
// run's seed, so a headless run repeats bit for bit, and it shows every ad as a full-screen card over
// the game.
//
// While a card shows, no game frame runs, as when a phone's ad activity covers the app: the module
// holds the frame in its input phase (the modules after it see no input), the game hears the
// application-pause hook when the card opens and the resume when it closes, and the game's sound is
// silenced, then set back to the volume it had. Mouse, touch and the back key work the card; a
// headless run's viewer closes and skips cards by the environment's rules.
//
// Add it after the input module and before the UI: the card takes its presses first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/ads/ad_environment.h"
#include "engine/ads/ads.h"
#include "engine/core/engine.h"

namespace engine::ads {

struct AdsSettings {
    AdEnvironment environment;
    uint64_t seed = 1;
    // Cards close and skip by the environment's viewer rules (headless runs); otherwise only the
    // player's presses close them.
    bool scriptedViewer = true;
};

// What a card shows now, for the tests and the benchmarks that look at it.
struct CardState {
    bool showing = false;
    Network network = Network::AdMob;
    Format format = Format::Interstitial;
    float seconds = 0.0f;       // since it opened, in real time
    bool closeShown = false;    // the close button is up
    bool videoDone = false;     // a rewarded video ran to its end
    int countdown = 0;          // whole seconds left of a rewarded video
};

class AdsModule final : public EngineModule {
public:
    explicit AdsModule(AdsSettings settings);
    ~AdsModule() override;
    AdsModule(const AdsModule&) = delete;
    AdsModule& operator=(const AdsModule&) = delete;

    static AdsModule* Current();

    Networks& networks();
    const AdEnvironment& environment() const;

    // Advances the networks by the frame's real time, delivers the events that fell due and runs the
    // card: its timers, the presses on it, the back key.
    void PollInput() override;
    bool HoldsFrame() const override;
    // The card's backdrop is opaque and full-screen.
    bool CoversScreen() const override;

    CardState card() const;
    // The card's buttons as a press reaches them: close (once it shows), skip (a rewarded video
    // before its end). False when the card has no such button now.
    bool PressClose();
    bool PressSkip();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::ads
