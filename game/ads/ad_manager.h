// AdManager: which network serves the next interstitial and the next rewarded video, the spacing of
// interstitials, who hears the end of a rewarded video; it also counts the app's starts and hands
// the first scene over to the main menu. It lives on the first scene's persistent object next to
// AdController; the end pages and the continue offer reach it through `Instance`.
//
// Networks are numbered in the rotation lists 1 AdMob, 2 ironSource, 3 Veyra Ads, 4 Facebook.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
struct Scene;
}

namespace game {

// Told once per rewarded video whether the viewer earned the reward.
using RewardVideoCallback = std::function<void(bool rewarded)>;

// Pages of the demo set, named in RunActions' log line.
enum class PageType {
    Menu = 0, LvlSelection, Upgrade, InGame, LC, LF, PreLF, PLFToLF, PLFToGame, LCPage, LFPage, Pause, Resume, Settings
};
const char* PageTypeName(PageType page);

class AdManager : public engine::Behaviour {
    CS_TYPE(AdManager)
public:
    static inline engine::Ref<AdManager> Instance;
    static constexpr int kAdmob = 1, kIronSource = 2, kVeyra = 3, kFacebook = 4;
    // The first scene hands over to the main menu after this long.
    static constexpr float kFirstSceneDelay = 3.0f;

    std::vector<int> RotationAdsList{kAdmob, kIronSource, kVeyra};
    std::vector<int> RotationVideoAdsList{kAdmob, kIronSource, kVeyra};
    int AdDelay = 30;
    float LastAdShownTime = -30.0f;
    int SessionCount = 0;
    engine::Ref<engine::GameObject> LoadingPage;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void ShowAd();
    void ShowRewardVideoWithCallback(RewardVideoCallback SuccessCallback);
    void VideoWatchedSuccessfully(bool isRewarded);
    void RequestAd();
    void RequestRewardVideo();
    void SetInitialAdIndex(bool IsGotRemoteData);
    void setNextInterstitialAdIndex();
    void setNextVideoAdIndex();
    void RunActions(PageType CurrentPage, int LvlNo, int score);
    void ShowToast(const std::string& msg);
    void LoadFirstScene();

    int interstitialIndex() const { return AdIndexAtRAdsList; }
    int videoIndex() const { return AdIndexAtVideoRAdsList; }
    bool hasRewardCallback() const { return static_cast<bool>(RewardSuccessEvent); }

private:
    void Reset();
    void OnSceneLoaded(const engine::Scene& scene);

    int AdIndexAtRAdsList = -1;
    int AdIndexAtVideoRAdsList = -1;
    RewardVideoCallback RewardSuccessEvent;
    int sceneHandler = 0;
};

}  // namespace game
