// The one-off level scripts and the camera pull, fired through the game's own kind table: key
// checks and the locks that answer them, the gatekeeper's gate, the coaches, the static-death
// counters and the scripted spawns.
#include "world/unique_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/trigger_kind_fixture.h"
#include "world/trigger_kinds.h"
#include "engine/camera.h"

namespace {

// Fires the one-off kinds through the real kind table and reads the outcome from tiles, doors, key
// counts, sounds and conversations. A test puts kinds on tiles, then fires either a single tile
// with a chosen event or a whole group, and a door lock or a checkpoint in the target group shows
// whether the firing arrived. The base SetUp clears the trigger and definition registries, so it
// has to run before the kind table and the door are registered. Many tests run a table of cases in
// one world, so each row first resets the critters, tiles, counters or sounds that the row before
// may have changed.
class UniqueKindTest : public TriggerKindTest {
protected:
    void SetUp() override {
        TriggerKindTest::SetUp();
        registerTriggerKinds();
        doorDef = makeDef("data/static/990 - door.txt");
    }
    void TearDown() override {
        resetGameGlobals();
        TriggerKindTest::TearDown();
    }
    void fire(int x, int y, Critter* who, int event) { fireTileTrigger(world.world(), x, y, who, event); }
    // A door standing on tile (x, y) (its spawn tile), carrying a lock kind of the group.
    Critter* lockedDoor(int x, int y, uint16_t lockKind, uint8_t group, int32_t state) {
        putKind(x, y, lockKind, group);
        // The spawn tile is the position plus a half, truncated, so the door has to stand half a
        // tile below the tile's number: for tile 100 it is placed at 99.5, and 99.5 + 0.5 gives
        // 100 again.
        Critter* door = placeAt(doorDef, fixedFromInt(x) - 0.5_fx, fixedFromInt(y) - 0.5_fx);
        door->doorState = state;
        return door;
    }
    // plays matches by the start of the path, so any numbered variant of the sound counts.
    int generatorSounds() const { return plays(kGeneratorsDownSound); }

    CritterDef* doorDef = nullptr;
};

TEST_F(UniqueKindTest, CameraPullHeadsForTheTileCentreAndHolds) {
    putKind(61, 62, 75, 4);
    fireTriggerGroup(4, nullptr, kTriggerGroupFired);
    // The centre of tile 61 is at 60.5, because a tile's number lies half a unit above its centre;
    // likewise 62 gives 61.5.
    EXPECT_EQ(gCameraPullX, 60.5_fx);
    EXPECT_EQ(gCameraPullY, 61.5_fx);
    EXPECT_EQ(gCameraPullMs, 1500);
    EXPECT_EQ(gCameraPullState, 1);
}

TEST_F(UniqueKindTest, KeyChecksFireTheirGroupWithCompleteOrNoKey) {
    // Neither lock kind ever sets this state, so a door still at 9 shows that the check fired
    // nothing at all, as with some but too few keys.
    constexpr int32_t kUntouched = 9;
    struct Case {
        uint16_t kind;
        int32_t keys;
        int32_t doorState;  // of the lock the check's target group holds
        int32_t keysAfter;
        int sounds;
        bool checkStays;
    };
    // 909, 912 and 913 fire group 200, where a 908 door lock waits; the generator and toy soldier
    // checks fire their own group 33, where a 914 force-field lock waits.
    const std::vector<Case> cases = {
        {909, 0, 1, 0, 0, true},           {909, 3, kUntouched, 3, 0, true}, {909, 4, 2, 4, 0, true},
        {909, -2, 1, -2, 0, true},         {912, 1, 2, 1, 0, true},          {913, 1, 2, 1, 0, true},
        {913, 0, 1, 0, 0, true},           {915, 1, 1, 0, 1, false},         {915, 0, 0, 0, 0, true},
        {916, 3, kUntouched, 3, 0, true},  {916, 4, 1, 0, 1, false},         {916, 6, 1, 0, 1, false},
        {917, 1, kUntouched, 1, 0, true},  {917, 2, 1, 0, 1, false},         {918, 2, 1, 2, 0, true},
        {918, 0, 0, 0, 0, true},
    };
    // Kind 916 shows the rule. With three keys nothing happens and the door stays at 9. With four
    // or six the check is complete: the 914 lock goes to 1, the keys drop to 0, one sound plays
    // and the check's tiles are cleared. Kind 918 also completes, at two keys, but keeps the keys
    // and its tiles and stays silent. A negative count is treated like zero.
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " with " + std::to_string(c.keys) + " keys");
        // Takes away the last row's door, which would otherwise still stand on the lock's tile.
        // The avatar goes with it, so gPlayer must be spawned again before its keys are set; it
        // returns to the same spot, where the camera focus still is.
        removeAllCritters();
        gPlayer = placeAt(avatarDef, 150.5_fx, 150.5_fx);
        freshEars();
        const bool ownGroup = c.kind >= 915;
        const uint8_t group = ownGroup ? 33 : 200;
        Critter* door = lockedDoor(100, 100, ownGroup ? 914 : 908, group, kUntouched);
        // Only the first tile is fired. The second shares its kind and group and must share its
        // fate, while the third differs in group alone and must always stay.
        putKind(10, 10, c.kind, 33);
        putKind(11, 10, c.kind, 33);
        putKind(12, 10, c.kind, 34);
        gPlayer->keysHeld = c.keys;

