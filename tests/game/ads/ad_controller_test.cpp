// AdController: the fallback chains when the chosen network has nothing, the bounded load-failure
// fallbacks, and the end of a rewarded video.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/game/ads/ads_fixture.h"

namespace {

using engine::ads::Network;
using test::AdsRun;

// Drives the ad controller through scripted runs and judges it by its log, the card on screen and
// the reward callback. Each run is built with a fill, saying which networks have an ad and whether
// videos are watched, and then started with one rotation for interstitials and one for videos. In
// the rotations 1 is AdMob, 2 ironSource, 3 Veyra Ads and 4 Facebook. Where a test cares about
// what one action logged, it marks the log's length first and reads only the lines after it, so
// that startup lines cannot satisfy the check.
TEST(AdControllerChains, ANetworkWithNothingReadyHandsTheShowDownTheChain) {
    struct Case {
        const char* what;
        // Networks not named in a row keep the fill's default, which is to have an ad: with only
        // .admob = false, ironSource is ready.
        AdsRun::Fill fill;
        std::vector<int> rotation;  // interstitials and videos alike
        bool rewarded;
        std::vector<std::string> log;  // in this order
        bool shows;
        // Read only when shows is true; in the rows that show nothing the value is a filler.
        Network by;
    } cases[] = {
        {"AdMob has none, ironSource shows", {.admob = false}, {1, 2}, false,
         {"------ ShowAdmobInterstitial", "------- Admob Interstitial not ready try for other interstitial",
          "--------- ShowOtherInterstitial Ad currentType=Admob",
          "------ Admob Interstitial not ready, Show IronSource Interstital"},
         true, Network::IronSource},
        {"ironSource has none, AdMob shows without a word", {.ironSource = false}, {2, 1}, false,
         {"------- Show IronSource Interstitial is Available=False",
          "------- Ironsource Interstitial not ready try for other interstitial",
          "--------- ShowOtherInterstitial Ad currentType=IronSource"},
         true, Network::AdMob},
        {"only Veyra Ads left", {.admob = false, .ironSource = false, .facebook = false}, {1, 2, 4, 3}, false,
         {"--------- ShowOtherInterstitial Ad currentType=Admob",
          "------ Admob Ironsource and Facebook Interstitial not ready, show Veyra Interstital"},
         true, Network::Veyra},
        {"Facebook after AdMob and ironSource", {.admob = false, .ironSource = false}, {1, 2, 4}, false,
         {"--------- ShowOtherInterstitial Ad currentType=Admob",
          "------ Admob and Ironsource Interstitial not ready, show Facebook Interstital"},
         true, Network::Facebook},
        {"rewarded: a ready network out of the rotation is skipped", {.admob = false}, {1}, true,
         {"--------- ShowOtherRewardAd currentType=Admob"}, false, Network::AdMob},
        {"nothing anywhere", {.admob = false, .ironSource = false, .facebook = false, .veyra = false}, {1, 2, 3, 4},
         false, {"--------- ShowOtherInterstitial Ad currentType=Admob", "------ Ads not ready to display"}, false,
         Network::AdMob},
        {"rewarded: AdMob has none, ironSource shows", {.admob = false}, {1, 2}, true,
         {"--------- Show Admob RewardedAd", "------- Admob Reward not ready try for other Reward",
          "--------- ShowOtherRewardAd currentType=Admob", "------ Admob Reward not ready, Show IronSource Reward"},
         true, Network::IronSource},
        {"rewarded: Facebook after AdMob and ironSource", {.admob = false, .ironSource = false}, {1, 2, 4}, true,
         {"--------- ShowOtherRewardAd currentType=Admob",
          "------ Admob and Ironsource Reward not ready, Show Facebook Reward"},
         true, Network::Facebook},
        {"rewarded: Veyra Ads last, silently", {.admob = false, .ironSource = false, .facebook = false}, {1, 3}, true,
         {"--------- ShowOtherRewardAd currentType=Admob"}, true, Network::Veyra},
    };
    for (const Case& c : cases) {
        AdsRun run(c.fill);
        run.Start(c.rotation, c.rotation, 8.0f);
        // Taken after Start, so the preload's own lines stay out of the comparison.
        const size_t mark = run.log().Lines().size();
        if (c.rewarded)
            run.manager().ShowRewardVideoWithCallback([](bool) {});
        else
            run.manager().ShowAd();
        const auto lines = run.LinesSince(mark);
        // Other lines may stand between the listed ones: the Veyra row leaves out the AdMob lines
        // that the first row spells out for the same failure.
        EXPECT_TRUE(AdsRun::InOrder(lines, c.log)) << c.what;
        // An assertion, because the checks below depend on whether a card is up; a failure ends
        // the test and the remaining rows do not run.
        ASSERT_EQ(run.ads().card().showing, c.shows) << c.what;
        if (c.shows) {
            EXPECT_EQ(run.ads().card().network, c.by) << c.what;
        }
        if (c.shows && c.by == Network::AdMob) {
            // Only the row where AdMob steps in for ironSource gets here. The order check would
            // let an extra line pass, so the count proves the silence: 3 listed lines plus 2 makes
            // exactly 5.
            EXPECT_EQ(lines.size(), c.log.size() + 2) << c.what << ": show, and the card's own line only";
        }
        if (!c.shows && c.rewarded) {
            // No video ran, so the callback has not been used up and the manager still holds it.
            EXPECT_TRUE(run.manager().hasRewardCallback()) << c.what;
        }
    }
}

// The counterpart of the skipped-network row above: being out of the rotation keeps ironSource out
// of the fallback chain, but a direct call to its show method still plays its video.
TEST(AdControllerChains, ANetworkOutOfTheRotationStillAnswersItsOwnShow) {
    AdsRun run({.admob = false});
    run.Start({1}, {1});
    // The precondition of the test: were ironSource enabled, the show below would prove nothing.
    ASSERT_FALSE(run.controller().IsEnableIronSourceReward);
    run.controller().ShowIronSourceRewardedVideo();
    EXPECT_TRUE(run.log().Contains("--------- ShowIronSourceRewarded video is available=True"));
    ASSERT_TRUE(run.ads().card().showing);
    EXPECT_EQ(run.ads().card().network, Network::IronSource);
}

// With no network able to fill, every request fails and passes to the next network in the
// rotation. The rotation's order decides who is asked first: {4, 1} asks Facebook, then AdMob, and
// stops at 2.
TEST(AdControllerLoads, AFailedPreloadAsksEachRequestableNetworkOnceThenStops) {
    struct Case {
        std::vector<int> rotation;
        std::vector<std::string> asked;
        int count;
    } cases[] = {
        {{1, 2, 4},
         {"-------- Request Admob Interstitial", "--------- Request IronSource Interstitial Ad",
          "--------- Request Facebook Interstitial"},
         3},
        {{1}, {"-------- Request Admob Interstitial"}, 1},
        {{4, 1}, {"--------- Request Facebook Interstitial", "-------- Request Admob Interstitial"}, 2},
    };
    for (const Case& c : cases) {
        AdsRun run({.admob = false, .ironSource = false, .facebook = false, .veyra = false});
        // The video rotation is empty, since only interstitial requests are under test.
        run.Start(c.rotation, {}, 5.0f);
        std::vector<std::string> asked;
        // Both words must appear, which leaves out other log messages about interstitials or
        // requests.
        for (const std::string& m : run.log().Messages())
            if (m.find("Request") != std::string::npos && m.find("Interstitial") != std::string::npos) asked.push_back(m);
        // Whole lists are compared, so a network asked twice, missed or asked out of turn fails
        // here.
        EXPECT_EQ(asked, c.asked);
        // The loop counter ends equal to the number of networks that can be asked, 3 for {1, 2,
        // 4}; that is where the fallback stops.
        EXPECT_EQ(run.controller().RequestInterstitialLoopCheckCount, c.count);
        EXPECT_EQ(run.controller().possibleInterstitialRequestTypeCount, c.count);
    }
}

TEST(AdControllerLoads, ALoadedAdMobAdIsNotAskedForAgain) {
    AdsRun run;
    run.Start({1}, {1});
    // Read after the first load, so any increase comes from the repeated request below. A request
    // that returns early must not use up one of the counted fallback attempts.
    const int count = run.controller().RequestInterstitialLoopCheckCount;
    run.controller().RequestAdmobInterstitial();
    EXPECT_TRUE(run.log().Contains("------ Admob Ad Ready Already(interstitial) so returning"));
    EXPECT_EQ(run.controller().RequestInterstitialLoopCheckCount, count);
}

TEST(AdControllerRewards, AVideoReportsWhetherItWasWatchedThenPreloadsTheNext) {
    struct Case {
        std::vector<int> rotation;
        bool watch;
        bool reported;
        // The line the network logs on closing; it also labels the row in failure messages.
        const char* close;
    } cases[] = {
        {{1}, true, true, "--------- HandleRewardedAdClosed event received"},
        {{1}, false, false, "--------- HandleRewardedAdClosed event received"},
        {{2}, true, true, "--------- IronSource Rewarded video closed event"},
        {{2}, false, false, "--------- IronSource Rewarded video closed event"},
        {{4}, true, true, "-------FB Rewarded video ad did close."},
        {{4}, false, false, "-------FB Rewarded video ad did close."},
    };
    for (const Case& c : cases) {
        AdsRun run({.watch = c.watch});
        run.Start({1}, c.rotation, 2.0f);
        // A list rather than a flag, so that a second report would show, and a reported false
        // differs from no report at all.
        std::vector<bool> heard;
        run.manager().ShowRewardVideoWithCallback([&](bool r) { heard.push_back(r); });
        ASSERT_TRUE(run.ads().card().showing);
        const size_t mark = run.log().Lines().size();
        run.UntilCardCloses();
        EXPECT_EQ(heard, std::vector<bool>{c.reported}) << c.close;
        // The order matters: the closing line comes first, and the request for the next video
        // follows it.
        EXPECT_TRUE(AdsRun::InOrder(run.LinesSince(mark), {c.close, "Reward ad request 111"})) << c.close;
    }
}

// The exception thrown by the callback is logged by the adapter instead of reaching the test, and
// the request that normally follows a closed video is not made.
TEST(AdControllerRewards, AThrowingCallbackIsCaughtAndSkipsThePreload) {
    AdsRun run;
    run.Start({1}, {1});
    run.manager().ShowRewardVideoWithCallback([](bool) { throw std::runtime_error("callback broke"); });
    const size_t mark = run.log().Lines().size();
    run.UntilCardCloses();
    const auto lines = run.LinesSince(mark);
    EXPECT_TRUE(AdsRun::InOrder(lines, {"--------- HandleRewardedAdClosed event received",
                                        "------- Admob Exception e=callback broke"}));
    // With a single line in the list this simply asks whether the line occurs after the mark.
    EXPECT_FALSE(AdsRun::InOrder(lines, {"Reward ad request 111"}));
    // The adapter stays usable.
    run.h().Simulate(1.0f);
    // The preload was skipped above, so the next video has to be requested by hand before it can
    // be shown.
    run.manager().RequestRewardVideo();
    run.h().Simulate(1.0f);
    bool heard = false;
    run.manager().ShowRewardVideoWithCallback([&](bool r) { heard = r; });
    run.UntilCardCloses();
    EXPECT_TRUE(heard);
}

// Veyra Ads differs from the other networks in two ways: a skipped video reports nothing rather
// than false, and the next request waits for the following update instead of being made on
// closing.
TEST(AdControllerRewards, VeyraAdsReportsAFinishAtOnceAndPreloadsOnTheNextFrame) {
    for (const bool watch : {true, false}) {
        AdsRun run({.watch = watch});
        run.Start({3}, {3});
        std::vector<bool> heard;
        run.manager().ShowRewardVideoWithCallback([&](bool r) { heard.push_back(r); });
        ASSERT_EQ(run.ads().card().network, Network::Veyra);
        run.UntilCardCloses();
        EXPECT_EQ(heard, watch ? std::vector<bool>{true} : std::vector<bool>{}) << "skipped: nothing reported";
        // Counted three times around two steps: 0 when the card has just closed, 1 after the next
        // frame, and still 1 a frame later, so the pending request is made once and not repeated
        // on each update.
        EXPECT_EQ(run.log().Count("---------- Requesting reward video again from update"), 0);
        run.h().Step();
        EXPECT_EQ(run.log().Count("---------- Requesting reward video again from update"), 1);
        run.h().Step();
        EXPECT_EQ(run.log().Count("---------- Requesting reward video again from update"), 1) << "one frame only";
    }
}

}  // namespace
