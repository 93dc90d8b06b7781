// The desktop ad networks: environment files, loads by their rules, the card that holds the game,
// and runs that repeat by seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ads/ads_module.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "tests/support/harness.h"

namespace {

using namespace engine::ads;

// Counts the game's frames and the application-pause hooks it hears.
class Watcher : public engine::Behaviour {
    CS_TYPE(Watcher)
public:
    // Goes up once for each game frame that reaches this object, so an unchanged count proves that
    // the game stood still.
    int updates = 0;
    std::vector<bool> pauses;
    void Update() override { ++updates; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};
CS_DEFINE_TYPE(Watcher, engine::Behaviour)
void Watcher::Reflect(engine::TypeBuilder<Watcher>&) {}

// Parses an environment that the test expects to be good. The check is an EXPECT because gtest's
// fatal checks need a void function: a bad text is recorded as a failure, and the caller goes on
// with whatever env then holds.
AdEnvironment Env(const std::string& json) {
    AdEnvironment env;
    std::string error;
    EXPECT_TRUE(AdEnvironment::Parse(json, env, error)) << error;
    return env;
}

TEST(AdEnvironmentFile, BadFilesNameTheFieldAndWhatWasExpected) {
    // Each entry breaks one rule, among them a fill above 1, a latency range running backwards
    // from 2 to 1 (blamed on its second bound), a number where a boolean belongs, a failure with a
    // message but no code, and a key that is not known.
    const struct {
        const char* json;
        const char* mentions;
    } cases[] = {
        {"[1]", "the file"},
        {"{\"networks\": {\"MoPub\": {}}}", "networks.MoPub"},
        {"{\"networks\": {\"AdMob\": {\"interstitial\": {\"fill\": 1.5}}}}", "networks.AdMob.interstitial.fill"},
        {"{\"networks\": {\"AdMob\": {\"rewarded\": {\"latency\": [2, 1]}}}}", "networks.AdMob.rewarded.latency[1]"},
        {"{\"networks\": {\"Veyra\": {\"reachable\": 1}}}", "networks.Veyra.reachable"},
        {"{\"networks\": {\"Facebook\": {\"interstitial\": {\"failures\": [{\"message\": \"x\"}]}}}}",
         "failures[0]"},
        {"{\"card\": {\"videoLength\": -1}}", "card.videoLength"},
        {"{\"cards\": {}}", "cards"},
    };
    for (const auto& c : cases) {
        AdEnvironment env;
        std::string error;
        EXPECT_FALSE(AdEnvironment::Parse(c.json, env, error)) << c.json;
        // Only a part of the message is compared: the path of the field must be in it, while the
        // wording around it may change.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(AdEnvironmentFile, TheReadyMadeFilesReadAndSayWhatTheyAre) {
    const std::map<std::string, std::string> names = {{"all-fill.json", "all fill"},
                                                      {"no-fill.json", "no fill anywhere"},
                                                      {"admob-never-fills.json", "AdMob never fills"},
                                                      {"flaky.json", "flaky"},
                                                      {"offline.json", "offline"}};
    for (const auto& [file, name] : names) {
        std::ifstream in(test::BuildContentDir() / "ads" / file);
        ASSERT_TRUE(in) << file;
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(Env(s.str()).name, name);
    }
    // Only AdMob is named here, so Veyra shows what a network gets when the environment says
    // nothing of it.
    const AdEnvironment offline = Env(R"({"networks": {"AdMob": {"reachable": false}}})");
    EXPECT_FALSE(offline.Of(Network::AdMob).reachable);
    EXPECT_TRUE(offline.Of(Network::Veyra).reachable) << "networks left out fill";
}

// A headless game with input and the ads module between input and the rest.
class AdsRun : public ::testing::Test {
protected:
    // The Watcher type is registered through the harness options, before the scene text below asks
    // for it by name. With scriptedViewer off nobody answers the card but the test itself, through
    // the back key or the Press calls.
    explicit AdsRun(const std::string& env = "{}", uint64_t seed = 7)
        : h({.registerTypes = [] { engine::RegisterType<Watcher>(); }}), inputModule(input),
          ads({.environment = Env(env), .seed = seed, .scriptedViewer = false}) {
        input.SetScreenSize(1280, 720);
        // The order of these two calls puts input ahead of the ads module, which takes the back
        // key while a card is up.
        h.engine().AddModule(&inputModule);
        h.engine().AddModule(&ads);
        EXPECT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "W", "components": [{"type": "Watcher"}]}]})"));
        watcher = engine::GameObject::Find("W")->GetComponent<Watcher>();
    }
    // Hands the caller an ad that is ready to show. It runs a second of game frames on the way, so
    // a test must read the watcher's count after this call, not before it.
    std::unique_ptr<AdMobInterstitialAd> LoadedInterstitial() {
        auto ad = ads.networks().admob().CreateInterstitial("unit");
        ad->Load();
        h.Simulate(1.0f);
        EXPECT_TRUE(ad->IsLoaded());
        return ad;
    }
    // One frame runs between press and release, so that frame sees the key go down. The release is
    // only handed in here and belongs to whichever frame the test steps next.
    void Back() {
        input.KeyEvent("Escape", true);
        h.Step();
        input.KeyEvent("Escape", false);
    }

    // Members are built in the order of declaration: input must stay above inputModule, which is
    // constructed from it.
    test::Harness h;
    engine::InputSystem input;
    engine::InputModule inputModule;
    AdsModule ads;
    Watcher* watcher = nullptr;
};

