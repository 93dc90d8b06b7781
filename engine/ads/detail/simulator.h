// The desktop networks' shared clock, dice and event queue, and the door to the ad card. Everything
// here runs on the main thread: events fall due in the ads module's input phase.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ads/ad_environment.h"
#include "engine/core/random.h"

namespace engine::ads::detail {

// What the card reports back to the network that showed it.
struct CardCallbacks {
    std::function<void()> opened;
    std::function<void()> clicked;
    std::function<void()> videoCompleted;           // rewarded: the countdown ran out
    std::function<void(bool videoCompleted)> closed;  // also for a skip (false)
};

// The life of a network's ad object: its events are dropped once the object is gone.
using AliveToken = std::shared_ptr<char>;
using AliveWatch = std::weak_ptr<char>;
inline AliveToken NewAliveToken() { return std::make_shared<char>(0); }
// `f`, made to do nothing once the object `alive` stands for is gone.
template <class F>
auto Guard(const AliveToken& alive, F f) {
    return [watch = AliveWatch(alive), f](auto&&... args) {
        if (!watch.expired()) f(std::forward<decltype(args)>(args)...);
    };
}

class Simulator {
public:
    Simulator(const AdEnvironment& environment, uint64_t seed);

    const AdEnvironment& environment() const { return environment_; }
    double now() const { return now_; }

    // Runs `fire` on the main thread `seconds` from now (events due at one time keep their order).
    void After(double seconds, std::function<void()> fire);
    // Moves the clock on and runs what fell due, including what those runs schedule for now.
    void Advance(double seconds);
    bool idle() const { return queue_.empty(); }

    struct LoadOutcome {
        bool filled = true;
        float latency = 0.0f;
        LoadFailure failure;  // when not filled
    };
    // One load's fate by the environment. `networkError` and `noFill` are the network's own answers
    // when the file names no failure codes.
    LoadOutcome DrawLoad(Network network, Format format, const LoadFailure& networkError,
                         const LoadFailure& noFill);
    // Whether the viewer of this rewarded video watches it to its end.
    bool DrawWatches(Network network);

    // The card: set by the module. False when a card shows already (the network answers that the ad
    // could not be shown).
    std::function<bool(Network, Format, CardCallbacks)> openCard;

private:
    struct Pending {
        double due;
        uint64_t sequence;
        std::function<void()> fire;
    };
    AdEnvironment environment_;
    RandomGenerator random_;
    double now_ = 0.0;
    uint64_t sequence_ = 0;
    std::vector<Pending> queue_;
    std::vector<Pending> due_;
};

// Calls an event handler the game may have left unset. It runs from a copy: a handler may destroy
// the ad object that holds it.
template <class F, class... Args>
void Raise(const F& handler, Args&&... args) {
    if (!handler) return;
    F copy = handler;
    copy(std::forward<Args>(args)...);
}

}  // namespace engine::ads::detail