        fire(10, 10, gPlayer, kTriggerEntered);
        EXPECT_EQ(door->doorState, c.doorState);
        EXPECT_EQ(gPlayer->keysHeld, c.keysAfter);
        EXPECT_EQ(generatorSounds(), c.sounds);
        if (c.sounds) {
            EXPECT_TRUE(lastHeardAt(kGeneratorsDownSound, gPlayer->myPos));
        }
        for (int x : {10, 11}) EXPECT_EQ(world.tile(x, 10).triggerId, c.checkStays ? c.kind : 0);
        EXPECT_EQ(world.tile(12, 10).triggerId, c.kind);
    }
}

TEST_F(UniqueKindTest, OnlyTheAvatarIsCheckedForKeys) {
    CritterDef* elfDef = makeDef("data/dynamic/dark_elf01.txt");
    Critter* elf = placeAt(elfDef, 10.5_fx, 10.5_fx);
    // Five keys would complete the checks that ask for one or four, so an unchanged door shows
    // that the holder was refused and not the count.
    elf->keysHeld = 5;
    Critter* door = lockedDoor(100, 100, 908, 200, 0);
    for (uint16_t kind : {904, 909, 912, 916, 919}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        putKind(20, 20, kind, 33);
        fire(20, 20, elf, kTriggerEntered);
        // A firing may come with no critter at all, and the checks have to cope with that as well.
        fire(20, 20, nullptr, kTriggerEntered);
        EXPECT_EQ(door->doorState, 0);
        EXPECT_EQ(world.tile(20, 20).triggerId, kind);
        EXPECT_EQ(elf->keysHeld, 5);
    }
    EXPECT_TRUE(services.conversations.empty());
}

TEST_F(UniqueKindTest, LocksAnswerOnlyTheKeyCheckEvents) {
    struct Case {
        uint16_t kind;
        int event;
        int32_t state;
    };
    // The starting state 5 is one that no lock sets, so it marks an ignored event. The two kinds
    // answer with different states: 908 gives 2 for a complete check and 1 for no keys, 914 gives
    // 1 and 0.
    const std::vector<Case> cases = {
        {908, kTriggerKeyCheckDone, 2}, {908, kTriggerKeyCountZero, 1}, {908, kTriggerGroupFired, 5},
        {908, kTriggerDeath, 5},        {914, kTriggerKeyCheckDone, 1}, {914, kTriggerKeyCountZero, 0},
        {914, kTriggerRefire, 5},       {914, kTriggerDeath, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " event " + std::to_string(c.event));
        removeAllCritters();
        Critter* door = lockedDoor(40, 40, c.kind, 7, 5);
        // This door's spawn tile is (41, 40), right beside the lock. A lock may move only the door
        // that belongs to its own tile.
        Critter* neighbour = placeAt(doorDef, 40.5_fx, 39.5_fx);
        neighbour->doorState = 5;
        fire(40, 40, nullptr, c.event);
        EXPECT_EQ(door->doorState, c.state);
        EXPECT_EQ(neighbour->doorState, 5);
    }
}

