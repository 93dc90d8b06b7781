// The ad tests' run.
#include "tests/game/ads/ads_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/register_types.h"

namespace test {

// Builds a headless engine with simulated ad networks and gives tests short ways to drive it and
// read its log. The fill flags become environment JSON, so both constructors end in the one that
// parses text and adds the input and ads modules before a scene loads. Start then loads an ad
// object carrying the rotation lists. A scene with that object must be loaded before manager() or
// controller() is used, as both dereference its instance.
std::string FillEnvironment(const AdFill& f) {
    const auto net = [&](const char* name, bool fills) {
        const std::string fill = fills ? "1" : "0";
        const std::string format = "{\"fill\": " + fill + ", \"latency\": 0.5, \"watch\": " + (f.watch ? "1" : "0") + "}";
        return "\"" + std::string(name) + "\": {\"interstitial\": " + format + ", \"rewarded\": " + format + "}";
    };
    return "{\"networks\": {" + net("AdMob", f.admob) + ", " + net("ironSource", f.ironSource) + ", " +
           net("Facebook", f.facebook) + ", " + net("Veyra", f.veyra) + "}}";
}

AdsRun::AdsRun(Fill fill, uint64_t seed) : AdsRun(FillEnvironment(fill), seed, fill.scriptedViewer) {}

AdsRun::AdsRun(const std::string& environmentJson, uint64_t seed, bool scriptedViewer) {
    harness_ = std::make_unique<Harness>(HarnessOptions{.seed = seed, .registerTypes = [] { game::RegisterGameTypes(); }});
    engine::ads::AdsSettings settings;
    std::string error;
    // A constructor can't use ASSERT_TRUE, which returns a value, so a parse error is recorded and
    // construction goes on.
    if (!engine::ads::AdEnvironment::Parse(environmentJson, settings.environment, error)) ADD_FAILURE() << error;
    settings.seed = seed;
    settings.scriptedViewer = scriptedViewer;
    input_.SetScreenSize(1280, 720);
    inputModule_ = std::make_unique<engine::InputModule>(input_);
    ads_ = std::make_unique<engine::ads::AdsModule>(settings);
    harness_->engine().AddModule(inputModule_.get());
    harness_->engine().AddModule(ads_.get());
}

void AdsRun::Start(const std::vector<int>& interstitials, const std::vector<int>& videos, float settle) {
    const auto list = [](const std::vector<int>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
        return s + "]";
    };
    const std::string scene = R"({"objects": [{"name": "Ads", "components": [{"type": "DontDestroyOnLoad"},
        {"type": "AdController"}, {"type": "AdManager", "RotationAdsList": )" +
                              list(interstitials) + ", \"RotationVideoAdsList\": " + list(videos) + "}]}]}";
    ASSERT_TRUE(harness_->LoadSceneText(scene)) << harness_->lastError();
    // The default 1.5 s outlasts the 0.5 s latency that FillEnvironment writes.
    harness_->Simulate(settle);
}

void AdsRun::UntilCardCloses(int maxFrames) {
    harness_->StepUntil([&] { return !ads_->card().showing; }, maxFrames);
}

std::vector<std::string> AdsRun::LinesSince(size_t from) const {
    const auto all = harness_->log().Messages();
    // The clamp gives an empty list, not an iterator past the end, when `from` exceeds the log's
    // size.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

bool AdsRun::InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // Index of the next expected line: a, x, b against a, b takes it 0, 1, 1, 2.
    size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at]) ++at;
    return at == expected.size();
}

}  // namespace test
