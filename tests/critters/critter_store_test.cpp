/*
 * Drives pooled game records through their whole life and reads back fields, lists and counters
 * after each stage. Definitions are registered from text, a critter is spawned from one, and
 * placing it puts it in a height-ordered live list and one bucket of a map grid. A lifetime
 * running out, or kLifeDestroy written by hand, sends it through the destroy pass to a dead list
 * and the release pass to a free pool. Spawning and placing are separate steps because fields set
 * in between steer placement. The pool, the clock, the player and the generator are globals, so
 * many cases reset or drain them first.
 */
#include "tests/critters/critter_store_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "critters/movement.h"
#include "engine/sound.h"
#include "tests/support/recording_sound_kit.h"
#include "tools/writers/wav_writer.h"
#include "world/level_load.h"
#include "critters/movement.h"

namespace {

// Filled by recordDeath and kept for the whole program, so a test that reads it clears it first.
std::vector<std::string> recordedDeaths;
// Shifting the raw 16.16 value right by 16 drops the fraction: 5 hit points and code 0 are stored
// as "5/0".
void recordDeath(Critter* cr, int32_t code) {
    recordedDeaths.push_back(std::to_string(cr->hitpoints.raw >> 16) + "/" + std::to_string(code));
}

using StoreTest = CritterStoreTest;

// Covers both sides of a record's reset: what spawning copies from the definition, and which few
// fields outlast a trip through the pool.
TEST_F(StoreTest, InitialisesFromTheDefinitionAndAReusedRecordKeepsOnlyPlacementFields) {
    define("data/dynamic/orc.txt", DefinitionText::withTexture("orc")
                                       .set("hitpoints", -7)
                                       .set("mana", 12)
                                       .set("armor", 200)
                                       .set("movespeed", 2.0)
                                       .set("friction", 0.5)
                                       .set("damagenpc", 9)
                                       .set("ethereal", 1)
                                       .set("invulnerable", 1)
                                       .set("gravityoverride", 0.25)
                                       .set("leadTargetConstant", 1.0)
                                       .set("leadTargetRandom", 2.0)
                                       .set("alpha", 0.5)
                                       .set("ai_move", "ai_nomove")
                                       .child(DefinitionText::withTexture("orc_arms").set("alpha", 0.25)));
    // Creation time and last chatter time are both read from this clock at spawn.
    gGameClock = 1234;
    // leadTime draw: 700 -> (700 - 200) x 2.0 x 0.0005 = 0.5 on top of the constant.
    setGameRandScript({700});
    Critter* cr = spawnCritter("data/dynamic/orc.txt");
    ASSERT_NE(cr, nullptr);
    const CritterDef* def = cr->def;
    // The definition gives no lifetime, and -1 stands for living on without a countdown.
    EXPECT_EQ(cr->lifeTimer, -1_fx);
    // Negative hit points come through as written, with no clamp to zero.
    EXPECT_EQ(cr->hitpoints, -7_fx);
    EXPECT_EQ(cr->mana, 12_fx);
    EXPECT_EQ(cr->armor, 200_fx);
    EXPECT_EQ(cr->moveSpeed, def->movespeed);
    EXPECT_EQ(cr->friction, def->friction);
    EXPECT_EQ(cr->damage, 9_fx);
    EXPECT_EQ(cr->bEthereal, 1);
    EXPECT_EQ(cr->bInvulnerable, 1);
    EXPECT_EQ(cr->gravity, 0.25_fx);
    EXPECT_EQ(cr->createdAt, 1234u);
    EXPECT_EQ(cr->lastChatterTime, 1234u);
    // The critter has not been placed yet, so these are the starting values each fresh record
    // gets: position (1, 1, 10), with scaledPos one hundred times that.
    EXPECT_EQ(cr->myPos, vec3Set(1_fx, 1_fx, 10_fx));
    EXPECT_EQ(cr->debugPos, cr->myPos);
    EXPECT_EQ(cr->scaledPos, vec3Set(100_fx, 100_fx, 1000_fx));
    EXPECT_EQ(cr->moveTarget, vec3Set(128_fx, 128_fx, fixedZero));
    // The starting patrol points lie near the map centre of 128, one coordinate at 120 and another
    // at 138, while the patrol target begins at -1.
    EXPECT_EQ(cr->patrolA[0], 120_fx);
    EXPECT_EQ(cr->patrolB[1], 138_fx);
    EXPECT_EQ(cr->patrolTarget[0], -1_fx);
    // 0.0005 is about 32.8 raw units and has no exact fixed-point value, so the expectation
    // repeats the arithmetic rather than comparing with a plain 1.5.
    EXPECT_EQ(cr->leadTime, 1_fx + fixedFromInt(500) * def->leadTargetRandom * 0.0005_fx);
    EXPECT_EQ(cr->lowerAnim, def->mainSprite);
    // The child definition supplies the upper layer: its sprite and its alpha of 0.25, while the
    // parent's 0.5 stays on the lower one.
    EXPECT_EQ(cr->upperAnim, def->child->mainSprite);
    EXPECT_EQ(cr->lowerLayer.alpha, 0.5_fx);
    EXPECT_EQ(cr->upperLayer.alpha, 0.25_fx);
    EXPECT_EQ(cr->lowerLayer.scale, vec3Set(1_fx, 1_fx, 1_fx));
    // The two layers start differently: the lower animation loops, the upper one plays through
    // once.
    EXPECT_EQ(cr->bLowerAnimLoops, 1);
    EXPECT_EQ(cr->bUpperAnimLoops, 0);
    EXPECT_EQ(cr->moveAi, kAiNoMove);
    for (int k = 0; k < kCritterWeaponCount; ++k) {
        EXPECT_EQ(cr->weaponDelay[k], fixedFromInt(gPlayerWeaponDelay[k]));
        EXPECT_EQ(cr->weaponBulletSpeed[k], gPlayerBulletSpeed[k]);
    }

    // Placed, moved, destroyed and made again: the pool hands back the same record, with its number,
    // its old spawn tile, bucket and ground height, and everything else new.
    placeCritterXY(cr, 40.25_fx, 60.75_fx);
    // Ground height is one of the fields that survive reuse; the spell timer and AI slot set next
    // are cleared by it.
    cr->groundHeight = 3_fx;
    cr->spellTimers[5] = 100;
    cr->aiState[7] = 9;
    cr->lifeTimer = kLifeDestroy;
    const uint32_t number = cr->recordNumber;
    const int32_t pooled = gPooledCritterCount;
    // Zero elapsed time is enough, because kLifeDestroy is already set: the passes unlink the
    // record and put it in the pool.
    runPasses(0);
    EXPECT_EQ(gPooledCritterCount, pooled + 1);
    Critter* again = spawnCritter("data/dynamic/orc.txt");
    EXPECT_EQ(again, cr);
    EXPECT_EQ(gPooledCritterCount, pooled);
    // Spawn tiles round to the nearest whole tile, so 40.25 gives 40 and 60.75 gives 61. Buckets
    // are two tiles wide and round down: 40.25 / 2 gives 20 and 60.75 / 2 gives 30.
    EXPECT_EQ(again->spawnTileX, 40);
    EXPECT_EQ(again->spawnTileY, 61);
    EXPECT_EQ(again->bucketX, 20);
    EXPECT_EQ(again->bucketY, 30);
    EXPECT_EQ(again->groundHeight, 3_fx);
    EXPECT_EQ(again->recordNumber, number);
    EXPECT_EQ(again->spellTimers[5], 0);
    EXPECT_EQ(again->aiState[7], 0);
    // Home is back at its default of 128 although the record last stood at x = 40.25, so a caller
    // must place it before relying on it.
    EXPECT_EQ(again->homeX, 128_fx);
    EXPECT_EQ(again->next, nullptr);
    EXPECT_EQ(again->bInCritterMap, 0);
    // A record that was never placed is in no list, so it can go straight back to the pool without
    // the destroy pass.
    releaseCritter(again);
}

TEST_F(StoreTest, PoolHandsOutAndTakesBackRecordsLastInFirstOut) {
    // Earlier tests left records in the pool: take them out so the next one is brand new.
    std::vector<Critter*> earlier;
    while (gFreeCritterPool) earlier.push_back(allocCritter());
    // The drained records count as live from here on, so later comparisons are relative to this
    // number.
    const int32_t live = gLiveCritterCount;
    Critter* a = allocCritter();
    Critter* b = allocCritter();
    EXPECT_EQ(gLiveCritterCount, live + 2);
    EXPECT_EQ(a->lowerLayer.scale, vec3Zero());  // a brand-new record is all zero
    EXPECT_EQ(a->def, nullptr);
    releaseCritter(a);
    releaseCritter(b);
    EXPECT_EQ(gLiveCritterCount, live);
    // Exactly two, because the pool was emptied before a and b were made.
    EXPECT_EQ(gPooledCritterCount, 2);
    // Each new record takes the next number, and keeps it through the pool.
    const uint32_t numberOfA = a->recordNumber;
    // Reading a and b after their release is valid here: the pool keeps the records in memory with
    // their numbers. Numbering leaves 0 unused for a record that has been handed out.
    EXPECT_GT(numberOfA, 0u);
    EXPECT_EQ(b->recordNumber, numberOfA + 1);
    // b was released last, so it comes out first, and a follows.
    EXPECT_EQ(allocCritter(), b);
    EXPECT_EQ(allocCritter(), a);
    EXPECT_EQ(a->recordNumber, numberOfA);
    EXPECT_EQ(b->recordNumber, numberOfA + 1);
    EXPECT_EQ(gPooledCritterCount, 0);
    EXPECT_EQ(gLiveCritterCount, live + 2);
    releaseCritter(a);
    releaseCritter(b);
    for (Critter* cr : earlier) releaseCritter(cr);
    // The count ends below the starting one by the number of drained records, since those were
    // counted as live when it was taken.
    EXPECT_EQ(gLiveCritterCount, live - static_cast<int32_t>(earlier.size()));
    checkCritterStore();
}

TEST_F(StoreTest, ThousandsOfNewRecordsEachStandApart) {
    // Brand-new records only: the pool is emptied first, and refilled at the end.
    std::vector<Critter*> earlier;
    while (gFreeCritterPool) earlier.push_back(allocCritter());
    CritterDef* def = monster("data/dynamic/crowd.txt");
    std::vector<Critter*> crowd;
    for (int i = 0; i < 6000; ++i) {
        // With the pool empty, each spawn has to create a record. Rows hold 250 critters, so i =
        // 251 lands on tile (3, 3) and i = 5999 on (251, 25), all inside the map.
        Critter* cr = spawnCritterFromDef(def);
        placeCritterXY(cr, fixedFromInt(2 + i % 250), fixedFromInt(2 + i / 250));
        // The index doubles as a label: 5999 fits the whole part of a 16.16 number, so no two
        // records share a value.
        cr->hitpoints = fixedFromInt(i);
        crowd.push_back(cr);
    }
    // A record laid over another would show the other's hit points, or break the lists.
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(crowd[static_cast<size_t>(i)]->hitpoints, fixedFromInt(i)) << i;
    // Numbers rising by exactly one show that no spawn took a used record from the pool.
    for (size_t i = 1; i < crowd.size(); ++i) EXPECT_EQ(crowd[i]->recordNumber, crowd[i - 1]->recordNumber + 1);
    checkCritterStore();
    // The crowd was placed, so it has to leave through the passes; calling releaseCritter on a
    // listed record stops the program.
    for (Critter* cr : crowd) cr->lifeTimer = kLifeDestroy;
    runPasses(0);
    for (Critter* cr : earlier) releaseCritter(cr);
    checkCritterStore();
}

// An unregistered path, a null path and a null definition all end in a null result, and the
// unchanged live count shows that no record stays taken on the failing route.
TEST_F(StoreTest, MissingDefinitionsSpawnNothing) {
    const int before = gLiveCritterCount;
    EXPECT_EQ(spawnCritter("data/dynamic/nowhere.txt"), nullptr);
    EXPECT_EQ(spawnCritter(nullptr), nullptr);
    EXPECT_EQ(spawnCritterFromDef(nullptr), nullptr);
    EXPECT_EQ(spawnDropAt("data/dynamic/nowhere.txt", 5_fx, 5_fx), nullptr);
    EXPECT_EQ(gLiveCritterCount, before);
}

// The list is sorted by sprite height, tallest first. Equal heights are ordered by definition, the
// later parsed one first, and within one definition a newcomer goes ahead of its siblings unless
// one of them is the head.
TEST_F(StoreTest, LiveListKeepsDrawOrder) {
    // Definitions in parse order: among equal heights the later one sorts first.
    std::vector<CritterDef*> defs;
    for (int i = 0; i < 4; ++i) defs.push_back(monster("data/dynamic/m" + std::to_string(i) + ".txt", 1.0));
    CritterDef* low = defs[0];
    CritterDef* late = defs[3];
    CritterDef* tall = defs[1];
    // Heights are set before anything is spawned, because a critter finds its place in the list
    // when it is inserted.
    tall->mainSprite->height = 3_fx;
    CritterDef* flat = defs[2];
    flat->mainSprite->height = fixedZero;
    // Two more parsed against the order of their records in memory: the one parsed second lies
    // lower, and still sorts first.
    CritterDef* parsedFirst = new CritterDef;
    CritterDef* parsedSecond = new CritterDef;
    if (parsedFirst < parsedSecond) std::swap(parsedFirst, parsedSecond);
    const std::string plain = DefinitionText::withTexture("monster").set("height", 1.0).text();
    // Answers null for each animation asked for, so these two definitions parse from their text
    // alone, without animation files.
    const AnimationLoader noAnimations = [](const char*, const char*, SpriteDef*, CritterDef*) -> SpriteDef* {
        return nullptr;
    };
    parseCritterDef(parsedFirst, plain, "data/dynamic/first.txt", noAnimations);
    parseCritterDef(parsedSecond, plain, "data/dynamic/second.txt", noAnimations);

    struct Case {
        const char* name;
        std::vector<CritterDef*> inserted;
        std::vector<int> expected;  // indices into inserted, head first
    };
    // Compare the third and fourth cases. Two equal critters alone give {0, 1}, because the second
    // may not displace the head. With the tall one in front, the second low critter slips in ahead
    // of the first and the order becomes {0, 2, 1}.
    const std::vector<Case> cases{
        {"empty list: the first is the head", {low}, {0}},
        {"taller becomes the head", {low, tall}, {1, 0}},
        {"equal key never displaces the head", {low, low}, {0, 1}},
        {"equal keys after the head: newest first", {tall, low, low}, {0, 2, 1}},
        {"same height: the later definition first", {low, late}, {1, 0}},
        {"same height, earlier definition goes behind", {late, low}, {0, 1}},
        {"flat sprites last", {flat, low, tall, flat}, {2, 1, 3, 0}},
        {"same height: the later parsed first, wherever it lies", {parsedFirst, parsedSecond}, {1, 0}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list, otherwise critters of the previous one would appear
        // in the comparison.
        resetCritterStore();
        std::vector<Critter*> made;
        for (CritterDef* def : c.inserted) {
            Critter* cr = spawnCritterFromDef(def);
            // All stand on the same spot, so position cannot influence the order.
            placeCritterXY(cr, 50_fx, 50_fx);
            made.push_back(cr);
        }
        std::vector<Critter*> expected;
        // Turns indices into the records made above: {1, 0} means the second critter inserted is
        // expected at the head.
        for (int i : c.expected) expected.push_back(made[i]);
        EXPECT_EQ(liveList(), expected) << c.name;
        checkCritterStore();
    }
}

// Follows one critter across the map, including its edges and beyond, and checks after each move
// that it has left its old bucket.
TEST_F(StoreTest, APlacedCritterIsListedAndInExactlyOneBucketWhereverItGoes) {
    monster("data/dynamic/orc.txt");
    Critter* cr = spawnAt("data/dynamic/orc.txt", 3_fx, 3_fx);
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->bAreWeInTheCritterList, 1);
    EXPECT_EQ(cr->bInCritterMap, 1);
    EXPECT_EQ(liveList(), std::vector<Critter*>{cr});

    struct Step {
        Fixed x, y;
        int bucketX, bucketY;
    };
    // A bucket covers two tiles, so x = 100 falls in 50 and x = 1.99 in 0. The last valid
    // coordinate is one raw unit below 256, which gives 127. A position off the map on one axis
    // moves the critter to the centre on both: 128 / 2 = 64.
    const std::vector<Step> steps{
        {3_fx, 3_fx, 1, 1},
        {Fixed::fromRaw(200), Fixed::fromRaw(200), 0, 0},    // next to the near edge
        {Fixed::fromRaw((256 << 16) - 1), 100_fx, 127, 50},  // just inside the far edge
        {Fixed::fromRaw((256 << 16) - 1), Fixed::fromRaw((256 << 16) - 1), 127, 127},
        {1.99_fx, 2.5_fx, 0, 1},
        {256_fx, 10_fx, 64, 64},  // outside: the map centre
        {-5_fx, 10_fx, 64, 64},
    };
    for (const Step& s : steps) {
        setCritterPosition(cr, vec3Set(s.x, s.y, fixedZero));
        EXPECT_EQ(cr->bucketX, s.bucketX) << s.x.raw;
        EXPECT_EQ(cr->bucketY, s.bucketY) << s.y.raw;
        // Zero would mean the critter was lost during the move, two that the old bucket still
        // links to it.
        EXPECT_EQ(bucketsHolding(cr), 1) << s.x.raw;
        // debugPos has to follow each move made through setCritterPosition; destroying a critter
        // whose two positions differ stops the program.
        EXPECT_EQ(cr->debugPos.x, cr->myPos.x);
        checkCritterStore();
    }
}

// The bare bucket calculation clamps, unlike placement, which recentres. Negative values give 0.
// From 256 upward the plain result would be 128 or more and is held at 127, so the result can
// index the grid for the whole int32 range.
TEST_F(StoreTest, BucketOfAnyCoordinateStaysInsideTheGrid) {
    struct Case {
        int32_t raw;
        int32_t bucket;
    };
    const std::vector<Case> cases{
        {0, 0},           {1, 0},  {(2 << 16) - 1, 0}, {2 << 16, 1}, {(256 << 16) - 1, 127}, {256 << 16, 127},
        {INT32_MAX, 127}, {-1, 0}, {INT32_MIN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(critterMapBucketOf(Fixed::fromRaw(c.raw)), c.bucket) << c.raw;
}

// Walks one frame at a time through the three stages: the life pass counts down and expires, the
// destroy pass unlinks, and the release pass refills the pool.
TEST_F(StoreTest, FramePassesExpireDestroyAndReturnRecords) {
    define("data/dynamic/spark.txt", DefinitionText::withTexture("spark").set("lifetime", 100));
    monster("data/dynamic/orc.txt");
    // A player is needed here, because expiry calls the death handler only when there is one.
    gPlayer = spawnAt("data/dynamic/orc.txt", 20_fx, 20_fx);
    Critter* spark = spawnAt("data/dynamic/spark.txt", 21_fx, 20_fx);
    Critter* busy = spawnAt("data/dynamic/spark.txt", 22_fx, 20_fx);
    Critter* forever = spawnAt("data/dynamic/orc.txt", 23_fx, 20_fx);
    spark->deathHandler = recordDeath;
    busy->deathHandler = recordDeath;
    // A busy critter still counts down but is held back at the moment of expiry.
    busy->bBusy = 1;
    recordedDeaths.clear();
    EXPECT_EQ(spark->lifeTimer, 100_fx);

    // 100 - 60 leaves 40 for the spark, while the critter at -1 is left out of the countdown.
    runPasses(60);
    EXPECT_EQ(spark->lifeTimer, 40_fx);
    EXPECT_EQ(forever->lifeTimer, -1_fx);
    EXPECT_TRUE(recordedDeaths.empty());

    runCritterLifePass(40);  // runs out exactly: expired, then destroyed in this frame's destroy pass
    EXPECT_EQ(spark->lifeTimer, kLifeDestroy);
    // One entry only, from the spark: it had 1 hit point and the handler got code 0.
    EXPECT_EQ(recordedDeaths, std::vector<std::string>{"1/0"});
    EXPECT_EQ(busy->lifeTimer, fixedZero);  // busy: not expired, and no longer counted down
    runCritterDestroyPass();
    EXPECT_EQ(spark->bAreWeInTheCritterList, 0);
    // Between the destroy and release passes the record waits on the dead list, unlinked from the
    // live one but not yet available for reuse.
    EXPECT_EQ(gDeadCritterList, spark);
    const int pooled = gPooledCritterCount;
    runCritterReleasePass();
    EXPECT_EQ(gDeadCritterList, nullptr);
    EXPECT_EQ(gPooledCritterCount, pooled + 1);
    // The pool works last in, first out, so the record just released is the next one to be handed
    // out.
    EXPECT_EQ(gFreeCritterPool, spark);

    // The busy critter stands at exactly 0, and even a long further stretch neither expires it nor
    // calls its handler.
    runPasses(1000);
    EXPECT_EQ(busy->bAreWeInTheCritterList, 1);
    EXPECT_EQ(recordedDeaths.size(), 1u);
    // The player, the busy critter and the one without a lifetime remain.
    EXPECT_EQ(liveList().size(), 3u);
    checkCritterStore();
}

// The abort flag is checked by the passes themselves, so a frame can stop between any two of them
// and the leftover work stays queued.
TEST_F(StoreTest, PassesStopOnceTheFrameIsAborted) {
    monster("data/dynamic/orc.txt");
    Critter* a = spawnAt("data/dynamic/orc.txt", 20_fx, 20_fx);
    Critter* b = spawnAt("data/dynamic/orc.txt", 21_fx, 20_fx);
    a->lifeTimer = kLifeDestroy;
    b->lifeTimer = kLifeDestroy;
    gFramePassesAborted = 1;
    runPasses(10);
    EXPECT_EQ(liveList().size(), 2u);
    // The flag is lifted for the destroy pass alone and set again before the release pass, which
    // leaves both records stranded on the dead list.
    gFramePassesAborted = 0;
    runCritterDestroyPass();
    gFramePassesAborted = 1;
    runCritterReleasePass();
    EXPECT_NE(gDeadCritterList, nullptr);  // left for the next frame's release pass
    gFramePassesAborted = 0;
    runCritterReleasePass();
    EXPECT_EQ(gDeadCritterList, nullptr);
    checkCritterStore();
}

TEST_F(StoreTest, ExpiryRunsTheDeathHandlerOnlyWithAPlayer) {
    monster("data/dynamic/orc.txt");
    Critter* cr = spawnAt("data/dynamic/orc.txt", 20_fx, 20_fx);
    cr->deathHandler = recordDeath;
    recordedDeaths.clear();
    // No player has been set in this test yet, so this expiry leaves the handler uncalled.
    expireCritter(cr);
    EXPECT_TRUE(recordedDeaths.empty());
    gPlayer = spawnAt("data/dynamic/orc.txt", 30_fx, 30_fx);
    // Changing the hit points makes the recorded entry "5/0", which can only come from the second
    // expiry.
    cr->hitpoints = 5_fx;
    expireCritter(cr);
    EXPECT_EQ(recordedDeaths, std::vector<std::string>{"5/0"});
}

// Pointers between critters are plain addresses of pooled records. One left behind would later
// refer to whatever critter gets the record next, so destruction has to clear references held by
// others as well as the victim's own.
TEST_F(StoreTest, DestroyingCutsEveryRelationToTheRecord) {
    monster("data/dynamic/orc.txt");
    auto spawn = [&](Fixed x) { return spawnAt("data/dynamic/orc.txt", x, 40_fx); };
    Critter* victim = spawn(20_fx);
    Critter* key = spawn(21_fx);
    Critter* carrier = spawn(22_fx);
    Critter* minion = spawn(23_fx);
    Critter* effect = spawn(24_fx);
    Critter* host = spawn(25_fx);
    // Builds the chain carrier, victim, key, so the victim is at once a carrier and a carried item
    // and both links have to be cut.
    attachCarriedItem(victim, key);
    attachCarriedItem(carrier, victim);
    minion->owner = victim;
    minion->companion = victim;
    minion->firedBy = victim;
    // Attachment is tested from both ends: here the victim is the host of an effect, and on the
    // next line it is the effect of another host.
    effect->attachedTo = victim;
    host->attachedEffect = victim;
    // The globals holding a critter are cleared too, so code running after a destroy pass must
    // expect gPlayer to be null.
    gPlayer = victim;
    gCastRingEffect = victim;

    victim->lifeTimer = kLifeDestroy;
    runCritterDestroyPass();
    EXPECT_EQ(gPlayer, nullptr);
    EXPECT_EQ(gCastRingEffect, nullptr);
    EXPECT_EQ(key->carrier, nullptr);
    EXPECT_EQ(key->velocity.z, 100_fx);  // the key drops and bounces
    EXPECT_EQ(carrier->carriedItem, nullptr);
    EXPECT_EQ(minion->owner, nullptr);
    EXPECT_EQ(minion->companion, nullptr);
    EXPECT_EQ(minion->firedBy, nullptr);
    EXPECT_EQ(effect->attachedTo, nullptr);
    EXPECT_EQ(effect->lifeTimer, kLifeExpireNext);  // killed with its host
    EXPECT_EQ(host->attachedEffect, nullptr);
    // The victim is out of the grid already after the destroy pass, before its record is released.
    EXPECT_EQ(bucketsHolding(victim), 0);
    runCritterReleasePass();
    checkCritterStore();
}

// Timed events outlive the call that queued them, so those belonging to a destroyed critter must
// not act on the next owner of its record.
TEST_F(StoreTest, TimedCallbacksOfADestroyedCritterNeverReachItsReusedRecord) {
    define("data/dynamic/ghost.txt",
           DefinitionText::withTexture("ghost").set("timeToPhaseIn", 1.0).set("lifetime", 3000));
    monster("data/dynamic/orc.txt");
    Critter* ghost = spawnAt("data/dynamic/ghost.txt", 20_fx, 20_fx);
    ASSERT_NE(gTimedEvents, nullptr);  // fade-in steps and the lifetime fade-out
    ghost->lifeTimer = kLifeDestroy;
    // Runs release as well as destroy, which puts the ghost's record on top of the pool for the
    // very next spawn.
    runPasses(0);
    Critter* orc = spawnAt("data/dynamic/orc.txt", 20_fx, 20_fx);
    ASSERT_EQ(orc, ghost);  // the same record
    // Fifty ticks of 100 add up to 5000, well past the ghost's lifetime of 3000, so anything still
    // due for the ghost would have happened by the end.
    for (int i = 0; i < 50; ++i) tickTimedEvents(100);
    // The orc keeps full alpha, its definition's close attack AI and an endless lifetime: no
    // queued step of the ghost has changed them.
    EXPECT_EQ(orc->lowerLayer.alpha, fixedOne);
    EXPECT_EQ(orc->closeAttackAi, orc->def->ai_close_attack);
    EXPECT_EQ(orc->lifeTimer, -1_fx);
}

// Placement does more than link a critter into the lists: depending on the definition it also
// starts a descent, a fade or a delayed push, all driven by timed events.
TEST_F(StoreTest, PlacementStartsFloatingFadingAndDelayedPushes) {
    animation("drop_float", DefinitionText::withTexture("fl"));
    animation("drop_land", DefinitionText::withTexture("ld").set("framecount", 4).set("framerate", 8));
    define("data/dynamic/para.txt", DefinitionText::withTexture("para")
                                        .set("gravityoverride", 0.2)
                                        .anim("float", "drop_float")
                                        .anim("land", "drop_land"));
    define("data/dynamic/flare.txt",
           DefinitionText::withTexture("flare").set("lifetime", 1000).set("upwardForceOnSpawn", 5));
    monster("data/dynamic/orc.txt");
    gPlayer = spawnAt("data/dynamic/orc.txt", 90_fx, 90_fx);

    // A floater comes down from 50 above its point and lands once within 3 of the ground.
    Critter* para = spawnCritter("data/dynamic/para.txt");
    para->groundHeight = fixedZero;  // movement keeps it; a reused record holds an old one
    placeCritterXY(para, 30_fx, 30_fx);
    EXPECT_EQ(para->myPos.z, 50_fx);
    EXPECT_STREQ(para->lowerAnim->name, "float");
    EXPECT_EQ(para->bLowerAnimLoops, 1);
    EXPECT_EQ(para->bActing, 1);
    // The floater gets a facing within a quarter turn either way, from -pi/2 up to but not
    // including pi/2.
    EXPECT_GE(para->facing, -1.5708_fx);
    EXPECT_LT(para->facing, 1.5708_fx);
    // The height is still 50, far above the landing limit, so the float animation goes on.
    tickTimedEvents(150);
    EXPECT_STREQ(para->lowerAnim->name, "float");
    // Height 2 over ground 0 is within the limit of 3, but moving the critter does not land it:
    // the change comes with the timed event ticked next.
    setCritterPosition(para, vec3Set(30_fx, 30_fx, 2_fx));
    tickTimedEvents(150);
    EXPECT_STREQ(para->lowerAnim->name, "land");
    EXPECT_EQ(para->lowerAnimPriority, kAnimPriorityLand);
    EXPECT_EQ(para->bActing, 1);
    // Landing replaces the definition's light gravity of 0.2 with full gravity.
    EXPECT_EQ(para->gravity, fixedOne);
    advanceCritterAnimations(para, 10);  // the landing's cue (frame 0) lifts the lock
    EXPECT_EQ(para->bActing, 0);

    // A short-lived flare: pushed up after 200 ms, faded out over the last two thirds of its life.
    Critter* flare = spawnAt("data/dynamic/flare.txt", 31_fx, 30_fx);
    EXPECT_EQ(flare->lifeTimer, 1000_fx);
    // 150 ms in total is short of the 200 ms delay; the next tick brings it to 300 and the push of
    // 5 has been applied.
    tickTimedEvents(150);
    EXPECT_EQ(flare->velocity.z, fixedZero);
    tickTimedEvents(150);
    EXPECT_EQ(flare->velocity.z, 5_fx);
    // At 300 ms the fade has not started: with a life of 1000 its last two thirds begin near 333.
    EXPECT_EQ(flare->lowerLayer.alpha, fixedOne);
    tickTimedEvents(100);  // 400 ms: the fade has begun
    EXPECT_LT(flare->lowerLayer.alpha, fixedOne);
    EXPECT_GT(flare->lowerLayer.alpha, fixedZero);
    Fixed before = flare->lowerLayer.alpha;
    // Steps on to 1500 ms in quarters of a tenth of a second, comparing each alpha with the one
    // before, so the fade may pause but must not brighten again.
    for (int t = 400; t < 1500; t += 25) {
        tickTimedEvents(25);
        EXPECT_LE(flare->lowerLayer.alpha, before) << t;
        before = flare->lowerLayer.alpha;
    }
    EXPECT_EQ(flare->lowerLayer.alpha, fixedZero);
    // An empty queue also means that the floater's own events have ended after its landing.
    EXPECT_EQ(gTimedEvents, nullptr);  // the steps end at 0
}

// Covers a chain of five losing its middle: the rear half gets a new head, the front half a new
// tail, and the links on each side are rebuilt.
TEST_F(StoreTest, DestroyingAMiddlePieceSplitsTheBody) {
    animation("worm_up", DefinitionText::withTexture("worm_up"));
    animation("worm_tail", DefinitionText::withTexture("worm_tail"));
    define(
        "data/dynamic/worm.txt",
        DefinitionText::withTexture("worm").set("hitpoints", 21).anim("standup", "worm_up").anim("tail", "worm_tail"));
    monster("data/dynamic/orc.txt");
    gPlayer = spawnAt("data/dynamic/orc.txt", 10_fx, 50_fx);
    // head, a, mid, b, tail along +x, away from the player
    std::vector<Critter*> piece;
    // Piece i stands at x = 60 - i, so the head is at 60, the middle piece at 58 and the last at
    // 56, with the player at x = 10.
    for (int i = 0; i < 5; ++i) piece.push_back(spawnAt("data/dynamic/worm.txt", fixedFromInt(60 - i), 50_fx));
    // Each link is stored at both ends, and both have to be set for the split to find its
    // neighbours.
    for (int i = 0; i + 1 < 5; ++i) {
        piece[i]->segmentFollower = piece[i + 1];
        piece[i + 1]->segmentLeader = piece[i];
    }
    Critter* head = piece[0];
    Critter* a = piece[1];
    Critter* mid = piece[2];
    Critter* b = piece[3];
    Critter* tail = piece[4];
    // Copied beforehand, because the record goes back to the pool during the passes.
    const Vec3 midScaled = mid->scaledPos;

    mid->lifeTimer = kLifeDestroy;
    runPasses(0);

    // The piece behind is the head of the rear half.
    EXPECT_EQ(b->segmentLeader, nullptr);
    EXPECT_EQ(b->segmentFollower, tail);
    EXPECT_STREQ(b->lowerAnim->name, "standup");
    EXPECT_EQ(b->lowerAnimPriority, kAnimPriorityStandUp);
    // Half of 21 is 10.5, and the fraction is dropped, giving 10; the new tail gets the same
    // amount.
    EXPECT_EQ(b->hitpoints, 10_fx);
    // The piece in front grows a new tail, a little further from the player than the lost piece.
    Critter* grown = a->segmentFollower;
    ASSERT_NE(grown, nullptr);
    // The tail is made while the lost piece still holds its record, so the two cannot be the same
    // one.
    ASSERT_NE(grown, mid);
    EXPECT_EQ(grown->segmentLeader, a);
    EXPECT_STREQ(grown->lowerAnim->name, "tail");
    EXPECT_EQ(grown->bLowerAnimLoops, 1);
    EXPECT_EQ(grown->hitpoints, 10_fx);
    EXPECT_EQ(grown->aiState[3], 1);
    // The player is at a smaller x, so further away means a larger x. Both stand on y = 50, which
    // leaves y unchanged.
    EXPECT_GT(grown->scaledPos.x, midScaled.x);
    EXPECT_EQ(grown->scaledPos.y, midScaled.y);
    EXPECT_EQ(head->segmentFollower, a);

    // A lone last piece whose leader goes dies next frame.
    tail->segmentLeader = nullptr;
    // Together with the line before, this parts the rear half, so that the last piece has no
    // neighbour except the one added below.
    b->segmentFollower = nullptr;
    Critter* lone = spawnAt("data/dynamic/worm.txt", 70_fx, 50_fx);
    lone->segmentLeader = tail;
    tail->segmentFollower = lone;
    tail->lifeTimer = kLifeDestroy;
    runPasses(0);
    EXPECT_EQ(lone->segmentLeader, nullptr);
    // Unlike the rear half above, this piece has no follower of its own, so it is marked to expire
    // instead of becoming a head.
    EXPECT_EQ(lone->lifeTimer, kLifeExpireNext);
    checkCritterStore();
}

// The new tail is normally shifted away from the player; with no player there is no direction to
// shift in, and it takes the lost piece's exact position.
TEST_F(StoreTest, NewTailWithoutAPlayerStaysWhereThePieceWas) {
    define("data/dynamic/worm.txt", DefinitionText::withTexture("worm").set("hitpoints", 8));
    Critter* head = spawnAt("data/dynamic/worm.txt", 60_fx, 50_fx);
    Critter* a = spawnAt("data/dynamic/worm.txt", 59_fx, 50_fx);
    Critter* mid = spawnAt("data/dynamic/worm.txt", 58_fx, 50_fx);
    head->segmentFollower = a;
    a->segmentLeader = head;
    a->segmentFollower = mid;
    mid->segmentLeader = a;
    const Vec3 lost = mid->myPos;
    mid->lifeTimer = kLifeDestroy;
    runPasses(0);
    ASSERT_NE(a->segmentFollower, nullptr);
    EXPECT_EQ(a->segmentFollower->myPos, lost);
}

// A placed critter looks at the four tiles beside its spawn tile for markers of its own group, and
// takes a key if it finds one.
TEST_F(StoreTest, GiveKeyMarkersHandAKeyToASpawnedCritter) {
    define("data/static/600 - autokey.txt", DefinitionText::withTexture("key").set("auto_key", 1));
    monster("data/dynamic/orc.txt");
    struct Marker {
        int dx, dy;
        uint8_t group;
    };
    struct Case {
        const char* name;
        std::vector<Marker> markers;
        uint8_t spawned;
        bool keyExpected;
        int markersLeft;
    };
    // Matching markers are used up even when there are two, but still bring a single key. Group,
    // adjacency and the spawned flag all have to agree; if one fails, the marker stays for another
    // critter.
    const std::vector<Case> cases{
        {"one marker of the group", {{1, 0, 3}}, 1, true, 0},
        {"two markers: both cleared, one key", {{-1, 0, 3}, {0, 1, 3}}, 1, true, 0},
        {"marker of another group stays", {{0, -1, 4}}, 1, false, 1},
        {"diagonal marker is no neighbour", {{1, 1, 3}}, 1, false, 1},
        {"not spawned by a trigger: markers ignored", {{1, 0, 3}}, 0, false, 1},
    };
    for (const Case& c : cases) {
        resetCritterStore();
        const int x = 30, y = 30;
        for (const Marker& m : c.markers) {
            world.tile(x + m.dx, y + m.dy).triggerId = kGiveKeyMarkerKind;
            world.tile(x + m.dx, y + m.dy).triggerGroup = m.group;
        }
        Critter* cr = spawnCritter("data/dynamic/orc.txt");
        // Both fields have to be set before placement, because the marker search runs inside it.
        cr->bSpawned = c.spawned;
        cr->group = 3;
        placeCritterXY(cr, fixedFromInt(x), fixedFromInt(y));
        EXPECT_EQ(cr->carriedItem != nullptr, c.keyExpected) << c.name;
        if (cr->carriedItem) {
            EXPECT_EQ(cr->carriedItem->carrier, cr) << c.name;
            EXPECT_EQ(cr->carriedItem->def->auto_key, 1) << c.name;
            // The key is a full critter of its own, listed and standing at the same x as its
            // carrier.
            EXPECT_EQ(cr->carriedItem->myPos.x, cr->myPos.x) << c.name;
            EXPECT_EQ(cr->carriedItem->bAreWeInTheCritterList, 1) << c.name;
        }
        int left = 0;
        for (const Marker& m : c.markers) {
            MapTile& t = world.tile(x + m.dx, y + m.dy);
            // The comparison adds 1 for each marker still present.
            left += t.triggerId == kGiveKeyMarkerKind;
            // Unused markers are cleared by hand so that they cannot hand out a key in the next
            // case.
            t.triggerId = 0;
        }
        EXPECT_EQ(left, c.markersLeft) << c.name;
    }
}

TEST_F(StoreTest, MarkersAtTheMapEdgeAreLookedUpInsideTheGrid) {
    define("data/static/600 - autokey.txt", DefinitionText::withTexture("key"));
    monster("data/dynamic/orc.txt");
    world.tile(255, 1).triggerId = kGiveKeyMarkerKind;
    // The critter's group is not set here, and its default matches a marker group of 0.
    world.tile(255, 1).triggerGroup = 0;
    Critter* cr = spawnCritter("data/dynamic/orc.txt");
    cr->bSpawned = 1;
    // Spawn tile (256, 1): its neighbours x + 1 and y - 1 lie outside the grid.
    placeCritterXY(cr, Fixed::fromRaw((256 << 16) - 1), 0.75_fx);
    // The position is one raw unit below 256 and rounds up to tile 256, which is past the last
    // index of 255. The marker on tile 255 is the neighbour at x - 1.
    EXPECT_EQ(cr->spawnTileX, 256);
    EXPECT_EQ(cr->spawnTileY, 1);
    // The bucket comes from the position itself, which is still inside the map, so the critter is
    // filed normally despite its spawn tile.
    EXPECT_EQ(cr->bInCritterMap, 1);
    EXPECT_NE(cr->carriedItem, nullptr);
    EXPECT_EQ(world.tile(255, 1).triggerId, 0);
    checkCritterStore();
}

// While a generator is active, critters of its group are counted when placed and may receive one
// of its keys, by chance or for certain.
TEST_F(StoreTest, TheRunningGeneratorHandsOutItsKeys) {
    define("data/static/600 - autokey.txt", DefinitionText::withTexture("key"));
    monster("data/dynamic/orc.txt");
    struct Case {
        const char* name;
        int32_t giveKeys, candidates;
        std::vector<int> draws;  // after the leadTime draw of the spawned critter
        uint8_t group;
        bool key;
        int32_t keysLeft, spawned;
    };
    // The draw is reduced by the number of candidates, and a remainder of 0 wins: 6 % 3 = 0 gives
    // a key and leaves one of two, 7 % 3 = 1 gives none. With no candidates left the key is
    // certain. A critter of group 6 changes neither the keys nor the count of generator 5.
    const std::vector<Case> cases{
        {"no candidates left: every spawn gets a key", 2, 0, {}, 5, true, 1, 1},
        {"draw 0 of 3 candidates", 2, 3, {6}, 5, true, 1, 1},
        {"draw 1 of 3 candidates", 2, 3, {7}, 5, false, 2, 1},
        {"no keys to give", 0, 0, {}, 5, false, 0, 1},
        {"another group: not counted", 2, 0, {}, 6, false, 2, 0},
    };
    for (const Case& c : cases) {
        resetCritterStore();
        // The generator is global state, so each case rebuilds it from zeroed fields.
        gSpawnGenerator = {};
        gSpawnGenerator.bActive = 1;
        gSpawnGenerator.group = 5;
        gSpawnGenerator.giveKeyCount = c.giveKeys;
        gSpawnGenerator.candidateCount = c.candidates;
        Critter* cr = spawnCritter("data/dynamic/orc.txt");
        cr->bSpawned = 1;
        cr->group = c.group;
        // The script is installed only after the spawn, which takes a random number of its own for
        // the lead time.
        setGameRandScript(c.draws);
        placeCritterXY(cr, 30_fx, 30_fx);
        clearGameRandScript();
        EXPECT_EQ(cr->carriedItem != nullptr, c.key) << c.name;
        EXPECT_EQ(gSpawnGenerator.giveKeyCount, c.keysLeft) << c.name;
        EXPECT_EQ(gSpawnGenerator.spawned, c.spawned) << c.name;
    }
    // A key due when the key file cannot be had still uses up the generator's key.
    resetCritterStore();
    // Removes the key definition along with all others, so the orc has to be defined again.
    clearDefinitionRegistry();
    monster("data/dynamic/orc.txt");
    gSpawnGenerator = {};
    gSpawnGenerator.bActive = 1;
    // Group and candidate count stay 0: the group matches the critter's default and the key is
    // certain to be due.
    gSpawnGenerator.giveKeyCount = 1;
    Critter* cr = spawnCritter("data/dynamic/orc.txt");
    cr->bSpawned = 1;
    placeCritterXY(cr, 30_fx, 30_fx);
    EXPECT_EQ(cr->carriedItem, nullptr);
    EXPECT_EQ(gSpawnGenerator.giveKeyCount, 0);
}

TEST_F(StoreTest, CarriedItemsChainBehindTheCarrier) {
    monster("data/dynamic/orc.txt");
    Critter* c = spawnAt("data/dynamic/orc.txt", 20_fx, 20_fx);
    Critter* k1 = spawnAt("data/dynamic/orc.txt", 21_fx, 20_fx);
    Critter* k2 = spawnAt("data/dynamic/orc.txt", 22_fx, 20_fx);
    // A carrier has one direct item, so a second one is hung on the end of the chain: c carries
    // k1, and k1 carries k2.
    attachCarriedItem(c, k1);
    attachCarriedItem(c, k2);
    EXPECT_EQ(c->carriedItem, k1);
    EXPECT_EQ(k1->carriedItem, k2);
    EXPECT_EQ(k2->carrier, k1);
    // Refused: itself, null, an item already carried, and an item that carries the carrier.
    attachCarriedItem(c, c);
    attachCarriedItem(nullptr, k1);
    attachCarriedItem(c, nullptr);
    attachCarriedItem(k2, k1);
    // Accepting this would close a ring, c to k1 to k2 and back to c, and a walk along the chain
    // would never end.
    attachCarriedItem(k2, c);
    EXPECT_EQ(k2->carriedItem, nullptr);
    EXPECT_EQ(c->carrier, nullptr);
    EXPECT_EQ(k1->carrier, c);
}

// Covers the chance of a spawn sound, which depends on the sound's name, and the pickup sound that
// belongs to the player alone.
TEST_F(StoreTest, SpawnSoundsAndTheKeyPickupSound) {
    RecordingSoundKit kit;
    // The recording kit is installed before sound starts, so that playback requests end up in its
    // list.
    setSoundKit(&kit);
    gCameraFocus = vec3Set(30_fx, 30_fx, fixedZero);  // within earshot
    forgetSoundVariantsForTests();
    initSound();
    const PcmSamples tone = toneBurst(kWavDefaultRate, 20, 440.0, 440.0, 0.5, 0.0);
    for (const char* base : {"data/sounds/orc_roar", "data/sounds/xmas/snowman_spawn", "data/sounds/elf_ground_spawn",
                             "data/Sounds/SoundEffects/key_pickup"})
        writeWav(card.card(), std::string(base) + "_01.wav", tone);
    struct Case {
        const char* sound;
        int draw;  // the chance draw, 0..32767
        bool plays;
    };
    // A draw is compared as a fraction of 32768. 6500 is about 0.198 and stays below 0.2, while
    // 6600 is about 0.201 and does not. Likewise 19600 is about 0.598 and 19700 about 0.601 around
    // the limit of 0.6. A sound without such a limit plays even at the highest draw.
    const std::vector<Case> cases{
        {"data/sounds/orc_roar", 32767, true},
        {"data/sounds/xmas/snowman_spawn", 6500, true},  // below 0.2
        {"data/sounds/xmas/snowman_spawn", 6600, false},
        {"data/sounds/elf_ground_spawn", 19600, true},  // below 0.6
        {"data/sounds/elf_ground_spawn", 19700, false},
    };
    for (const Case& c : cases) {
        // The element's offset within the vector gives each case its own definition path, from
        // noisy0 to noisy4.
        const std::string path = "data/dynamic/noisy" + std::to_string(&c - cases.data()) + ".txt";
        define(path, DefinitionText::withTexture("n").set("spawnSound", c.sound));
        gGameClock += 5000;  // past the one-second guard of the last case
        Critter* cr = spawnCritter(path.c_str());
        // Cleared after the spawn, so that only sounds started by placement are counted.
        kit.plays.clear();
        // The spawn effect's angle is drawn first, whether or not the definition names one.
        setGameRandScript({0, c.draw, 0});
        placeCritterXY(cr, 30_fx, 30_fx);
        clearGameRandScript();
        ASSERT_EQ(kit.plays.size(), c.plays ? 1u : 0u) << c.sound << " " << c.draw;
        if (c.plays) {
            EXPECT_NE(kit.plays[0].path.find(c.sound), std::string::npos);
        }
    }

    // A carried item picked up by the player sounds; one given to any other critter does not.
    monster("data/dynamic/orc.txt");
    Critter* orc = spawnAt("data/dynamic/orc.txt", 30_fx, 30_fx);
    gPlayer = spawnAt("data/dynamic/orc.txt", 31_fx, 30_fx);
    kit.plays.clear();
    // The carrier is an ordinary critter, so attaching the item is silent.
    attachCarriedItem(orc, spawnAt("data/dynamic/orc.txt", 32_fx, 30_fx));
    EXPECT_TRUE(kit.plays.empty());
    attachCarriedItem(gPlayer, spawnAt("data/dynamic/orc.txt", 33_fx, 30_fx));
    ASSERT_EQ(kit.plays.size(), 1u);
    EXPECT_NE(kit.plays[0].path.find("key_pickup_01.wav"), std::string::npos);

    closeSound();
    // The kit is a local object, so its pointer must not stay installed once the test returns.
    setSoundKit(nullptr);
    forgetSoundVariantsForTests();
}

TEST_F(StoreTest, NearestHostileMeasuresAcrossTheWholeMap) {
    define("data/dynamic/hostile.txt", DefinitionText::withTexture("h").set("damagepc", 5));
    define("data/dynamic/bullet.txt", DefinitionText::withTexture("b").set("damagepc", 5).set("isbullet", 1));
    monster("data/dynamic/orc.txt");
    // The searcher has no hostile definition of its own and stands alone at first, so the search
    // finds nothing.
    Critter* me = spawnAt("data/dynamic/orc.txt", 1_fx, 1_fx);
    EXPECT_EQ(findNearestHostile(me), nullptr);
    spawnAt("data/dynamic/orc.txt", 2_fx, 2_fx);     // harmless
    spawnAt("data/dynamic/bullet.txt", 3_fx, 3_fx);  // a bullet never counts
    // 254 tiles on both axes: a squared distance a Fixed would wrap to below that of `mid`.
    Critter* far = spawnAt("data/dynamic/hostile.txt", 255_fx, 255_fx);
    // 2 x 254 x 254 = 129032. Wrapped into a signed 16.16 number that becomes -2040, which would
    // make the far corner look nearer than the 149 x 149 = 22201 of the next critter.
    EXPECT_EQ(findNearestHostile(me), far);
    Critter* mid = spawnAt("data/dynamic/hostile.txt", 150_fx, 1_fx);
    EXPECT_EQ(findNearestHostile(me), mid);
    // Mirrors the previous position across the diagonal, so both are 149 tiles from the searcher.
    Critter* tie = spawnAt("data/dynamic/hostile.txt", 1_fx, 150_fx);
    EXPECT_NE(findNearestHostile(me), nullptr);
    EXPECT_EQ(critterDistance2XY(me, mid), critterDistance2XY(me, tie));
    // The distance is a 64-bit number with 16 fraction bits, so the bound is widened before it is
    // shifted.
    EXPECT_GT(critterDistance2XY(me, far), (int64_t{2} * 253 * 253) << 16);
    // Never its own nearest; of two at the same distance the first in the list wins.
    const std::vector<Critter*> live = liveList();
    // Which of the two stands first depends on the insertion rules, so it is looked up rather than
    // assumed.
    const bool midFirst = std::find(live.begin(), live.end(), mid) < std::find(live.begin(), live.end(), tie);
    // From the far corner both are 105 x 105 + 254 x 254 = 75541 away, so list order alone
    // decides.
    EXPECT_EQ(findNearestHostile(far), midFirst ? mid : tie);
}

TEST_F(StoreTest, DropsFaceAWholeNumberOfDegreesAtOnce) {
    monster("data/dynamic/health.txt");
    // A fixed seed makes the twenty angles the same in each run.
    gameSrand(3);
    for (int i = 0; i < 20; ++i) {
        Critter* drop = spawnDropAt("data/dynamic/health.txt", 12.5_fx, 7.5_fx);
        ASSERT_NE(drop, nullptr);
        // The drawn heading matches the facing at once, so a new drop does not turn into position.
        EXPECT_EQ(drop->lowerLayer.heading, drop->facing);
        const Fixed degrees = drop->facing / kRadiansPerDegree;
        EXPECT_GE(drop->facing, fixedZero);
        // Half a degree above 360 leaves room for rounding when radians are divided back into
        // degrees.
        EXPECT_LT(degrees, 360.5_fx);
    }
}

TEST_F(StoreTest, RandomFractionsCoverTheirRange) {
    struct Case {
        int draw;
        Fixed v;
        Fixed fraction, squared;
    };
    // The fraction is draw / 32768, scaled by v, so the top draw gives 65534 raw and stays below
    // 1. Squaring applies to the fraction and not to v: 16384 with -2 gives -2 x 0.25 = -0.5,
    // which keeps the sign.
    const std::vector<Case> cases{
        {0, 1_fx, fixedZero, fixedZero},
        {16384, 1_fx, 0.5_fx, 0.25_fx},
        {32767, 1_fx, Fixed::fromRaw(65534), Fixed::fromRaw(65532)},
        {16384, -2_fx, -1_fx, -0.5_fx},  // symmetric spreads stay symmetric
    };
    for (const Case& c : cases) {
        // Two equal draws, one for each of the two calls below.
        setGameRandScript({c.draw, c.draw});
        EXPECT_EQ(randomFraction(c.v), c.fraction) << c.draw;
        EXPECT_EQ(randomFractionSquared(c.v), c.squared) << c.draw;
    }
}

// A level reset empties the store and leaves a new avatar that exists but is not in play; the
// level loader puts it in play later.
TEST_F(StoreTest, LevelResetRemakesTheAvatarAndTheLoaderPlacesIt) {
    // The loader names "data/dynamic/cadBury.txt"; the registry keys it in lower case.
    define("data/dynamic/cadbury.txt", DefinitionText::withTexture("cadbury").set("isnonmoveable", 1));
    CritterDef* orcDef = monster("data/dynamic/orc.txt");
    gPlayer = spawnAt("data/dynamic/cadbury.txt", 40_fx, 40_fx);
    Critter* orc = spawnAt("data/dynamic/orc.txt", 41_fx, 40_fx);
    // Only the destroy pass runs, so the reset meets a record on the dead list as well as others
    // on the live one.
    orc->lifeTimer = kLifeDestroy;
    runCritterDestroyPass();  // one waiting on the dead list too
    spawnAt("data/dynamic/orc.txt", 42_fx, 40_fx);

    ResetWorld();
    ASSERT_NE(gPlayer, nullptr);
    EXPECT_EQ(gLiveCritterList, nullptr);
    EXPECT_EQ(gDeadCritterList, nullptr);
    // The single live record is the avatar, and until it is placed neither the live list nor the
    // grid holds it.
    EXPECT_EQ(gPlayer->bAreWeInTheCritterList, 0);
    EXPECT_EQ(gLiveCritterCount, 1);
    // A second reset before the avatar was placed hands its unplaced record back, not leaks it.
    Critter* unplaced = gPlayer;
    ResetWorld();
    EXPECT_EQ(gLiveCritterCount, 1);
    EXPECT_EQ(gPlayer, unplaced) << "the pool hands the same record out again";
    gFramePassesAborted = 0;

    LevelServices& services = levelServices();
    EXPECT_TRUE(services.avatarExists());
    // The first placement links the avatar into the store; later calls find it there and only
    // change its position.
    services.placeAvatar(vec3Set(77_fx, 88_fx, fixedZero));
    EXPECT_EQ(liveList(), std::vector<Critter*>{gPlayer});
    EXPECT_EQ(gPlayer->myPos.x, 77_fx);
    // The avatar's definition is immovable, so it blocks tile (77, 88) and leaves the one beside
    // it free.
    EXPECT_TRUE(services.isImmovableCritterOn(77, 88, nullptr));
    EXPECT_FALSE(services.isImmovableCritterOn(78, 88, nullptr));
    services.placeAvatar(vec3Set(20_fx, 21_fx, fixedZero));  // already in play: only moved
    EXPECT_EQ(gPlayer->myPos.y, 21_fx);
    // Mixed case in the path finds the definition registered in lower case, rather than a second
    // copy.
    EXPECT_EQ(services.loadCritterDef("data/dynamic/ORC.txt"), orcDef);
    checkCritterStore();
}

// Each EXPECT_DEATH runs its statement in a child process that is expected to abort with the given
// message. Changes made inside it do not reach this process, so cr and loose stay as they were for
// the next check.
TEST_F(StoreTest, BrokenInvariantsStopTheProgram) {
    monster("data/dynamic/orc.txt");
    Critter* cr = spawnAt("data/dynamic/orc.txt", 20_fx, 20_fx);
    EXPECT_DEATH(insertIntoCritterList(cr), "already in the critter list");
    EXPECT_DEATH(addToCritterMap(cr), "Double addition in addToCritterMap!");
    EXPECT_DEATH(initCritter(cr, cr->def), "still in the critter list");
    EXPECT_DEATH(releaseCritter(cr), "still in the critter list");
    // Spawned but not placed, so it is in no list and no bucket, and each removal has to be
    // refused.
    Critter* loose = spawnCritter("data/dynamic/orc.txt");
    EXPECT_DEATH(removeFromCritterMap(loose), "double removal in removeFromCritterMap!");
    EXPECT_DEATH(removeFromCritterList(loose), "not in the critter list");
    // At (20, 20) the critter belongs to bucket column 10, so a search in column 3 comes up empty.
    EXPECT_DEATH(
        {
            cr->bucketX = 3;  // a bucket that does not hold it
            removeFromCritterMap(cr);
        },
        "Failure in removeFromCritterMap!");
    // Writing myPos directly skips the bookkeeping of setCritterPosition, and the mismatch is
    // caught when the critter is destroyed.
    EXPECT_DEATH(
        {
            cr->myPos.x = 21_fx;
            destroyCritter(cr);
        },
        "debugPos out of step");
    // Both positions are changed together, so the check that fires is the one for the map limit:
    // 256 is the first coordinate outside.
    EXPECT_DEATH(
        {
            insertIntoCritterList(loose);
            loose->myPos.x = loose->debugPos.x = 256_fx;
            addToCritterMap(loose);
        },
        "outside the map");
    // In this process loose was never inserted, so it can be released directly.
    releaseCritter(loose);
}

}  // namespace

namespace {

// The per-tile count behind isImmovableCritterOn follows every way an immovable critter comes,
// changes and goes; the mover itself never counts against its own tile.
TEST_F(StoreTest, ImmovableCrittersAreCountedOnTheirSpawnTileUntilTheyLeave) {
    // The count belongs to the spawn tile, which is rounded: (30.2, 40.7) and (30.4, 40.6) both
    // give (30, 41).
    define("data/dynamic/post.txt", DefinitionText::withTexture("post").set("isnonmoveable", 1));
    monster("data/dynamic/orc.txt");
    Critter* a = spawnAt("data/dynamic/post.txt", 30.2_fx, 40.7_fx);  // spawn tile (30, 41)
    Critter* b = spawnAt("data/dynamic/post.txt", 30.4_fx, 40.6_fx);  // the same tile
    Critter* orc = spawnAt("data/dynamic/orc.txt", 31_fx, 41_fx);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool blockedForNoOne, blockedForA, blockedNextDoor;
    };
    // The steps build on one another and must keep their order. The count on the tile goes 2, 1,
    // 0, then 1 for the first post alone. At that point others are blocked, but the first post is
    // not, because its own share is left out.
    const std::vector<Step> steps = {
        {"two posts on one tile", [] {}, true, true, false},
        {"the first made movable", [&] { setCritterNonMoveable(a, false); }, true, true, false},
        {"the second made movable", [&] { setCritterNonMoveable(b, false); }, false, false, false},
        {"the first immovable again: never in its own way", [&] { setCritterNonMoveable(a, true); }, true, false,
         false},
        {"an orc moving onto the tile does not count", [&] { setCritterPositionXY(orc, 30_fx, 41_fx); }, true, false,
         false},
        {"the first destroyed", [&] {
             a->lifeTimer = kLifeDestroy;
             runCritterDestroyPass();
             runCritterReleasePass();
         }, false, false, false},
        {"the second immovable, then every critter removed", [&] {
             setCritterNonMoveable(b, true);
             removeAllCritters();
         }, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(isImmovableCritterOn(30, 41, nullptr), s.blockedForNoOne);
        // Once the first critter has been destroyed it can no longer act as the mover, so that
        // question is skipped.
        if (a->bAreWeInTheCritterList) {
            EXPECT_EQ(isImmovableCritterOn(30, 41, a), s.blockedForA);
        }
        EXPECT_EQ(isImmovableCritterOn(31, 41, nullptr), s.blockedNextDoor);
        checkCritterStore();
    }
}

}  // namespace

namespace {

// One destroy pass with several critters due: each destruction sees what the ones before it did,
// a tail grown by the first included, and every reference to every one of them is cut.
TEST_F(StoreTest, ADestroyPassOfManyCutsEveryReferenceAndSeesCrittersMadeOnTheWay) {
    // One hit point value is enough for both pieces due here; what matters is that the second
    // destruction meets a tail which did not exist when the pass began.
    define("data/dynamic/worm.txt", DefinitionText::withTexture("worm").set("hitpoints", 8));
    monster("data/dynamic/orc.txt");
    gPlayer = spawnAt("data/dynamic/orc.txt", 10_fx, 50_fx);
    Critter* head = spawnAt("data/dynamic/worm.txt", 60_fx, 50_fx);
    Critter* a = spawnAt("data/dynamic/worm.txt", 59_fx, 50_fx);
    Critter* mid = spawnAt("data/dynamic/worm.txt", 58_fx, 50_fx);
    head->segmentFollower = a;
    a->segmentLeader = head;
    a->segmentFollower = mid;
    mid->segmentLeader = a;
    // Orcs pointing at one another, half of them due in the same pass.
    std::vector<Critter*> orcs;
    for (int i = 0; i < 12; ++i) orcs.push_back(spawnAt("data/dynamic/orc.txt", fixedFromInt(20 + i), 60_fx));
    // The offsets 1, 3, 5 and 7 are all odd, so an odd orc points only at even ones and the other
    // way round.
    for (int i = 0; i < 12; ++i) {
        Critter* o = orcs[i];
        o->owner = orcs[(i + 1) % 12];
        o->companion = orcs[(i + 3) % 12];
        o->firedBy = orcs[(i + 5) % 12];
        o->attachedEffect = orcs[(i + 7) % 12];
    }
    // The even orcs are due, which leaves every reference of the odd ones pointing at something
    // about to go.
    for (int i = 0; i < 12; i += 2) orcs[i]->lifeTimer = kLifeDestroy;
    // Within one definition the newer critter stands ahead in the list, so the middle piece is
    // reached before a, whatever the order of these two lines.
    mid->lifeTimer = kLifeDestroy;
    a->lifeTimer = kLifeDestroy;
    runCritterDestroyPass();

    // mid went first and grew a tail behind a; a went next and took the tail's leader with it.
    Critter* grown = nullptr;
    // The two destroyed pieces have left the live list, so any worm on it apart from the head must
    // be the new tail.
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c->def == head->def && c != head) grown = c;
    ASSERT_NE(grown, nullptr) << "mid's destruction grew a tail";
    EXPECT_EQ(grown->segmentLeader, nullptr);
    // The tail lost its leader and has no follower, so it is marked to expire on its own.
    EXPECT_EQ(grown->lifeTimer, kLifeExpireNext);
    EXPECT_EQ(head->segmentFollower, nullptr);
    for (int i = 1; i < 12; i += 2) {
        SCOPED_TRACE("orc " + std::to_string(i));
        const Critter* o = orcs[i];
        // Every odd orc points at even ones only, which are all gone.
        EXPECT_EQ(o->owner, nullptr);
        EXPECT_EQ(o->firedBy, nullptr);
        EXPECT_EQ(o->attachedEffect, nullptr);
        EXPECT_EQ(o->companion, nullptr);
    }
    runCritterReleasePass();
    checkCritterStore();
}

}  // namespace

namespace {

// Inserts and removals mixed over many definitions keep the list in draw order, each definition's
// critters together, the newest of a group first unless the group holds the head.
TEST_F(StoreTest, DrawOrderHoldsThroughManyInsertsAndRemovals) {
    // Heights repeat as 0, 0.5 and 1.0, so each is shared by two definitions and the order between
    // those rests on parse order.
    std::vector<CritterDef*> defs;
    for (int i = 0; i < 6; ++i) defs.push_back(monster("data/dynamic/d" + std::to_string(i) + ".txt", (i % 3) * 0.5));
    std::vector<Critter*> live;
    // A small generator with a fixed seed keeps the sequence the same in each run and takes
    // nothing from the game's random source. Unsigned overflow wraps, and the result lies between
    // 0 and 32767.
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int step = 0; step < 600; ++step) {
        // Removal is considered once more than three are live, and then happens about one time in
        // three, so the list grows overall while records are reused.
        if (live.size() > 3 && next() % 3 == 0) {
            const size_t i = next() % live.size();
            live[i]->lifeTimer = kLifeDestroy;
            runCritterDestroyPass();
            runCritterReleasePass();
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        CritterDef* def = defs[next() % defs.size()];
        Critter* head = gLiveCritterList;
        Critter* firstOfDef = nullptr;
        // Found before the insertion, because afterwards the new critter itself could be the first
        // of its definition.
        for (Critter* c = gLiveCritterList; c && !firstOfDef; c = c->next)
            if (c->def == def) firstOfDef = c;
        Critter* cr = spawnCritterFromDef(def);
        placeCritterXY(cr, 50_fx, 50_fx);
        live.push_back(cr);
        // If the group holds the head, the newcomer goes directly behind it; otherwise it goes
        // directly in front of the group. On an empty list both pointers are null, so there is
        // nothing to compare.
        if (firstOfDef == head && head) {
            ASSERT_EQ(head->next, cr) << "step " << step << ": behind a head of its own definition";
        } else if (firstOfDef) {
            ASSERT_EQ(cr->next, firstOfDef) << "step " << step << ": first of its definition";
        }
        checkCritterStore();  // draw order
    }
    int groups = 0;
    // Counts where a run of one definition begins: at the head, or where the critter in front has
    // another definition.
    for (Critter* c = gLiveCritterList; c; c = c->next) groups += !c->prev || c->prev->def != c->def;
    std::sort(defs.begin(), defs.end());
    int present = 0;
    for (CritterDef* d : defs) {
        bool any = false;
        for (Critter* c : live) any = any || c->def == d;
        present += any;
    }
    // A definition split over two places would begin two runs and push the first count above the
    // second.
    EXPECT_EQ(groups, present) << "each definition's critters stand together";
}

}  // namespace
