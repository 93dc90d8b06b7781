// Screen: the size of what the player sees, in drawable pixels. The window sets it when it opens and
// whenever it is resized; a headless run keeps a fixed size so game code that lays itself out by the
// screen runs the same, frame for frame, with or without a window.
//
//   const float aspect = float(Screen::width()) / float(Screen::height());
//   Screen::SetSleepTimeout(Screen::kNeverSleep);   // a menu the player may hold still on
#pragma once

namespace engine::Screen {

constexpr int kHeadlessWidth = 1280;
constexpr int kHeadlessHeight = 720;

int width();
int height();
// Dots per inch of the display, 96 when unknown.
float dpi();

// Called by the platform layer (and by tests that need another size).
void SetSize(int width, int height);
void SetDpi(float dpi);

// Whether the display may dim and sleep while the app runs. kNeverSleep keeps it awake (a phone
// held still on a menu); kSystemSetting leaves it to the system. The window module applies it to
// the display in its next frame.
constexpr int kNeverSleep = -1;
constexpr int kSystemSetting = -2;
void SetSleepTimeout(int timeout);
int sleepTimeout();

}  // namespace engine::Screen