// Runs a load that fills, one that fails with the code and message listed in the file, and one on
// an unreachable network, which reports code 2 although its environment lists no failures.
TEST(DesktopNetworks, LoadsAnswerAfterTheirLatencyWithTheFilesFillAndCodes) {
    struct Case {
        const char* env;
        bool filled;
        const char* message;
    } cases[] = {
        {R"({"networks": {"AdMob": {"interstitial": {"fill": 1, "latency": 0.5}}}})", true, ""},
        {R"({"networks": {"AdMob": {"interstitial": {"fill": 0, "latency": 0.5,
             "failures": [{"code": 3, "message": "No fill"}]}}}})", false, "Error code 3: No fill"},
        {R"({"networks": {"AdMob": {"reachable": false, "interstitial": {"latency": 0.5}}}})", false,
         "Error code 2: Network error"},
    };
    for (const Case& c : cases) {
        // A new harness and module for each case, so that neither the clock nor the random draws
        // of one case reach the next.
        test::Harness local;
        AdsModule own({.environment = Env(c.env), .seed = 1, .scriptedViewer = true});
        local.engine().AddModule(&own);
        auto ad = own.networks().admob().CreateInterstitial("unit");
        int loaded = 0;
        std::vector<std::string> failures;
        // Both handlers are in place before Load, so no answer can be missed, and both count, so a
        // second answer would show too.
        ad->events.OnAdLoaded = [&] { ++loaded; };
        ad->events.OnAdFailedToLoad = [&](const std::string& m) { failures.push_back(m); };
        ad->Load();
        local.Simulate(0.45f);
        EXPECT_EQ(loaded + failures.size(), 0u) << c.env << ": nothing before the latency";
        // The latency is 0.5 s: the first wait ends at 0.45 s, short of it, and this one at 0.55
        // s, just past it.
        local.Simulate(0.1f);
        EXPECT_EQ(loaded, c.filled ? 1 : 0) << c.env;
        EXPECT_EQ(failures, c.filled ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(ad->IsLoaded(), c.filled);
    }
}

