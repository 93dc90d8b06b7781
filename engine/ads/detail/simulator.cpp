// The desktop networks' clock, dice and event queue.
#include "engine/ads/detail/simulator.h"

#include <algorithm>

namespace engine::ads::detail {

namespace {
// Keeps the ad dice apart from the game's own generator: a run with ads draws the same game dice.
constexpr uint64_t kAdStream = 0xAD5AD5AD5ull;
}  // namespace

Simulator::Simulator(const AdEnvironment& environment, uint64_t seed)
    : environment_(environment), random_(seed ^ kAdStream) {}

void Simulator::After(double seconds, std::function<void()> fire) {
    queue_.push_back({now_ + std::max(0.0, seconds), sequence_++, std::move(fire)});
}

void Simulator::Advance(double seconds) {
    now_ += std::max(0.0, seconds);
    // A handler may schedule more for now: keep taking due work until none is left.
    while (true) {
        due_.clear();
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->due <= now_) {
                due_.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        if (due_.empty()) return;
        std::sort(due_.begin(), due_.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        std::vector<Pending> running;
        running.swap(due_);
        for (Pending& p : running) p.fire();
    }
}

Simulator::LoadOutcome Simulator::DrawLoad(Network network, Format format, const LoadFailure& networkError,
                                           const LoadFailure& noFill) {
    const NetworkBehaviour& nb = environment_.Of(network);
    const FormatBehaviour& fb = nb.For(format);
    LoadOutcome out;
    out.latency = random_.Range(fb.latencyMin, fb.latencyMax);
    if (fb.latencyMax <= fb.latencyMin) out.latency = fb.latencyMin;
    if (!nb.reachable) {
        out.filled = false;
        out.failure = networkError;
        return out;
    }
    out.filled = random_.Value() < fb.fill;
    if (!out.filled)
        out.failure = fb.failures.empty()
                          ? noFill
                          : fb.failures[static_cast<size_t>(random_.Range(0, static_cast<int>(fb.failures.size())))];
    return out;
}

bool Simulator::DrawWatches(Network network) {
    return random_.Value() < environment_.Of(network).rewarded.watch;
}

}  // namespace engine::ads::detail
