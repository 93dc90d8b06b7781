// Which scene plays a mission, and how many missions the campaign has. Every page that sends the
// player into a mission (the selection page, the end pages' retry) asks here, so there is one
// mapping for the whole game.
#pragma once

#include <string>

namespace game {

// Missions are numbered from 1.
inline constexpr int kMissionCount = 20;

// Mission n plays in "Theme1" when n - 1 is divisible by 3, in "Theme2" when n - 2 is, and in
// "Theme3" when n is; any higher number plays in "Theme3".
std::string MissionSceneName(int mission);

}  // namespace game
