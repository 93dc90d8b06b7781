// Audience Network on the desktop: one ad object per load; its screen reports the close, then the
// end of its activity. A rewarded video watched to its end is validated by the (simulated) server
// before the close.
#include <string>

#include "engine/ads/detail/desktop_networks.h"

namespace engine::ads::detail {

namespace {

const LoadFailure kNetworkError{1000, "Network Error"};
const LoadFailure kNoFill{1001, "No Fill"};

class DesktopFacebookAd final : public FacebookAd {
public:
    DesktopFacebookAd(Simulator& sim, Format format) : sim_(sim), format_(format) {}

    void Load() override {
        if (!alive_ || loading_ || loaded_) return;
        loading_ = true;
        const auto o = sim_.DrawLoad(Network::Facebook, format_, kNetworkError, kNoFill);
        sim_.After(o.latency, Guard(alive_, [this, o] {
            loading_ = false;
            loaded_ = o.filled;
            if (o.filled)
                Raise(events.loaded);
            else
                Raise(events.failedWithError, std::to_string(o.failure.code) + ": " + o.failure.message);
        }));
    }

    void Show() override {
        if (!alive_ || !loaded_) return;
        const bool rewarded = format_ == Format::Rewarded;
        CardCallbacks c{.opened = Guard(alive_, [this] { Raise(events.willLogImpression); }),
                        .clicked = Guard(alive_, [this] { Raise(events.clicked); }),
                        .videoCompleted = {},
                        .closed = Guard(alive_, [this, rewarded](bool completed) {
                            if (rewarded)
                                Raise(completed ? events.rewardValidatedByServer : events.rewardNotValidated);
                            // The handler may dispose of this ad: the activity's end is raised only if not.
                            sim_.After(0.0, Guard(alive_, [this] { Raise(events.activityDestroyed); }));
                            Raise(events.closed);
                        })};
        if (sim_.openCard(Network::Facebook, format_, std::move(c))) loaded_ = false;
    }

    void Dispose() override {
        alive_.reset();
        loaded_ = loading_ = false;
    }

private:

    Simulator& sim_;
    Format format_;
    AliveToken alive_ = NewAliveToken();
    bool loading_ = false, loaded_ = false;
};

class DesktopAudienceNetwork final : public AudienceNetwork {
public:
    explicit DesktopAudienceNetwork(Simulator& sim) : sim_(sim) {}
    std::unique_ptr<FacebookAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<DesktopFacebookAd>(sim_, Format::Interstitial);
    }
    std::unique_ptr<FacebookAd> CreateRewardedVideo(const std::string&) override {
        return std::make_unique<DesktopFacebookAd>(sim_, Format::Rewarded);
    }

private:
    Simulator& sim_;
};

}  // namespace

std::unique_ptr<AudienceNetwork> MakeDesktopAudienceNetwork(Simulator& sim) {
    return std::make_unique<DesktopAudienceNetwork>(sim);
}

}  // namespace engine::ads::detail
