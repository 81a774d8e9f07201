// The spawn kinds: what each one puts into the level, where, and what follows it.
#include "tests/critters/critter_store_fixture.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "critters/movement.h"
#include "world/map_file.h"
#include "world/spawn_generator.h"
#include "world/spawn_kinds.h"
#include "world/trigger_fire.h"
#include "world/trigger_kinds.h"
#include "world/trigger_registry.h"

namespace {

// One firing as the recorder trigger saw it: the tile and the event. The trigger id, group and
// critter are dropped because the tests compare none of them.
struct Call {
    int32_t x, y;
    int32_t event;
};
// Global because the trigger callback is a plain function with no access to the fixture. SetUp
// empties it, and a test that fires a group holding a recorder has to empty it again before
// counting.
std::vector<Call> gCalls;
constexpr uint16_t kRecorder = 1000;
void record(uint16_t, uint8_t, int32_t x, int32_t y, Critter*, int32_t event) { gCalls.push_back({x, y, event}); }

class SpawnKindsTest : public CritterStoreTest {
protected:
    // The order matters: the base prepares the store first, and the avatar's definition is
    // registered before the avatar is spawned from it. The avatar is then the one live critter,
    // which is why tests read a null `gLiveCritterList->next` as "nothing was spawned".
    void SetUp() override {
        CritterStoreTest::SetUp();
        registerTriggerKinds();
        defineTargetTrigger(kRecorder, "Rec", "Recorder", record, 0);
        gCalls.clear();
        clearSpawnGenerator();
        monster("data/dynamic/avatar.txt");
        gPlayer = spawnAt("data/dynamic/avatar.txt", 100.5_fx, 100.5_fx);
    }
    void TearDown() override {
        clearTriggerDefs();
        CritterStoreTest::TearDown();
    }
    // Overwrites whatever trigger the tile had; kind 0 with group 0 empties it.
    void put(int x, int y, uint16_t id, uint8_t group) {
        world.tile(x, y).triggerId = id;
        world.tile(x, y).triggerGroup = group;
    }
    // Live critters made from the file (compared in lower case, as the registry keeps names).
    static std::vector<Critter*> madeFrom(std::string file) {
        // The parameter is a copy, so callers can pass a path in the mixed case of the spawn table
        // and it still matches the registered name.
        lowerCaseAZ(file);
        std::vector<Critter*> out;
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c->def && c->def->name && file == c->def->name) out.push_back(c);
        return out;
    }
    // Copies the pending events in list order, head first. The companion test compares them with
    // its delays index by index, so that order is part of what it checks.
    static std::vector<TimedEvent> queued() {
        std::vector<TimedEvent> out;
        for (TimedEvent* e = gTimedEvents; e; e = e->next) out.push_back(*e);
        return out;
    }
};

// The comparison is exact, with no tolerance: the facing must come from the same fixed-point
// product of a whole degree from 0 to 359. A facing of 360 degrees or a negative one fails.
bool isWholeDegree(Fixed facing) {
    for (int d = 0; d < 360; ++d)
        if (facing == fixedFromInt(d) * kRadiansPerDegree) return true;
    return false;
}

