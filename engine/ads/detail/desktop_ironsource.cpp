// ironSource on the desktop: interstitials load when asked; rewarded videos load by themselves after
// the rewarded-video initialisation and again after every show or failure.
#include <algorithm>
#include <vector>

#include "engine/ads/detail/desktop_networks.h"

namespace engine::ads::detail {

namespace {

// Keeps one interstitial slot and one rewarded slot for the whole network and reports their
// changes to subscribed listeners. Each slot has a loading flag and a ready flag, which together
// prevent a second load while one is running or an ad is waiting. Load results arrive through the
// simulator's queue, while show events come from the card's callbacks. The interstitial slot waits
// for the game to call LoadInterstitial, whereas the rewarded slot drives itself in a loop of
// load, show, close and load.
const LoadFailure kNetworkError{520, "No internet connection"};
const LoadFailure kNoFill{509, "No ads to show"};
// Answers both kinds of refused show: no ad is ready, or the card did not open.
const IronSourceError kNotReady{509, "Show Fail - No ads to show"};
constexpr const char* kPlacement = "DefaultRewardedVideo";

// Removing a listener that is not in the list changes nothing.
template <class L>
void Remove(std::vector<L*>& list, L* listener) {
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}
// Null and repeated listeners are ignored, so an event reaches a listener once however often it
// subscribed.
template <class L>
void Add(std::vector<L*>& list, L* listener) {
    if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

class DesktopIronSource final : public IronSource {
public:
    explicit DesktopIronSource(Simulator& sim) : sim_(sim) {}

    // Interstitials only get permission to load here. A unit other than Interstitial starts the
    // rewarded loop, and the early return keeps repeated calls from starting it again.
    void Init(const std::string&, IronSourceAdUnit unit) override {
        if (unit == IronSourceAdUnit::Interstitial) {
            interstitialInit_ = true;
            return;
        }
        if (rewardedInit_) return;
        rewardedInit_ = true;
        LoadRewarded();
    }

    void LoadInterstitial() override {
        // Without the interstitial Init the request is dropped with no event, as it is while a
        // load runs or an ad is ready.
        if (!interstitialInit_ || interstitialLoading_ || interstitialReady_) return;
        interstitialLoading_ = true;
        const auto o = sim_.DrawLoad(Network::IronSource, Format::Interstitial, kNetworkError, kNoFill);
        sim_.After(o.latency, [this, o] {
            // Both flags are settled before listeners run, so one that hears of a failure can call
            // LoadInterstitial straight away and one that hears of success can show.
            interstitialLoading_ = false;
            interstitialReady_ = o.filled;
            if (o.filled)
                ToInterstitial([](auto* l) { l->InterstitialAdReadyEvent(); });
            else
                ToInterstitial([e = IronSourceError{o.failure.code, o.failure.message}](auto* l) {
                    l->InterstitialAdLoadFailedEvent(e);
                });
        });
    }
    bool IsInterstitialReady() const override { return interstitialReady_; }

    void ShowInterstitial() override {
        // The card is asked only when an ad is ready. If it refuses, the ready flag stays set and
        // the ad can be shown later.
        if (!interstitialReady_ ||
            !sim_.openCard(Network::IronSource, Format::Interstitial,
                           {.opened = [this] { ToInterstitial([](auto* l) {
                                                   // Each listener gets both events in turn before the
                                                   // next listener gets its first.
                                                   l->InterstitialAdOpenedEvent();
                                                   l->InterstitialAdShowSucceededEvent();
                                               }); },
                            .clicked = [this] { ToInterstitial([](auto* l) { l->InterstitialAdClickedEvent(); }); },
                            .videoCompleted = {},
                            .closed = [this](bool) { ToInterstitial([](auto* l) { l->InterstitialAdClosedEvent(); }); }})) {
            // Queued, so a listener does not hear of the failure while still inside its own call
            // to ShowInterstitial.
            sim_.After(0.0, [this] { ToInterstitial([](auto* l) { l->InterstitialAdShowFailedEvent(kNotReady); }); });
            return;
        }
        interstitialReady_ = false;
    }

    bool IsRewardedVideoAvailable() const override { return rewardedAvailable_; }

    void ShowRewardedVideo() override {
        if (!rewardedAvailable_ ||
            !sim_.openCard(Network::IronSource, Format::Rewarded,
                           {.opened = [this] { ToRewarded([](auto* l) {
                                                   l->RewardedVideoAdOpenedEvent();
                                                   l->RewardedVideoAdStartedEvent();
                                               }); },
                            .clicked = [this] { ToRewarded([](auto* l) { l->RewardedVideoAdClickedEvent(kPlacement); }); },
                            .videoCompleted = [this] { ToRewarded([](auto* l) {
                                                           // The reward depends on the countdown running out; a
                                                           // skipped video reaches the closed callback without
                                                           // it.
                                                           l->RewardedVideoAdEndedEvent();
                                                           l->RewardedVideoAdRewardedEvent(kPlacement);
                                                       }); },
                            .closed = [this](bool) {
                                // The close is announced before the next load starts, so listeners
                                // hear it ahead of any new availability.
                                ToRewarded([](auto* l) { l->RewardedVideoAdClosedEvent(); });
                                LoadRewarded();
                            }})) {
            sim_.After(0.0, [this] { ToRewarded([](auto* l) { l->RewardedVideoAdShowFailedEvent(kNotReady); }); });
            return;
        }
        // Has to happen before the card closes: LoadRewarded returns at once while the slot is
        // still marked available, and the loop would stop there.
        SetAvailable(false);
    }

    void OnApplicationPause(bool paused) override { paused_ = paused; }
    void ValidateIntegration() override {}

    void Subscribe(IronSourceInterstitialListener* l) override { Add(interstitialListeners_, l); }
    void Subscribe(IronSourceRewardedVideoListener* l) override { Add(rewardedListeners_, l); }
    void Unsubscribe(IronSourceInterstitialListener* l) override { Remove(interstitialListeners_, l); }
    void Unsubscribe(IronSourceRewardedVideoListener* l) override { Remove(rewardedListeners_, l); }

private:
    // A failed load raises no listener event; it is retried after kAutoReloadSeconds. A load with
    // 2 s of latency that fails at 12 s on the simulator's clock is drawn again at about 17 s, and
    // so on until one fills.
    void LoadRewarded() {
        if (rewardedLoading_ || rewardedAvailable_) return;
        rewardedLoading_ = true;
        const auto o = sim_.DrawLoad(Network::IronSource, Format::Rewarded, kNetworkError, kNoFill);
        sim_.After(o.latency, [this, o] {
            rewardedLoading_ = false;
            if (o.filled)
                SetAvailable(true);
            else
                sim_.After(kAutoReloadSeconds, [this] { LoadRewarded(); });
        });
    }
    void SetAvailable(bool available) {
        // Listeners hear of changes only: a failed retry leaves the flag false and stays silent.
        if (rewardedAvailable_ == available) return;
        rewardedAvailable_ = available;
        ToRewarded([available](auto* l) { l->RewardedVideoAvailabilityChangedEvent(available); });
    }
    // Each listener subscribed when the event is raised; one removed by a handler hears no more.
    template <class F>
    void ToInterstitial(F f) {
        // Iterates over a copy because a handler may subscribe or unsubscribe, which would
        // invalidate iterators into the live list. A listener added meanwhile starts with the next
        // event.
        const auto listeners = interstitialListeners_;
        for (auto* l : listeners)
            if (std::find(interstitialListeners_.begin(), interstitialListeners_.end(), l) != interstitialListeners_.end()) f(l);
    }
    template <class F>
    void ToRewarded(F f) {
        const auto listeners = rewardedListeners_;
        for (auto* l : listeners)
            if (std::find(rewardedListeners_.begin(), rewardedListeners_.end(), l) != rewardedListeners_.end()) f(l);
    }

    // Queued work and card callbacks hold a plain `this`, without a life token, so this object
    // must outlive their last run.
    Simulator& sim_;
    // Borrowed pointers: a listener has to unsubscribe before it is destroyed.
    std::vector<IronSourceInterstitialListener*> interstitialListeners_;
    std::vector<IronSourceRewardedVideoListener*> rewardedListeners_;
    bool interstitialInit_ = false, rewardedInit_ = false;
    bool interstitialLoading_ = false, interstitialReady_ = false;
    bool rewardedLoading_ = false, rewardedAvailable_ = false;
    bool paused_ = false;
};

}  // namespace

std::unique_ptr<IronSource> MakeDesktopIronSource(Simulator& sim) { return std::make_unique<DesktopIronSource>(sim); }

}  // namespace engine::ads::detail
