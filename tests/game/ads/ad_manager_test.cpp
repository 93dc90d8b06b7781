// AdManager: the start, the rotations and their spacing, the stored callback.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using engine::ads::Network;
using test::AdsRun;

// Runs the ad manager through simulated time and checks it by its log, its counters and the card a
// simulated network shows. Every case starts from a fresh AdsRun. The first test loads the Start
// scene; the others call Start with their own rotation lists, then ask for ads. Seconds pass
// between interstitial requests because the time of the last attempt decides whether the next one
// goes ahead.
TEST(AdManagerStart, TheFirstSceneCountsTheStartShowsItsOverlayAndHandsOverToTheMenu) {
    for (const int earlier : {0, 4}) {
        AdsRun run;
        if (earlier) run.h().prefs().SetInt("SessionCount", earlier);
        ASSERT_TRUE(run.h().LoadScene("Start")) << run.h().lastError();
        engine::GameObject* overlay = engine::World::Current().FindByPath("AdManager/LoadingPage");
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->activeSelf()) << "shown at creation";
        run.h().Step();
        EXPECT_EQ(run.h().prefs().GetInt("SessionCount"), earlier + 1);
        // The manager keeps the count it read before adding this start, so after 4 earlier
        // sessions the field and the log say 4 while the prefs already hold 5.
        EXPECT_EQ(run.manager().SessionCount, earlier);
        EXPECT_TRUE(run.log().Contains("--- Request AdWith Delay SessionCount=" + std::to_string(earlier)));
        // 2.9 s and then 0.2 s more bracket the three-second delay: no load before it, exactly one
        // after.
        run.h().Simulate(2.9f);
        EXPECT_EQ(run.log().Count("------- LoadFirst scene"), 0);
        EXPECT_TRUE(overlay->activeSelf());
        run.h().Simulate(0.2f);
        EXPECT_EQ(run.log().Count("------- LoadFirst scene"), 1);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Menu");
        EXPECT_FALSE(overlay->activeSelf()) << "hidden once build index 1 has loaded";
        EXPECT_TRUE(game::AdManager::Instance && game::AdController::Instance) << "the ad object persists";
        EXPECT_EQ(run.h().prefs().GetInt("SessionCount"), earlier + 1) << "one start, one count";
    }
}

TEST(AdManagerRotation, ThreeMissionEndsTakeTheDefaultRotationInTurnThenItStartsAgain) {
    AdsRun run;
    run.Start({1, 2, 3}, {1, 2, 3});
    std::vector<Network> shown;
    for (int end = 0; end < 4; ++end) {
        run.manager().ShowAd();
        ASSERT_TRUE(run.ads().card().showing) << "mission end " << end;
        shown.push_back(run.ads().card().network);
        run.UntilCardCloses();
        run.h().Simulate(31.0f);  // past the spacing; the closes' preloads answer meanwhile
    }
    EXPECT_EQ(shown, (std::vector<Network>{Network::AdMob, Network::IronSource, Network::Veyra, Network::AdMob}));
}

TEST(AdManagerRotation, InterstitialsKeepTheirSpacingAndOddListsAreSurvived) {
    struct Case {
        std::vector<int> rotation;
        float secondAfter;
        std::string secondLog;
        // The first request moves the index from 0 to 1. A request refused at 20 s leaves it at 1,
        // and one at 31 s moves it to 2. In {1, 5} the unknown 5 still uses up its turn, so the
        // index wraps to 0.
        int indexAfter;  // after both calls
    } cases[] = {
        {{1, 2, 3}, 20.0f, "------- Wait for addelay or Ads Not Activated", 1},
        {{1, 2, 3}, 31.0f, "----- Show IronSource interstitial Ad", 2},
        {{1, 5}, 31.0f, "----------- Ads Not Activated", 0},
        {{}, 31.0f, "------- Wait for addelay or Ads Not Activated", 0},
    };
    for (const Case& c : cases) {
        AdsRun run;
        run.Start(c.rotation, {1});
        run.manager().ShowAd();  // the first may show at once
        run.UntilCardCloses();
        run.h().Simulate(c.secondAfter);
        const float before = run.manager().LastAdShownTime;
        const size_t mark = run.log().Lines().size();
        run.manager().ShowAd();
        const auto lines = run.LinesSince(mark);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.secondLog) << c.secondAfter;
        EXPECT_EQ(run.manager().interstitialIndex(), c.indexAfter) << c.secondLog;
        // Searching for "Wait" separates the two refusals, since both texts contain "Ads Not
        // Activated". Only the waiting one leaves LastAdShownTime alone; the unknown network 5
        // restarts the spacing without showing a card.
        const bool counted = c.secondLog.find("Wait") == std::string::npos;
        EXPECT_EQ(run.manager().LastAdShownTime != before, counted) << "an attempt restarts the spacing";
        run.UntilCardCloses();
    }
}

TEST(AdManagerReward, TheCallbackHearsOnceAndAnEmptyRotationKeepsIt) {
    AdsRun empty;
    empty.Start({1}, {});
    int heard = 0;
    empty.manager().ShowRewardVideoWithCallback([&](bool) { ++heard; });
    EXPECT_FALSE(empty.ads().card().showing);
    EXPECT_TRUE(empty.manager().hasRewardCallback());
    // Called directly in place of a network's report, as no card opened to deliver one.
    empty.manager().VideoWatchedSuccessfully(true);
    empty.manager().VideoWatchedSuccessfully(true);
    EXPECT_EQ(heard, 1) << "once, then forgotten";
    empty.manager().VideoWatchedSuccessfully(false);
    EXPECT_EQ(heard, 1) << "with no callback stored nothing happens";
}

}  // namespace
