// The service table: services find each other through it while they run, and a reset leaves
// nothing of a finished run behind.
#include "engine/core/services.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace {

using engine::Services;

// Checks the table behind Services() from two sides: an engine in an inner scope must fill the
// engine and world entries and leave them empty once it is destroyed, and values written into the
// table by hand must go back to their defaults on a reset.
TEST(ServicesTest, TheEngineAndItsWorldAreFoundWhileTheyRun) {
    {
        engine::Engine e;
        EXPECT_EQ(Services().engine, &e);
        EXPECT_EQ(engine::Engine::Current(), &e);
        EXPECT_EQ(Services().world, &e.world());
        EXPECT_EQ(engine::World::CurrentOrNull(), &e.world());
    }
    EXPECT_EQ(Services().engine, nullptr);
    EXPECT_EQ(Services().world, nullptr);
    EXPECT_EQ(engine::World::CurrentOrNull(), nullptr);
}

TEST(ServicesTest, ModuleStateIsMadeOnceAndDroppedByAReset) {
    struct Counter {
        int value = 0;
    };
    std::shared_ptr<void>& slot = Services().tweens;
    engine::ServiceState<Counter>(slot).value = 7;
    EXPECT_EQ(engine::ServiceState<Counter>(slot).value, 7) << "the same state, not a new one";
    Services().masterVolume = 0.25f;
    Services().screen.width = 320;

    engine::ResetServices();
    EXPECT_EQ(Services().tweens, nullptr);
    EXPECT_EQ(engine::ServiceState<Counter>(Services().tweens).value, 0);
    EXPECT_EQ(Services().masterVolume, 1.0f);
    EXPECT_EQ(Services().screen.width, 1280);
    // The read two checks above made a new Counter in the tweens slot, so this second reset keeps
    // it from reaching a later test in the same process.
    engine::ResetServices();
}

}  // namespace
