// AdController: the four ad networks behind one set of operations. It preloads and shows each
// network's interstitial and rewarded video; when the network AdManager picked has nothing ready it
// walks a fixed chain of the others; a failed preload asks the next network, at most once per
// network and preload; after every close it asks AdManager for the next preload; at the end of a
// rewarded video it tells AdManager whether the reward was earned. It writes log lines only: what a
// player sees of an ad comes from the networks.
//
// One adapter per run, on the first scene's persistent object next to AdManager. The networks'
// events reach its handlers on the main thread (engine/ads). A network that is not there (no ads
// module in the run) counts as never ready.
#pragma once

#include <memory>
#include <string>

#include "engine/ads/ads.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

// Network identity inside the adapter; the rotation lists number the networks differently.
enum class AdType { Admob = 0, IronSource = 1, Facebook = 2, Veyra = 3 };
const char* AdTypeName(AdType type);

class AdController : public engine::Behaviour,
                     public engine::ads::IronSourceInterstitialListener,
                     public engine::ads::IronSourceRewardedVideoListener,
                     public engine::ads::VeyraListener {
    CS_TYPE(AdController)
public:
    static inline engine::Ref<AdController> Instance;

    // Designer: the networks' account identifiers.
    std::string AdmobInterstialID;
    std::string AdmobRewardedID;
    std::string IronSourceID;
    std::string FacebookInterstitialID;
    std::string FacebookRewardedID;
    std::string VeyraID = "veyra-game-id";

    // Which network may serve which format in the chains and the load-failure fallbacks (AdManager).
    bool IsEnableAdmobInterstitial = false, IsEnableAdmobReward = false;
    bool IsEnableVeyraInterstitial = false, IsEnableVeyraReward = false;
    bool IsEnableIronSourceInterstitial = false, IsEnableIronSourceReward = false;
    bool IsEnableFacebookInterstitial = false, IsEnableFacebookReward = false;
    int possibleInterstitialRequestTypeCount = 0;
    int possibleRewardedRequestTypeCount = 0;
    int RequestInterstitialLoopCheckCount = 0;
    int RequestRewardedLoopCheckCount = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Preloads, called by AdManager.
    void RequestAdmobInterstitial();
    void RequestIronSourceInterstitialAd();
    void RequestFacebookInterstitial();
    void RequestAdmobRewardedAd();
    void RequestFacebookRewardedVideo();
    // Shows, called by AdManager: the network's ad, else the fallback chain.
    void ShowAdmobInterstitial();
    void ShowIronSourceInterstitialAd();
    void ShowVeyraInterstitialAd();
    void ShowFacebookInterstitial();
    void ShowAdmobRewardedAd();
    void ShowIronSourceRewardedVideo();
    void ShowVeyraRewardedVideo();
    void ShowFacebookRewardedVideo();

    bool IsIronSourceInterstitialAdAvailable() const;
    bool IsIronSourceRewardedVideoAvailable() const;
    void ValidateIronSource();

    // AdMob events.
    void HandleInitCompleteAction();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(double amount, const std::string& type);

    // ironSource events.
    void InterstitialAdReadyEvent() override;
    void InterstitialAdLoadFailedEvent(const engine::ads::IronSourceError& error) override;
    void InterstitialAdShowSucceededEvent() override;
    void InterstitialAdShowFailedEvent(const engine::ads::IronSourceError& error) override;
    void InterstitialAdClickedEvent() override;
    void InterstitialAdOpenedEvent() override;
    void InterstitialAdClosedEvent() override;
    void RewardedVideoAdOpenedEvent() override;
    void RewardedVideoAdClickedEvent(const std::string& placement) override;
    void RewardedVideoAdClosedEvent() override;
    void RewardedVideoAvailabilityChangedEvent(bool available) override;
    void RewardedVideoAdStartedEvent() override;
    void RewardedVideoAdEndedEvent() override;
    void RewardedVideoAdRewardedEvent(const std::string& placement) override;
    void RewardedVideoAdShowFailedEvent(const engine::ads::IronSourceError& error) override;

    // Veyra Ads listener.
    void OnVeyraAdsReady(const std::string& placementId) override;
    void OnVeyraAdsDidError(const std::string& message) override;
    void OnVeyraAdsDidStart(const std::string& placementId) override;
    void OnVeyraAdsDidFinish(const std::string& placementId, engine::ads::VeyraShowResult result) override;

    // What the tests look at.
    bool videoRewarded() const { return IsVideoRewarded; }
    AdType pendingInterstitial() const { return CurrentInterstitialAdType_Request; }
    AdType pendingReward() const { return CurrentRewardAdType_Request; }

private:
    void ShowOtherInterstitialAd();
    void ShowOtherRewardAd();
    void RequestOtherInterstitialAdInLoadFailCase();
    void RequestOtherRewardAdInLoadFailCase();
    // The end of an AdMob, ironSource or Facebook rewarded video; `exceptionPrefix` names the
    // network in the log line of a failing callback.
    void RewardedVideoClosed(AdType network, const char* exceptionPrefix);
    void FacebookInterstitialClosed();
    void FacebookRewardedClosed();

    template <class Ad>
    static void ShowHeld(std::unique_ptr<Ad>& ad, std::unique_ptr<Ad>& showing) {
        showing = std::move(ad);
        showing->Show();
    }
    void RewardedOpened(AdType network) {
        rewardedShowing = true;
        rewardedNetwork = network;
    }
    bool OpenedBy(AdType network) const { return rewardedShowing && rewardedNetwork == network; }

    bool AdmobInterstitialReady() const;
    bool AdmobRewardedReady() const;
    bool VeyraReady(const std::string& placement) const;
    void ShowVeyra(const std::string& placement);

    std::unique_ptr<engine::ads::AdMobInterstitialAd> AdmobInterstitialAd;
    std::unique_ptr<engine::ads::AdMobRewardedAd> AdmobRewardedAd;
    std::string myPlacementId = engine::ads::VeyraAds::kRewardedPlacement;
    bool testMode = false;
    std::unique_ptr<engine::ads::FacebookAd> FacebookInterstitialAd;
    bool IsFacebookInterstitialLoaded = false;
    bool IsFacebookInterstitialDidClose = false;
    std::unique_ptr<engine::ads::FacebookAd> FacebookRewardedVideoAd;
    bool IsFacebookRewardLoaded = false;
    bool IsFacebookRewardDidClose = false;
    bool IsVideoRewarded = false;
    // A network has opened a rewarded video that has not reported its end yet: its end reports once,
    // and only that network's reward and close count for it.
    bool rewardedShowing = false;
    AdType rewardedNetwork = AdType::Admob;
    // The ad objects on screen now. A show moves an ad here, so a preload asked for meanwhile makes
    // a new object and the one showing still hears its close; the close disposes it.
    std::unique_ptr<engine::ads::AdMobInterstitialAd> showingAdmobInterstitial;
    std::unique_ptr<engine::ads::AdMobRewardedAd> showingAdmobRewarded;
    std::unique_ptr<engine::ads::FacebookAd> showingFacebookInterstitial;
    std::unique_ptr<engine::ads::FacebookAd> showingFacebookReward;
    bool ReadyToRequestNextRewardVideoAd = false;
    bool ReadyToRequestNextInterstitialAd = false;
    AdType CurrentInterstitialAdType_Request = AdType::Admob;
    AdType CurrentRewardAdType_Request = AdType::Admob;
    AdType CurrentInterstitialAdType_Show = AdType::Admob;
    AdType CurrentRewardAdType_Show = AdType::Admob;
    bool subscribed = false;
};

}  // namespace game
