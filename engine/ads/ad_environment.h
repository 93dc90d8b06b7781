// The ad environment: how each simulated network answers, per format, read from a JSON file.
//
//   {"name": "flaky",
//    "networks": {"AdMob": {"reachable": true,
//                           "interstitial": {"fill": 0.5, "latency": [0.2, 2.0],
//                                            "failures": [{"code": 3, "message": "No fill"}]},
//                           "rewarded": {"fill": 0.5, "watch": 0.7}}, ...},
//    "card": {"closeAfter": 3, "videoLength": 5, "viewerCloseAfter": 1, "viewerSkipAfter": 2}}
//
// Networks are "AdMob", "ironSource", "Facebook" and "Veyra"; a network or format left out fills
// every request after 0.5 s. `fill` is the share of loads that succeed, `latency` the range of a
// load's seconds, `failures` the codes a failed load answers with (one at random), `watch` the share
// of rewarded videos the viewer watches to the end (the rest are skipped). An unreachable network
// fails every load with its network error. `card` times the ad cards: the close button's delay,
// a rewarded video's length, and when a headless viewer closes or skips.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace engine::ads {

enum class Network { AdMob, IronSource, Facebook, Veyra };
inline constexpr int kNetworkCount = 4;
enum class Format { Interstitial, Rewarded };

const char* NetworkName(Network network);       // as the environment file spells it
const char* NetworkBrandName(Network network);  // as the card shows it

struct LoadFailure {
    int code = 0;
    std::string message;
};

struct FormatBehaviour {
    float fill = 1.0f;
    float latencyMin = 0.5f, latencyMax = 0.5f;
    std::vector<LoadFailure> failures;  // empty: the network's own no-fill answer
    float watch = 1.0f;                 // rewarded: share watched to the end
};

struct NetworkBehaviour {
    bool reachable = true;
    FormatBehaviour interstitial, rewarded;
    const FormatBehaviour& For(Format f) const { return f == Format::Interstitial ? interstitial : rewarded; }
};

struct CardTiming {
    float closeAfter = 3.0f;        // the close button of an interstitial appears after this
    float videoLength = 5.0f;       // a rewarded video's countdown
    float viewerCloseAfter = 1.0f;  // headless: an interstitial viewer closes this long after the button shows
    float viewerSkipAfter = 2.0f;   // headless: a viewer who skips does so after this
};

struct AdEnvironment {
    std::string name = "all fill";
    std::array<NetworkBehaviour, kNetworkCount> networks{};
    CardTiming card;

    const NetworkBehaviour& Of(Network n) const { return networks[static_cast<size_t>(n)]; }
    NetworkBehaviour& Of(Network n) { return networks[static_cast<size_t>(n)]; }

    // Reads a file's text; false with `error` naming the field and what was expected.
    static bool Parse(const std::string& jsonText, AdEnvironment& out, std::string& error);
};

}  // namespace engine::ads
