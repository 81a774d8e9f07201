#include "engine/timed_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

// What the queue made happen, in order: "cb <id> <object>" for callbacks (object as an index into
// gObjects, or "null"), "group g" and "at x y" for trigger re-fires handed to the re-fire hook.
std::vector<std::string> gLog;
int gObjects[4];

std::string objectName(const void* object) {
    for (int i = 0; i < 4; ++i)
        if (object == &gObjects[i]) return std::to_string(i);
    return object ? "?" : "null";
}

void logCallback(void* object, uint32_t id, uint32_t) { gLog.push_back("cb " + std::to_string(id) + " " + objectName(object)); }

void logGroup(int32_t group) { gLog.push_back("group " + std::to_string(group)); }
void logAt(int32_t x, int32_t y) { gLog.push_back("at " + std::to_string(x) + " " + std::to_string(y)); }

std::vector<int32_t> pendingDelays() {
    std::vector<int32_t> delays;
    for (TimedEvent* e = gTimedEvents; e; e = e->next) delays.push_back(e->delayMs);
    return delays;
}

class TimedEvents : public ::testing::Test {
protected:
    void SetUp() override {
        clearTimedEvents();
        gLog.clear();
        setTriggerRefires(logGroup, logAt);
    }
    void TearDown() override {
        // The links must hold after whatever the test did: ascending delays, prev mirroring next.
        TimedEvent* prev = nullptr;
        for (TimedEvent* e = gTimedEvents; e; prev = e, e = e->next) {
            EXPECT_EQ(e->prev, prev);
            if (prev) {
                EXPECT_LE(prev->delayMs, e->delayMs);
            }
        }
        clearTimedEvents();
        setTriggerRefires(nullptr, nullptr);
    }
};

TEST_F(TimedEvents, RunsOnlyOnceStrictlyMoreThanItsDelayHasPassed) {
    struct Case {
        int32_t delay;
        std::vector<int32_t> ticks;
        int runsOnTick;  // 1-based; 0 = never
    };
    const std::vector<Case> cases = {
        {10, {10, 1}, 2},      // remaining 0 is not yet due
        {10, {11}, 1},
        {0, {0, 0, 1}, 3},     // a paused game (elapsed 0) never runs even a zero delay
        {-5, {1, 1}, 2},       // a negative delay is taken as 1 ms
        {-5, {2}, 1},
        {100, {50, 50, 1}, 3},
        {100, {99}, 0},
        {5, {1000000}, 1},     // a long frame runs it once, whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay));
        clearTimedEvents();
        gLog.clear();
        scheduleCallback(logCallback, nullptr, 1, 0, c.delay);
        int ranOn = 0;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            tickTimedEvents(c.ticks[i]);
            if (!gLog.empty() && ranOn == 0) ranOn = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(ranOn, c.runsOnTick);
        EXPECT_LE(gLog.size(), 1u);
        EXPECT_EQ(gTimedEvents == nullptr, c.runsOnTick != 0);
    }
}

TEST_F(TimedEvents, DueEventsRunInDelayOrderThenSchedulingOrder) {
    const std::vector<std::pair<uint32_t, int32_t>> scheduled = {{1, 100}, {2, 50}, {3, 100}, {4, 50},
                                                                 {5, 0},   {6, 300}, {7, 100}};
    for (auto [id, delay] : scheduled) scheduleCallback(logCallback, nullptr, id, 0, delay);
    tickTimedEvents(200);
    EXPECT_EQ(gLog, (std::vector<std::string>{"cb 5 null", "cb 2 null", "cb 4 null", "cb 1 null", "cb 3 null",
                                              "cb 7 null"}));
    EXPECT_EQ(pendingDelays(), std::vector<int32_t>{100});
}