TEST_F(UniqueKindTest, GatekeeperOpensTheGateForFourKeys) {
    CritterDef* gatekeeperDef = makeDef("data/dynamic/CreepyHollow/gatekeeper.txt");
    CritterDef* keyDef = makeDef("data/static/284 - key.txt");
    // The auto key value marks the critter that the opening gate removes; later the key must be
    // the only one dying.
    keyDef->auto_key = 4;
    CritterDef* elfDef = makeDef("data/dynamic/dark_elf01.txt");
    Critter* gatekeeper = placeAt(gatekeeperDef, 30.5_fx, 30.5_fx);
    Critter* key = placeAt(keyDef, 31.5_fx, 30.5_fx);
    Critter* elf = placeAt(elfDef, 32.5_fx, 30.5_fx);
    // Tiles 20 to 22 belong to the gate and should be cleared. Tile 23 has a gate kind but another
    // group, and tile 24 has the right group but another kind, so both must survive.
    putKind(20, 20, 904, 100);
    putKind(21, 20, 82, 100);
    putKind(22, 20, 83, 100);
    putKind(23, 20, 82, 101);
    putKind(24, 20, 85, 100);

    // One key short: no conversation starts and the gate tiles stay as they are.
    gPlayer->keysHeld = 3;
    fire(20, 20, gPlayer, kTriggerEntered);
    EXPECT_TRUE(services.conversations.empty());
    EXPECT_EQ(world.tile(21, 20).triggerId, 82);

    gPlayer->keysHeld = 4;
    fire(20, 20, gPlayer, kTriggerEntered);
    EXPECT_EQ(services.conversations, std::vector<std::string>{"1_2_CH_Gatekeeper2.txt"});
    for (int x : {20, 21, 22}) {
        EXPECT_EQ(world.tile(x, 20).triggerId, 0);
        EXPECT_EQ(world.tile(x, 20).triggerGroup, 0);
    }
    EXPECT_EQ(world.tile(23, 20).triggerId, 82);
    EXPECT_EQ(world.tile(24, 20).triggerId, 85);
    EXPECT_EQ(dying(), std::vector<Critter*>{key});
    // This check leaves the keys in the avatar's hands, unlike kind 916, which takes its four.
    EXPECT_EQ(gPlayer->keysHeld, 4);

    // No time has passed yet, so the first step of the fade belongs to the firing itself. The
    // gatekeeper becomes ethereal only once the fade has reached zero.
    EXPECT_EQ(gatekeeper->lowerLayer.alpha, 0.75_fx);
    EXPECT_EQ(gatekeeper->upperLayer.tint, 0.75_fx);
    EXPECT_EQ(gatekeeper->bEthereal, 0);
    advance(350);
    EXPECT_EQ(gatekeeper->lowerLayer.alpha, fixedZero);
    EXPECT_EQ(gatekeeper->upperLayer.alpha, fixedZero);
    EXPECT_EQ(gatekeeper->bEthereal, 1);
    // The fade must stop re-arming itself at the end; an event still queued here would mean that
    // it goes on.
    EXPECT_EQ(gTimedEvents, nullptr);
    // The elf stands close by as a control: only the gatekeeper may fade.
    EXPECT_EQ(elf->lowerLayer.alpha, fixedOne);
}

TEST_F(UniqueKindTest, ClearingTheGatekeeperCount) {
    gPlayer->keysHeld = 3;
    putKind(20, 20, 919, 5);
    putKind(25, 25, 919, 5);
    putKind(26, 25, 919, 6);
    // Firing one 919 tile zeroes the keys and clears every 919 tile of that group, (25, 25)
    // included, but not the one in group 6.
    fire(20, 20, gPlayer, kTriggerEntered);
    EXPECT_EQ(gPlayer->keysHeld, 0);
    EXPECT_EQ(world.tile(20, 20).triggerId, 0);
    EXPECT_EQ(world.tile(25, 25).triggerId, 0);
    EXPECT_EQ(world.tile(26, 25).triggerId, 919);
}