TEST_F(SpawnKindsTest, EachSpawnKindPutsItsCritterOnTheTileCorner) {
    struct Case {
        uint16_t kind;
        const char* file;
    };
    const std::vector<Case> cases = {
        {95, "data/dynamic/dark_elf01.txt"},
        {102, "data/dynamic/RockinHorse.txt"},
        {109, "data/dynamic/XMas/load_lifter.txt"},
        {117, "data/dynamic/ghost1.txt"},
        {128, "data/Dynamic/Wonderland/wee_caterpillar.txt"},
        {144, "data/dynamic/brainiac.txt"},
        {151, "data/dynamic/PlanetX/Fred209_non_boss.txt"},
        {156, "data/dynamic/FinalLevel/shambling_mound.txt"},
        {300, "data/dynamic/floatingHealth.txt"},
        {303, "data/static/281 - laser_pickup.txt"},
        {305, "data/static/280 - spread_pickup.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Critters from the previous row must go, or the count of one below would not belong to
        // this row alone.
        resetCritterStore();
        // Kinds such as 117 and 144 can also queue companions, and the draws are not scripted
        // here. Clearing the queue keeps a leftover from reaching the next row; no time passes
        // after the firing, so companions never enter this row's count.
        clearTimedEvents();
        std::string path = c.file;
        lowerCaseAZ(path);
        monster(path);
        put(40, 50, c.kind, 9);
        fireTriggerGroup(9, nullptr, kTriggerGroupFired);
        const std::vector<Critter*> made = madeFrom(c.file);
        ASSERT_EQ(made.size(), 1u);
        const Critter* cr = made[0];
        // The corner is the whole tile number, 40 and 50, without the half that the avatar's own
        // 100.5 has.
        EXPECT_EQ(cr->myPos.x, 40_fx);
        EXPECT_EQ(cr->myPos.y, 50_fx);
        EXPECT_EQ(cr->group, 9);
        EXPECT_EQ(cr->bSpawned, 1);
        EXPECT_TRUE(isWholeDegree(cr->facing));
        EXPECT_EQ(cr->lowerLayer.heading, cr->facing);
        EXPECT_EQ(cr->upperLayer.heading, cr->facing);
        // The tile stays: a group can fire its spawns again.
        EXPECT_EQ(world.tile(40, 50).triggerId, c.kind);
        put(40, 50, 0, 0);
    }
}

TEST_F(SpawnKindsTest, OnlyAGroupFiringSpawns) {
    monster("data/dynamic/dark_elf01.txt");
    monster("data/dynamic/white_rabbit.txt");
    monster("data/dynamic/ghost1.txt");
    monster("data/dynamic/ghost2.txt");
    for (uint16_t kind : {95, 110, 125, 129, 134, 136, 155, 190, 300}) {
        for (int32_t event : {0, 1, 3, 5, 6, 7}) {
            SCOPED_TRACE(std::to_string(kind) + " event " + std::to_string(event));
            put(40, 50, kind, 9);
            // Fires the tile directly with other events, as a critter's contact would, instead of
            // going through its group.
            fireTileTrigger(world.world(), 40, 50, gPlayer, event);
            EXPECT_EQ(gLiveCritterList->next, nullptr);  // the avatar alone
            // A queued spawn would be a spawn too, only later, so the queue has to stay empty as
            // well.
            EXPECT_EQ(gTimedEvents, nullptr);
        }
    }
}

TEST_F(SpawnKindsTest, CompanionsFollowAtGrowingDelaysEvenWhenTheFirstSpawnFails) {
    // No definition exists: the first spawn makes nothing and draws nothing, so the draws below
    // are the companions' own.
    struct Case {
        const char* name;
        uint16_t kind;
        // Scripted values in the order the kind takes them: one that decides whether a companion
        // comes, then one for its delay, then the decision for the next companion.
        std::vector<int> draws;
        std::vector<int32_t> delays;
        const char* companion;
    };
    // The delay is the companion's ordinal times the base plus its draw. For the zombie, 2 admits
    // the first and 100 gives 3000 + 100 = 3100; the next 2 admits the second and 1200 gives 2 *
    // (3000 + 1200) = 8400. For the skeleton, the 1 after 500 admits no second one. The blue
    // alien's base is 1500, but only under its own kind: brought by kind 144 it waits 3000 + 10.
    const std::vector<Case> cases = {
        {"skeleton, no companion", 113, {3}, {}, nullptr},
        {"skeleton, one", 113, {1, 500, 1}, {3500}, "data/dynamic/skeleton.txt"},
        {"zombie, two", 114, {2, 100, 2, 1200}, {3100, 2 * 4200}, "data/dynamic/zombie.txt"},
        {"ghost, two at most", 117, {4, 0, 5, 1999}, {3000, 2 * 4999}, "data/dynamic/ghost1.txt"},
        {"blue alien: shorter base", 142, {1, 10, 0}, {1510}, "data/dynamic/blue_alien.txt"},
        {"brainiac brings blue aliens", 144, {1, 10, 0}, {3010}, "data/dynamic/blue_alien.txt"},
        {"grey alien: heads", 143, {1, 250}, {3250}, "data/dynamic/grey_alien.txt"},
        {"grey alien: tails", 143, {2}, {}, nullptr},
        {"card knight: never", 121, {1, 1, 1}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTimedEvents();
        put(40, 50, c.kind, 9);
        setGameRandScript(c.draws);
        fireTriggerGroup(9, nullptr, kTriggerGroupFired);
        clearGameRandScript();
        const std::vector<TimedEvent> events = queued();
        // Must stop the test on a mismatch, since the loop below indexes the expected delays by
        // the number of queued events.
        ASSERT_EQ(events.size(), c.delays.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].delayMs, c.delays[i]);
            // The event carries the companion's file path as its object and the position as raw
            // fixed-point bits in its two arguments. The critter itself is made only when the
            // event falls due.
            EXPECT_STREQ(static_cast<const char*>(events[i].object), c.companion);
            EXPECT_EQ(events[i].arg1, static_cast<uint32_t>((40_fx).raw));
            EXPECT_EQ(events[i].arg2, static_cast<uint32_t>((50_fx).raw));
        }
        // Due, each fails quietly in the same way.
        tickTimedEvents(20000);
        EXPECT_EQ(gLiveCritterList->next, nullptr);
    }
}

