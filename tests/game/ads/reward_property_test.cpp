// Rewards under any order of events: thousands of seeded random runs of the four simulated networks,
// with viewers who watch, skip or close early, and networks that repeat or delay their events.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/random.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using test::AdsRun;

// Events a network may deliver late or twice, sent straight to the adapter's handlers while no
// video shows.
void StrayEvent(game::AdController& c, int which) {
    switch (which) {
        case 0: c.HandleUserEarnedReward(10, "coins"); break;
        case 1: c.HandleRewardedAdClosed(); break;
        case 2: c.RewardedVideoAdRewardedEvent("DefaultRewardedVideo"); break;
        case 3: c.RewardedVideoAdClosedEvent(); break;
        case 4:
            c.OnVeyraAdsDidFinish(engine::ads::VeyraAds::kRewardedPlacement, engine::ads::VeyraShowResult::Finished);
            break;
        default: c.HandleUserEarnedReward(10, "coins"); c.HandleRewardedAdClosed(); break;
    }
}

TEST(RewardProperty, ACallbackHearsAtMostOnceAndNeverTrueForAVideoNotWatchedToItsEnd) {
    constexpr int kRuns = 6;
    constexpr int kRequestsPerRun = 400;
    int granted = 0, refused = 0;
    for (int run = 0; run < kRuns; ++run) {
        const bool flaky = run % 2 == 1;
        AdsRun ads(flaky ? R"({"networks": {
            "AdMob": {"interstitial": {"fill": 0.5, "latency": [0.1, 1]}, "rewarded": {"fill": 0.5, "latency": [0.1, 1]}},
            "ironSource": {"rewarded": {"fill": 0.5, "latency": [0.1, 1]}},
            "Facebook": {"rewarded": {"fill": 0.5, "latency": [0.1, 1]}},
            "Veyra": {"rewarded": {"fill": 0.5, "latency": [0.1, 1]}}}})"
                           : "{}",
                   100 + run, false);
        ads.Start({1, 2, 3, 4}, {1, 2, 3, 4});
        engine::RandomGenerator dice(static_cast<uint64_t>(run) * 7919 + 1);
        std::map<int, int> calls;
        for (int request = 0; request < kRequestsPerRun; ++request) {
            ads.manager().ShowRewardVideoWithCallback([&, request](bool rewarded) {
                ++calls[request];
                // Told at the close of the card this request opened: true only for a video that ran.
                const auto card = ads.ads().card();
                if (rewarded) {
                    EXPECT_TRUE(card.videoDone) << "run " << run << " request " << request;
                    ++granted;
                } else {
                    ++refused;
                }
            });
            if (ads.ads().card().showing) {
                const int frames = dice.Range(0, 400);
                for (int f = 0; f < frames && ads.ads().card().showing; ++f) ads.h().Step();
                switch (dice.Range(0, 3)) {
                    case 0: ads.ads().PressSkip(); break;
                    case 1: ads.ads().PressClose(); break;
                    default: break;  // left open: the next request finds a card showing
                }
                if (dice.Range(0, 4) == 0 && ads.ads().card().showing) {
                    ads.h().StepUntil([&] { return ads.ads().card().videoDone; }, 400);
                    ads.ads().PressClose();
                }
            }
            if (!ads.ads().card().showing && dice.Range(0, 3) == 0) StrayEvent(ads.controller(), dice.Range(0, 6));
            const int wait = dice.Range(0, 90);
            for (int f = 0; f < wait; ++f) ads.h().Step();
        }
        for (const auto& [request, n] : calls) EXPECT_LE(n, 1) << "run " << run << " request " << request;
    }
    EXPECT_GT(granted, 0) << "the runs include videos watched to the end";
    EXPECT_GT(refused, 0) << "and videos skipped";
}

}  // namespace
