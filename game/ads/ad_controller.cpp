// AdController: life cycle, preloads, shows and the fallback chains. The networks' event handlers are
// in ad_controller_events.cpp.
#include "game/ads/ad_controller.h"

#include "engine/core/log.h"
#include "game/ads/ad_manager.h"

namespace game {

namespace Log = engine::Log;
namespace ads = engine::ads;

namespace {

// The result is null when the run has no ad networks, and that is a supported state. Requests then
// return before creating an ad object and the readiness checks answer false, so a show ends
// without an ad instead of crashing. Test the pointer before using it, unless a readiness check
// that already tested it has just returned true.
ads::Networks* Net() { return ads::Current(); }
const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// Gives a short name for log lines. The switch has no default, so a compiler that checks enum
// switches can point out a newly added network that lacks a case; a value outside the enumerators
// falls through to "?".
const char* AdTypeName(AdType type) {
    switch (type) {
        case AdType::Admob: return "Admob";
        case AdType::IronSource: return "IronSource";
        case AdType::Facebook: return "Facebook";
        case AdType::Veyra: return "Veyra";
    }
    return "?";
}

CS_DEFINE_TYPE(AdController, engine::Behaviour)
void AdController::Reflect(engine::TypeBuilder<AdController>& t) {
    // The strings are independent of the C++ identifiers, so renaming a member leaves its
    // reflected name unchanged, and a changed string breaks lookups under the old one. Run state
    // such as the Facebook loaded flags, the current request and show types and the held ad
    // objects is left out, as are the two fallback steps for loads and the two for shows.
    t.Field("AdmobInterstialID", &AdController::AdmobInterstialID)
        .Field("AdmobRewardedID", &AdController::AdmobRewardedID)
        .Field("IronSourceID", &AdController::IronSourceID)
        .Field("FacebookInterstitialID", &AdController::FacebookInterstitialID)
        .Field("FacebookRewardedID", &AdController::FacebookRewardedID)
        .Field("VeyraID", &AdController::VeyraID)
        .Field("IsEnableAdmobInterstitial", &AdController::IsEnableAdmobInterstitial)
        .Field("IsEnableAdmobReward", &AdController::IsEnableAdmobReward)
        .Field("IsEnableVeyraInterstitial", &AdController::IsEnableVeyraInterstitial)
        .Field("IsEnableVeyraReward", &AdController::IsEnableVeyraReward)
        .Field("IsEnableIronSourceInterstitial", &AdController::IsEnableIronSourceInterstitial)
        .Field("IsEnableIronSourceReward", &AdController::IsEnableIronSourceReward)
        .Field("IsEnableFacebookInterstitial", &AdController::IsEnableFacebookInterstitial)
        .Field("IsEnableFacebookReward", &AdController::IsEnableFacebookReward)
        .Field("IsVideoRewarded", &AdController::IsVideoRewarded)
        .Field("possibleInterstitialRequestTypeCount", &AdController::possibleInterstitialRequestTypeCount)
        .Field("possibleRewardedRequestTypeCount", &AdController::possibleRewardedRequestTypeCount)
        .Field("RequestInterstitialLoopCheckCount", &AdController::RequestInterstitialLoopCheckCount)
        .Field("RequestRewardedLoopCheckCount", &AdController::RequestRewardedLoopCheckCount)
        .Method("RequestAdmobInterstitial", &AdController::RequestAdmobInterstitial)
        .Method("RequestIronSourceInterstitialAd", &AdController::RequestIronSourceInterstitialAd)
        .Method("RequestFacebookInterstitial", &AdController::RequestFacebookInterstitial)
        .Method("RequestAdmobRewardedAd", &AdController::RequestAdmobRewardedAd)
        .Method("RequestFacebookRewardedVideo", &AdController::RequestFacebookRewardedVideo)
        .Method("ShowAdmobInterstitial", &AdController::ShowAdmobInterstitial)
        .Method("ShowIronSourceInterstitialAd", &AdController::ShowIronSourceInterstitialAd)
        .Method("ShowVeyraInterstitialAd", &AdController::ShowVeyraInterstitialAd)
        .Method("ShowFacebookInterstitial", &AdController::ShowFacebookInterstitial)
        .Method("ShowAdmobRewardedAd", &AdController::ShowAdmobRewardedAd)
        .Method("ShowIronSourceRewardedVideo", &AdController::ShowIronSourceRewardedVideo)
        .Method("ShowVeyraRewardedVideo", &AdController::ShowVeyraRewardedVideo)
        .Method("ShowFacebookRewardedVideo", &AdController::ShowFacebookRewardedVideo)
        .Method("ValidateIronSource", &AdController::ValidateIronSource);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void AdController::Awake() { Instance = this; }

void AdController::OnEnable() {
    Log::Error("---------- AdController OnEnable");
    // The controller is a listener for two IronSource interfaces, and the cast selects the
    // interstitial one. The rewarded one is subscribed separately in Start, and OnDestroy takes
    // both off again.
    if (ads::Networks* n = Net()) n->ironSource().Subscribe(static_cast<ads::IronSourceInterstitialListener*>(this));
}

// Brings the networks up but requests no ad itself. Without networks it warns and returns, leaving
// the controller alive with nothing to show.
void AdController::Start() {
    Log::Error("---------- AdController Start");
    ads::Networks* n = Net();
    if (!n) {
        Log::Warning("AdController: no ad networks in this run; no ad will show");
        return;
    }
    // The callback holds a Ref rather than a raw this, because initialization may finish after the
    // controller is gone. Get() then yields null and the call is dropped.
    n->admob().Initialize([self = engine::Ref<AdController>(this)] {
        if (AdController* c = self.Get()) c->HandleInitCompleteAction();
    });
    // The listener is added before Initialize so that an event raised during initialization
    // already has a receiver.
    n->veyra().AddListener(this);
    n->veyra().Initialize(VeyraID, testMode);
    // IronSource is initialized once per ad unit with the same ID: here for rewarded video, on the
    // next line for interstitials.
    n->ironSource().Init(IronSourceID, ads::IronSourceAdUnit::RewardedVideo);
    n->ironSource().Init(IronSourceID, ads::IronSourceAdUnit::Interstitial);
    n->ironSource().Subscribe(static_cast<ads::IronSourceRewardedVideoListener*>(this));
}

// Passes both the pause and the resume on to IronSource, the one network told about them here.
void AdController::OnApplicationPause(bool paused) {
    if (ads::Networks* n = Net()) n->ironSource().OnApplicationPause(paused);
}

// Undoes the subscriptions first and releases the ad objects afterwards, so listener calls are cut
// off before the state they use is taken down. It also works when the networks are already gone,
// since the ad objects are released outside that check.
void AdController::OnDestroy() {
    Log::Error("---------- AdController OnDestroy");
    if (ads::Networks* n = Net()) {
        n->veyra().RemoveListener(this);
        // Nothing may reach a handler of a destroyed adapter.
        n->ironSource().Unsubscribe(static_cast<ads::IronSourceInterstitialListener*>(this));
        n->ironSource().Unsubscribe(static_cast<ads::IronSourceRewardedVideoListener*>(this));
    }
    // Facebook ads need an explicit Dispose before their pointers are dropped; the Admob ones are
    // just reset below. Preloaded and showing ads sit in separate slots, so both kinds are
    // visited, and an empty slot is skipped.
    for (auto* ad : {&FacebookInterstitialAd, &FacebookRewardedVideoAd, &showingFacebookInterstitial, &showingFacebookReward})
        if (*ad) (*ad)->Dispose();
    FacebookInterstitialAd.reset();
    FacebookRewardedVideoAd.reset();
    showingFacebookInterstitial.reset();
    showingFacebookReward.reset();
    AdmobInterstitialAd.reset();
    AdmobRewardedAd.reset();
    showingAdmobInterstitial.reset();
    showingAdmobRewarded.reset();
    // Awake overwrites Instance without looking at its old value, so a newer controller may
    // already own it. If B wakes and then A is destroyed, the comparison fails for A and Instance
    // still points to B.
    if (Instance.Get() == this) Instance = nullptr;
}

// Turns the two "ready to request" flags into calls on the manager, so whoever sets a flag leaves
// the new request to the next update. Several sets between two updates collapse into one request,
// because a flag carries no count.
void AdController::Update() {
    AdManager* manager = AdManager::Instance.Get();
    if (ReadyToRequestNextRewardVideoAd) {
        Log::Info("---------- Requesting reward video again from update");
        if (manager) manager->RequestRewardVideo();
        // The flag is cleared after the call and also when there is no manager, so one set leads
        // to at most one attempt. A value set again from inside RequestRewardVideo would be
        // overwritten here.
        ReadyToRequestNextRewardVideoAd = false;
    }
    if (ReadyToRequestNextInterstitialAd) {
        Log::Info("---------- Requesting Interstitial Ad again from update");
        if (manager) manager->RequestAd();
        ReadyToRequestNextInterstitialAd = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Readiness

bool AdController::AdmobInterstitialReady() const { return AdmobInterstitialAd && AdmobInterstitialAd->IsLoaded(); }
// An ad object exists from the moment of the request, so the pointer alone does not mean ready;
// IsLoaded has to confirm it. The null test comes first because there is no object before the
// first request.
bool AdController::AdmobRewardedReady() const { return AdmobRewardedAd && AdmobRewardedAd->IsLoaded(); }
// True implies that the networks exist, and the show methods rely on this when they call Net()->
// right afterwards without a test of their own. Keep the null check in here if this is changed.
bool AdController::IsIronSourceInterstitialAdAvailable() const {
    const ads::Networks* n = Net();
    // The cast removes the const that the local pointer added, because ironSource() is reached
    // through a non-const Networks.
    return n && const_cast<ads::Networks*>(n)->ironSource().IsInterstitialReady();
}
bool AdController::IsIronSourceRewardedVideoAvailable() const {
    const ads::Networks* n = Net();
    return n && const_cast<ads::Networks*>(n)->ironSource().IsRewardedVideoAvailable();
}
// Tests run from the outside in: networks present, Veyra initialized, then the placement itself.
// Interstitial shows ask for the default placement and rewarded shows for myPlacementId, so one
// can be ready while the other is not.
bool AdController::VeyraReady(const std::string& placement) const {
    ads::Networks* n = Net();
    return n && n->veyra().IsInitialized() && n->veyra().IsReady(placement);
}
// Does not test readiness, so call VeyraReady with the same placement first, as the callers here
// do. Without networks it does nothing.
void AdController::ShowVeyra(const std::string& placement) {
    if (ads::Networks* n = Net()) n->veyra().Show(placement);
}
void AdController::ValidateIronSource() {
    if (ads::Networks* n = Net()) n->ironSource().ValidateIntegration();
}

// ---------------------------------------------------------------------------------------------
// Interstitial preloads

void AdController::RequestAdmobInterstitial() {
    Log::Info("-------- Request Admob Interstitial");
    // Returning here, before the type and the counter change, keeps a loaded ad from being
    // replaced and leaves the fallback chain's bookkeeping as it was.
    if (AdmobInterstitialReady()) {
        Log::Info("------ Admob Ad Ready Already(interstitial) so returning");
        return;
    }
    // Remembered so that a load failure knows which network to move on from. It must be set before
    // Load, since the failure handler may consult it.
    CurrentInterstitialAdType_Request = AdType::Admob;
    // Counts a network tried in this preload, and RequestOtherInterstitialAdInLoadFailCase stops
    // when the count reaches its limit. The request methods only raise it, so a new preload has to
    // start from a count set back to zero.
    ++RequestInterstitialLoopCheckCount;
    ads::Networks* n = Net();
    if (!n) return;
    AdmobInterstitialAd = n->admob().CreateInterstitial(AdmobInterstialID);
    auto& e = AdmobInterstitialAd->events;
    const engine::Ref<AdController> self(this);
    // Handlers go on before Load so that an early result is not lost. Each captures the Ref by
    // value and checks it, since the ad may report after the controller has been destroyed.
    e.OnAdLoaded = [self] { if (auto* c = self.Get()) c->HandleOnAdLoaded(); };
    e.OnAdFailedToLoad = [self](const std::string& m) { if (auto* c = self.Get()) c->HandleOnAdFailedToLoad(m); };
    e.OnAdOpening = [self] { if (auto* c = self.Get()) c->HandleOnAdOpened(); };
    e.OnAdClosed = [self] { if (auto* c = self.Get()) c->HandleOnAdClosed(); };
    e.OnAdLeavingApplication = [self] { if (auto* c = self.Get()) c->HandleOnAdLeavingApplication(); };
    AdmobInterstitialAd->Load();
}

void AdController::RequestIronSourceInterstitialAd() {
    Log::Info("--------- Request IronSource Interstitial Ad");
    CurrentInterstitialAdType_Request = AdType::IronSource;
    ++RequestInterstitialLoopCheckCount;
    // IronSource hands out no ad object, so there are no handlers to attach; its results arrive
    // through the listener subscribed in OnEnable.
    if (ads::Networks* n = Net()) n->ironSource().LoadInterstitial();
}

void AdController::RequestFacebookInterstitial() {
    Log::Info("--------- Request Facebook Interstitial");
    CurrentInterstitialAdType_Request = AdType::Facebook;
    ++RequestInterstitialLoopCheckCount;
    ads::Networks* n = Net();
    if (!n) return;
    // Always a new ad object; the loaded flag keeps its value until the new one reports.
    if (FacebookInterstitialAd) FacebookInterstitialAd->Dispose();
    FacebookInterstitialAd = n->audienceNetwork().CreateInterstitial(FacebookInterstitialID);
    auto& e = FacebookInterstitialAd->events;
    const engine::Ref<AdController> self(this);
    e.loaded = [self] {
        AdController* c = self.Get();
        if (!c) return;
        Log::Info("-------FB Interstitial ad loaded.");
        // This flag, not the object, tells the show methods that a Facebook ad can be shown. They
        // clear it after showing, so a further show needs another load to report first. The close
        // flag is reset as well, because it describes the ad just loaded.
        c->IsFacebookInterstitialLoaded = true;
        c->IsFacebookInterstitialDidClose = false;
    };
    e.failedWithError = [self](const std::string& error) {
        AdController* c = self.Get();
        if (!c) return;
        Log::Info("-------FB Interstitial ad failed to load with error: ", error);
        // Continues with another network, based on the request type recorded when this preload
        // began.
        c->RequestOtherInterstitialAdInLoadFailCase();
    };
    e.willLogImpression = [] { Log::Info("-------FB Interstitial ad logged impression."); };
    e.clicked = [] { Log::Info("-------FB Interstitial ad clicked."); };
    e.closed = [self] { if (auto* c = self.Get()) c->FacebookInterstitialClosed(); };
    e.activityDestroyed = [self] {
        AdController* c = self.Get();
        // Once the close flag is set, the end of this ad has been dealt with and the destroyed
        // activity needs no mention. Otherwise the event is just logged.
        if (!c || c->IsFacebookInterstitialDidClose) return;
        Log::Info("-------FB Interstitial activity destroyed without being closed first.");
        Log::Info("Game should resume.");
    };
    FacebookInterstitialAd->Load();
}

// ---------------------------------------------------------------------------------------------
// Rewarded preloads

void AdController::RequestAdmobRewardedAd() {
    Log::Error("-------- RequestAdmob RewardedAd");
    // As with the interstitial, a loaded video ends the request before it is counted or recorded.
    if (AdmobRewardedReady()) return;
    CurrentRewardAdType_Request = AdType::Admob;
    ++RequestRewardedLoopCheckCount;
    ads::Networks* n = Net();
    if (!n) return;
    AdmobRewardedAd = n->admob().CreateRewarded(AdmobRewardedID);
    auto& e = AdmobRewardedAd->events;
    const engine::Ref<AdController> self(this);
    e.OnAdLoaded = [self] { if (auto* c = self.Get()) c->HandleRewardedAdLoaded(); };
    e.OnAdFailedToLoad = [self](const std::string& m) { if (auto* c = self.Get()) c->HandleRewardedAdFailedToLoad(m); };
    e.OnAdOpening = [self] { if (auto* c = self.Get()) c->HandleRewardedAdOpening(); };
    e.OnAdFailedToShow = [self](const std::string& m) { if (auto* c = self.Get()) c->HandleRewardedAdFailedToShow(m); };
    e.OnUserEarnedReward = [self](double amount, const std::string& type) {
        if (auto* c = self.Get()) c->HandleUserEarnedReward(amount, type);
    };
    e.OnAdClosed = [self] { if (auto* c = self.Get()) c->HandleRewardedAdClosed(); };
    AdmobRewardedAd->Load();
}

void AdController::RequestFacebookRewardedVideo() {
    Log::Info("--------- Request Facebook Rewarded Video");
    CurrentRewardAdType_Request = AdType::Facebook;
    ++RequestRewardedLoopCheckCount;
    ads::Networks* n = Net();
    if (!n) return;
    // The old object is disposed before its pointer is overwritten, since dropping the pointer is
    // not how Facebook ads are ended elsewhere in this class.
    if (FacebookRewardedVideoAd) FacebookRewardedVideoAd->Dispose();
    FacebookRewardedVideoAd = n->audienceNetwork().CreateRewardedVideo(FacebookRewardedID);
    auto& e = FacebookRewardedVideoAd->events;
    const engine::Ref<AdController> self(this);
    e.loaded = [self] {
        AdController* c = self.Get();
        if (!c) return;
        Log::Info("-------FB RewardedVideo ad loaded.");
        c->IsFacebookRewardLoaded = true;
        c->IsFacebookRewardDidClose = false;
    };
    e.failedWithError = [self](const std::string& error) {
        AdController* c = self.Get();
        if (!c) return;
        Log::Info("-------FB RewardedVideo ad failed to load with error: ", error);
        c->RequestOtherRewardAdInLoadFailCase();
    };
    e.willLogImpression = [self] {
        Log::Info("-------FB RewardedVideo ad logged impression.");
        // Facebook's logged impression serves as the sign that the video has opened. It is
        // reported under the network's type, which the reward handler below checks.
        if (AdController* c = self.Get()) c->RewardedOpened(AdType::Facebook);
    };
    e.clicked = [] { Log::Info("-------FB RewardedVideo ad clicked."); };
    e.rewardValidatedByServer = [self] {
        AdController* c = self.Get();
        if (!c) return;
        Log::Info("-------FB Rewarded video ad validated by server");
        // IsVideoRewarded is one flag shared by the networks, so a validation counts only if
        // OpenedBy accepts Facebook. Dropping this test would let a Facebook callback mark another
        // network's video as rewarded.
        if (c->OpenedBy(AdType::Facebook)) c->IsVideoRewarded = true;
    };
    // Only logs: the flag was cleared when the show began, so an unvalidated video needs no
    // further change to stay unrewarded.
    e.rewardNotValidated = [] { Log::Info("-------FB Rewarded video ad not validated, or no response from server"); };
    e.closed = [self] { if (auto* c = self.Get()) c->FacebookRewardedClosed(); };
    e.activityDestroyed = [self] {
        AdController* c = self.Get();
        if (!c || c->IsFacebookRewardDidClose) return;
        Log::Info("-------FB Rewarded video activity destroyed without being closed first.");
        Log::Info("-------FB Game should resume. User should not get a reward.");
    };
    FacebookRewardedVideoAd->Load();
}

// ---------------------------------------------------------------------------------------------
// Load-failure fallbacks: each requestable network at most once per preload.

void AdController::RequestOtherInterstitialAdInLoadFailCase() {
    // The count includes the request that has just failed. With a limit of 3, the count at 0 and
    // Facebook first, Facebook makes it 1, Admob 2 and IronSource 3; if that fails too, 3 >= 3
    // ends the chain. The limit should match the number of enabled networks that can be requested,
    // because the switch below runs in a circle and has no other stop.
    if (RequestInterstitialLoopCheckCount >= possibleInterstitialRequestTypeCount) return;
    switch (CurrentInterstitialAdType_Request) {
        case AdType::Facebook:
            // The order is Facebook, Admob, IronSource and back to Facebook, and a disabled
            // network is stepped over. With Admob off, a Facebook failure goes straight to
            // IronSource. If neither alternative is enabled, the chain ends here.
            if (IsEnableAdmobInterstitial)
                RequestAdmobInterstitial();
            else if (IsEnableIronSourceInterstitial)
                RequestIronSourceInterstitialAd();
            break;
        case AdType::IronSource:
            if (IsEnableFacebookInterstitial)
                RequestFacebookInterstitial();
            else if (IsEnableAdmobInterstitial)
                RequestAdmobInterstitial();
            break;
        case AdType::Admob:
            if (IsEnableIronSourceInterstitial)
                RequestIronSourceInterstitialAd();
            else if (IsEnableFacebookInterstitial)
                RequestFacebookInterstitial();
            break;
        // Veyra has no request method in this chain, so there is nothing to move on from.
        case AdType::Veyra: break;
    }
}

void AdController::RequestOtherRewardAdInLoadFailCase() {
    // With a limit of 2 and the count at 0, Admob raises it to 1 and its failure starts Facebook,
    // which raises it to 2; a second failure stops here. Just these two networks have rewarded
    // request methods, so they alternate, and a disabled partner ends the chain.
    if (RequestRewardedLoopCheckCount >= possibleRewardedRequestTypeCount) return;
    if (CurrentRewardAdType_Request == AdType::Facebook && IsEnableAdmobReward)
        RequestAdmobRewardedAd();
    else if (CurrentRewardAdType_Request == AdType::Admob && IsEnableFacebookReward)
        RequestFacebookRewardedVideo();
}

// ---------------------------------------------------------------------------------------------
// Interstitial shows

void AdController::ShowAdmobInterstitial() {
    Log::Info("------ ShowAdmobInterstitial");
    // A direct show looks at readiness but not at the IsEnable flags; those are applied when
    // choosing a substitute in ShowOtherInterstitialAd.
    if (AdmobInterstitialReady()) {
        ShowHeld(AdmobInterstitialAd, showingAdmobInterstitial);
        return;
    }
    Log::Info("------- Admob Interstitial not ready try for other interstitial");
    // Set on the not-ready path alone, and before the call, because ShowOtherInterstitialAd reads
    // it to skip the network that was just found wanting.
    CurrentInterstitialAdType_Show = AdType::Admob;
    ShowOtherInterstitialAd();
}

void AdController::ShowIronSourceInterstitialAd() {
    const bool ready = IsIronSourceInterstitialAdAvailable();
    Log::Info("------- Show IronSource Interstitial is Available=", TrueFalse(ready));
    if (ready) {
        // Net() needs no test here: ready can be true only if the networks were present a moment
        // ago.
        Net()->ironSource().ShowInterstitial();
        return;
    }
    Log::Info("------- Ironsource Interstitial not ready try for other interstitial");
    CurrentInterstitialAdType_Show = AdType::IronSource;
    ShowOtherInterstitialAd();
}

void AdController::ShowVeyraInterstitialAd() {
    Log::Info("------- Show Veyra Interstitial Ad");
    if (VeyraReady(ads::VeyraAds::kDefaultPlacement)) {
        ShowVeyra(ads::VeyraAds::kDefaultPlacement);
        return;
    }
    Log::Info("------- Veyra Interstitial not ready try for other interstitial");
    CurrentInterstitialAdType_Show = AdType::Veyra;
    ShowOtherInterstitialAd();
}

void AdController::ShowFacebookInterstitial() {
    Log::Info("-------- Show FacebookInterstitial IsFacebookInterstitialLoaded=", TrueFalse(IsFacebookInterstitialLoaded));
    // Both parts are needed: the flag says that a load was reported, and the pointer guards
    // against an empty slot.
    if (IsFacebookInterstitialLoaded && FacebookInterstitialAd) {
        ShowHeld(FacebookInterstitialAd, showingFacebookInterstitial);
        IsFacebookInterstitialLoaded = false;
        return;
    }
    Log::Info("------- Facebook Interstitial not ready try for other interstitial");
    CurrentInterstitialAdType_Show = AdType::Facebook;
    ShowOtherInterstitialAd();
}

// Picks the first enabled and ready network in the fixed order Admob, IronSource, Facebook, Veyra,
// leaving out the one that failed. If Admob failed, IronSource is enabled but unavailable and
// Facebook is loaded, Facebook is shown. It shows ads directly instead of calling the public show
// methods, which would come back here when not ready. Nothing is loaded on this path.
void AdController::ShowOtherInterstitialAd() {
    const AdType skip = CurrentInterstitialAdType_Show;
    Log::Info("--------- ShowOtherInterstitial Ad currentType=", AdTypeName(skip));
    if (skip != AdType::Admob && IsEnableAdmobInterstitial && AdmobInterstitialReady()) {
        ShowHeld(AdmobInterstitialAd, showingAdmobInterstitial);
    } else if (skip != AdType::IronSource && IsEnableIronSourceInterstitial && IsIronSourceInterstitialAdAvailable()) {
        Log::Info("------ Admob Interstitial not ready, Show IronSource Interstital");
        Net()->ironSource().ShowInterstitial();
    } else if (skip != AdType::Facebook && IsEnableFacebookInterstitial && IsFacebookInterstitialLoaded &&
               FacebookInterstitialAd) {
        Log::Info("------ Admob and Ironsource Interstitial not ready, show Facebook Interstital");
        ShowHeld(FacebookInterstitialAd, showingFacebookInterstitial);
        // Cleared here as in ShowFacebookInterstitial, so an ad used as a substitute is not taken
        // for a loaded one at the next show.
        IsFacebookInterstitialLoaded = false;
    } else if (skip != AdType::Veyra && IsEnableVeyraInterstitial && VeyraReady(ads::VeyraAds::kDefaultPlacement)) {
        Log::Info("------ Admob Ironsource and Facebook Interstitial not ready, show Veyra Interstital");
        ShowVeyra(ads::VeyraAds::kDefaultPlacement);
    } else {
        // Also reached when ads are loaded but their networks are disabled or skipped, not just
        // when loading is unfinished.
        Log::Info("------ Ads not ready to display");
    }
}

// ---------------------------------------------------------------------------------------------
// Rewarded shows. Each clears the reward flag first: the flag belongs to the video now starting.

void AdController::ShowAdmobRewardedAd() {
    Log::Info("--------- Show Admob RewardedAd");
    // Cleared before the readiness test, so the flag is false even if no network can show a video.
    // Clearing it after the show instead could wipe out a reward reported early.
    IsVideoRewarded = false;
    if (AdmobRewardedReady()) {
        ShowHeld(AdmobRewardedAd, showingAdmobRewarded);
        return;
    }
    Log::Info("------- Admob Reward not ready try for other Reward");
    CurrentRewardAdType_Show = AdType::Admob;
    ShowOtherRewardAd();
}

void AdController::ShowIronSourceRewardedVideo() {
    const bool ready = IsIronSourceRewardedVideoAvailable();
    Log::Info("--------- ShowIronSourceRewarded video is available=", TrueFalse(ready));
    IsVideoRewarded = false;
    if (ready) {
        Net()->ironSource().ShowRewardedVideo();
        return;
    }
    Log::Info("------- Ironsource Reward not ready try for other reward");
    CurrentRewardAdType_Show = AdType::IronSource;
    ShowOtherRewardAd();
}

void AdController::ShowVeyraRewardedVideo() {
    Log::Info("-------- Show Veyra Rewarded Video");
    IsVideoRewarded = false;
    // Rewarded videos use their own placement, and the readiness test and the show must name the
    // same one.
    if (VeyraReady(myPlacementId)) {
        Log::Info("-------- veyra reward ready and showing");
        ShowVeyra(myPlacementId);
        return;
    }
    Log::Info("------- Veyra Reward not ready try for other Reward");
    CurrentRewardAdType_Show = AdType::Veyra;
    ShowOtherRewardAd();
}

void AdController::ShowFacebookRewardedVideo() {
    Log::Info("-------- Show Facebook Reward");
    IsVideoRewarded = false;
    if (IsFacebookRewardLoaded && FacebookRewardedVideoAd) {
        ShowHeld(FacebookRewardedVideoAd, showingFacebookReward);
        // The loaded state belongs to the video just shown; the next one sets it again from its
        // loaded handler.
        IsFacebookRewardLoaded = false;
        return;
    }
    Log::Info("------- Facebook Reward not ready try for other Reward");
    CurrentRewardAdType_Show = AdType::Facebook;
    ShowOtherRewardAd();
}

// Uses the same fixed order as the interstitial version, with the rewarded enable flags. For
// example, after a Facebook failure with Admob unloaded and IronSource available, IronSource is
// shown. The callers have already cleared IsVideoRewarded, so this does not touch it.
void AdController::ShowOtherRewardAd() {
    const AdType skip = CurrentRewardAdType_Show;
    Log::Info("--------- ShowOtherRewardAd currentType=", AdTypeName(skip));
    if (skip != AdType::Admob && IsEnableAdmobReward && AdmobRewardedReady()) {
        ShowHeld(AdmobRewardedAd, showingAdmobRewarded);
    } else if (skip != AdType::IronSource && IsEnableIronSourceReward && IsIronSourceRewardedVideoAvailable()) {
        Log::Info("------ Admob Reward not ready, Show IronSource Reward");
        Net()->ironSource().ShowRewardedVideo();
    } else if (skip != AdType::Facebook && IsEnableFacebookReward && IsFacebookRewardLoaded && FacebookRewardedVideoAd) {
        Log::Info("------ Admob and Ironsource Reward not ready, Show Facebook Reward");
        ShowHeld(FacebookRewardedVideoAd, showingFacebookReward);
        IsFacebookRewardLoaded = false;
    } else if (skip != AdType::Veyra && IsEnableVeyraReward && VeyraReady(myPlacementId)) {
        ShowVeyra(myPlacementId);
    }
}

}  // namespace game