// Covers the ways of leaving while an answer is still due. No frame runs between the loads and the
// partings, so each answer is pending when its hearer goes.
TEST(DesktopNetworks, AnAdObjectGoneHearsNothingAndAListenerRemovedHearsNothing) {
    test::Harness h;
    AdsModule ads({.environment = Env("{}"), .seed = 1, .scriptedViewer = true});
    h.engine().AddModule(&ads);
    int heard = 0;
    auto ad = ads.networks().audienceNetwork().CreateRewardedVideo("placement");
    ad->events.loaded = [&] { ++heard; };
    ad->Load();
    // Disposed but still held by the pointer, whereas the AdMob ad below is destroyed outright;
    // neither may call its handler afterwards.
    ad->Dispose();
    auto admob = ads.networks().admob().CreateRewarded("unit");
    admob->events.OnAdLoaded = [&] { ++heard; };
    admob->Load();
    admob.reset();

    struct Listener : VeyraListener {
        int ready = 0;
        void OnVeyraAdsReady(const std::string&) override { ++ready; }
        void OnVeyraAdsDidError(const std::string&) override {}
        void OnVeyraAdsDidStart(const std::string&) override {}
        void OnVeyraAdsDidFinish(const std::string&, VeyraShowResult) override {}
    } kept, removed;
    ads.networks().veyra().AddListener(&kept);
    ads.networks().veyra().AddListener(&removed);
    ads.networks().veyra().AddListener(&kept);  // twice is once
    ads.networks().veyra().Initialize("game", false);
    // Removed after Initialize but before a frame has run: the listener was there when the request
    // was made and must still hear nothing.
    ads.networks().veyra().RemoveListener(&removed);
    h.Simulate(1.0f);
    EXPECT_EQ(heard, 0);
    // Had the second AddListener counted, the two placements would have made 4 calls instead of 2.
    EXPECT_EQ(kept.ready, 2) << "the default and the rewarded placement, each heard once";
    EXPECT_EQ(removed.ready, 0);
    EXPECT_TRUE(ads.networks().veyra().IsReady());
    EXPECT_TRUE(ads.networks().veyra().IsReady(VeyraAds::kRewardedPlacement));
}

