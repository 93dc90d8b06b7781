// The four ad networks as the game sees them: Google AdMob, ironSource, Facebook Audience Network and
// Veyra Ads, one interface each, with the operations and events the game's ad adapter uses. On a
// phone each interface is a bridge onto that network's SDK (docs/ads-android.md); on the desktop the
// AdsModule plays every network's part from an ad environment file (ad_environment.h).
//
// Every event is delivered on the main thread, from the AdsModule's input phase or from inside a
// call the game makes (a card's buttons), never from another thread. An ad object's events stop
// when the game destroys or disposes it; a listener's stop when it is removed.
//
//   engine::ads::Networks* n = engine::ads::Current();
//   auto ad = n->admob().CreateInterstitial(unitId);
//   ad->events.OnAdLoaded = [] { ... };
//   ad->Load();
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine::ads {

// ---------------------------------------------------------------------------------------------
// Google AdMob

struct AdMobInterstitialEvents {
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& message)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdLeavingApplication;
};

class AdMobInterstitialAd {
public:
    virtual ~AdMobInterstitialAd() = default;
    // Loads with a default request: no keywords, no targeting.
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // Frees the ad; no event of it arrives afterwards.
    virtual void Destroy() = 0;
    AdMobInterstitialEvents events;
};

struct AdMobRewardedEvents {
    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& message)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void(const std::string& message)> OnAdFailedToShow;
    std::function<void(double amount, const std::string& type)> OnUserEarnedReward;
    std::function<void()> OnAdClosed;
};

class AdMobRewardedAd {
public:
    virtual ~AdMobRewardedAd() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    AdMobRewardedEvents events;
};

class AdMob {
public:
    virtual ~AdMob() = default;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual std::unique_ptr<AdMobInterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual std::unique_ptr<AdMobRewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
};

// ---------------------------------------------------------------------------------------------
// ironSource

enum class IronSourceAdUnit { RewardedVideo, Interstitial };

struct IronSourceError {
    int code = 0;
    std::string description;
    std::string ToString() const;  // "code 509: No ads to show"
};

// The SDK's events; subscribe what you handle. Both groups may be subscribed by one listener.
class IronSourceInterstitialListener {
public:
    virtual ~IronSourceInterstitialListener() = default;
    virtual void InterstitialAdReadyEvent() = 0;
    virtual void InterstitialAdLoadFailedEvent(const IronSourceError& error) = 0;
    virtual void InterstitialAdShowSucceededEvent() = 0;
    virtual void InterstitialAdShowFailedEvent(const IronSourceError& error) = 0;
    virtual void InterstitialAdClickedEvent() = 0;
    virtual void InterstitialAdOpenedEvent() = 0;
    virtual void InterstitialAdClosedEvent() = 0;
};

class IronSourceRewardedVideoListener {
public:
    virtual ~IronSourceRewardedVideoListener() = default;
    virtual void RewardedVideoAdOpenedEvent() = 0;
    virtual void RewardedVideoAdClickedEvent(const std::string& placement) = 0;
    virtual void RewardedVideoAdClosedEvent() = 0;
    virtual void RewardedVideoAvailabilityChangedEvent(bool available) = 0;
    virtual void RewardedVideoAdStartedEvent() = 0;
    virtual void RewardedVideoAdEndedEvent() = 0;
    virtual void RewardedVideoAdRewardedEvent(const std::string& placement) = 0;
    virtual void RewardedVideoAdShowFailedEvent(const IronSourceError& error) = 0;
};

class IronSource {
public:
    virtual ~IronSource() = default;
    // One call per ad unit with the same app key. Rewarded videos then load by themselves.
    virtual void Init(const std::string& appKey, IronSourceAdUnit unit) = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    virtual void ValidateIntegration() = 0;
    // Subscribing twice is subscribing once; a removed listener hears nothing more.
    virtual void Subscribe(IronSourceInterstitialListener* listener) = 0;
    virtual void Subscribe(IronSourceRewardedVideoListener* listener) = 0;
    virtual void Unsubscribe(IronSourceInterstitialListener* listener) = 0;
    virtual void Unsubscribe(IronSourceRewardedVideoListener* listener) = 0;
};

// ---------------------------------------------------------------------------------------------
// Facebook Audience Network

struct FacebookAdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failedWithError;
    std::function<void()> willLogImpression;
    std::function<void()> clicked;
    std::function<void()> closed;
    std::function<void()> activityDestroyed;
    // Rewarded videos only.
    std::function<void()> rewardValidatedByServer;
    std::function<void()> rewardNotValidated;
};

class FacebookAd {
public:
    virtual ~FacebookAd() = default;
    virtual void Load() = 0;
    virtual void Show() = 0;
    // Frees the ad; no event of it arrives afterwards.
    virtual void Dispose() = 0;
    FacebookAdEvents events;
};

class AudienceNetwork {
public:
    virtual ~AudienceNetwork() = default;
    virtual std::unique_ptr<FacebookAd> CreateInterstitial(const std::string& placementId) = 0;
    virtual std::unique_ptr<FacebookAd> CreateRewardedVideo(const std::string& placementId) = 0;
};

// ---------------------------------------------------------------------------------------------
// Veyra Ads: loads every placement of the game by itself once initialised.

enum class VeyraShowResult { Failed, Skipped, Finished };

class VeyraListener {
public:
    virtual ~VeyraListener() = default;
    virtual void OnVeyraAdsReady(const std::string& placementId) = 0;
    virtual void OnVeyraAdsDidError(const std::string& message) = 0;
    virtual void OnVeyraAdsDidStart(const std::string& placementId) = 0;
    virtual void OnVeyraAdsDidFinish(const std::string& placementId, VeyraShowResult result) = 0;
};

class VeyraAds {
public:
    static constexpr const char* kDefaultPlacement = "video";
    // The account's rewarded placement; every other placement is an interstitial.
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    virtual ~VeyraAds() = default;
    virtual void AddListener(VeyraListener* listener) = 0;
    virtual void RemoveListener(VeyraListener* listener) = 0;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady(const std::string& placementId = kDefaultPlacement) const = 0;
    virtual void Show(const std::string& placementId = kDefaultPlacement) = 0;
};

// ---------------------------------------------------------------------------------------------

class Networks {
public:
    virtual ~Networks() = default;
    virtual AdMob& admob() = 0;
    virtual IronSource& ironSource() = 0;
    virtual AudienceNetwork& audienceNetwork() = 0;
    virtual VeyraAds& veyra() = 0;
};

// The networks of this run, or null when no ad module runs (then the game shows no ads).
Networks* Current();

}  // namespace engine::ads