TEST_F(SpawnKindsTest, ACompanionStandsOnTheTileWithoutAGroup) {
    put(40, 50, 117, 9);
    // The 1 admits a companion, the first 0 leaves its delay at the bare 3000 ms, and the last 0
    // admits no second.
    setGameRandScript({1, 0, 0});
    fireTriggerGroup(9, nullptr, kTriggerGroupFired);  // no ghost yet: only the companion is queued
    clearGameRandScript();
    // Defined only after the firing, so the ghost found below can only be the companion.
    monster("data/dynamic/ghost1.txt");
    // One more than the delay: an event at exactly 0 is still waiting.
    tickTimedEvents(3001);
    const std::vector<Critter*> made = madeFrom("data/dynamic/ghost1.txt");
    ASSERT_EQ(made.size(), 1u);
    // The tile's group 9 goes to the critter of the firing itself, not to the companion.
    EXPECT_EQ(made[0]->group, 0);
    EXPECT_EQ(made[0]->myPos.x, 40_fx);
    EXPECT_EQ(made[0]->myPos.y, 50_fx);
}

TEST_F(SpawnKindsTest, TheOtherTweedleComesLaterWithoutAGroup) {
    monster("data/dynamic/tweedledee.txt");
    monster("data/dynamic/tweedledum.txt");
    struct Case {
        uint16_t kind;
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{134, "data/dynamic/tweedleDee.txt", "data/dynamic/tweedleDum.txt"},
                          Case{135, "data/dynamic/tweedleDum.txt", "data/dynamic/tweedleDee.txt"}}) {
        SCOPED_TRACE(c.kind);
        resetCritterStore();
        clearTimedEvents();
        put(40, 50, c.kind, 9);
        fireTriggerGroup(9, nullptr, kTriggerGroupFired);
        ASSERT_EQ(madeFrom(c.first).size(), 1u);
        EXPECT_EQ(madeFrom(c.first)[0]->group, 9);
        EXPECT_TRUE(madeFrom(c.second).empty());
        // The two ticks bracket the delay. Nothing is due after 1499 ms and the second critter is
        // there after 1501, so with an event falling due below 0 the delay is 1499 or 1500.
        tickTimedEvents(1499);
        EXPECT_TRUE(madeFrom(c.second).empty());
        tickTimedEvents(2);
        ASSERT_EQ(madeFrom(c.second).size(), 1u);
        EXPECT_EQ(madeFrom(c.second)[0]->group, 0);
        EXPECT_EQ(madeFrom(c.second)[0]->myPos.x, 40_fx);
    }
}