// Follows one interstitial from show to close. Volume, game time, frame count, pause hooks and ad
// events are each compared with their state before the show, so anything the card fails to hold or
// give back is noticed.
TEST_F(AdsRun, TheCardHoldsTheGameSilencesItAndGivesTheBackKeyToTheAd) {
    auto ad = LoadedInterstitial();
    std::vector<std::string> events;
    ad->events.OnAdOpening = [&] { events.push_back("opening"); };
    ad->events.OnAdClosed = [&] { events.push_back("closed"); };
    // A volume that is neither silent nor full, so the check after closing can tell a restored
    // value from a mere unmute to 1.
    engine::AudioSystem::SetMasterVolume(0.4f);
    const int updatesBefore = watcher->updates;
    const double timeBefore = engine::Time::timeAsDouble();

    ad->Show();
    EXPECT_TRUE(ads.card().showing);
    // Checked before any frame has run: the sound must stop within Show itself, while the pause
    // hook and the opening event are looked at only after frames have passed.
    EXPECT_EQ(engine::AudioSystem::masterVolume(), 0.0f) << "silent from the show on";
    h.Simulate(2.0f);
    EXPECT_EQ(watcher->updates, updatesBefore) << "no game frame runs under the card";
    // Exact equality is meant, as game time must not move at all. The card needs time of its own,
    // since its close button comes up during these held frames.
    EXPECT_EQ(engine::Time::timeAsDouble(), timeBefore);
    EXPECT_EQ(watcher->pauses, std::vector<bool>{true});
    EXPECT_EQ(events, std::vector<std::string>{"opening"});

    Back();  // the close button is not up yet: the back key does nothing
    EXPECT_TRUE(ads.card().showing);
    // After 2 s and one frame the back key still left the card up; 1.2 s later the button must be
    // there. A change to the delay before closing has to keep within these two points or move
    // them.
    h.Simulate(1.2f);
    ASSERT_TRUE(ads.card().closeShown);
    Back();
    EXPECT_FALSE(ads.card().showing);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
    EXPECT_EQ(watcher->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(engine::AudioSystem::masterVolume(), 0.4f) << "the volume the game had";
    EXPECT_EQ(watcher->updates, updatesBefore) << "the frame of the back key stays the card's";
    h.Step();
    EXPECT_EQ(watcher->updates, updatesBefore + 1);
    EXPECT_FALSE(ad->IsLoaded()) << "an ad shows once";
}

// Plays the same video twice, first to its end and then skipped, with a fresh ad each time because
// an ad shows only once.
TEST_F(AdsRun, ARewardedVideoPaysAtItsEndAndASkipForfeitsIt) {
    for (const bool skip : {false, true}) {
        auto ad = ads.networks().admob().CreateRewarded("unit");
        std::vector<std::string> events;
        ad->events.OnUserEarnedReward = [&](double, const std::string& type) { events.push_back("reward " + type); };
        ad->events.OnAdClosed = [&] { events.push_back("closed"); };
        ad->Load();
        h.Simulate(1.0f);
        ad->Show();
        h.Simulate(2.1f);  // the first held frame opens the card; two seconds of video follow
        // Two seconds have run and 3 are left, so the default video lasts about five; the 3.1 s
        // further down carry it past its end.
        EXPECT_EQ(ads.card().countdown, 3);
        EXPECT_FALSE(ads.PressClose()) << "no close while the video runs";
        if (skip) {
            EXPECT_TRUE(ads.PressSkip());
            // The list must hold "closed" alone: the skip earns nothing, and the closing is
            // reported within PressSkip, with no frame stepped in between.
            EXPECT_EQ(events, std::vector<std::string>{"closed"});
            continue;
        }
        h.Simulate(3.1f);
        EXPECT_TRUE(ads.card().videoDone);
        EXPECT_FALSE(ads.PressSkip()) << "nothing to skip once it has run";
        EXPECT_TRUE(ads.PressClose());
        // This fixes the order, reward before closed. It does not tell whether the reward came
        // when the video ended or when the card was closed.
        EXPECT_EQ(events, (std::vector<std::string>{"reward coins", "closed"}));
    }
}

// Writes each run as a string of letters, L for loaded, F for failed, R for reward and C for
// closed, so that two whole runs compare as one value.
TEST(DesktopNetworks, AHeadlessViewerFollowsTheFileAndTheSameSeedRepeatsTheRun) {
    const auto run = [](uint64_t seed) {
        // The seed goes to the harness and to the ads module alike, and both are new on each call,
        // so nothing but the seed can make two runs differ.
        test::Harness h({.seed = seed});
        std::ifstream in(test::BuildContentDir() / "ads" / "flaky.json");
        std::stringstream s;
        s << in.rdbuf();
        AdsModule ads({.environment = Env(s.str()), .seed = seed, .scriptedViewer = true});
        h.engine().AddModule(&ads);
        std::string trace;
        for (int i = 0; i < 40; ++i) {
            auto ad = ads.networks().admob().CreateRewarded("unit");
            ad->events.OnAdLoaded = [&] { trace += "L"; };
            ad->events.OnAdFailedToLoad = [&](const std::string& m) { trace += "F(" + m + ")"; };
            ad->events.OnUserEarnedReward = [&](double, const std::string&) { trace += "R"; };
            ad->events.OnAdClosed = [&] { trace += "C"; };
            ad->Load();
            h.Simulate(4.5f);
            // A round whose load failed has nothing to show. Its ad ends with the loop body, so it
            // cannot write into a later round.
            if (!ad->IsLoaded()) continue;
            ad->Show();
            // No button is pressed here: the scripted viewer has to close the card, either after
            // watching or by skipping.
            h.StepUntil([&] { return !ads.card().showing; }, 60 * 10);
        }
        return trace;
    };
    const std::string first = run(11);
    EXPECT_EQ(first, run(11));
    // Without this check a module that ignored its seed would pass the one above.
    EXPECT_NE(first, run(12));
    EXPECT_NE(first.find("LRC"), std::string::npos) << "watched to the end: " << first;
    // "LC" cannot be found inside "LRC", as the R stands between, so this takes a round that
    // closed without a reward.
    EXPECT_NE(first.find("LC"), std::string::npos) << "skipped: " << first;
    EXPECT_NE(first.find("F("), std::string::npos) << "failed loads: " << first;
}

}  // namespace
