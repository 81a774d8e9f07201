// Traps, portals, doors and switches fired on a test world, their wall animations run on the
// timed queue.
#include "world/trap_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/trigger_kind_fixture.h"
#include "world/trigger_kinds.h"

namespace {

class TrapKindTest : public TriggerKindTest {
protected:
    void SetUp() override {
        TriggerKindTest::SetUp();
        target(210, triggerTeleportDestination);
        target(220, triggerPitTrap);
        target(230, triggerWallTrapUp);
        target(231, triggerWallTrapDown);
        target(232, triggerFastWallTrapUp);
        target(233, triggerFastWallTrapDown);
        target(235, triggerDestroyItem);
        target(240, triggerLockDoor);
        source(254, triggerPortalSideA);
        source(255, triggerPortalSideB);
        target(256, triggerWallSwitchUp);
        target(257, triggerWallSwitchDown);
    }
    // Calls the tile's kind as its group firing would.
    void fire(int x, int y, Critter* who = nullptr, int event = kTriggerGroupFired) {
        const MapTile& t = world.tile(x, y);
        const TriggerDef* def = getTriggerDef(t.triggerId);
        ASSERT_NE(def, nullptr);
        def->handler(def->id, t.triggerGroup, x, y, who, event);
    }
    // Runs the queue until nothing is left, writing down the wall's height now and every one it
    // passes.
    std::vector<int> wallHeightsUntilIdle(int x, int y, int limitMs = 10000) {
        std::vector<int> heights = {world.tile(x, y).wallHeight};
        for (int ms = 0; ms < limitMs && gTimedEvents; ++ms) {
            tickTimedEvents(1);
            if (world.tile(x, y).wallHeight != heights.back()) heights.push_back(world.tile(x, y).wallHeight);
        }
        return heights;
    }
    static std::vector<int> range(int from, int to, int step) {
        std::vector<int> out;
        for (int h = from; step > 0 ? h <= to : h >= to; h += step) out.push_back(h);
        return out;
    }
    int doorSounds() const { return plays(kDoorSound); }
};

TEST_F(TrapKindTest, WallTrapsStepToTheirEndHeightEveryHundredMilliseconds) {
    struct Case {
        uint16_t kind;
        uint8_t start;
        std::vector<int> heights;  // every height from the first firing on
        int sounds;
    };
    std::vector<int> fastUp = range(3, 24, 3);
    fastUp.push_back(25);
    std::vector<int> fastDown = range(22, 1, -3);
    fastDown.push_back(0);
    const std::vector<Case> cases = {
        {230, 10, range(11, 25, 1), 0},  // 15 steps, no sound: it did not start from the floor
        {230, 0, range(1, 25, 1), 1},
        {232, 0, fastUp, 1},
        {231, 25, range(24, 0, -1), 1},
        {231, 12, range(11, 0, -1), 0},
        {233, 25, fastDown, 1},
        {233, 2, {0}, 0},
        {231, 0, {0}, 0},        // already down: nothing moves, nothing queued
        {230, 30, {31}, 0},      // above the top it goes on by one and stops at once
        {232, 30, {30}, 0},      // the fast trap never passes the top, and never lowers a wall
        {230, 255, {255}, 0},    // a full byte does not wrap round to the floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " from " + std::to_string(c.start));
        clearTimedEvents();
        freshEars();
        putKind(20, 30, c.kind, 7);
        world.tile(20, 30).wallHeight = c.start;
        fire(20, 30);
        EXPECT_EQ(wallHeightsUntilIdle(20, 30), c.heights);
        EXPECT_EQ(doorSounds(), c.sounds);
        EXPECT_EQ(gTimedEvents, nullptr);
    }
}

TEST_F(TrapKindTest, WallTrapTakesAStepPerHundredMilliseconds) {
    putKind(20, 30, 230, 7);
    world.tile(20, 30).wallHeight = 10;
    fire(20, 30);
    EXPECT_EQ(world.tile(20, 30).wallHeight, 11);
    advance(1450);  // 14 more steps fall due within 1.45 s
    EXPECT_EQ(world.tile(20, 30).wallHeight, 25);
    EXPECT_EQ(gWorldRebuildRequest, 1);  // every step of the wall is drawn
}

TEST_F(TrapKindTest, WallSwitchGoesAllTheWayAndTurnsOver) {
    putKind(50, 60, 256, 3);
    MapTile& t = world.tile(50, 60);
    t.wallHeight = 0;
    t.floorSet = 6;
    t.ceilingSet = 0;
    fire(50, 60);
    EXPECT_EQ(gWorldRebuildRequest, 1);  // the wall appears: the drawn window changes
    EXPECT_EQ(t.ceilingSet, 6);
    EXPECT_EQ(wallHeightsUntilIdle(50, 60), range(1, 25, 1));
    EXPECT_EQ(t.triggerId, 257);
    EXPECT_EQ(doorSounds(), 1);

    gWorldRebuildRequest = 0;
    fire(50, 60);  // the next firing of the group brings it back down
    EXPECT_EQ(wallHeightsUntilIdle(50, 60), range(24, 0, -1));
    EXPECT_EQ(t.triggerId, 256);
    EXPECT_EQ(doorSounds(), 2);
    EXPECT_EQ(gWorldRebuildRequest, 1);
    EXPECT_EQ(t.ceilingSet, 6);
}

TEST_F(TrapKindTest, WallSwitchKeepsACeilingSetItAlreadyHas) {
    putKind(50, 60, 256, 3);
    world.tile(50, 60).floorSet = 6;
    world.tile(50, 60).ceilingSet = 2;
    fire(50, 60);
    EXPECT_EQ(world.tile(50, 60).ceilingSet, 2);
}

TEST_F(TrapKindTest, PitTrapDropsTheFloorAtOnce) {
    putKind(70, 71, 220, 4);
    world.tile(70, 71).floorHeight = 100;
    fire(70, 71);
    EXPECT_EQ(world.tile(70, 71).floorHeight, 0);
    EXPECT_EQ(gTimedEvents, nullptr);
}

TEST_F(TrapKindTest, DestroyItemBlastsAndKillsTheItemOrForbidsItsSpawn) {
    CritterDef* crate = makeDef("data/static/42 - crate.txt");
    crate->diameter = 0.75_fx;
    putKind(30, 31, 235, 2);
    world.tile(30, 31).item = 42;

    // Not spawned yet: it never will be.
    fire(30, 31);
    EXPECT_EQ(world.tile(30, 31).item, 0);
    EXPECT_TRUE(dying().empty());

    // Spawned (items stand on their tile's centre): dust and death.
    Critter* item = placeAt(crate, 29.5_fx, 30.5_fx);
    fire(30, 31);
    EXPECT_EQ(dying(), std::vector<Critter*>{item});
    const std::vector<Critter*> dust = effectsOf(kDustEffectFile);
    ASSERT_EQ(dust.size(), 1u);
    EXPECT_EQ(dust[0]->myPos.x, item->myPos.x);
    EXPECT_EQ(dust[0]->myPos.y, item->myPos.y);
    EXPECT_EQ(dust[0]->lowerLayer.scale.x, 0.75_fx);  // the blast's radius over the effect's diameter of 1

    // The item's own death on the tile is no reason to destroy anything.
    fire(30, 31, nullptr, kTriggerDeath);
    EXPECT_EQ(effectsOf(kDustEffectFile).size(), 1u);
}

TEST_F(TrapKindTest, LockDoorAdvancesTheDoorOnItsTileUpToTwo) {
    CritterDef* doorDef = makeDef("data/static/990 - door.txt");
    Critter* door = placeAt(doorDef, 40.5_fx, 40.5_fx);  // spawn tile (41, 41)
    Critter* other = placeAt(doorDef, 44.5_fx, 40.5_fx);
    putKind(41, 41, 240, 5);
    struct Step {
        int event;
        int32_t state;
    };
    const std::vector<Step> steps = {{kTriggerGroupFired, 1}, {kTriggerDeath, 1}, {kTriggerRefire, 2},
                                     {kTriggerGroupFired, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE("event " + std::to_string(s.event));
        fire(41, 41, nullptr, s.event);
        EXPECT_EQ(door->doorState, s.state);
    }
    EXPECT_EQ(other->doorState, 0);
}

TEST_F(TrapKindTest, TeleportDestinationMovesOnlyTheAvatarToTheTileCorner) {
    CritterDef* elfDef = makeDef("data/dynamic/dark_elf01.txt");
    Critter* elf = placeAt(elfDef, 10.5_fx, 10.5_fx);
    putKind(80, 90, 210, 1);
    fire(80, 90, elf);
    EXPECT_EQ(elf->myPos.x, 10.5_fx);
    fire(80, 90, gPlayer);
    EXPECT_EQ(gPlayer->myPos.x, 80_fx);
    EXPECT_EQ(gPlayer->myPos.y, 90_fx);
    EXPECT_EQ(gPlayer->myPos.z, 0_fx);
}

class PortalTest : public TrapKindTest {
protected:
    void SetUp() override {
        TrapKindTest::SetUp();
        avatarDef->diameter = 0.5_fx;
        putKind(40, 40, 254, 9);
        putKind(60, 70, 255, 9);
        putKind(65, 75, 255, 8);  // another portal's exit
    }
};

TEST_F(PortalTest, AvatarFadesOutAndReappearsOnSideB) {
    CritterDef* petDef = makeDef("data/dynamic/pet.txt");
    Critter* pet = placeAt(petDef, 41.5_fx, 41.5_fx);
    gPlayer->companion = pet;
    gPlayer->steerVelocity = vec3Set(1_fx, 1_fx, fixedZero);
    fire(40, 40, gPlayer, kTriggerEntered);
    EXPECT_EQ(gPlayer->bEthereal, 1);
    EXPECT_EQ(gPlayer->bInvulnerable, 1);
    EXPECT_EQ(world.tile(40, 40).triggerId, 0);
    EXPECT_EQ(world.tile(40, 40).triggerGroup, 9);

    advance(101);  // the departure
    EXPECT_EQ(gPlayer->steerVelocity, vec3Zero());
    std::vector<Critter*> flashes = effectsOf(kTeleportEffectFile);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->myPos.x, 150.5_fx);  // where the avatar stands
    EXPECT_EQ(flashes[0]->myPos.y, 150.5_fx);
    EXPECT_EQ(flashes[0]->lowerLayer.scale.x, 1_fx);  // a blast of radius 1 on an effect of diameter 1
    EXPECT_EQ(gPlayer->lowerLayer.alpha, 0.75_fx);
    EXPECT_EQ(gPlayer->upperLayer.tint, 0.75_fx);

    advance(400);  // gone after four quarter steps
    EXPECT_EQ(gPlayer->lowerLayer.alpha, fixedZero);
    EXPECT_EQ(gPlayer->upperLayer.alpha, fixedZero);
    EXPECT_EQ(gPlayer->lowerLayer.tint, fixedZero);
    EXPECT_EQ(gPlayer->myPos.x, 150.5_fx);

    advance(1102);  // 1.5 s after the departure
    EXPECT_EQ(gPlayer->myPos.x, 59.5_fx);
    EXPECT_EQ(gPlayer->myPos.y, 69.5_fx);
    EXPECT_EQ(pet->myPos.x, 59.5_fx);
    EXPECT_EQ(pet->myPos.y, 69.5_fx);
    flashes = effectsOf(kTeleportEffectFile);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_TRUE(oneStandsAt(flashes, 59.5_fx, 69.5_fx));  // the arrival's, beside the departure's
    EXPECT_EQ(gPlayer->lowerLayer.alpha, 0.25_fx);
    EXPECT_EQ(gPlayer->bEthereal, 1);

    advance(400);
    EXPECT_EQ(gPlayer->lowerLayer.alpha, fixedOne);
    EXPECT_EQ(gPlayer->upperLayer.tint, fixedOne);
    EXPECT_EQ(gPlayer->bEthereal, 0);
    EXPECT_EQ(gPlayer->bInvulnerable, 0);
    EXPECT_EQ(gTimedEvents, nullptr);
}

TEST_F(PortalTest, OnlyTheAvatarTravelsAndOnlyOnce) {
    CritterDef* elfDef = makeDef("data/dynamic/dark_elf01.txt");
    Critter* elf = placeAt(elfDef, 10.5_fx, 10.5_fx);
    fire(40, 40, elf, kTriggerEntered);
    EXPECT_EQ(world.tile(40, 40).triggerId, 254);
    EXPECT_EQ(gTimedEvents, nullptr);

    fire(40, 40, gPlayer, kTriggerEntered);
    advance(3000);
    EXPECT_EQ(gPlayer->myPos.x, 59.5_fx);
    // The Side-A tile is gone: stepping there again calls nothing.
    gFireTriggerAtHook(40, 40, gPlayer, kTriggerEntered);
    EXPECT_EQ(gTimedEvents, nullptr);
    EXPECT_EQ(effectsOf(kTeleportEffectFile).size(), 2u);
}

TEST_F(PortalTest, WithoutSideBTheAvatarComesBackWhereItWentIn) {
    world.tile(60, 70).triggerId = 0;
    fire(40, 40, gPlayer, kTriggerEntered);
    advance(3000);
    EXPECT_EQ(gPlayer->myPos.x, 39.5_fx);
    EXPECT_EQ(gPlayer->myPos.y, 39.5_fx);
    EXPECT_EQ(gPlayer->lowerLayer.alpha, fixedOne);
    EXPECT_EQ(gPlayer->bEthereal, 0);
    EXPECT_EQ(gPlayer->bInvulnerable, 0);
}

TEST_F(PortalTest, AvatarRemovedOnTheWayEndsTheSequenceQuietly) {
    fire(40, 40, gPlayer, kTriggerEntered);
    advance(200);
    forgetTimedEventObject(gPlayer);  // what the destroy pass does for a critter that goes
    advance(3000);
    EXPECT_EQ(effectsOf(kTeleportEffectFile).size(), 1u);
    EXPECT_EQ(gPlayer->myPos.x, 150.5_fx);
}

}  // namespace