TEST_F(SpawnKindsTest, RandomKindsPickTheirFormFromOneDraw) {
    struct Case {
        uint16_t kind;
        int draw;
        const char* file;
    };
    // The rows fit a remainder over the number of forms: for the suits, clubs is 0, diamonds 1 and
    // spades 3, and a draw of 6 gives 6 % 4 = 2, hearts.
    const std::vector<Case> cases = {
        {125, 0, "data/dynamic/Wonderland/card_clubs_wee.txt"},
        {125, 3, "data/dynamic/Wonderland/card_spades_wee.txt"},
        {126, 1, "data/dynamic/Wonderland/card_diamonds.txt"},
        {126, 6, "data/dynamic/Wonderland/card_hearts.txt"},
        {155, 0, "data/dynamic/FinalLevel/bottom_dweller.txt"},
        {155, 5, "data/dynamic/FinalLevel/bottom_dweller3.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        resetCritterStore();
        clearTimedEvents();
        // Only the expected form is defined afterwards, so a wrong pick makes nothing and the
        // count is 0. The critters are reset first because they point at their definitions.
        clearDefinitionRegistry();
        std::string path = c.file;
        lowerCaseAZ(path);
        monster(path);
        put(40, 50, c.kind, 9);
        setGameRandScript({c.draw});
        fireTriggerGroup(9, nullptr, kTriggerGroupFired);
        clearGameRandScript();
        EXPECT_EQ(madeFrom(c.file).size(), 1u);
    }
}

TEST_F(SpawnKindsTest, TheFourthRoomGhostDeathFiresTheRoomOnce) {
    monster("data/dynamic/ghost1.txt");
    monster("data/dynamic/ghost2.txt");
    // Two ghost tiles in room 12, one in room 13 to show that another room is left alone, and a
    // recorder that hears when room 12 fires.
    put(30, 30, 110, 12);
    put(31, 31, 110, 12);
    put(32, 32, 110, 13);
    put(40, 40, kRecorder, 12);
    fireTriggerGroup(12, gPlayer, kTriggerGroupFired);
    // Firing the group also reached the recorder on (40, 40). That call must go, or the count
    // after the fourth death would be off by one.
    gCalls.clear();
    EXPECT_EQ(gRoomCounters[12].count, 0u);
    EXPECT_EQ(gRoomCounters[12].target, 8u);
    EXPECT_EQ(gRoomCounters[12].fireGroup, 12);

    std::vector<Critter*> ghosts;
    // Gathered by exclusion, not by file, because the draw that chooses between the two ghost
    // forms is not scripted here.
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c != gPlayer) ghosts.push_back(c);
    ASSERT_EQ(ghosts.size(), 2u);
    for (Critter* g : ghosts) {
        EXPECT_EQ(g->group, 12);
        EXPECT_EQ(g->bSpawned, 0);  // never counted by a generator
        ASSERT_NE(g->deathHandler, nullptr);
    }
    for (int death = 1; death <= 5; ++death) {
        SCOPED_TRACE(death);
        // The handler is called directly and the critter stays, so two ghosts can stand in for
        // five deaths by taking turns: 1, 0, 1, 0, 1.
        ghosts[death % 2]->deathHandler(ghosts[death % 2], 0);
        EXPECT_EQ(gRoomCounters[12].count, static_cast<uint32_t>(death));
        // The room fires when the count reaches 4, although the target reads 8, and the fifth
        // death adds to the count without firing again.
        EXPECT_EQ(gCalls.size(), death >= 4 ? 1u : 0u);
    }
    EXPECT_EQ(gCalls[0].event, kTriggerRoomCount);
    // Firing the room clears the kind of its ghost tiles but keeps their group, so a later firing
    // of group 12 finds no ghost source there.
    EXPECT_EQ(world.tile(30, 30).triggerId, 0);
    EXPECT_EQ(world.tile(30, 30).triggerGroup, 12);
    EXPECT_EQ(world.tile(31, 31).triggerId, 0);
    EXPECT_EQ(world.tile(32, 32).triggerId, 110);
}

