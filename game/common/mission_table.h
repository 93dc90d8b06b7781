// MissionTable: the campaign's missions as content/missions.json lists them — how many there are,
// the first mission that hands out grenades, and per mission the kills that win it, the scene it
// plays in and the sound that starts it. The
// mission manager, the selection page and the end pages all ask here, so a mission's target or
// theme changes in content alone.
//
//   game::Missions::TargetFor(5)   // 9
//   game::Missions::SceneFor(5)    // "Theme2"
//   game::Missions::SceneFor(21)   // "Theme3": numbers outside the campaign play in the fallback
//
// missions.json:
//   {"startSound": 6, "firstGrenadeMission": 3,
//    "outsideCampaign": {"killTarget": 2, "scene": "Theme3"},
//    "missions": [{"killTarget": 1, "scene": "Theme1"}, {"killTarget": 2, "scene": "Theme2",
//                  "startSound": 6}, ...]}
// Mission n is entry n − 1 of "missions"; an entry's "startSound" is optional and defaults to the
// top-level one. Every scene must be in the build list. Without "firstGrenadeMission" every mission
// has grenades.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Content;
}

namespace game {

struct MissionInfo {
    int killTarget = 0;
    std::string scene;
    int startSound = 0;
};

class MissionTable {
public:
    // Checks the whole file; on a refusal `error` names the file, the entry and the field.
    // `isScene` says whether a scene name is in the build list.
    static std::optional<MissionTable> Parse(std::string_view text,
                                             const std::function<bool(std::string_view)>& isScene,
                                             std::string* error);

    int Count() const { return static_cast<int>(missions_.size()); }
    // Before this mission the grenade button only explains that grenades come later.
    int FirstGrenadeMission() const { return firstGrenadeMission_; }
    // Mission `mission` (from 1), or the outside-campaign entry for any other number.
    const MissionInfo& For(int mission) const;

private:
    std::vector<MissionInfo> missions_;
    int firstGrenadeMission_ = 1;
    // The app refuses to start without a table, so an empty one only keeps a broken set-up playable;
    // it then plays every number as the campaign's own fallback does.
    MissionInfo outside_{.killTarget = 2, .scene = "Theme3", .startSound = 6};
};

namespace Missions {

inline constexpr const char* kFile = "missions.json";

// Reads and checks the table of `content`; the app refuses to start when this fails.
bool Load(const engine::Content& content, std::string* error);

// The table of the content the game runs on (read on first use, once per content folder). A missing or
// refused table logs one line and reads as empty: every number is then outside the campaign.
const MissionTable& Table();

int Count();
int TargetFor(int mission);
const std::string& SceneFor(int mission);
int StartSoundFor(int mission);
int FirstGrenadeMission();

}  // namespace Missions

}  // namespace game
