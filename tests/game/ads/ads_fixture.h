// A headless run with the desktop ad networks and the first scene's ad object, for the ad tests.
//
//   test::AdsRun run(test::AdsRun::Fill{.admob = false});
//   run.Start({1, 2, 3}, {1, 2, 3});
//   run.manager().ShowAd();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ads_module.h"
#include "engine/input/input.h"
#include "game/ads/ad_controller.h"
#include "game/ads/ad_manager.h"
#include "tests/support/harness.h"

namespace test {

// Which networks fill (each format alike); a viewer who watches every video, or skips each.
struct AdFill {
    bool admob = true, ironSource = true, facebook = true, veyra = true;
    bool watch = true;
    bool scriptedViewer = true;
};

class AdsRun {
public:
    using Fill = AdFill;
    explicit AdsRun(Fill fill = {}, uint64_t seed = 1);
    // Any environment file's text.
    explicit AdsRun(const std::string& environmentJson, uint64_t seed = 1, bool scriptedViewer = true);

    // Loads a scene with the ad object and lets the set-up's preloads answer.
    void Start(const std::vector<int>& interstitials, const std::vector<int>& videos, float settle = 1.5f);

    Harness& h() { return *harness_; }
    engine::ads::AdsModule& ads() { return *ads_; }
    game::AdManager& manager() { return *game::AdManager::Instance.Get(); }
    game::AdController& controller() { return *game::AdController::Instance.Get(); }
    engine::LogCapture& log() { return harness_->log(); }

    // Runs until the card is gone (a scripted viewer closes it).
    void UntilCardCloses(int maxFrames = 60 * 15);
    // The log's messages from `from` on.
    std::vector<std::string> LinesSince(size_t from) const;
    // True when `expected` appears in `lines` in this order (other lines may come between).
    static bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

private:
    std::unique_ptr<Harness> harness_;
    engine::InputSystem input_;
    std::unique_ptr<engine::InputModule> inputModule_;
    std::unique_ptr<engine::ads::AdsModule> ads_;
};

std::string FillEnvironment(const AdFill& fill);

}  // namespace test
