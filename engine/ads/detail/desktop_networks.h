// The four networks played on the desktop, each behaving as its SDK does as far as the game can
// tell: AdMob and Audience Network load one ad object at a time when asked, ironSource loads
// interstitials when asked and rewarded videos by itself, Veyra Ads loads every placement by itself.
#pragma once

#include <memory>

#include "engine/ads/ads.h"
#include "engine/ads/detail/simulator.h"

namespace engine::ads::detail {

// Seconds before a network that loads by itself tries again after a failed load.
inline constexpr double kAutoReloadSeconds = 5.0;

std::unique_ptr<AdMob> MakeDesktopAdMob(Simulator& sim);
std::unique_ptr<IronSource> MakeDesktopIronSource(Simulator& sim);
std::unique_ptr<AudienceNetwork> MakeDesktopAudienceNetwork(Simulator& sim);
std::unique_ptr<VeyraAds> MakeDesktopVeyra(Simulator& sim);

}  // namespace engine::ads::detail
