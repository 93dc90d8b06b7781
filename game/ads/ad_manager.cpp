// AdManager: rotations, interstitial spacing, the rewarded callback, the start counter and the hand-
// over from the first scene.
#include "game/ads/ad_manager.h"

#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/ads/ad_controller.h"
#include "game/shell/prefs_keys.h"

namespace game {

namespace Log = engine::Log;

namespace {

// The scene the first scene hands over to: the main menu.
constexpr int kMenuBuildIndex = 1;

// May return null, so callers check the result before using it. It is looked up for each operation
// instead of being stored.
AdController* Adapter() { return AdController::Instance.Get(); }

}  // namespace

// The names must stay in the order of PageType, since the enum value is the index: LC is 4 and
// names[4] is "LC". A value past the end gives "?", and so does a negative one, because the cast
// to size_t makes it huge.
const char* PageTypeName(PageType page) {
    static constexpr const char* names[] = {"Menu",  "LvlSelection", "Upgrade",   "InGame", "LC",     "LF",    "PreLF",
                                            "PLFToLF", "PLFToGame",  "LCPage",    "LFPage", "Pause",  "Resume", "Settings"};
    const auto i = static_cast<size_t>(page);
    return i < std::size(names) ? names[i] : "?";
}

CS_DEFINE_TYPE(AdManager, engine::Behaviour)
void AdManager::Reflect(engine::TypeBuilder<AdManager>& t) {
    // Start passes "LoadFirstScene" to Invoke as a string, so a rename of that method has to
    // change both places.
    t.Field("RotationAdsList", &AdManager::RotationAdsList)
        .Field("RotationVideoAdsList", &AdManager::RotationVideoAdsList)
        .Field("AdIndexAtRAdsList", &AdManager::AdIndexAtRAdsList)
        .Field("AdIndexAtVideoRAdsList", &AdManager::AdIndexAtVideoRAdsList)
        .Field("AdDelay", &AdManager::AdDelay)
        .Field("LastAdShownTime", &AdManager::LastAdShownTime)
        .Field("SessionCount", &AdManager::SessionCount)
        .Field("LoadingPage", &AdManager::LoadingPage)
        .Method("ShowAd", &AdManager::ShowAd)
        .Method("RequestAd", &AdManager::RequestAd)
        .Method("RequestRewardVideo", &AdManager::RequestRewardVideo)
        .Method("VideoWatchedSuccessfully", &AdManager::VideoWatchedSuccessfully)
        .Method("SetInitialAdIndex", &AdManager::SetInitialAdIndex)
        .Method("LoadFirstScene", &AdManager::LoadFirstScene);
}

// The loading page goes up here and stays until OnSceneLoaded sees the main menu.
void AdManager::Awake() {
    Instance = this;
    Reset();
    if (LoadingPage) LoadingPage->SetActive(true);
}

void AdManager::OnEnable() {
    // A sceneHandler of 0 means not registered. The check keeps a repeated enable from adding a
    // second handler and losing the id of the first.
    if (sceneHandler) return;
    sceneHandler = engine::World::Current().AddSceneLoadedHandler(
        [self = engine::Ref<AdManager>(this)](const engine::Scene& scene) {
            // The handler holds a Ref and not a bare this, so a scene event that arrives after the
            // manager is gone finds null and does nothing.
            if (AdManager* m = self.Get()) m->OnSceneLoaded(scene);
        });
}

void AdManager::OnDisable() {
    if (!sceneHandler) return;
    // During shutdown the world may already be gone, hence CurrentOrNull. The id is cleared either
    // way, so the next OnEnable registers afresh.
    if (engine::World* w = engine::World::CurrentOrNull()) w->RemoveSceneLoadedHandler(sceneHandler);
    sceneHandler = 0;
}

void AdManager::OnSceneLoaded(const engine::Scene& scene) {
    if (scene.buildIndex == kMenuBuildIndex && LoadingPage) LoadingPage->SetActive(false);
}

void AdManager::Start() {
    // SessionCount keeps the number of earlier starts, while the stored value already includes
    // this one: with 4 stored, this run sees 4 and writes 5.
    SessionCount = Keys::SessionCount.Get();
    Keys::SessionCount.Set(SessionCount + 1);
    SetInitialAdIndex(false);
    Invoke("LoadFirstScene", kFirstSceneDelay);
}

void AdManager::LoadFirstScene() {
    Log::Error("------- LoadFirst scene");
    engine::SceneManager::LoadScene(kMenuBuildIndex);
}

void AdManager::Reset() {
    if (AdController* a = Adapter()) {
        a->IsEnableAdmobInterstitial = a->IsEnableAdmobReward = false;
        a->IsEnableVeyraInterstitial = a->IsEnableVeyraReward = false;
        a->IsEnableIronSourceInterstitial = a->IsEnableIronSourceReward = false;
        a->IsEnableFacebookInterstitial = a->IsEnableFacebookReward = false;
        a->possibleInterstitialRequestTypeCount = 0;
        a->possibleRewardedRequestTypeCount = 0;
    }
    // -1 means no entry chosen yet; the next setNext call turns it into 0, the first entry.
    AdIndexAtRAdsList = -1;
    AdIndexAtVideoRAdsList = -1;
    // Lets the first interstitial through at once. With AdDelay 30 this gives -30, and ShowAd at
    // time 0 compares 0 < -30 + 30, which is false.
    LastAdShownTime = -static_cast<float>(AdDelay);
}

// Rebuilds the adapter's flags and counts from the two lists, then starts both preloads. It can be
// called again after the lists change, because Reset clears the old state first; that also
// restarts both rotations and the interstitial spacing. The argument has no effect.
void AdManager::SetInitialAdIndex(bool /*IsGotRemoteData*/) {
    Log::Info("------- SetInitialAdIndex");
    Reset();
    if (AdController* a = Adapter()) {
        // Enabling a requestable network the first time counts it; repeated entries count once.
        const auto enable = [](bool& flag, int* count) {
            if (flag) return;
            flag = true;
            if (count) ++*count;
        };
        // Counts the networks that must be asked for an interstitial. Veyra gets its flag but no
        // count, as it loads by itself: the default list 1, 2, 3 gives 2.
        int& interstitials = a->possibleInterstitialRequestTypeCount;
        for (int entry : RotationAdsList) {
            if (entry == kAdmob) enable(a->IsEnableAdmobInterstitial, &interstitials);
            if (entry == kIronSource) enable(a->IsEnableIronSourceInterstitial, &interstitials);
            if (entry == kVeyra) enable(a->IsEnableVeyraInterstitial, nullptr);
            if (entry == kFacebook) enable(a->IsEnableFacebookInterstitial, &interstitials);
        }
        // For videos ironSource loads by itself as well, so only AdMob and Facebook count: the
        // default list 1, 2, 3 gives 1.
        int& videos = a->possibleRewardedRequestTypeCount;
        for (int entry : RotationVideoAdsList) {
            if (entry == kAdmob) enable(a->IsEnableAdmobReward, &videos);
            if (entry == kIronSource) enable(a->IsEnableIronSourceReward, nullptr);
            if (entry == kVeyra) enable(a->IsEnableVeyraReward, nullptr);
            if (entry == kFacebook) enable(a->IsEnableFacebookReward, &videos);
        }
    }
    // The flags above must be set before the requests below, which read them to pick a standby,
    // and the indexes must have left -1 or the requests would return early.
    setNextInterstitialAdIndex();
    setNextVideoAdIndex();
    RequestAd();
    RequestRewardVideo();
}

void AdManager::setNextInterstitialAdIndex() {
    const int size = static_cast<int>(RotationAdsList.size());
    // Steps forward and wraps: with three entries -1, 0, 1, 2 is followed by 0. An empty list also
    // gives 0, so users of the index must check for an empty list themselves.
    AdIndexAtRAdsList = size == 0 || AdIndexAtRAdsList + 1 >= size ? 0 : AdIndexAtRAdsList + 1;
}

void AdManager::setNextVideoAdIndex() {
    const int size = static_cast<int>(RotationVideoAdsList.size());
    AdIndexAtVideoRAdsList = size == 0 || AdIndexAtVideoRAdsList + 1 >= size ? 0 : AdIndexAtVideoRAdsList + 1;
}

// Preloads for the entry whose turn is next, without moving the index. It runs from
// SetInitialAdIndex and after an interstitial closes.
void AdManager::RequestAd() {
    Log::Info("--- Request AdWith Delay SessionCount=", SessionCount);
    AdController* a = Adapter();
    if (!a) return;
    // Each new preload starts the load-failure fallbacks from a clean count.
    a->RequestInterstitialLoopCheckCount = 0;
    if (RotationAdsList.empty() || AdIndexAtRAdsList < 0 || AdIndexAtRAdsList >= int(RotationAdsList.size())) return;
    try {
        switch (RotationAdsList[static_cast<size_t>(AdIndexAtRAdsList)]) {
            case kAdmob: a->RequestAdmobInterstitial(); break;
            case kIronSource: a->RequestIronSourceInterstitialAd(); break;
            // With the default list and index 2, this asks AdMob, because its flag is set and it
            // comes first.
            case kVeyra:
                // Veyra Ads loads by itself; a standby from the first network that must be asked.
                if (a->IsEnableAdmobInterstitial)
                    a->RequestAdmobInterstitial();
                else if (a->IsEnableIronSourceInterstitial)
                    a->RequestIronSourceInterstitialAd();
                else if (a->IsEnableFacebookInterstitial)
                    a->RequestFacebookInterstitial();
                break;
            case kFacebook: a->RequestFacebookInterstitial(); break;
            default: break;
        }
    } catch (const std::exception& e) {
        Log::Info("Request Ad With Delay exception=", e.what());
    }
}

// The rewarded counterpart of RequestAd, with its own list, index and loop count. Unlike there, an
// ironSource entry also needs a standby.
void AdManager::RequestRewardVideo() {
    Log::Info("Reward ad request 111");
    AdController* a = Adapter();
    if (!a) return;
    a->RequestRewardedLoopCheckCount = 0;
    if (RotationVideoAdsList.empty() || AdIndexAtVideoRAdsList < 0 ||
        AdIndexAtVideoRAdsList >= int(RotationVideoAdsList.size()))
        return;
    try {
        switch (RotationVideoAdsList[static_cast<size_t>(AdIndexAtVideoRAdsList)]) {
            case kAdmob: a->RequestAdmobRewardedAd(); break;
            case kIronSource:
                // ironSource loads by itself; a standby that must be asked.
                if (a->IsEnableAdmobReward)
                    a->RequestAdmobRewardedAd();
                else if (a->IsEnableFacebookReward)
                    a->RequestFacebookRewardedVideo();
                break;
            case kVeyra:
                // AdMob is the one standby asked for here; if it is not in the video list, nothing
                // is requested for a Veyra turn.
                if (a->IsEnableAdmobReward) a->RequestAdmobRewardedAd();
                break;
            case kFacebook: a->RequestFacebookRewardedVideo(); break;
            default: break;
        }
    } catch (const std::exception& e) {
        Log::Info("Request Ad With Delay exception=", e.what());
    }
}

void AdManager::ShowAd() {
    const float now = engine::Time::time();
    // The index and list are checked before the list is read below. The spacing bound is
    // inclusive: with AdDelay 30 and the last ad at 12, a call at 41.9 is refused and one at 42
    // passes. A refused call keeps both the turn and the time.
    if (AdIndexAtRAdsList < 0 || RotationAdsList.empty() || AdIndexAtRAdsList >= int(RotationAdsList.size()) ||
        now < LastAdShownTime + static_cast<float>(AdDelay)) {
        Log::Error("------- Wait for addelay or Ads Not Activated");
        return;
    }
    AdController* a = Adapter();
    switch (RotationAdsList[static_cast<size_t>(AdIndexAtRAdsList)]) {
        case kAdmob:
            Log::Info("----- Show Admobe Interstitial Ad");
            if (a) a->ShowAdmobInterstitial();
            break;
        case kIronSource:
            Log::Info("----- Show IronSource interstitial Ad");
            if (a) a->ShowIronSourceInterstitialAd();
            break;
        case kVeyra:
            Log::Info("----- Show Veyra interstitial Ad");
            if (a) a->ShowVeyraInterstitialAd();
            break;
        case kFacebook:
            Log::Info("----- Show Facebook interstitial Ad");
            if (a) a->ShowFacebookInterstitial();
            break;
        default: Log::Error("----------- Ads Not Activated"); break;
    }
    // Past the check above the turn is spent whatever the adapter managed to show: the delay
    // restarts and the index moves on, so the RequestAd after the close preloads for the following
    // entry.
    LastAdShownTime = now;
    setNextInterstitialAdIndex();
}

void AdManager::ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback) {
    Log::Info("------------ ShowRewardVideoWithCallback Ad ----------- AdIndexAtVideoRAdsList=", AdIndexAtVideoRAdsList);
    // Stored before the show, so the callback is in place when a network reports the end. It
    // replaces an earlier callback that was not yet called. No AdDelay applies to rewarded videos.
    RewardSuccessEvent = std::move(SuccessCallback);
    if (AdIndexAtVideoRAdsList < 0 || RotationVideoAdsList.empty() ||
        AdIndexAtVideoRAdsList >= int(RotationVideoAdsList.size()))
        return;
    AdController* a = Adapter();
    switch (RotationVideoAdsList[static_cast<size_t>(AdIndexAtVideoRAdsList)]) {
        case kAdmob:
            Log::Info("-------- Reward callback Show Admob reward based video");
            if (a) a->ShowAdmobRewardedAd();
            break;
        case kIronSource:
            Log::Info("-------- Reward callback Show IronSource reward based video");
            if (a) a->ShowIronSourceRewardedVideo();
            break;
        case kVeyra:
            Log::Info("-------- Reward callback Show Veyra reward based video");
            if (a) a->ShowVeyraRewardedVideo();
            break;
        case kFacebook:
            Log::Info("-------- Reward callback Show Facebook reward based video");
            if (a) a->ShowFacebookRewardedVideo();
            break;
        default: break;
    }
    // Moves on once the show was passed to the adapter, so the preload after the close is for the
    // following entry.
    setNextVideoAdIndex();
}

void AdManager::VideoWatchedSuccessfully(bool isRewarded) {
    // An end with no callback waiting is ignored, so one stored callback cannot run twice.
    if (!RewardSuccessEvent) return;
    // Forgotten before the call: a callback that asks for another video stores its own.
    RewardVideoCallback callback = std::move(RewardSuccessEvent);
    // A moved-from std::function may still hold something, so it is emptied explicitly;
    // hasRewardCallback and the check above rely on that.
    RewardSuccessEvent = nullptr;
    // Runs last, when this object no longer needs its own state. An exception goes up to
    // AdController, which catches and logs it.
    callback(isRewarded);
}

void AdManager::RunActions(PageType CurrentPage, int LvlNo, int /*score*/) {
    Log::Error("------- RunActions pageType=", PageTypeName(CurrentPage), " Currentlevelnumber", LvlNo);
}

void AdManager::ShowToast(const std::string& msg) { Log::Info("ShowToast msg=", msg); }

}  // namespace game
