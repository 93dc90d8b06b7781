// Opening a link outside the game: the store page from the end pages, the publisher's site. Only
// web links (http, https) and store links (market:) open; anything else is refused and logged, so
// content can never make the game launch a local file or another program. On the desktop a store
// link opens the store's web page in the browser; the Android backend hands it to the system.
//
//   platform::OpenURL("market://search?q=pub:Tollvard");   // false, and one log line, if refused
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::platform {

// True for "http://...", "https://..." and "market:..." with something after the scheme and no
// spaces or control characters. Schemes compare without regard to case.
bool IsOpenableUrl(std::string_view url);

// The web page a store link stands for ("market://details?id=X" -> the store's app page); other
// links come back unchanged.
std::string DesktopUrlFor(std::string_view url);

// Opens `url` with the system's handler without waiting for it. False (and one log line) when the
// link is refused or the handler cannot be started.
bool OpenURL(std::string_view url);

// Replaces the system handler (tests and replays record links instead of opening a browser); an
// empty function restores it. The opener gets links that passed IsOpenableUrl, unchanged.
using UrlOpener = std::function<bool(const std::string& url)>;
void SetUrlOpener(UrlOpener opener);

}  // namespace engine::platform
