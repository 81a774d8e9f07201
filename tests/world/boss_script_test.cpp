// Boss entrances (kinds 200-204) and the death scripts of the bosses, stepped on the timed queue.
#include "world/boss_scripts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "critters/death_handlers.h"
#include "tests/world/trigger_kind_fixture.h"
#include "world/trigger_kinds.h"

namespace {

// Fixed keeps 16 fraction bits: a raw value of 65536 is 1.0.
double toDouble(Fixed f) { return f.raw / 65536.0; }

class BossScriptTest : public TriggerKindTest {
protected:
    void SetUp() override {
        TriggerKindTest::SetUp();
        registerTriggerKinds();
    }
    // Undoes what the scripts leave in the globals, such as the checkpoint and the screen flip,
    // before the base fixture goes.
    void TearDown() override {
        resetGameGlobals();
        TriggerKindTest::TearDown();
    }
    // Fires the trigger on a tile as its group would; tests pass kTriggerRefire to show that a
    // refire starts nothing.
    void fire(int x, int y, int event = kTriggerGroupFired) { fireTileTrigger(world.world(), x, y, nullptr, event); }
};

// A dying piece leaves the mushroom, the way out of the level, only if it has no leader, no
// follower and no other caterpillar is alive. Otherwise the exit would appear in the middle of the
// fight.
TEST_F(BossScriptTest, OnlyTheLastPieceOfTheLastCaterpillarLeavesTheMushroom) {
    CritterDef* caterpillar = makeDef("data/Dynamic/Wonderland/caterpillar_boss.txt");
    CritterDef* mushroomDef = makeDef(kMushroomPickupFile);
    struct Case {
        const char* what;
        bool hasLeader, hasFollower, anotherAlive;
        bool mushroom;
    };
    const std::vector<Case> cases = {
        {"a segment behind the head", true, false, false, false},
        {"a segment with one behind it", false, true, false, false},
        {"the last piece while another caterpillar lives", false, false, true, false},
        {"the last piece of the last caterpillar", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllCritters();
        Critter* piece = placeAt(caterpillar, 33.25_fx, 44.75_fx);
        // Plays two parts: the linked segment in the first two cases, the other living caterpillar
        // in the third.
        Critter* other = placeAt(caterpillar, 60.5_fx, 60.5_fx);
        piece->segmentLeader = c.hasLeader ? other : nullptr;
        piece->segmentFollower = c.hasFollower ? other : nullptr;
        // Only the last case needs the field empty. The critter leaves the list and the map before
        // its release, so that neither still points to it.
        if (!c.anotherAlive && !c.hasLeader && !c.hasFollower) {
            removeFromCritterList(other);
            removeFromCritterMap(other);
            releaseCritter(other);
        }
        caterpillarDeath(piece, 0);
        Critter* mushroom = firstOf(mushroomDef);
        ASSERT_EQ(mushroom != nullptr, c.mushroom);
        if (!mushroom) continue;
        EXPECT_EQ(mushroom->myPos.x, 33.25_fx);
        EXPECT_EQ(mushroom->myPos.y, 44.75_fx);
        EXPECT_EQ(mushroom->velocity.z, 200_fx);
        // The mushroom's own death handler is what starts the change of level, tested next.
        EXPECT_EQ(mushroom->deathHandler, &mushroomExit);
    }
}

TEST_F(BossScriptTest, MushroomExitTurnsTheScreenAndLoadsWonderlandTwo) {
    gCheckpointActive = 1;
    // Called without a critter: the script needs none, as the conversation, the screen turn and
    // the load concern the whole level.
    mushroomExit(nullptr, 0);
    EXPECT_EQ(services.conversations, std::vector<std::string>{"4_1_AB_Kahuna2.txt"});
    EXPECT_EQ(gScreenFlip, 0.5_fx);
    EXPECT_EQ(gScreenFlipTarget, -20_fx);
    // The load is due at 1200 ms, so the clock stops just before and just after it. The checkpoint
    // must last until then and be gone with the new level.
    advance(1199);
    EXPECT_TRUE(services.levels.empty());
    EXPECT_EQ(gCheckpointActive, 1);
    advance(2);
    EXPECT_EQ(services.levels, std::vector<std::string>{"data/maps/4_2_AB.rux"});
    EXPECT_EQ(gCheckpointActive, 0);
}

TEST_F(BossScriptTest, DeathScriptsTalkAndLoadTheNextWorldOnTime) {
    struct Case {
        const char* name;
        DeathHandler handler;
        const char* talk;
        int talkMs;
        const char* level;  // null: stays in the level
        int levelMs;
    };
    // Both times count from the death: for the mother the talk comes at 10 ms and the level at 15.
    // A talk time of 0 means that the handler speaks at once, before the queue is stepped.
    const std::vector<Case> cases = {
        {"pervis", pervisDeath, "1_5_CH_Pervis4.txt", 10, nullptr, 0},
        {"mother", motherDeath, "2_3_PX_Kahuna2.txt", 10, "data/maps/3_1_CH.rux", 15},
        {"santa", santaDeath, "3_3_SS_Jerry2.txt", 0, "data/maps/2_1_PX.rux", 5},
        {"red queen", redQueenDeath, "4_4_AB_Alice3.txt", 0, "data/maps/5_1_CT.rux", 5},
        {"noggin", shubnogginsplitterDeath, "5_1_CT_Nogginsplitter2.txt", 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTimedEvents();
        services.conversations.clear();
        services.levels.clear();
        gCheckpointActive = 1;
        c.handler(nullptr, 0);
        int now = 0;
        if (c.talkMs > 0) {
            // For 10 ms this steps to 9, where nothing may have been said, and then to 11.
            advance(c.talkMs - 1);
            now = c.talkMs - 1;
            EXPECT_TRUE(services.conversations.empty());
            advance(2);
            now += 2;
        }
        EXPECT_EQ(services.conversations, std::vector<std::string>{c.talk});
        if (c.level) {
            EXPECT_TRUE(services.levels.empty());
            EXPECT_EQ(gCheckpointActive, 1);
            // Goes to 1 ms past the load, less what has already gone by: for the mother 15 + 1 -
            // 11 = 5.
            advance(c.levelMs + 1 - now);
            EXPECT_EQ(services.levels, std::vector<std::string>{c.level});
            EXPECT_EQ(gCheckpointActive, 0);
        }
        // A long wait shows that nothing is said or loaded twice.
        advance(2000);
        EXPECT_EQ(services.levels.size(), c.level ? 1u : 0u);
        EXPECT_EQ(services.conversations.size(), 1u);
    }
}

TEST_F(BossScriptTest, FredsDeathFiresGroupFortySix) {
    putKind(9, 9, 85, 46);  // a checkpoint shows the group fired
    // A second checkpoint of the neighbouring group: had it fired, y would be 9.5 and not 8.5.
    putKind(9, 10, 85, 45);
    fredDeath(nullptr, 0);
    EXPECT_EQ(gCheckpointActive, 1);
    EXPECT_EQ(gCheckpointPos.y, 8.5_fx);
}

// The entrance runs in three steps: the talker appears at once, speaks after about a second and a
// few milliseconds later dies as the fighting Pervis takes over his place and group.
TEST_F(BossScriptTest, PervisTalksThenTheNonCombatFormMakesWayForTheFight) {
    CritterDef* talkerDef = makeDef(kPervisNonCombatFile);
    CritterDef* pervisDef = makeDef(kPervisFile);
    putKind(50, 60, 200, 12);
    fire(50, 60, kTriggerRefire);
    EXPECT_EQ(firstOf(talkerDef), nullptr);

    fire(50, 60);
    Critter* talker = firstOf(talkerDef);
    ASSERT_NE(talker, nullptr);
    EXPECT_EQ(talker->group, 12);
    // On the tile's own number, unlike the bosses of kinds 201 and 204, which stand half a tile
    // lower.
    EXPECT_EQ(talker->myPos.x, 50_fx);

    // The talk is not yet there at 1000 ms but is at 1002, and the swap has happened by 1008.
    advance(1000);
    EXPECT_TRUE(services.conversations.empty());
    advance(2);
    EXPECT_EQ(services.conversations, std::vector<std::string>{"1_5_CH_Pervis2.txt"});
    EXPECT_EQ(firstOf(pervisDef), nullptr);
    advance(6);
    EXPECT_EQ(dying(), std::vector<Critter*>{talker});
    Critter* pervis = firstOf(pervisDef);
    ASSERT_NE(pervis, nullptr);
    EXPECT_EQ(pervis->group, 12);
    EXPECT_EQ(pervis->myPos.x, 50_fx);
    EXPECT_EQ(pervis->myPos.y, 60_fx);
    EXPECT_EQ(pervis->deathHandler, &pervisDeath);
}

// The talk does not depend on the talker, but the swap does: without someone to replace, no Pervis
// is made even though his definition is loaded.
TEST_F(BossScriptTest, PervisTalksEvenWithoutTheNonCombatFormButNoFightFollows) {
    CritterDef* pervisDef = makeDef(kPervisFile);
    putKind(50, 60, 200, 12);
    fire(50, 60);
    // Past both the talk and the swap, which would be done by 1008 ms.
    advance(1100);
    EXPECT_EQ(services.conversations, std::vector<std::string>{"1_5_CH_Pervis2.txt"});
    EXPECT_EQ(firstOf(pervisDef), nullptr);

    // The same when the non-combat form went away while it waited.
    clearTimedEvents();
    services.conversations.clear();
    CritterDef* talkerDef = makeDef(kPervisNonCombatFile);
    fire(50, 60);
    // Makes the waiting events drop their pointer to the talker. The swap must then cope with
    // having none, and must not kill him either.
    forgetTimedEventObject(firstOf(talkerDef));
    advance(1100);
    EXPECT_EQ(services.conversations, std::vector<std::string>{"1_5_CH_Pervis2.txt"});
    EXPECT_EQ(firstOf(pervisDef), nullptr);
    EXPECT_TRUE(dying().empty());
}

TEST_F(BossScriptTest, SpawnedBossesStandAtTheTileCentreWithTheirScripts) {
    CritterDef* motherDef = makeDef(kBigMotherFile);
    CritterDef* fredDef = makeDef(kFred209File);
    struct Case {
        uint16_t kind;
        CritterDef* def;
        int32_t moveAi;
        DeathHandler onDeath;
        std::vector<std::string> talks;
    };
    // Kind 201 brings the mother, who stays put and says nothing. Kind 204 brings Fred, who heads
    // for the player and talks as soon as he appears.
    const std::vector<Case> cases = {
        {201, motherDef, kAiStationary, motherDeath, {}},
        {204, fredDef, kAiIntercept, fredDeath, {"2_1_PX_BillyBob1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        services.conversations.clear();
        putKind(80, 90, c.kind, 21);
        fire(80, 90, kTriggerRefire);
        EXPECT_EQ(firstOf(c.def), nullptr);
        fire(80, 90);
        Critter* boss = firstOf(c.def);
        ASSERT_NE(boss, nullptr);
        // Tile 80 has its centre at 79.5, as tile numbers start at 1 here.
        EXPECT_EQ(boss->myPos.x, 79.5_fx);
        EXPECT_EQ(boss->myPos.y, 89.5_fx);
        EXPECT_EQ(boss->group, 21);
        EXPECT_EQ(boss->bSpawned, 0);
        EXPECT_EQ(boss->moveAi, c.moveAi);
        EXPECT_EQ(boss->deathHandler, c.onDeath);
        EXPECT_EQ(services.conversations, c.talks);
    }
    // Fred looks toward +y: a heading h points along (cos(h + 3 pi/4), sin(h + 3 pi/4)).
    const double h = toDouble(firstOf(fredDef)->facing) + 0.75 * M_PI;
    // +y is at 90 degrees, so the facing is 90 - 135 = -45 degrees. Comparing cosine and sine
    // leaves whole turns out of it, and 0.01 allows for the rounding of the fixed-point angle.
    EXPECT_NEAR(std::cos(h), 0.0, 0.01);
    EXPECT_NEAR(std::sin(h), 1.0, 0.01);
}

// Kind 202 wakes Fred and kind 203 the mothers. They look for critters already placed in the level
// and make none themselves.
TEST_F(BossScriptTest, ActivationWakesEveryBossMadeFromItsFile) {
    putKind(5, 5, 202, 1);
    putKind(6, 6, 203, 1);
    fire(5, 5);  // nobody there yet: nothing happens
    fire(6, 6);

    CritterDef* placedFred = makeDef("data/dynamic/PlanetX/FRED209.txt");
    CritterDef* motherDef = makeDef(kBigMotherFile);
    // A bystander from another file, who must stay asleep.
    CritterDef* elfDef = makeDef("data/dynamic/dark_elf01.txt");
    Critter* fred = placeAt(placedFred, 20.5_fx, 20.5_fx);
    Critter* motherA = placeAt(motherDef, 30.5_fx, 30.5_fx);
    Critter* motherB = placeAt(motherDef, 40.5_fx, 30.5_fx);
    Critter* elf = placeAt(elfDef, 50.5_fx, 30.5_fx);
    // Put to sleep by hand, so that a changed moveAi can only come from the triggers.
    for (Critter* cr : {fred, motherA, motherB, elf}) cr->moveAi = kAiNoMove;

    fire(6, 6, kTriggerRefire);
    EXPECT_EQ(motherA->moveAi, kAiNoMove);
    fire(6, 6);
    EXPECT_EQ(motherA->moveAi, kAiStationary);
    EXPECT_EQ(motherB->moveAi, kAiStationary);
    // Each kind wakes its own boss: Fred sleeps on until the trigger at (5, 5) fires.
    EXPECT_EQ(fred->moveAi, kAiNoMove);
    fire(5, 5);
    EXPECT_EQ(fred->moveAi, kAiIntercept);
    EXPECT_EQ(elf->moveAi, kAiNoMove);
}

}  // namespace
