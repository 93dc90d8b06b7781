// Google AdMob on the desktop: one ad object per load, loaded once, shown once.
#include <string>

#include "engine/ads/detail/desktop_networks.h"

namespace engine::ads::detail {

namespace {

// Turns the simulator's load draws and card reports into AdMob's events. An ad object moves from
// Idle through Loading to Loaded, and to Shown once the card accepts it; a failed load returns it
// to Idle. Load draws the outcome at once but delivers it through the simulator's queue after the
// drawn latency, and Show passes guarded callbacks to the shared card. Every ad object holds a
// life token, and the events it has queued or given to the card are dropped once that token is
// gone.
const LoadFailure kNetworkError{2, "Network error"};
const LoadFailure kNoFill{3, "No fill"};
// What the game's rewarded ad unit pays, as the AdMob console sets it.
constexpr double kRewardAmount = 10.0;
constexpr const char* kRewardType = "coins";

// For example, kNoFill becomes "Error code 3: No fill".
std::string Message(const LoadFailure& f) { return "Error code " + std::to_string(f.code) + ": " + f.message; }

// Load and show bookkeeping shared by both formats; `Events` is the format's handler set.
template <class Base, Format kFormat>
class DesktopAdMobAd : public Base {
public:
    explicit DesktopAdMobAd(Simulator& sim) : sim_(sim) {}

    // Ignored while a load is running or an ad waits to be shown, so one object has at most one
    // ad. A shown or failed one may load again.
    void Load() override {
        if (state_ == State::Loading || state_ == State::Loaded) return;
        state_ = State::Loading;
        const auto outcome = sim_.DrawLoad(Network::AdMob, kFormat, kNetworkError, kNoFill);
        sim_.After(outcome.latency, [this, watch = AliveWatch(alive_), outcome] {
            if (watch.expired()) return;
            if (outcome.filled) {
                // The state changes before the event is raised, so a handler can call Show at
                // once. Nothing touches the object after the event, because the handler may
                // destroy it.
                state_ = State::Loaded;
                Raise(this->events.OnAdLoaded);
            } else {
                state_ = State::Idle;
                Raise(this->events.OnAdFailedToLoad, Message(outcome.failure));
            }
        });
    }
    bool IsLoaded() const override { return alive_ && state_ == State::Loaded; }

protected:
    enum class State { Idle, Loading, Loaded, Shown };
    // Hands the loaded ad to the card; false when it is not loaded or a card already shows.
    bool OpenCard(CardCallbacks callbacks) {
        // The card is asked only if the ad is loaded. A refusal leaves the state at Loaded, so the
        // same ad can be shown later.
        if (!IsLoaded() || !sim_.openCard(Network::AdMob, kFormat, std::move(callbacks))) return false;
        state_ = State::Shown;
        return true;
    }

    Simulator& sim_;
    AliveToken alive_ = NewAliveToken();
    State state_ = State::Idle;
};

class DesktopAdMobInterstitial final : public DesktopAdMobAd<AdMobInterstitialAd, Format::Interstitial> {
public:
    using DesktopAdMobAd::DesktopAdMobAd;

    void Show() override {
        OpenCard({.opened = Guard(alive_, [this] { Raise(events.OnAdOpening); }),
                  .clicked = Guard(alive_, [this] { Raise(events.OnAdLeavingApplication); }),
                  .videoCompleted = {},
                  .closed = Guard(alive_, [this](bool) { Raise(events.OnAdClosed); })});
    }
    void Destroy() override {
        // Expires every watch taken from the token: a pending load result or card event then does
        // nothing, even while the object itself still exists.
        alive_.reset();
        state_ = State::Idle;
    }
};

class DesktopAdMobRewarded final : public DesktopAdMobAd<AdMobRewardedAd, Format::Rewarded> {
public:
    using DesktopAdMobAd::DesktopAdMobAd;

    void Show() override {
        if (OpenCard({.opened = Guard(alive_, [this] { Raise(events.OnAdOpening); }),
                      .clicked = {},
                      .videoCompleted = Guard(alive_, [this] { Raise(events.OnUserEarnedReward, kRewardAmount, kRewardType); }),
                      .closed = Guard(alive_, [this](bool) { Raise(events.OnAdClosed); })}))
            return;
        // A refused card leaves the ad loaded, so IsLoaded still tells the two causes apart here.
        const std::string why = IsLoaded() ? "another ad is showing" : "the ad is not loaded";
        // Queued rather than raised here, so the caller's Show returns before its failure handler
        // runs.
        sim_.After(0.0, Guard(alive_, [this, why] { Raise(events.OnAdFailedToShow, why); }));
    }
};

class DesktopAdMob final : public AdMob {
public:
    explicit DesktopAdMob(Simulator& sim) : sim_(sim) {}
    // Completion comes from the simulator's next pass over due work, not from inside this call.
    void Initialize(std::function<void()> onComplete) override { sim_.After(0.0, std::move(onComplete)); }
    std::unique_ptr<AdMobInterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<DesktopAdMobInterstitial>(sim_);
    }
    std::unique_ptr<AdMobRewardedAd> CreateRewarded(const std::string&) override {
        return std::make_unique<DesktopAdMobRewarded>(sim_);
    }

private:
    Simulator& sim_;
};

}  // namespace

std::unique_ptr<AdMob> MakeDesktopAdMob(Simulator& sim) { return std::make_unique<DesktopAdMob>(sim); }

}  // namespace engine::ads::detail