TEST_F(UniqueKindTest, StaticDeathCountersAddAKeyAndSoundOff) {
    struct Case {
        uint16_t kind;
        int event;
        int32_t keysBefore;
        int sounds;
        bool firesGroup;
    };
    // Kind 922 sounds only when the count becomes exactly four: from 2 to 3 is silent, from 3 to 4
    // plays, from 4 to 5 is silent again. Kind 921 sounds on every death it counts, and 923 also
    // fires its group.
    const std::vector<Case> cases = {
        {921, kTriggerDeath, 0, 1, false},       {921, kTriggerRoomCount, 5, 1, false},
        {921, kTriggerEntered, 0, 0, false},     {922, kTriggerDeath, 2, 0, false},
        {922, kTriggerDeath, 3, 1, false},       {922, kTriggerGroupFired, 4, 0, false},
        {923, kTriggerDeath, 0, 1, true},        {923, kTriggerRefire, 0, 1, true},
        {923, kTriggerKeyCheckDone, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " event " + std::to_string(c.event) + " keys " +
                     std::to_string(c.keysBefore));
        freshEars();
        gCheckpointActive = 0;
        gPlayer->keysHeld = c.keysBefore;
        // The tiles are laid anew for each row, since a 923 row clears the ones it fires.
        putKind(50, 50, c.kind, 8);
        putKind(51, 50, c.kind, 8);
        putKind(52, 50, 85, 8);  // a checkpoint shows the group fired
        // Being walked on or receiving a key check result must not count as a death; the other
        // four events each add one key. The key goes to the avatar although no critter is passed.
        const bool acts = c.event == kTriggerRoomCount || c.event == kTriggerRefire ||
                          c.event == kTriggerGroupFired || c.event == kTriggerDeath;
        fire(50, 50, nullptr, c.event);
        EXPECT_EQ(gPlayer->keysHeld, c.keysBefore + (acts ? 1 : 0));
        EXPECT_EQ(generatorSounds(), c.sounds);
        EXPECT_EQ(gCheckpointActive, c.firesGroup ? 1 : 0);
        // The group's firing consumes the kind's own tiles; the others keep theirs.
        EXPECT_EQ(world.tile(51, 50).triggerId, c.firesGroup ? 0 : c.kind);
    }
}

TEST_F(UniqueKindTest, GroupFirersFireTheirFixedGroup) {
    struct Case {
        uint16_t kind;
        uint8_t group;
    };
    // The group that is fired belongs to the kind, not to the tile: the tile is in group 1, while
    // the checkpoint waits in 203 or 29.
    for (const Case& c : std::vector<Case>{{901, 203}, {903, 29}}) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        gCheckpointActive = 0;
        putKind(5, 5, c.kind, 1);
        putKind(6, 6, 85, c.group);
        fireTriggerGroup(1, nullptr, kTriggerGroupFired);
        EXPECT_EQ(gCheckpointActive, 1);
        world.tile(6, 6).triggerId = 0;
    }
}

// Group 29 fires 901, which fires 203, where 903 fires 29 again. That the test ends at all shows
// the circle is broken. The 901 tile is still there afterwards, so the circle does not end by
// using up its tile.
TEST_F(UniqueKindTest, GroupFirersPlacedInTheirOwnTargetGroupsStopFiringRound) {
    putKind(5, 5, 901, 29);  // fires 203
    putKind(6, 6, 903, 203);  // fires 29
    putKind(7, 7, 85, 203);
    fireTriggerGroup(29, nullptr, kTriggerGroupFired);
    EXPECT_EQ(gCheckpointActive, 1);
    EXPECT_EQ(world.tile(5, 5).triggerId, 901);
}

