// Event channels deliver to live listeners in the order they subscribed, cope with listeners that
// leave while an event is being delivered or die without leaving, and never touch the heap when they
// publish. Allocations are counted with tests/support/alloc_counter.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/event_channel.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/harness.h"

using test_support::AllocationCount;
using test_support::CountAllocations;
using test_support::ResetAllocationCount;

namespace test {

struct Ping {
    int value = 0;
};
using Channel = game::EventChannel<Ping, 3>;

// A listener that writes what it hears into a shared trace ("a1 b1" for a and b hearing 1).
class Ear : public engine::Behaviour {
    CS_TYPE(Ear)
public:
    char name = '?';
    std::string* trace = nullptr;
    Channel* channel = nullptr;
    Ear* leaveWith = nullptr;  // unsubscribes this one too when it hears
    long heard = 0;

    void Hear(const Ping& p) {
        if (trace) *trace += std::string(trace->empty() ? "" : " ") + name + std::to_string(p.value);
        ++heard;
    }
};
CS_DEFINE_TYPE(Ear, engine::Behaviour)
void Ear::Reflect(engine::TypeBuilder<Ear>&) {}

void Hears(Ear& e, const Ping& p) {
    e.Hear(p);
}
void HearsLoudly(Ear& e, const Ping& p) {
    e.Hear(Ping{p.value * 10});
}
void HearsAndLeaves(Ear& e, const Ping& p) {
    e.Hear(p);
    e.channel->Unsubscribe(e.leaveWith ? static_cast<engine::Object*>(e.leaveWith) : &e);
}

class EventChannelTest : public ::testing::Test {
protected:
    Harness h{{.registerTypes = [] { engine::RegisterType<Ear>(); }}};
    Channel channel;
    std::string trace;

    Ear* MakeEar(char name, void (*handler)(Ear&, const Ping&) = Hears) {
        Ear* ear = engine::GameObject::Create(std::string(1, name))->AddComponent<Ear>();
        ear->name = name;
        ear->trace = &trace;
        ear->channel = &channel;
        channel.Subscribe(ear, handler);
        return ear;
    }
    std::string Publish(int value) {
        trace.clear();
        channel.Publish(Ping{value});
        return trace;
    }
};

TEST_F(EventChannelTest, ListenersHearInTheOrderTheySubscribed) {
    Ear* a = MakeEar('a');
    MakeEar('b');
    MakeEar('c');
    EXPECT_EQ(Publish(1), "a1 b1 c1");
    // Subscribing again changes the handler, not the place in the order.
    channel.Subscribe(a, HearsLoudly);
    EXPECT_EQ(Publish(2), "a20 b2 c2");
    EXPECT_EQ(channel.ListenerCount(), 3u);
}

TEST_F(EventChannelTest, ListenersMayLeaveWhileTheyHear) {
    struct Case {
        const char* what;
        int leaver;  // index of the ear whose handler leaves
        int leaves;  // index of the ear it takes off the channel
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"a listener leaves itself", 0, 0, "a1 b1 c1", "b2 c2"},
        {"a listener takes a later one off", 0, 2, "a1 b1", "a2 b2"},
        {"a listener takes an earlier one off", 1, 0, "a1 b1 c1", "b2 c2"},
        {"the last listener leaves itself", 2, 2, "a1 b1 c1", "a2 b2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        channel = Channel{};
        Ear* ears[3];
        for (int i = 0; i < 3; ++i)
            ears[i] = MakeEar(static_cast<char>('a' + i), i == c.leaver ? HearsAndLeaves : Hears);
        if (c.leaver != c.leaves) ears[c.leaver]->leaveWith = ears[c.leaves];
        EXPECT_EQ(Publish(1), c.first);
        // Only the first delivery leaves: from now on the leaver just listens.
        channel.Subscribe(ears[c.leaver], Hears);
        if (c.leaver == c.leaves) channel.Unsubscribe(ears[c.leaver]);
        EXPECT_EQ(Publish(2), c.second);
    }
}

TEST_F(EventChannelTest, DestroyedListenersAreSkippedAndTheirPlaceGoesToTheNext) {
    MakeEar('a');
    Ear* b = MakeEar('b');
    MakeEar('c');
    engine::Destroy(b->gameObject());
    h.Step(1);
    EXPECT_EQ(Publish(1), "a1 c1");
    EXPECT_EQ(channel.ListenerCount(), 2u);
    // The channel holds three: the dead listener's place is taken, and the newcomer hears last.
    MakeEar('d');
    EXPECT_EQ(Publish(2), "a2 c2 d2");
}

TEST_F(EventChannelTest, PublishingDoesNotTouchTheHeap) {
    Ear* a = MakeEar('a');
    Ear* b = MakeEar('b');
    a->trace = b->trace = nullptr;  // the trace string would allocate; the counts do not
    channel.Publish(Ping{0});
    ResetAllocationCount();
    CountAllocations(true);
    for (int i = 0; i < 1000; ++i) channel.Publish(Ping{i});
    CountAllocations(false);
    EXPECT_EQ(AllocationCount(), 0);
    EXPECT_EQ(a->heard, 1001);
    EXPECT_EQ(b->heard, 1001);
}

}  // namespace test
