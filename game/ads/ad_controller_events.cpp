// AdController: the networks' event handlers. A rewarded video reports its end once: the flag
// `rewardedShowing` is raised when a network opens its video and lowered by the first end reported,
// so a second close, a reward after the close or an event of an earlier video grants nothing.
#include <exception>

#include "engine/core/log.h"
#include "game/ads/ad_controller.h"
#include "game/ads/ad_manager.h"

namespace game {

namespace Log = engine::Log;

// ---------------------------------------------------------------------------------------------
// AdMob

void AdController::HandleInitCompleteAction() { Log::Info("------- Handle Init Complete"); }
void AdController::HandleOnAdLoaded() { Log::Info("-------- Admob HandleAdLoaded event received"); }

// The fallback is called directly and not through AdManager::RequestAd. RequestAd sets
// RequestInterstitialLoopCheckCount back to 0 and asks the same rotation entry again, so failing
// networks could keep asking each other without end.
void AdController::HandleOnAdFailedToLoad(const std::string& message) {
    Log::Info("--------- HandleFailedToReceiveAd event received with message: ", message);
    RequestOtherInterstitialAdInLoadFailCase();
}

void AdController::HandleOnAdOpened() { Log::Info("----------- HandleAdOpened event received"); }

void AdController::HandleOnAdClosed() {
    Log::Info("----------- HandleAdClosed event received");
    // Destroy needs the object, so it comes before reset drops the pointer. Both come before
    // RequestAd, so the finished ad is gone when the next preload starts. Without an AdManager the
    // ad is still disposed, but nothing is preloaded.
    if (showingAdmobInterstitial) showingAdmobInterstitial->Destroy();
    showingAdmobInterstitial.reset();
    if (AdManager* m = AdManager::Instance.Get()) m->RequestAd();
}

void AdController::HandleOnAdLeavingApplication() {
    Log::Info("---------HandleAdLeavingApplication event received");
}
void AdController::HandleRewardedAdLoaded() { Log::Info("---------- HandleRewardedAdLoaded event received"); }

// Works like the interstitial failure: it must not go through AdManager::RequestRewardVideo, which
// would set RequestRewardedLoopCheckCount back to 0.
void AdController::HandleRewardedAdFailedToLoad(const std::string& message) {
    Log::Info("------------ HandleRewardedAdFailedToLoad event received with message: ", message);
    RequestOtherRewardAdInLoadFailCase();
}

void AdController::HandleRewardedAdOpening() {
    Log::Info("-------- HandleRewardedAdOpening event received");
    // Makes AdMob the owner of the open video. If this event did not arrive, the later reward and
    // close would fail OpenedBy and be dropped.
    RewardedOpened(AdType::Admob);
}

void AdController::HandleRewardedAdFailedToShow(const std::string& message) {
    Log::Info("---------- HandleRewardedAdFailedToShow event received with message: ", message);
}

// Only records the reward; amount and type go to the log and nowhere else. AdManager hears of it
// from HandleRewardedAdClosed, which passes IsVideoRewarded on.
void AdController::HandleUserEarnedReward(double amount, const std::string& type) {
    Log::Info("--------- HandleRewardedAdRewarded event received for ", amount, " ", type);
    if (OpenedBy(AdType::Admob)) IsVideoRewarded = true;
}

void AdController::HandleRewardedAdClosed() {
    Log::Info("--------- HandleRewardedAdClosed event received");
    // Must come before RewardedVideoClosed. That call runs the game's callback, which may show
    // another AdMob video and so put a new object in showingAdmobRewarded; a reset afterwards
    // would destroy the new ad.
    showingAdmobRewarded.reset();
    RewardedVideoClosed(AdType::Admob, "------- Admob Exception e=");
}

// ---------------------------------------------------------------------------------------------
// ironSource

void AdController::InterstitialAdReadyEvent() { Log::Info("---------- Ironsource Interstitial ad ready event"); }

void AdController::InterstitialAdLoadFailedEvent(const engine::ads::IronSourceError&) {
    Log::Info("--------- IronSource Interstitial AdLoad Failed Event");
    RequestOtherInterstitialAdInLoadFailCase();
}

void AdController::InterstitialAdShowSucceededEvent() {
    Log::Info("---------- Ironsource Interstitial ad show succeeded event");
}

void AdController::InterstitialAdShowFailedEvent(const engine::ads::IronSourceError& error) {
    Log::Info("---------- Ironsource Interstitial ad show failed event error=", error.ToString());
}

void AdController::InterstitialAdClickedEvent() { Log::Info("---------- Ironsource Interstitial ad clicked event"); }
void AdController::InterstitialAdOpenedEvent() { Log::Info("---------- Ironsource Interstitial ad opened event"); }

// The controller holds no ad object for ironSource, so there is nothing to dispose here and the
// close only asks for the next preload.
void AdController::InterstitialAdClosedEvent() {
    Log::Info("---------- Ironsource Interstitial ad closed event");
    if (AdManager* m = AdManager::Instance.Get()) m->RequestAd();
}

void AdController::RewardedVideoAdOpenedEvent() {
    Log::Info("--------- IronSource Rewarded video opened event");
    RewardedOpened(AdType::IronSource);
}
void AdController::RewardedVideoAdClickedEvent(const std::string&) {}

void AdController::RewardedVideoAdClosedEvent() {
    Log::Info("--------- IronSource Rewarded video closed event");
    RewardedVideoClosed(AdType::IronSource, "------- IronSource Exception e=");
}

void AdController::RewardedVideoAvailabilityChangedEvent(bool) {}
void AdController::RewardedVideoAdStartedEvent() { Log::Info("--------- IronSource Rewarded video Ad started event"); }
void AdController::RewardedVideoAdEndedEvent() { Log::Info("--------- IronSource Rewarded video Ad Ended event"); }

void AdController::RewardedVideoAdRewardedEvent(const std::string&) {
    Log::Info("--------- IronSource Rewarded video rewarded event");
    // Counts only while ironSource's own video is open. If AdMob opened the current video,
    // rewardedNetwork is Admob and this event changes nothing.
    if (OpenedBy(AdType::IronSource)) IsVideoRewarded = true;
}

void AdController::RewardedVideoAdShowFailedEvent(const engine::ads::IronSourceError&) {
    Log::Info("--------- IronSource Rewarded video show failed event");
}

// ---------------------------------------------------------------------------------------------
// Facebook

void AdController::FacebookInterstitialClosed() {
    Log::Info("-------FB Interstitial ad did close.");
    IsFacebookInterstitialDidClose = true;
    if (showingFacebookInterstitial) showingFacebookInterstitial->Dispose();
    showingFacebookInterstitial.reset();
    if (AdManager* m = AdManager::Instance.Get()) m->RequestAd();
}

void AdController::FacebookRewardedClosed() {
    Log::Info("-------FB Rewarded video ad did close.");
    IsFacebookRewardDidClose = true;
    // Disposed and released before RewardedVideoClosed, as with AdMob: the callback run there may
    // show another Facebook video, which takes over this pointer.
    if (showingFacebookReward) showingFacebookReward->Dispose();
    showingFacebookReward.reset();
    RewardedVideoClosed(AdType::Facebook, "------- FB reward Exception e=");
}

// ---------------------------------------------------------------------------------------------
// The end of a rewarded video

void AdController::RewardedVideoClosed(AdType network, const char* exceptionPrefix) {
    // Shared end for AdMob, ironSource and Facebook. Example: AdMob opens, rewards and closes, so
    // the callback gets true; a second AdMob close finds rewardedShowing false, logs the warning
    // and returns without a callback or a preload. A close from a network other than the one that
    // opened the video stops here too.
    if (!OpenedBy(network)) {
        Log::Warning("AdController: a rewarded video closed that had already reported its end; nothing granted");
        return;
    }
    // Lowered before the callback, not after. A callback that opens another video raises the flag
    // again, and lowering it later would wipe out that new opening.
    rewardedShowing = false;
    try {
        AdManager* m = AdManager::Instance.Get();
        if (m) m->VideoWatchedSuccessfully(IsVideoRewarded);
        // Instance is read again because the callback may have destroyed the AdManager. If the
        // callback throws, this preload is skipped and the error is logged under the network's
        // prefix.
        if ((m = AdManager::Instance.Get())) m->RequestRewardVideo();
    } catch (const std::exception& e) {
        Log::Error(exceptionPrefix, e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Veyra Ads

void AdController::OnVeyraAdsReady(const std::string& placementId) {
    Log::Info("---------- OnVeyraAdsReady placementID=", placementId);
}
void AdController::OnVeyraAdsDidError(const std::string&) { Log::Info("-------- OnVeyraAdsDidError"); }
void AdController::OnVeyraAdsDidStart(const std::string& placementId) {
    Log::Info("-------- OnVeyraAdsDidStart");
    // One listener serves both Veyra formats, so the placement tells them apart. An interstitial
    // start must not claim the rewarded video state.
    if (placementId == myPlacementId) RewardedOpened(AdType::Veyra);
}

void AdController::OnVeyraAdsDidFinish(const std::string& placementId, engine::ads::VeyraShowResult result) {
    using engine::ads::VeyraShowResult;
    Log::Info("------- OnVeyraAds Did Finish placementID=", placementId);
    // Any placement other than myPlacementId is handled as an interstitial below.
    const bool rewardedPlacement = placementId == myPlacementId;
    switch (result) {
        case VeyraShowResult::Failed: Log::Warning("The ad did not finish due to an error."); break;
        case VeyraShowResult::Skipped: Log::Info("------- OnVeyraAds Did Finish showresult is skipped"); break;
        case VeyraShowResult::Finished:
            Log::Info("------- OnVeyraAds Did Finish showresult is finished");
            if (rewardedPlacement && OpenedBy(AdType::Veyra)) {
                // Lowered before the callback for the same reason as in RewardedVideoClosed; a
                // repeated finish then fails OpenedBy and grants nothing.
                rewardedShowing = false;
                IsVideoRewarded = true;
                // The catch sits around the callback alone, so even when it throws, the code below
                // still runs and marks the next rewarded preload as due.
                try {
                    if (AdManager* m = AdManager::Instance.Get()) m->VideoWatchedSuccessfully(true);
                } catch (const std::exception& e) {
                    Log::Error("------- Veyra Exception e=", e.what());
                }
            }
            break;
    }
    // A skipped or failed video ends here too: it reports nothing, but its end is spent.
    if (rewardedPlacement && OpenedBy(AdType::Veyra)) rewardedShowing = false;
    // Reached for each result, also after an error or a skip. The next preload is only flagged
    // here, not requested from inside the Veyra callback.
    if (rewardedPlacement) {
        Log::Info("------- Veyra ad finished Requesting Next reward ad");
        ReadyToRequestNextRewardVideoAd = true;
    } else {
        Log::Info("------- Veyra ad finished Requesting Next Interstitial ad");
        ReadyToRequestNextInterstitialAd = true;
    }
}

}  // namespace game
