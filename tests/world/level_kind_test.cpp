// Light levels, checkpoint, blocking terrain, the sound trigger, conversations and level changes,
// fired through the game's own kind table on a test world.
#include "world/level_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/trigger_kind_fixture.h"
#include "world/tile_sets.h"
#include "world/trap_kinds.h"
#include "world/trigger_kinds.h"

namespace {

// Starts each test with the game's own kind table registered and both diffuse colours at 0.5, a
// value none of the light kinds sets, so a colour that was left alone can be told from one that
// was written.
class LevelKindTest : public TriggerKindTest {
protected:
    void SetUp() override {
        TriggerKindTest::SetUp();
        registerTriggerKinds();
        for (int c = 0; c < 3; ++c) gOutdoorDiffuse[c] = gIndoorDiffuse[c] = 0.5_fx;
    }
    void TearDown() override {
        resetGameGlobals();
        resetTileSets();
        TriggerKindTest::TearDown();
    }
    // Fires the tile through the dispatch by its trigger id, so a test places a kind with putKind
    // first. The defaults suit kinds that need neither a critter nor a particular event.
    void fire(int x, int y, Critter* who = nullptr, int event = kTriggerGroupFired) {
        fireTileTrigger(world.world(), x, y, who, event);
    }
};

TEST_F(LevelKindTest, LightLevelsSetOneDiffuseColourToTheirValue) {
    struct Case {
        uint16_t kind;
        bool outdoor;
        float value;
    };
    const std::vector<Case> cases = {{500, true, 0.29f},  {502, true, 0.47f},  {504, true, 0.65f},
                                     {506, true, 0.82f},  {508, true, 1.0f},   {510, false, 0.29f},
                                     {512, false, 0.47f}, {514, false, 0.65f}, {516, false, 0.82f},
                                     {518, false, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // Back to 0.5 for each case, because the last one leaves its value behind: kind 508 sets
        // the outdoor colour to 1.0, and kind 510 would then find that instead of 0.5 in the
        // colour it must not touch.
        for (int i = 0; i < 3; ++i) gOutdoorDiffuse[i] = gIndoorDiffuse[i] = 0.5_fx;
        putKind(12, 13, c.kind, 4);
        fire(12, 13);
        const Fixed* set = c.outdoor ? gOutdoorDiffuse : gIndoorDiffuse;
        const Fixed* other = c.outdoor ? gIndoorDiffuse : gOutdoorDiffuse;
        for (int i = 0; i < 3; ++i) {
            // The expected value goes through fixedFromFloat, so the comparison can be exact
            // although 0.29 has no exact binary form.
            EXPECT_EQ(set[i], fixedFromFloat(c.value));
            EXPECT_EQ(other[i], 0.5_fx);
        }
    }
}

TEST_F(LevelKindTest, CheckpointRecordsItsTileCentreWhenItsGroupFires) {
    putKind(30, 40, 85, 6);
    fireTriggerGroup(6, gPlayer, kTriggerGroupFired);
    EXPECT_EQ(gCheckpointActive, 1);
    // A tile's centre lies half a unit below its index on both axes, so tile (30, 40) gives (29.5,
    // 39.5).
    EXPECT_EQ(gCheckpointPos, (Vec3{29.5_fx, 39.5_fx, 0_fx}));
}

TEST_F(LevelKindTest, BlockingTerrainTurnsItsWholeGroupIntoBlockersForGood) {
    putKind(20, 20, 90, 7);
    putKind(21, 20, 90, 7);
    // Same kind in another group: it must stay as it is when group 7 fires.
    putKind(22, 20, 90, 8);
    // No critter is passed, so the change must not depend on who set the group off.
    fireTriggerGroup(7, nullptr, kTriggerGroupFired);
    for (int x : {20, 21}) {
        EXPECT_EQ(world.tile(x, 20).triggerId, kKindBlockMovement);
        EXPECT_EQ(world.tile(x, 20).triggerGroup, 255);
    }
    EXPECT_EQ(world.tile(22, 20).triggerId, 90);
    // Their old group no longer reaches them.
    putKind(23, 20, 85, 7);
    // The checkpoint just placed gives group 7 a member again, so this firing has a target while
    // the two old tiles must stay blockers.
    fireTriggerGroup(7, nullptr, kTriggerGroupFired);
    EXPECT_EQ(world.tile(20, 20).triggerId, kKindBlockMovement);
}

TEST_F(LevelKindTest, SoundTriggerPlaysForTheAvatarOnceAndClearsItsGroup) {
    CritterDef* elfDef = makeDef("data/dynamic/dark_elf01.txt");
    Critter* elf = placeAt(elfDef, 10.5_fx, 10.5_fx);
    gCameraFocus = {41_fx, 42_fx, 2.5_fx};  // the tile is in earshot, a little off to the left
    putKind(40, 41, 400, 3);
    putKind(42, 41, 400, 3);
    putKind(44, 41, 400, 9);
    // An elf stepping on the tile must neither play the sound nor use the trigger up, so the kind
    // is still there for the avatar.
    fire(40, 41, elf, kTriggerEntered);
    EXPECT_EQ(plays(kSoundTriggerWav), 0);
    EXPECT_EQ(world.tile(40, 41).triggerId, 400);

    fire(40, 41, gPlayer, kTriggerEntered);
    ASSERT_EQ(plays(kSoundTriggerWav), 1);
    EXPECT_TRUE(lastHeardAt(kSoundTriggerWav, Vec3{40_fx, 41_fx, 2.5_fx}));  // from the tile's corner
    EXPECT_EQ(world.tile(40, 41).triggerId, 0);
    // The avatar entered only (40, 41), yet (42, 41) is emptied too because it shares group 3. The
    // tile in group 9 keeps its kind.
    EXPECT_EQ(world.tile(42, 41).triggerId, 0);
    EXPECT_EQ(world.tile(42, 41).triggerGroup, 0);
    EXPECT_EQ(world.tile(44, 41).triggerId, 400);
    // Starts the count over, since the play heard above would otherwise still be counted below.
    freshEars();
    fire(42, 41, gPlayer, kTriggerEntered);
    EXPECT_EQ(plays(kSoundTriggerWav), 0);
}

TEST_F(LevelKindTest, ConversationKindsStartTheirFile) {
    struct Case {
        uint16_t kind;
        int event;
        const char* file;  // null: starts nothing
    };
    const std::vector<Case> cases = {
        {700, kTriggerGroupFired, "0_1_tutorial.txt"},
        {711, kTriggerRefire, "1_5_CH_Pervis4.txt"},  // most talks do not look at the event
        {712, kTriggerGroupFired, nullptr},
        {723, kTriggerGroupFired, "2_2_PX_MotherVoice1.txt"},
        {723, kTriggerRefire, nullptr},
        {725, kTriggerDeath, nullptr},
        {727, kTriggerKeyCheckDone, "2_3_PX_Kahuna2.txt"},
        {726, kTriggerKeyCountZero, nullptr},
        {737, kTriggerGroupFired, "3_2_SS_Santa2.txt"},
        {749, kTriggerGroupFired, "4_4_AB_Alice3.txt"},
        {751, kTriggerGroupFired, "5_1_CT_Cthuluhoop.txt"},
        {752, kTriggerGroupFired, "5_1_CT_Nogginsplitter1.txt"},
        {753, kTriggerGroupFired, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " event " + std::to_string(c.event));
        // The whole list is compared below, so talks from earlier cases have to go first. That
        // comparison also catches a case that starts two talks.
        services.conversations.clear();
        putKind(5, 6, c.kind, 1);
        fire(5, 6, nullptr, c.event);
        if (c.file) {
            EXPECT_EQ(services.conversations, std::vector<std::string>{c.file});
        } else {
            EXPECT_TRUE(services.conversations.empty());
        }
    }
}

TEST_F(LevelKindTest, BillyBobsTalkAlsoFiresGroupFifty) {
    // The talk sits in group 1, so only its own script can reach the checkpoint in group 50.
    putKind(5, 6, 722, 1);
    putKind(9, 9, 85, 50);  // a checkpoint shows the group fired
    fire(5, 6);
    EXPECT_EQ(services.conversations, std::vector<std::string>{"2_1_PX_BillyBob1.txt"});
    EXPECT_EQ(gCheckpointActive, 1);
    // Unlike the sound trigger, the talk stays on its tile after firing.
    EXPECT_EQ(world.tile(5, 6).triggerId, 722);
}

TEST_F(LevelKindTest, BillyBobsTalkInsideGroupFiftyDoesNotFireRoundForEver) {
    // Here the talk belongs to the group it fires, so each firing reaches the same tile again. At
    // least two talks show that it does re-enter; the upper bound is the first firing plus
    // kMaxScriptFiringDepth nested ones.
    putKind(5, 6, 722, 50);
    fire(5, 6);
    EXPECT_GE(services.conversations.size(), 2u);
    EXPECT_LE(services.conversations.size(), static_cast<size_t>(kMaxScriptFiringDepth + 1));
}

TEST_F(LevelKindTest, LevelChangeLoadsItsMapForTheAvatarWithTheCheckpointCleared) {
    // The order matters: kind 800 + n loads entry n, so 805 loads entry 5, "2_3_PX", and 816 the
    // last, "5_2_CT".
    const std::vector<std::string> maps = {
        "1_1_SS", "1_2_SS", "1_3_SS", "2_1_PX", "2_2_PX", "2_3_PX", "3_1_CH", "3_2_CH", "3_3_CH",
        "3_4_CH", "3_5_CH", "4_1_AB", "4_2_AB", "4_3_AB", "4_4_AB", "5_1_CT", "5_2_CT"};
    for (uint16_t kind = 800; kind <= 816; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        services.levels.clear();
        // Set again for each kind, as the level change before it has just cleared it.
        gCheckpointActive = 1;
        putKind(70, 70, kind, 0);
        fire(70, 70, gPlayer, kTriggerEntered);
        EXPECT_EQ(services.levels, std::vector<std::string>{"data/maps/" + maps[kind - 800] + ".rux"});
        EXPECT_EQ(gCheckpointActive, 0);
    }
}

TEST_F(LevelKindTest, OnlyTheAvatarChangesLevels) {
    CritterDef* elfDef = makeDef("data/dynamic/dark_elf01.txt");
    Critter* elf = placeAt(elfDef, 10.5_fx, 10.5_fx);
    gCheckpointActive = 1;
    putKind(70, 70, 805, 0);
    fire(70, 70, elf, kTriggerEntered);
    // With no critter at all the kind must hold back as well, and in both cases the checkpoint has
    // to survive, not just the level.
    fire(70, 70, nullptr, kTriggerEntered);
    EXPECT_TRUE(services.levels.empty());
    EXPECT_EQ(gCheckpointActive, 1);
}

}  // namespace