TEST_F(SpawnKindsTest, RoomGhostsTakeTheirFormFromTheDrawsParity) {
    monster("data/dynamic/ghost1.txt");
    monster("data/dynamic/ghost2.txt");
    // An even draw such as 4 gives the first form, an odd one such as 7 the second.
    for (auto [draw, file] : {std::pair{4, "data/dynamic/ghost1.txt"}, {7, "data/dynamic/ghost2.txt"}}) {
        resetCritterStore();
        put(30, 30, 110, 12);
        setGameRandScript({draw});
        fireTriggerGroup(12, nullptr, kTriggerGroupFired);
        clearGameRandScript();
        EXPECT_EQ(madeFrom(file).size(), 1u) << file;
    }
}

TEST_F(SpawnKindsTest, TheWhiteRabbitGrowsOutOfItsDustThenFights) {
    // Speed and both attacks are set to values that differ from those held during the growth;
    // otherwise the restoring step at the end could not be told from no change.
    define("data/dynamic/white_rabbit.txt", DefinitionText::withTexture("rabbit")
                                                 .set("movespeed", 2.0)
                                                 .set("ai_close_attack", "ai_melee")
                                                 .set("ai_range_attack", "ai_shooter"));
    put(40, 50, 136, 9);
    fireTriggerGroup(9, nullptr, kTriggerGroupFired);
    const std::vector<Critter*> made = madeFrom("data/dynamic/white_rabbit.txt");
    ASSERT_EQ(made.size(), 1u);
    Critter* rabbit = made[0];
    // While it grows, the rabbit stands still, cannot be hurt and has no attack.
    EXPECT_EQ(rabbit->moveSpeed, fixedZero);
    EXPECT_EQ(rabbit->bInvulnerable, 1);
    EXPECT_EQ(rabbit->closeAttackAi, kAiNoAttack);
    EXPECT_EQ(rabbit->rangeAttackAi, kAiNoAttack);
    EXPECT_EQ(rabbit->lowerLayer.scale.x, fixedOne);

    tickTimedEvents(101);
    EXPECT_EQ(rabbit->lowerLayer.scale.x, fixedOne + 0.05_fx);
    EXPECT_EQ(rabbit->upperLayer.scale.y, fixedOne + 0.05_fx);
    // Thirty steps of 0.05 reach 2.5; the next call restores the rabbit.
    // (A queued event falls due once its delay drops below 0: a step takes just over 100 ms.)
    for (int step = 2; step <= 30; ++step) tickTimedEvents(101);
    EXPECT_EQ(rabbit->bInvulnerable, 1);
    // Added up step by step as the growth itself does. In 16.16 fixed point 0.05 is not exact, so
    // thirty additions need not equal one addition of 1.5.
    Fixed grown = fixedOne;
    for (int i = 0; i < 30; ++i) grown += 0.05_fx;
    EXPECT_EQ(rabbit->lowerLayer.scale.x, grown);
    // The 31st call restores speed, attacks and vulnerability without another growth step, and
    // queues nothing further.
    tickTimedEvents(101);
    EXPECT_EQ(rabbit->lowerLayer.scale.x, grown);
    EXPECT_EQ(rabbit->bInvulnerable, 0);
    EXPECT_EQ(rabbit->moveSpeed, rabbit->def->movespeed);
    EXPECT_EQ(rabbit->closeAttackAi, 54);
    EXPECT_EQ(rabbit->rangeAttackAi, 55);
    EXPECT_EQ(gTimedEvents, nullptr);
}

