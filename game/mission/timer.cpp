// Timer: the countdown and its display refresh every 0.2 s of game time.
#include "game/mission/timer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/time.h"
#include "engine/ui/ui.h"

namespace game {

// startTimer sets up both halves of the clock: Step, run by Update while `stop` is false, turns
// timeLeft into minutes and seconds, and the Refresh routine prints them.
CS_DEFINE_TYPE(Timer, engine::Behaviour)
void Timer::Reflect(engine::TypeBuilder<Timer>& t) {
    t.Field("timeLeft", &Timer::timeLeft).Field("stop", &Timer::stop).Field("text", &Timer::text).Method("startTimer", &Timer::startTimer);
}

void Timer::startTimer(float from) {
    stop = false;
    timeLeft = from;
    Step();
    // Ending the earlier routine first keeps a restart from leaving two of them writing to the
    // display.
    StopRoutine("Refresh");
    StartRoutine("Refresh", Refresh());
}

void Timer::Update() {
    if (!stop) Step();
}

void Timer::Step() {
    timeLeft -= engine::Time::deltaTime();
    minutes = std::floor(timeLeft / 60.0f);
    // The format in Refresh rounds, so 59.7 would print as 60; the cap holds it at 59.
    seconds = std::min(std::fmod(timeLeft, 60.0f), 59.0f);
    if (minutes < 0.0f) {
        stop = true;
        minutes = seconds = 0.0f;
    }
}

engine::Routine Timer::Refresh() {
    while (!stop) {
        if (engine::Text* display = text.Get()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f:%02.0f", minutes, seconds);
            display->text = buf;
        }
        co_await engine::Seconds(0.2f);
    }
}

}  // namespace game
