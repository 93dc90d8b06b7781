// Delayed calls and routines under time scale 1 and 0.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/harness.h"

using engine::GameObject;
using engine::Routine;
using engine::Seconds;
using test::Counter;

namespace {

// Runs delayed calls and coroutine routines on one Counter and moves time forward by whole frames,
// 60 to the second. The tests start work on the counter, step the harness and compare how often
// something ran, so the results depend on exact frame counts. The harness is declared before the
// counter because it must have set up the world before an object can be created in it. Routines
// write to local variables of the test through references, which must outlive them.
class Scheduling : public ::testing::Test {
protected:
    Scheduling() : h({.registerTypes = test::RegisterTestTypes}) {
        counter = GameObject::Create("C")->AddComponent<Counter>();
    }
    test::Harness h;
    Counter* counter;
};

TEST_F(Scheduling, DelayedCallFiresOnceAfterItsDelay) {
    counter->Invoke("Tick", 0.5f);
    EXPECT_TRUE(counter->IsInvoking("Tick"));
    h.Step(29);  // 0.483 s
    EXPECT_EQ(counter->calls, 0);
    h.Step(1);  // 0.5 s
    EXPECT_EQ(counter->calls, 1);
    // Another second passes, to show that the call does not come back.
    h.Step(60);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_FALSE(counter->IsInvoking("Tick"));
}

TEST_F(Scheduling, TimeScaleZeroHoldsDelayedCallsAndTimedWaits) {
    counter->Invoke("Tick", 0.1f);
    int resumed = 0;
    // The counter is a parameter and not a capture: parameters are stored with the coroutine,
    // while captures stay in the lambda object and would be lost with it.
    auto routine = [](int& n) -> Routine {
        co_await Seconds(0.1f);
        ++n;
    };
    counter->StartRoutine("wait", routine(resumed));
    engine::Time::SetTimeScale(0.0f);
    // Two seconds' worth of frames, far beyond both delays of 0.1 s, yet scaled time stands still.
    h.Step(120);
    EXPECT_EQ(counter->calls, 0);
    EXPECT_EQ(resumed, 0);
    engine::Time::SetTimeScale(1.0f);
    // Six frames are 0.1 s, so the whole delay is still to be served after the pause.
    h.Step(6);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(resumed, 1);
}

TEST_F(Scheduling, CancelAndRepeat) {
    counter->InvokeRepeating("Tick", 0.0f, 0.25f);
    h.Simulate(1.0f);
    EXPECT_EQ(counter->calls, 5);  // at 0 (the first frame), 0.25, 0.5, 0.75 and 1.0
    counter->CancelInvoke("Tick");
    h.Simulate(1.0f);
    EXPECT_EQ(counter->calls, 5);
    // An unknown method name does not stop the test; it shows up as one line in the log.
    counter->Invoke("NoSuchMethod", 0.1f);
    EXPECT_EQ(h.log().CountContaining("has no method \"NoSuchMethod\""), 1);
}

TEST_F(Scheduling, RoutinesWaitForFramesSecondsAndEachOther) {
    std::vector<std::string> steps;
    auto child = [](std::vector<std::string>& s) -> Routine {
        s.push_back("child begins");
        co_await Seconds(0.5f);
        s.push_back("child ends");
    };
    // The child lambda is captured by reference, so it has to stay alive until the parent has
    // called it; both live to the end of this test.
    auto parent = [&child](std::vector<std::string>& s) -> Routine {
        s.push_back("runs at once");
        co_await engine::NextFrame();
        s.push_back("next frame");
        co_await child(s);
        s.push_back("after child");
        co_await engine::EndOfFrame();
        s.push_back("end of frame");
    };
    counter->StartRoutine("p", parent(steps));
    // The body runs inside StartRoutine up to its first wait, before any frame is stepped.
    EXPECT_EQ(steps, (std::vector<std::string>{"runs at once"}));
    h.Step();
    EXPECT_EQ(steps.back(), "child begins");
    h.Simulate(0.5f);
    // The child's wait of 0.5 s ends in the last of these frames. The parent must then resume and
    // pass its end-of-frame wait in that same frame, or the last two entries would be missing.
    EXPECT_EQ(steps, (std::vector<std::string>{"runs at once", "next frame", "child begins", "child ends",
                                               "after child", "end of frame"}));
    EXPECT_FALSE(counter->IsRoutineRunning("p"));
}

TEST_F(Scheduling, RoutinesStopByNameAndDieWithDeactivation) {
    int ticks = 0;
    auto loop = [](int& n) -> Routine {
        while (true) {
            ++n;
            co_await engine::NextFrame();
        }
    };
    counter->StartRoutine("loop", loop(ticks));
    h.Step(3);
    // One tick at the start and one for each of the three frames.
    EXPECT_EQ(ticks, 4);
    counter->StopRoutine("loop");
    h.Step(3);
    EXPECT_EQ(ticks, 4);

    // Starting again runs the first tick at once and brings the count to 5, where it must stay.
    counter->StartRoutine("loop", loop(ticks));
    counter->gameObject()->SetActive(false);
    EXPECT_FALSE(counter->IsRoutineRunning("loop"));
    counter->gameObject()->SetActive(true);
    h.Step(3);
    EXPECT_EQ(ticks, 5) << "a deactivated object's routines are gone for good";
    EXPECT_EQ(h.world().RunningRoutineCount(), 0u);
}

TEST_F(Scheduling, ARoutineMayStopItself) {
    int after = 0;
    auto selfStop = [](Counter* c, int& n) -> Routine {
        co_await engine::NextFrame();
        c->StopAllRoutines();
        ++n;  // runs to the next wait, then it is gone
        co_await engine::NextFrame();
        ++n;
    };
    counter->StartRoutine(selfStop(counter, after));
    h.Step(4);
    // Only the first increment counts, although four frames would have been enough to reach the
    // second.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(h.world().RunningRoutineCount(), 0u);
}

TEST_F(Scheduling, DestroyingTheOwnerEndsItsRoutinesAndCalls) {
    int ticks = 0;
    auto loop = [](int& n) -> Routine {
        while (true) {
            co_await Seconds(0.1f);
            ++n;
        }
    };
    counter->StartRoutine(loop(ticks));
    counter->Invoke("Tick", 0.2f);
    // The owner is destroyed before a frame has passed, while both the routine and the call are
    // still waiting.
    engine::Destroy(counter->gameObject());
    h.Simulate(1.0f);
    EXPECT_EQ(ticks, 0);
    // The counts show that the waiting entries were removed, not merely skipped when their time
    // came.
    EXPECT_EQ(h.world().RunningRoutineCount(), 0u);
    EXPECT_EQ(h.world().PendingInvokeCount(), 0u);
}

}  // namespace