TEST_F(UniqueKindTest, ScriptedSpawnsOnlyOnTheirGroupFiring) {
    struct Case {
        uint16_t kind;
        const char* file;
        DeathHandler onDeath;
    };
    const std::vector<Case> cases = {
        {900, "data/dynamic/XMas/static_toysoldier.txt", nullptr},
        {902, "data/dynamic/cyber_reindeer.txt", cyberReindeerTransitionDeath},
        {905, "data/static/284 - key.txt", nullptr},
        {906, "data/static/43 - spirit_coach1.txt", coachDeath},
        {907, "data/static/60 - spirit_coach2.txt", coachDeath},
        {910, "data/dynamic/Wonderland/white_rabbit_NC.txt", nullptr},
        {911, "data/Dynamic/Wonderland/caterpillar_boss.txt", nullptr},
        {920, "data/Dynamic/XMas/jerry_NC.txt", nullptr},
        {924, "data/static/600 - autokey.txt", billyBobKeyDeath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // The definition has to be registered before the firing, since the card holds no such
        // file. Each row uses its own definition, so critters left by earlier rows are not
        // mistaken for this row's spawn.
        CritterDef* def = makeDef(c.file);
        putKind(70, 71, c.kind, 13);
        // A timed re-fire or a death event must spawn nothing; only the firing of the group does.
        fire(70, 71, nullptr, kTriggerRefire);
        fire(70, 71, nullptr, kTriggerDeath);
        EXPECT_EQ(firstOf(def), nullptr);
        fire(70, 71, nullptr, kTriggerGroupFired);
        Critter* cr = firstOf(def);
        ASSERT_NE(cr, nullptr);
        EXPECT_EQ(cr->group, 13);
        // The critter is placed at the tile's whole number, not at its centre, which would be
        // 69.5.
        EXPECT_EQ(cr->myPos.x, 70_fx);
        EXPECT_EQ(cr->bSpawned, 1);
        // Checked only for rows that name a handler; a null row makes no claim about the critter's
        // death.
        if (c.onDeath) {
            EXPECT_EQ(cr->deathHandler, c.onDeath);
        }
    }
}

TEST_F(UniqueKindTest, SpawnDeathsFireTheirGroups) {
    putKind(6, 6, 85, 203);
    // The death handlers are called directly and without a critter, so they must not read it. The
    // first fires group 203, the second group 51.
    cyberReindeerTransitionDeath(nullptr, 0);
    EXPECT_EQ(gCheckpointActive, 1);
    gCheckpointActive = 0;
    putKind(7, 7, 85, 51);
    billyBobKeyDeath(nullptr, 0);
    // The position tells the two firings apart: 6.5 is the centre of tile 7, which only group 51
    // holds, while tile 6 would give 5.5.
    EXPECT_EQ(gCheckpointPos.x, 6.5_fx);
}

TEST_F(UniqueKindTest, CoachDeathsCountUpToTheAutoKey) {
    CritterDef* coachDef = makeDef("data/static/43 - spirit_coach1.txt");
    CritterDef* autoKey = makeDef("data/static/600 - autokey.txt");
    struct Case {
        int32_t keysBefore;
        Fixed x, y;
        bool keyAppears;
    };
    // The key appears once the count reaches four or more: 3 becomes 4 and 4 becomes 5, and both
    // bring it, while 2 becomes 3 and does not. This differs from kind 922, which reacts at
    // exactly four.
    const std::vector<Case> cases = {{2, 10.5_fx, 10.5_fx, false},
                                     {3, 40.75_fx, 50.25_fx, true},
                                     {4, 60.5_fx, 61.9_fx, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keysBefore) + " keys before");
        services.conversations.clear();
        Critter* coach = placeAt(coachDef, c.x, c.y);
        gPlayer->keysHeld = c.keysBefore;
        coachDeath(coach, 0);
        EXPECT_EQ(gPlayer->keysHeld, c.keysBefore + 1);
        Critter* key = firstOf(autoKey);
        ASSERT_EQ(key != nullptr, c.keyAppears);
        if (!key) continue;
        EXPECT_EQ(services.conversations, std::vector<std::string>{"1_3_CH_Kahuna2.txt"});
        // The key's position is the coach's with the fraction dropped, not rounded: 40.75 becomes
        // 40 and 61.9 becomes 61.
        EXPECT_EQ(key->myPos.x, fixedFromInt(fixedToInt(c.x)));
        EXPECT_EQ(key->myPos.y, fixedFromInt(fixedToInt(c.y)));
        EXPECT_EQ(key->group, 0);
        // The key is taken off the live list and the map before it is released, so that neither
        // still points to it. Without this the next row would find the old key first or as well.
        removeFromCritterList(key);
        removeFromCritterMap(key);
        releaseCritter(key);
    }
}

}  // namespace