TEST_F(TimedEvents, DueTriggerRefiresReachTheRefireHookByGroupOrTile) {
    struct Case {
        void (*schedule)();
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {[] { scheduleTriggerGroup(7, 0); }, {"group 7"}},
        {[] { scheduleTriggerGroup(300, 0); }, {"group 44"}},  // groups are bytes
        {[] { scheduleTriggerGroup(0, 0); }, {"group 0"}},
        {[] { scheduleTileTrigger(3, 250, 0); }, {"at 3 250"}},
        {[] { scheduleTileTrigger(0, 0, 0); }, {"at 0 0"}},
        {[] { scheduleTileTrigger(-1, 4, 0); }, {}},
        {[] { scheduleTileTrigger(4, -1, 0); }, {}},
        {[] { scheduleCallback(nullptr, &gObjects[0], 1, 2, 0); }, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        gLog.clear();
        cases[i].schedule();
        tickTimedEvents(1);
        EXPECT_EQ(gLog, cases[i].expected);
        EXPECT_EQ(gTimedEvents, nullptr);
    }
}

// A callback that destroys a critter ends the tick: what follows is neither decremented nor run,
// the node that ran is not run again, and the forgotten critter's events arrive with no object.
TEST_F(TimedEvents, ForgettingAnObjectEndsTheTickAndNullsItsEvents) {
    scheduleCallback([](void*, uint32_t, uint32_t) {
        gLog.push_back("destroy");
        forgetTimedEventObject(&gObjects[1]);
    }, nullptr, 0, 0, 0);
    scheduleCallback(logCallback, &gObjects[1], 2, 0, 5);
    scheduleCallback(logCallback, &gObjects[2], 3, 0, 5);

    tickTimedEvents(10);
    EXPECT_EQ(gLog, std::vector<std::string>{"destroy"});
    EXPECT_EQ(pendingDelays(), (std::vector<int32_t>{-10, 5, 5}));

    tickTimedEvents(3);
    EXPECT_EQ(gLog, std::vector<std::string>{"destroy"});
    EXPECT_EQ(pendingDelays(), (std::vector<int32_t>{2, 2}));

    tickTimedEvents(3);
    EXPECT_EQ(gLog, (std::vector<std::string>{"destroy", "cb 2 null", "cb 3 2"}));
    EXPECT_EQ(gTimedEvents, nullptr);
}

TEST_F(TimedEvents, ForgettingOutsideATickDoesNotStopTheNextOne) {
    scheduleCallback(logCallback, &gObjects[0], 1, 0, 0);
    scheduleCallback(logCallback, &gObjects[1], 2, 0, 0);
    forgetTimedEventObject(&gObjects[0]);
    tickTimedEvents(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"cb 1 null", "cb 2 1"}));
}

TEST_F(TimedEvents, ClearingFromACallbackLeavesNothingToWalk) {
    scheduleCallback([](void*, uint32_t, uint32_t) {
        clearTimedEvents();
        scheduleCallback(logCallback, nullptr, 9, 0, 0);  // the level that starts schedules anew
    }, nullptr, 0, 0, 0);
    scheduleCallback(logCallback, nullptr, 2, 0, 0);
    scheduleCallback(logCallback, nullptr, 3, 0, 50);

    tickTimedEvents(10);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(pendingDelays(), std::vector<int32_t>{0});
    tickTimedEvents(10);
    EXPECT_EQ(gLog, std::vector<std::string>{"cb 9 null"});
}

// A node scheduled from a callback behind the walk's next node is counted down in the same tick;
// one placed in front of it waits for the next tick.
TEST_F(TimedEvents, EventsScheduledDuringATickArePlacedByDelay) {
    scheduleCallback([](void*, uint32_t, uint32_t) {
        scheduleCallback(logCallback, nullptr, 10, 0, 5);
        scheduleCallback(logCallback, nullptr, 11, 0, 200);
        scheduleCallback(logCallback, nullptr, 12, 0, 0);
    }, nullptr, 0, 0, 0);
    scheduleCallback(logCallback, nullptr, 2, 0, 50);

    tickTimedEvents(10);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(pendingDelays(), (std::vector<int32_t>{0, 5, 40, 190}));
    tickTimedEvents(6);
    EXPECT_EQ(gLog, (std::vector<std::string>{"cb 12 null", "cb 10 null"}));
}

TEST_F(TimedEvents, AnEventCanRescheduleItselfWithoutRunningTwiceInATick) {
    static int runs;
    runs = 0;
    static void (*again)(void*, uint32_t, uint32_t);
    again = [](void*, uint32_t, uint32_t) {
        ++runs;
        scheduleCallback(again, nullptr, 0, 0, 0);
    };
    scheduleCallback(again, nullptr, 0, 0, 0);
    tickTimedEvents(1000);
    tickTimedEvents(1000);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(pendingDelays(), std::vector<int32_t>{0});
}

// Two chains that each reschedule a short delay keep landing behind the walk's next node: each
// link runs once a tick, and the tick ends.
TEST_F(TimedEvents, TwoShortChainsRunOnceATickInsteadOfForever) {
    static int runs[2];
    runs[0] = runs[1] = 0;
    static void (*link)(void*, uint32_t, uint32_t);
    link = [](void*, uint32_t chain, uint32_t) {
        ++runs[chain];
        scheduleCallback(link, nullptr, chain, 0, 5);
    };
    scheduleCallback(link, nullptr, 0, 0, 5);
    scheduleCallback(link, nullptr, 1, 0, 5);
    tickTimedEvents(16);
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 1);
    tickTimedEvents(16);
    EXPECT_EQ(runs[0], 2);
    EXPECT_EQ(runs[1], 2);
}

// The frame ticks once; a tick asked for from inside a callback would free the nodes the running
// walk holds, so it does nothing.
TEST_F(TimedEvents, ATickFromInsideACallbackIsIgnored) {
    scheduleCallback([](void*, uint32_t, uint32_t) { tickTimedEvents(1000); }, nullptr, 0, 0, 0);
    scheduleCallback(logCallback, nullptr, 2, 0, 500);
    tickTimedEvents(10);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(pendingDelays(), std::vector<int32_t>{490});
}

}  // namespace
