// Veyra Ads on the desktop: once initialised it loads the account's two placements by itself, the
// default one (interstitials) and the rewarded one, and loads each again after it was shown or
// failed to load.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/ads/detail/desktop_networks.h"

namespace engine::ads::detail {

namespace {

// Runs a separate load loop for each of two placements and tells the listeners how each step went.
// Initialize starts both loops; a filled load marks its placement ready, and Show spends that mark
// when the card opens. The card's close then reports the result and starts the next load, while a
// failed load waits and draws again. Results travel through the simulator's queue, so listeners
// are called from its clock and from the card's callbacks.
const LoadFailure kNetworkError{1, "Veyra Ads: the network cannot be reached"};
const LoadFailure kNoFill{2, "Veyra Ads: no fill"};

class DesktopVeyra final : public VeyraAds {
public:
    explicit DesktopVeyra(Simulator& sim) : sim_(sim) {}

    void AddListener(VeyraListener* l) override {
        if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
    }
    void RemoveListener(VeyraListener* l) override {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
    }

    void Initialize(const std::string&, bool) override {
        // A second call would start a second loop for each placement, since LoadPlacement does not
        // check for a load already running.
        if (initialized_) return;
        initialized_ = true;
        for (const char* p : {kDefaultPlacement, kRewardedPlacement}) LoadPlacement(p);
    }
    bool IsInitialized() const override { return initialized_; }
    // An unknown placement has no entry and counts as not ready; find is used so that asking does
    // not create one.
    bool IsReady(const std::string& placement) const override {
        const auto it = ready_.find(placement);
        return initialized_ && it != ready_.end() && it->second;
    }

    void Show(const std::string& placement) override {
        if (!IsReady(placement)) {
            sim_.After(0.0, [this, placement] {
                // Every listener gets the error before any gets the Failed finish. Both are
                // queued, so they come after Show has returned.
                ToListeners([&](VeyraListener* l) { l->OnVeyraAdsDidError("placement " + placement + " is not ready"); });
                ToListeners([&](VeyraListener* l) { l->OnVeyraAdsDidFinish(placement, VeyraShowResult::Failed); });
            });
            return;
        }
        const Format format = placement == kDefaultPlacement ? Format::Interstitial : Format::Rewarded;
        CardCallbacks c{
            .opened = [this, placement] { ToListeners([&](VeyraListener* l) { l->OnVeyraAdsDidStart(placement); }); },
            .clicked = {},
            .videoCompleted = {},
            .closed = [this, placement, format](bool completed) {
                // An interstitial has no video to complete, so its close counts as Finished
                // whatever the flag says. A rewarded placement gives Finished for true and Skipped
                // for false.
                const VeyraShowResult result = format == Format::Interstitial || completed ? VeyraShowResult::Finished
                                                                                           : VeyraShowResult::Skipped;
                ToListeners([&](VeyraListener* l) { l->OnVeyraAdsDidFinish(placement, result); });
                // After the finish event, so listeners learn the result before the placement can
                // become ready again.
                LoadPlacement(placement);
            }};
        // The mark is cleared only if the card opened; otherwise the placement keeps its loaded
        // ad.
        if (sim_.openCard(Network::Veyra, format, std::move(c))) ready_[placement] = false;
    }

private:
    void LoadPlacement(const std::string& placement) {
        // Any name other than the default placement is loaded as a rewarded video; Show makes the
        // same choice.
        const Format format = placement == kDefaultPlacement ? Format::Interstitial : Format::Rewarded;
        const auto o = sim_.DrawLoad(Network::Veyra, format, kNetworkError, kNoFill);
        sim_.After(o.latency, [this, placement, o] {
            if (o.filled) {
                // Set before the event, so a listener may call Show from its ready handler.
                ready_[placement] = true;
                ToListeners([&](VeyraListener* l) { l->OnVeyraAdsReady(placement); });
                return;
            }
            ToListeners([&](VeyraListener* l) { l->OnVeyraAdsDidError(o.failure.message); });
            // With the 5 s delay, a load that fails at 11.5 s on the simulator's clock is drawn
            // again at about 16.5 s. The loop has no limit on attempts.
            sim_.After(kAutoReloadSeconds, [this, placement] { LoadPlacement(placement); });
        });
    }
    template <class F>
    void ToListeners(F f) {
        // The copy keeps the iteration valid when a handler adds or removes listeners; the lookup
        // in the live list skips those removed meanwhile.
        const auto listeners = listeners_;
        for (VeyraListener* l : listeners)
            if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(l);
    }

    Simulator& sim_;
    std::vector<VeyraListener*> listeners_;
    std::map<std::string, bool> ready_;
    bool initialized_ = false;
};

}  // namespace

std::unique_ptr<VeyraAds> MakeDesktopVeyra(Simulator& sim) { return std::make_unique<DesktopVeyra>(sim); }

}  // namespace engine::ads::detail
