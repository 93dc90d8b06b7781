// The two mission end pages, each a scene of its own: LevelComplete after a win pays the mission's
// coins, confirms the unlock and asks for an interstitial; LevelFailed after a final death offers the
// retry and asks for an interstitial. Both do their work when their scene has loaded, then wait for
// their buttons. Replay and retry play the mission in its own scene, by the mission table.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class Text;
}

namespace game {

// The publisher's page in the Android market, opened by both pages' "more games" button.
inline constexpr const char* kMoreGamesLink = "market://search?q=pub:Tollvard";

class LevelComplete : public engine::Behaviour {
    CS_TYPE(LevelComplete)
public:
    // Coins per mission, entry mission - 1 (designer).
    std::vector<int> LevelReward;
    std::vector<int> LevelBonus;
    engine::Ref<engine::Text> LevelText, AlienCountText, headShotsText, RewardText, BonusText, TotalRewardText;
    engine::Ref<engine::GameObject> ScoreBoard, buttonsObj;

    void Start() override;

    void Next();
    void Home();
    void Replay();
    void mGames();
    void LoadLevel(int level);

    int reward() const { return paidReward; }
    int bonus() const { return paidBonus; }

private:
    int selLevel = 0;
    int paidReward = 0, paidBonus = 0;
};

class LevelFailed : public engine::Behaviour {
    CS_TYPE(LevelFailed)
public:
    engine::Ref<engine::GameObject> ScoreBoard, buttonsObj, Title;

    void Start() override;

    void Retry();
    void Home();
    void mGames();

private:
    int level = 0;
};

}  // namespace game
