// Firing trigger kinds over the map: one tile, a group, a group that uses up its sources, and the
// clearing, finding and timed re-firing of tiles.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/world_fixture.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/trigger_registry.h"

namespace {

// One handler call with all its arguments. The defaulted comparison lets a test check whole calls,
// and whole lists in order.
struct Call {
    uint16_t id;
    uint8_t group;
    int32_t x, y;
    Critter* who;
    int32_t event;
    friend bool operator==(const Call&, const Call&) = default;
};
// Handlers are plain functions with no room for a test pointer, so their calls collect in a global
// that SetUp empties.
std::vector<Call> gCalls;

void record(uint16_t id, uint8_t group, int32_t x, int32_t y, Critter* who, int32_t event) {
    gCalls.push_back({id, group, x, y, who, event});
}

// SetUp registers these kinds except kUnknown, which stays unregistered so that tiles can carry an
// id without a definition.
constexpr uint16_t kSource = 1;
constexpr uint16_t kTarget = 100;
constexpr uint16_t kOtherTarget = 101;
constexpr uint16_t kMarker = 81;
constexpr uint16_t kUnknown = 112;

// Writes the next tile of the walk: shows that the walk reads tiles as it reaches them.
void plantAhead(uint16_t id, uint8_t group, int32_t x, int32_t y, Critter* who, int32_t event) {
    record(id, group, x, y, who, event);
    // The bound keeps the write inside the column when the handler runs on its last tile. The walk
    // goes through y before x, so y + 1 is the very next tile it reads.
    if (gWorld && y + 1 < kMapSize) {
        gWorld->rows[x][y + 1].triggerId = kTarget;
        gWorld->rows[x][y + 1].triggerGroup = group;
    }
}

// Fires its own group again: a map whose group holds a kind that fires that group.
int gEchoes = 0;
// Nothing here ends the recursion; it stops only because fireTriggerGroup refuses to nest beyond a
// certain depth.
void echo(uint16_t, uint8_t group, int32_t, int32_t, Critter* who, int32_t event) {
    ++gEchoes;
    fireTriggerGroup(group, who, event);
}

// Gives each test a fresh world, an empty event queue and a small registry whose sources and
// targets share one recording handler, so calls are told apart by their id.
class TriggerFireTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearTriggerDefs();
        clearTimedEvents();
        // Queued refires reach the trigger code only through these callbacks, so the timed tests
        // depend on this call. TearDown removes them.
        installTimedTriggerRefires();
        gCalls.clear();
        defineSourceTrigger(kSource, "Src", "Source", record, 0);
        defineTargetTrigger(kTarget, "Tgt", "Target", record, 0);
        defineTargetTrigger(kOtherTarget, "Tgt2", "Other target", record, 0);
        // A marker is registered without a handler: it is a known kind that has nothing to call.
        defineMarkerTrigger(kMarker, "START", "Marker", 0);
    }
    void TearDown() override {
        clearTriggerDefs();
        clearTimedEvents();
        setTriggerRefires(nullptr, nullptr);
    }
    void put(int x, int y, uint16_t id, uint8_t group) {
        world.tile(x, y).triggerId = id;
        world.tile(x, y).triggerGroup = group;
    }
    TestWorld world;
    // A made-up address that must not be dereferenced. Tests only compare it, to see that the
    // critter is passed through unchanged.
    Critter* const who = reinterpret_cast<Critter*>(0x1234);
};

// The tiles are placed out of order on purpose. Column 10 comes first with y 100 and then 200, and
// column 11 follows although its y is only 5.
TEST_F(TriggerFireTest, AGroupFiresItsTargetsInXMajorOrder) {
    put(11, 5, kTarget, 7);
    put(10, 200, kOtherTarget, 7);
    put(10, 100, kTarget, 7);
    put(12, 0, kTarget, 8);  // another group
    fireTriggerGroup(7, who, kTriggerGroupFired);
    const std::vector<Call> expected = {{kTarget, 7, 10, 100, who, 4}, {kOtherTarget, 7, 10, 200, who, 4},
                                        {kTarget, 7, 11, 5, who, 4}};
    EXPECT_EQ(gCalls, expected);
}

// All four tiles share group 9, so only the class of the kind can decide which one is called.
TEST_F(TriggerFireTest, GroupFiringSkipsSourcesMarkersAndUnknownKinds) {
    put(3, 3, kSource, 9);
    put(4, 4, kMarker, 9);
    put(5, 5, kUnknown, 9);
    put(6, 6, kTarget, 9);
    fireTriggerGroup(9, nullptr, kTriggerRefire);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], (Call{kTarget, 9, 6, 6, nullptr, 3}));
}