TEST_F(SpawnKindsTest, TheCheshireFaceLeavesAKeyWhenItDies) {
    monster("data/dynamic/cheshire_face.txt");
    put(40, 50, 129, 9);
    fireTriggerGroup(9, nullptr, kTriggerGroupFired);
    const std::vector<Critter*> made = madeFrom("data/dynamic/cheshire_face.txt");
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0]->deathHandler, nullptr);
    // Starting from 2 shows that the death adds a key to those held; a handler that just set the
    // count to 1 would fail.
    gPlayer->keysHeld = 2;
    made[0]->deathHandler(made[0], 0);
    EXPECT_EQ(gPlayer->keysHeld, 3);
}

TEST_F(SpawnKindsTest, TentaclesServeTheFinalBossWhenItIsThere) {
    monster("data/dynamic/finallevel/tentacle_1_machinegun.txt");
    put(40, 50, 190, 9);
    fireTriggerGroup(9, nullptr, kTriggerGroupFired);
    std::vector<Critter*> made = madeFrom("data/dynamic/FinalLevel/tentacle_1_machinegun.txt");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->owner, nullptr);
    // Copied out as a value because the store is reset before the second firing, after which this
    // tentacle must not be read.
    const Fixed facing = made[0]->facing;

    define("data/dynamic/noggin.txt", DefinitionText::withTexture("noggin").set("ai_range_attack", "ai_noggin_attack"));
    // Removes the tentacle made without a boss; the trigger tile is not in the store and stays
    // ready to fire again. The boss has to be live before that firing for the new tentacle to take
    // it as owner.
    resetCritterStore();
    Critter* boss = spawnAt("data/dynamic/noggin.txt", 60_fx, 60_fx);
    fireTriggerGroup(9, nullptr, kTriggerGroupFired);
    made = madeFrom("data/dynamic/FinalLevel/tentacle_1_machinegun.txt");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->owner, boss);
    // Turned toward +y whatever the random facing was.
    EXPECT_EQ(made[0]->facing, facing);
}

}  // namespace

namespace {

TEST_F(SpawnKindsTest, CrossingTheYardLineOfTheFirstSampleLevelBringsItsAmbush) {
    char savedRoot[sizeof gDataRoot];
    // The data root is a global that later tests also use, so its whole buffer is kept and put
    // back once the level's critters have been counted.
    std::memcpy(savedRoot, gDataRoot, sizeof savedRoot);
    useDataRoot(std::filesystem::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716");
    const MapReadResult r = readMapFile(world.world(), "data/maps/1_1_SS.rux");
    ASSERT_TRUE(r.ok()) << r.message;
    // The yard's line of single-use sources is column x 126, rows y 121..129.
    setCritterPositionXY(gPlayer, 124.5_fx, 121.5_fx);
    EXPECT_EQ(gLiveCritterList->next, nullptr);
    setCritterPositionXY(gPlayer, 125.5_fx, 121.5_fx);  // onto tile (126, 122)
    // The move onto the line fires the ambush at once, with no tick between, so the critters can
    // be counted straight away.
    const size_t elves = madeFrom("data/dynamic/dark_elf02.txt").size();
    const size_t reindeer = madeFrom("data/dynamic/reindeer.txt").size();
    const size_t health = madeFrom("data/dynamic/floatingHealth.txt").size();
    std::memcpy(gDataRoot, savedRoot, sizeof savedRoot);
    EXPECT_EQ(elves, 2u);
    EXPECT_EQ(reindeer, 1u);
    EXPECT_EQ(health, 2u);  // one in sight of either end of the line
    // The avatar touched only row 122, yet the whole line is used up, so walking on along it
    // brings no second ambush.
    for (int y = 121; y <= 129; ++y) EXPECT_EQ(world.tile(126, y).triggerId, 0) << y;
}

}  // namespace