TEST_F(TriggerFireTest, OneTileCallsItsKindWhateverItsClass) {
    put(3, 3, kSource, 9);
    put(6, 6, kTarget, 200);
    put(4, 4, kMarker, 9);
    put(5, 5, kUnknown, 9);
    struct Case {
        int x, y;
        bool called;
    };
    // The last three cases lie just outside the map, whose coordinates run from 0 to 255. They
    // must be refused before any tile is read.
    for (const Case& c : {Case{3, 3, true}, Case{6, 6, true}, Case{4, 4, false}, Case{5, 5, false},
                          Case{1, 1, false}, Case{-1, 3, false}, Case{256, 3, false}, Case{3, 256, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        gCalls.clear();
        fireTileTrigger(world.world(), c.x, c.y, who, kTriggerDeath);
        ASSERT_EQ(gCalls.size(), c.called ? 1u : 0u);
        // The expected values are read from the tile only for called cases, which keeps world.tile
        // away from coordinates outside the map.
        if (c.called) {
            EXPECT_EQ(gCalls[0], (Call{world.tile(c.x, c.y).triggerId, world.tile(c.x, c.y).triggerGroup,
                c.x, c.y, who, kTriggerDeath}));
        }
    }
}

// The event decides: entering a tile is passed to sources only, while a death is passed to a
// target as well.
TEST_F(TriggerFireTest, ACritterEnteringATileReachesOnlyASource) {
    put(3, 3, kSource, 9);
    put(6, 6, kTarget, 9);
    fireTriggerAt(6, 6, who, kTriggerEntered);
    EXPECT_TRUE(gCalls.empty());
    fireTriggerAt(3, 3, who, kTriggerEntered);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], (Call{kSource, 9, 3, 3, who, kTriggerEntered}));
    // A death on a target's tile still reaches it.
    gCalls.clear();
    fireTriggerAt(6, 6, nullptr, kTriggerDeath);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].event, kTriggerDeath);
}

TEST_F(TriggerFireTest, TheWalkSeesTilesAHandlerChangesAheadOfIt) {
    // Replaces the recording handler that SetUp gave this kind. The planted tile is a kTarget,
    // which only records, so the chain ends after one step.
    defineTargetTrigger(kOtherTarget, "Plant", "Plants", plantAhead, 0);
    put(20, 30, kOtherTarget, 4);
    fireTriggerGroup(4, nullptr, kTriggerGroupFired);
    const std::vector<Call> expected = {{kOtherTarget, 4, 20, 30, nullptr, 4}, {kTarget, 4, 20, 31, nullptr, 4}};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(TriggerFireTest, ConsumingFiresTheTargetsAndRemovesTheSourcesOfTheGroup) {
    put(2, 2, kSource, 7);
    put(9, 9, kSource, 7);
    put(4, 4, kSource, 8);      // another group: stays
    put(5, 5, kTarget, 7);
    put(6, 6, kUnknown, 7);     // unregistered: not cleared even as sourceId
    // Targets fire and stay on the map; sources with this id and group lose both id and group. The
    // source of group 8 shows that the id alone is not enough.
    fireTriggerGroupAndConsume(kSource, 7, who, kTriggerGroupFired);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], (Call{kTarget, 7, 5, 5, who, 4}));
    EXPECT_EQ(world.tile(2, 2).triggerId, 0);
    EXPECT_EQ(world.tile(2, 2).triggerGroup, 0);
    EXPECT_EQ(world.tile(9, 9).triggerId, 0);
    EXPECT_EQ(world.tile(4, 4).triggerId, kSource);
    EXPECT_EQ(world.tile(5, 5).triggerId, kTarget);
    EXPECT_EQ(world.tile(6, 6).triggerId, kUnknown);

    // Naming an unregistered kind as the source removes nothing, even though id and group both
    // match.
    fireTriggerGroupAndConsume(kUnknown, 7, who, kTriggerGroupFired);
    EXPECT_EQ(world.tile(6, 6).triggerId, kUnknown);
}

TEST_F(TriggerFireTest, ClearingIdsKeepsTheGroupClearingTilesDoesNot) {
    // Kind 110 is not registered in this fixture, so these two functions match on the tile's
    // numbers alone, unlike the consuming call above.
    put(1, 1, 110, 7);
    put(1, 2, 110, 7);
    put(1, 3, 110, 6);
    clearTriggerIds(110, 7);
    EXPECT_EQ(world.tile(1, 1).triggerId, 0);
    EXPECT_EQ(world.tile(1, 1).triggerGroup, 7);
    EXPECT_EQ(world.tile(1, 2).triggerGroup, 7);
    EXPECT_EQ(world.tile(1, 3).triggerId, 110);

    // The first clearing took the id away, so it is put back to give the second one a tile to
    // match.
    put(1, 1, 110, 7);
    clearTriggerTiles(110, 7);
    EXPECT_EQ(world.tile(1, 1).triggerId, 0);
    EXPECT_EQ(world.tile(1, 1).triggerGroup, 0);
    EXPECT_EQ(world.tile(1, 2).triggerGroup, 7);  // its id was already gone
    EXPECT_EQ(world.tile(1, 3).triggerId, 110);
}

TEST_F(TriggerFireTest, FindingATileGivesTheFirstInXMajorOrder) {
    // The tile placed first has the smaller y but the larger x, so neither placing order nor y can
    // produce the expected answer.
    put(40, 10, 255, 3);
    put(30, 200, 255, 3);
    // Values no tile can have, which show that a failed search leaves the outputs untouched.
    int32_t x = -7, y = -8;
    EXPECT_TRUE(findTriggerTile(255, 3, nullptr, &x, &y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 200);
    x = -7;
    y = -8;
    EXPECT_FALSE(findTriggerTile(255, 4, nullptr, &x, &y));
    EXPECT_FALSE(findTriggerTile(254, 3, nullptr, &x, &y));
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -8);
}

TEST_F(TriggerFireTest, QueuedRefiresReachTheTileOrGroupWithoutACritter) {
    put(8, 8, kTarget, 5);
    put(9, 9, kSource, 5);
    // The tile refire falls due at 50 and the group refire at 100. Ticks of 60 bring the clock to
    // 60 and then 120, so each tick releases one. The tile refire reaches a source, which the
    // group refire passes over.
    scheduleTileTrigger(9, 9, 50);
    scheduleTriggerGroup(5, 100);
    tickTimedEvents(60);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], (Call{kSource, 5, 9, 9, nullptr, kTriggerRefire}));
    tickTimedEvents(60);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1], (Call{kTarget, 5, 8, 8, nullptr, kTriggerRefire}));
}

TEST_F(TriggerFireTest, GroupRefiresQueueEachTargetTileCountTimes) {
    put(8, 8, kTarget, 5);
    put(9, 9, kSource, 5);  // not a target: never queued
    put(10, 10, kTarget, 6);
    // Three refires, 100 apart, the first after 50: due at 50, 150 and 250. The ticks below stop
    // at 49, 51, 151 and 1151, giving 0, 1, 2 and 3 calls.
    scheduleGroupRefires(3, 100, 50, nullptr, 5);
    tickTimedEvents(49);
    EXPECT_TRUE(gCalls.empty());
    tickTimedEvents(2);
    EXPECT_EQ(gCalls.size(), 1u);
    tickTimedEvents(100);
    EXPECT_EQ(gCalls.size(), 2u);
    tickTimedEvents(1000);
    ASSERT_EQ(gCalls.size(), 3u);
    for (const Call& c : gCalls) EXPECT_EQ(c, (Call{kTarget, 5, 8, 8, nullptr, kTriggerRefire}));
}

TEST_F(TriggerFireTest, HooksTakeTheCallsWhileSet) {
    // Static so that the lambdas can use it without a capture. It outlives the test body, hence
    // the clear.
    static std::vector<int> seen;
    seen.clear();
    put(3, 3, kSource, 9);
    put(6, 6, kTarget, 9);
    gFireTriggerAtHook = [](int x, int y, Critter*, int event) { seen.insert(seen.end(), {x, y, event}); };
    gFireTriggerGroupHook = [](int group, Critter*, int event) { seen.insert(seen.end(), {group, event}); };
    fireTriggerAt(3, 3, who, kTriggerEntered);
    fireTriggerGroup(9, who, kTriggerGroupFired);
    // The hooks are globals that the fixture does not reset, so they must be taken off here or
    // later tests would lose their calls.
    gFireTriggerAtHook = nullptr;
    gFireTriggerGroupHook = nullptr;
    EXPECT_TRUE(gCalls.empty());
    // Three numbers from the tile hook, where 1 is kTriggerEntered, then two from the group hook,
    // where 4 is kTriggerGroupFired.
    EXPECT_EQ(seen, (std::vector<int>{3, 3, 1, 9, 4}));
}

TEST_F(TriggerFireTest, WithoutAWorldNothingIsFired) {
    put(6, 6, kTarget, 9);
    // The pointer is put back before the test ends, so that only the calls in between run without
    // a world.
    World* saved = gWorld;
    gWorld = nullptr;
    fireTriggerGroup(9, nullptr, kTriggerGroupFired);
    fireTriggerAt(6, 6, nullptr, kTriggerDeath);
    fireTriggerGroupAndConsume(0, 9, nullptr, kTriggerGroupFired);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(findTriggerTile(kTarget, 9, nullptr, &x, &y));
    gWorld = saved;
    EXPECT_TRUE(gCalls.empty());
}

}  // namespace

namespace {

TEST_F(TriggerFireTest, AGroupThatFiresItselfStopsInsteadOfRunningTheStackOut) {
    constexpr uint16_t kEcho = 102;
    defineTargetTrigger(kEcho, "Echo", "Fires its own group", echo, 0);
    put(10, 10, kEcho, 7);
    gEchoes = 0;
    fireTriggerGroup(7, who, 4);
    // With a single echo tile each nested firing adds one call, so the counter equals the depth
    // reached: more than one proves that nesting works, and 16 is the most allowed.
    EXPECT_GT(gEchoes, 1);
    EXPECT_LE(gEchoes, 16);
    // The depth is given back: the next firing runs as deep again.
    const int first = gEchoes;
    gEchoes = 0;
    fireTriggerGroup(7, who, 4);
    // If a level were not given back on return, the second run would stop earlier than the first.
    EXPECT_EQ(gEchoes, first);
}

}  // namespace
