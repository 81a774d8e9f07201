// The source kinds: group firing by who walks on the tile, the spawn generator that fills a room
// a few spawns at a time, and the static-object death sources.
#include "tests/critters/critter_store_fixture.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "critters/damage.h"
#include "engine/globals.h"
#include "game/frame.h"
#include "world/spawn_generator.h"
#include "world/trigger_fire.h"
#include "world/trigger_kinds.h"
#include "world/trigger_registry.h"

namespace {

// These tests run trigger sources on a small tile world and check which targets fire, what the
// source tiles hold afterwards and how the spawn generator meters its spawns. Most of them lay out
// tiles with put(), fire one through fireTriggerAt() and read the result from the tiles, the live
// critter list or gCalls, where a recorder target notes each firing. The generator tests then
// follow gSpawnGenerator, its candidate list and the timed event queue through
// refillSpawnGenerator(). All of this is global state, so the fixture clears the generator and the
// recorded calls before each test.
struct Call {
    int32_t x, y;
    Critter* who;
    int32_t event;
};
std::vector<Call> gCalls;

constexpr uint16_t kRecorder = 1000;  // a free id: a target kind that notes its calls
// Drops the first two arguments and keeps the position, so a test can tell which tile fired as
// well as for whom and with which event. The signature has to match what defineTargetTrigger()
// takes.
void record(uint16_t, uint8_t, int32_t x, int32_t y, Critter* who, int32_t event) {
    gCalls.push_back({x, y, who, event});
}

constexpr const char* kElf = "data/dynamic/dark_elf01.txt";

// Gives every test an avatar at (100.5, 100.5) and an armed npc one tile to its right. The tests
// put their triggers on other tiles, so these two only matter as the critter passed in or as the
// point the refill measures distance from.
class SpawnGeneratorTest : public CritterStoreTest {
protected:
    void SetUp() override {
        CritterStoreTest::SetUp();
        registerTriggerKinds();
        defineTargetTrigger(kRecorder, "Rec", "Recorder", record, 0);
        gCalls.clear();
        clearSpawnGenerator();
        monster("data/dynamic/avatar.txt");
        monster(kElf);
        gPlayer = spawnAt("data/dynamic/avatar.txt", 100.5_fx, 100.5_fx);
        npc = spawnAt(kElf, 101.5_fx, 100.5_fx);
        // Both attacks are set so that npc counts as hostile for the source kinds that ask for
        // one; the group source test contrasts it with critters lacking one or both.
        npc->closeAttackAi = 54;  // ai_melee
        npc->rangeAttackAi = 55;  // ai_shooter
    }
    void TearDown() override {
        clearSpawnGenerator();
        clearTriggerDefs();
        CritterStoreTest::TearDown();
    }
    // Writes the tile directly and fires nothing. It overwrites whatever is there, which lets
    // loops restore tiles that an earlier pass used up.
    void put(int x, int y, uint16_t id, uint8_t group) {
        world.tile(x, y).triggerId = id;
        world.tile(x, y).triggerGroup = group;
    }
    // Live trigger spawns of a group, with their positions.
    static std::vector<Critter*> spawnsOf(uint8_t group) {
        std::vector<Critter*> out;
        // The result follows the order of the live list, not the order in which tiles fired, so
        // callers compare its size or turn it into a set of positions.
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c->bSpawned && c->group == group) out.push_back(c);
        return out;
    }
    Critter* npc = nullptr;
};

// Runs each source kind against each sort of critter and against null. Kinds 1 to 3 vanish with
// their siblings once they fire, while 21 to 23 accept the same critters but stay.
TEST_F(SpawnGeneratorTest, GroupSourcesFireForTheirKindOfCritter) {
    ASSERT_NE(npc->rangeAttackAi, kAiNoAttack);
    Critter* harmless = spawnAt(kElf, 102.5_fx, 100.5_fx);
    harmless->closeAttackAi = kAiNoAttack;
    harmless->rangeAttackAi = kAiNoAttack;
    // Has a close attack but no range attack. Kinds 2 and 22 must ignore it, which shows that a
    // close attack alone does not make a critter count for them.
    Critter* halfHarmless = spawnAt(kElf, 103.5_fx, 100.5_fx);
    halfHarmless->closeAttackAi = 54;
    halfHarmless->rangeAttackAi = kAiNoAttack;
    enum Who { Avatar, Npc, Harmless, HalfHarmless, Nobody };
    struct Case {
        uint16_t kind;
        std::vector<Who> firesFor;
        bool singleUse;
    };
    const std::vector<Case> cases = {
        {1, {Avatar}, true},  {2, {Npc}, true},  {3, {Avatar, Npc, Harmless, HalfHarmless}, true},
        {21, {Avatar}, false}, {22, {Npc}, false}, {23, {Avatar, Npc, Harmless, HalfHarmless}, false},
    };
    for (const Case& c : cases) {
        for (Who w : {Avatar, Npc, Harmless, HalfHarmless, Nobody}) {
            Critter* who = w == Avatar ? gPlayer : w == Npc ? npc : w == Harmless ? harmless
                                                             : w == HalfHarmless ? halfHarmless : nullptr;
            const bool fires = std::find(c.firesFor.begin(), c.firesFor.end(), w) != c.firesFor.end();
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " who " + std::to_string(w));
            // All four tiles are laid again on each pass, because a single-use source that fired
            // has emptied its own tile and its sibling's.
            put(20, 20, c.kind, 3);
            put(21, 21, c.kind, 3);  // a sibling of the same group
            put(22, 22, c.kind, 4);  // another group
            put(30, 30, kRecorder, 3);
            gCalls.clear();
            fireTriggerAt(20, 20, who, kTriggerEntered);
            ASSERT_EQ(gCalls.size(), fires ? 1u : 0u);
            if (fires) {
                EXPECT_EQ(gCalls[0].who, who);
                EXPECT_EQ(gCalls[0].event, kTriggerGroupFired);
            }
            // A source is used up only if it really fired: kind 1 entered by npc leaves both tiles
            // of group 3 in place. Group 4 keeps its tile in every case.
            const bool gone = fires && c.singleUse;
            EXPECT_EQ(world.tile(20, 20).triggerId, gone ? 0 : c.kind);
            EXPECT_EQ(world.tile(21, 21).triggerId, gone ? 0 : c.kind);
            EXPECT_EQ(world.tile(21, 21).triggerGroup, gone ? 0 : 3);
            EXPECT_EQ(world.tile(22, 22).triggerId, c.kind);
        }
    }
}

TEST_F(SpawnGeneratorTest, ASingleUseSourceIsGoneTheSecondTime) {
    put(20, 20, 1, 3);
    put(30, 30, kRecorder, 3);
    fireTriggerAt(20, 20, gPlayer, kTriggerEntered);
    fireTriggerAt(20, 20, gPlayer, kTriggerEntered);
    EXPECT_EQ(gCalls.size(), 1u);
}

// Kind 40 fires its group and goes, 41 adds a key and stays, 42 does both and goes. Each reacts to
// events 0, 3, 4 and 5, and must leave tile, keys and group alone for 1, 6 and 7.
TEST_F(SpawnGeneratorTest, StaticDeathSourcesAnswerDeathsAndFiringsOnly) {
    struct Case {
        uint16_t kind;
        bool fires, keepsTile, addsKey;
    };
    const std::vector<Case> kinds = {{40, true, false, false}, {41, false, true, true}, {42, true, false, true}};
    for (const Case& k : kinds) {
        for (int32_t event : {0, 1, 3, 4, 5, 6, 7}) {
            SCOPED_TRACE("kind " + std::to_string(k.kind) + " event " + std::to_string(event));
            const bool reacts = event == 0 || event == 3 || event == 4 || event == 5;
            put(20, 20, k.kind, 3);
            put(30, 30, kRecorder, 3);
            gPlayer->keysHeld = 0;
            gCalls.clear();
            // No critter is passed, yet the key is expected on gPlayer, so the key count must not
            // depend on who caused the event.
            fireTriggerAt(20, 20, nullptr, event);
            EXPECT_EQ(gCalls.size(), reacts && k.fires ? 1u : 0u);
            if (!gCalls.empty()) {
                EXPECT_EQ(gCalls[0].event, kTriggerGroupFired);
            }
            EXPECT_EQ(world.tile(20, 20).triggerId, reacts && !k.keepsTile ? 0 : k.kind);
            EXPECT_EQ(gPlayer->keysHeld, reacts && k.addsKey ? 1 : 0);
        }
    }
    // Kind 41 stays, so every death counts again.
    gPlayer->keysHeld = 0;
    put(20, 20, 41, 3);
    for (int i = 0; i < 3; ++i) fireTriggerAt(20, 20, nullptr, kTriggerDeath);
    EXPECT_EQ(gPlayer->keysHeld, 3);
}

TEST_F(SpawnGeneratorTest, TheCandidateListKeepsItsOrderAndItsBound) {
    // Candidate i is stored as (i, 2i), so an entry's value tells which index it was added at.
    for (int i = 0; i < kGeneratorCandidateCount; ++i)
        ASSERT_TRUE(addGeneratorCandidate(fixedFromInt(i), fixedFromInt(2 * i), fixedZero));
    EXPECT_FALSE(addGeneratorCandidate(1_fx, 1_fx, fixedZero));
    EXPECT_EQ(gSpawnGenerator.candidateCount, kGeneratorCandidateCount);

    Vec3 out{};
    ASSERT_TRUE(removeGeneratorCandidate(&out, 3));
    EXPECT_EQ(out, vec3Set(3_fx, 6_fx, fixedZero));
    EXPECT_EQ(gSpawnGenerator.candidateCount, kGeneratorCandidateCount - 1);
    // Removal closes the gap by moving later entries down one: index 3 now holds what was added
    // fourth, (4, 8), and the entry added last, (254, 508), sits one place before its old slot.
    EXPECT_EQ(gGeneratorCandidates[3], vec3Set(4_fx, 8_fx, fixedZero));
    EXPECT_EQ(gGeneratorCandidates[kGeneratorCandidateCount - 2], vec3Set(254_fx, 508_fx, fixedZero));

    out = vec3Set(9_fx, 9_fx, 9_fx);
    // Just below the range, exactly one past the last entry now that one is gone, and far beyond.
    // A refused removal must leave both the output vector and the count untouched.
    for (int32_t bad : {-1, kGeneratorCandidateCount - 1, 1000}) EXPECT_FALSE(removeGeneratorCandidate(&out, bad));
    EXPECT_EQ(out, vec3Set(9_fx, 9_fx, 9_fx));
    EXPECT_EQ(gSpawnGenerator.candidateCount, kGeneratorCandidateCount - 1);
}

// Fires a generator in a room where no tile qualifies as a spawn tile of group 5. It still becomes
// active, with an empty candidate list, and counts the two give-key tiles separately.
TEST_F(SpawnGeneratorTest, TheGeneratorTakesOnlyTheSpawnTilesOfItsGroup) {
    put(50, 50, 33, 5);    // the generator the avatar steps on
    put(50, 60, 33, 5);    // a second tile of it: used up
    put(51, 60, 33, 6);    // of another group: stays
    put(60, 60, 95, 6);    // spawn tile of another group
    put(61, 61, 190, 5);   // a tentacle: above the spawn range
    put(62, 62, 200, 5);   // a boss
    put(63, 63, 985, 5);   // give-key tiles
    put(63, 64, 985, 5);
    put(64, 64, 112, 5);   // no kind
    put(65, 65, 81, 5);    // a marker
    fireTriggerAt(50, 50, gPlayer, kTriggerEntered);
    EXPECT_EQ(gSpawnGenerator.bActive, 1);
    EXPECT_EQ(gSpawnGenerator.candidateCount, 0);
    EXPECT_EQ(gSpawnGenerator.giveKeyCount, 2);
    EXPECT_EQ(gSpawnGenerator.sourceId, 33);
    EXPECT_EQ(gSpawnGenerator.group, 5);
    // The limit follows from the source kind: 33 gives 4 here, and elsewhere 30 leaves room for
    // one spawn and 31 for two.
    EXPECT_EQ(gSpawnGenerator.limit, 4);
    EXPECT_EQ(world.tile(50, 50).triggerId, 0);
    EXPECT_EQ(world.tile(50, 60).triggerGroup, 0);
    EXPECT_EQ(world.tile(51, 60).triggerId, 33);
    // Only the first entry spells out std::pair; that fixes the element type for the braces after
    // it.
    for (auto [x, y] : {std::pair{60, 60}, {61, 61}, {62, 62}, {64, 64}, {65, 65}})
        EXPECT_NE(world.tile(x, y).triggerId, 0) << x << "," << y;
    EXPECT_TRUE(spawnsOf(5).empty());
    EXPECT_TRUE(spawnsOf(6).empty());
}

TEST_F(SpawnGeneratorTest, OnlyTheAvatarStartsAGenerator) {
    put(50, 50, 30, 5);
    put(55, 55, 95, 5);
    // The cast gives both list entries the type Critter*, since a bare nullptr would stop the list
    // type from being deduced. Neither caller may use up the generator or the spawn tile, so the
    // second pass needs no new setup.
    for (Critter* who : {npc, static_cast<Critter*>(nullptr)}) {
        fireTriggerAt(50, 50, who, kTriggerEntered);
        EXPECT_EQ(gSpawnGenerator.bActive, 0);
        EXPECT_EQ(world.tile(50, 50).triggerId, 30);
        EXPECT_EQ(world.tile(55, 55).triggerId, 95);
    }
}

// Three spawn tiles are fewer than the limit of 4 for kind 33, so the start itself consumes them
// all and nothing is left to wait for.
TEST_F(SpawnGeneratorTest, AFewSpawnTilesAllFireAtOnceAndTheGeneratorEnds) {
    const std::set<std::pair<int, int>> tiles = {{40, 41}, {42, 43}, {44, 45}};
    for (auto [x, y] : tiles) put(x, y, 95, 5);
    put(50, 50, 33, 5);
    fireTriggerAt(50, 50, gPlayer, kTriggerEntered);
    const std::vector<Critter*> spawns = spawnsOf(5);
    ASSERT_EQ(spawns.size(), 3u);
    std::set<std::pair<int, int>> at;
    // Cuts the spawn's position down to whole tile coordinates. Using a set makes the check
    // independent of the order in which the tiles fired.
    for (Critter* c : spawns) at.insert({fixedToInt(c->myPos.x), fixedToInt(c->myPos.y)});
    EXPECT_EQ(at, tiles);
    for (auto [x, y] : tiles) EXPECT_EQ(world.tile(x, y).triggerId, 0);
    // All used: every field back to zero.
    EXPECT_EQ(gSpawnGenerator.bActive, 0);
    EXPECT_EQ(gSpawnGenerator.group, 0);
    EXPECT_EQ(gSpawnGenerator.limit, 0);
    EXPECT_EQ(gSpawnGenerator.spawned, 0);
}

TEST_F(SpawnGeneratorTest, EachDeathBringsOneMoreUntilTheRoomIsEmptyThenTheDoorsOpen) {
    define("data/dynamic/door.txt", DefinitionText::withTexture("door").set("isdoor", 1));
    Critter* door = spawnAt("data/dynamic/door.txt", 120.5_fx, 120.5_fx);
    ASSERT_NE(door, nullptr);
    // Ten tiles against a limit of 4: four fire at once and six stay as candidates, so six deaths
    // are needed to drain the list.
    for (int i = 0; i < 10; ++i) put(40 + i, 70, 95, 5);
    put(50, 50, 33, 5);
    fireTriggerAt(50, 50, gPlayer, kTriggerEntered);
    EXPECT_EQ(spawnsOf(5).size(), 4u);
    EXPECT_EQ(gSpawnGenerator.bActive, 1);
    EXPECT_EQ(gSpawnGenerator.candidateCount, 6);
    EXPECT_EQ(gSpawnGenerator.spawned, 4);

    for (int death = 1; death <= 6; ++death) {
        SCOPED_TRACE(death);
        // The doors must still be shut at the start of every round, including the sixth, whose
        // refill draws the last candidate.
        EXPECT_EQ(door->doorState, 0);
        // What critter death does for a generator spawn of the group.
        gSpawnGenerator.spawned -= 1;
        // Reset in each round so that the value 1 checked after the loop can only come from the
        // last one.
        gWorldRebuildRequest = 0;
        refillSpawnGenerator();
        EXPECT_EQ(gSpawnGenerator.candidateCount, 6 - death);
        // No critter is really killed here, only the counter drops, so the live total keeps
        // growing: in round 1 it is 4 before the clock runs and 5 after.
        EXPECT_EQ(spawnsOf(5).size(), 3u + death);  // the new one waits on the clock
        tickTimedEvents(2000);
        EXPECT_EQ(spawnsOf(5).size(), 4u + death);
        // The last one comes after the generator ended and is no longer counted.
        EXPECT_EQ(gSpawnGenerator.spawned, death < 6 ? 4 : 3);
    }
    EXPECT_EQ(gSpawnGenerator.bActive, 0);
    EXPECT_EQ(gWorldRebuildRequest, 1);
    EXPECT_EQ(door->doorState, 2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(world.tile(40 + i, 70).triggerId, 0);
    // Ended: a later death does nothing.
    refillSpawnGenerator();
    EXPECT_EQ(gTimedEvents, nullptr);
}

TEST_F(SpawnGeneratorTest, TheRefillAvoidsSpawnTilesNextToTheAvatar) {
    // The avatar stands at (100.5, 100.5).
    struct Case {
        const char* name;
        Vec3 first;            // candidate 0
        std::vector<int> draws;
        Vec3 removed;
    };
    const Vec3 far1 = vec3Set(20_fx, 20_fx, fixedZero), far2 = vec3Set(30_fx, 30_fx, fixedZero);
    // The draws are candidate indexes, followed by the delay 777. From the avatar, (102, 102) is
    // about 2.1 away, inside 3 but not 2, and costs two extra draws; (101, 101) is about 0.7 away
    // and costs three. The last index drawn wins, even if it is the near one again.
    const std::vector<Case> cases = {
        {"far: the first pick", vec3Set(10_fx, 10_fx, fixedZero), {0, 777}, vec3Set(10_fx, 10_fx, fixedZero)},
        {"within 3: drawn twice more, the second counts", vec3Set(102_fx, 102_fx, fixedZero), {0, 1, 2, 777}, far2},
        {"within 2: once more on top", vec3Set(101_fx, 101_fx, fixedZero), {0, 2, 2, 1, 777}, far1},
        {"the redraw may land on the near one", vec3Set(101_fx, 101_fx, fixedZero), {0, 1, 2, 0, 777},
         vec3Set(101_fx, 101_fx, fixedZero)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The event queued by the previous case was never run, so it has to go, or the check for a
        // single event would fail.
        clearTimedEvents();
        clearSpawnGenerator();
        gSpawnGenerator.bActive = 1;
        // With nothing spawned and a limit of 2 there are two free places, yet one refill call
        // draws one candidate and queues one event.
        gSpawnGenerator.limit = 2;
        addGeneratorCandidate(c.first.x, c.first.y, fixedZero);
        addGeneratorCandidate(far1.x, far1.y, fixedZero);
        addGeneratorCandidate(far2.x, far2.y, fixedZero);
        setGameRandScript(c.draws);
        refillSpawnGenerator();
        clearGameRandScript();
        EXPECT_EQ(gSpawnGenerator.candidateCount, 2);
        for (int i = 0; i < 2; ++i) EXPECT_NE(gGeneratorCandidates[i], c.removed);
        ASSERT_NE(gTimedEvents, nullptr);
        EXPECT_EQ(gTimedEvents->delayMs, 777);
        EXPECT_EQ(gTimedEvents->object, gPlayer);
        // The event carries whole tile coordinates, not the fixed-point position, and the avatar
        // as its object.
        EXPECT_EQ(gTimedEvents->arg1, static_cast<uint32_t>(fixedToInt(c.removed.x)));
        EXPECT_EQ(gTimedEvents->arg2, static_cast<uint32_t>(fixedToInt(c.removed.y)));
        EXPECT_EQ(gTimedEvents->next, nullptr);
    }
}

// With spawned equal to limit the refill must neither draw nor queue. One place lower it draws the
// only candidate, and the door opens in that same call, before the queued spawn has appeared.
TEST_F(SpawnGeneratorTest, TheRefillWaitsWhileTheRoomIsFullAndEndsWhenTheListIsEmpty) {
    define("data/dynamic/door.txt", DefinitionText::withTexture("door").set("isdoor", 1));
    Critter* door = spawnAt("data/dynamic/door.txt", 120.5_fx, 120.5_fx);
    gSpawnGenerator.bActive = 1;
    gSpawnGenerator.limit = 2;
    gSpawnGenerator.spawned = 2;
    addGeneratorCandidate(10_fx, 10_fx, fixedZero);
    refillSpawnGenerator();
    EXPECT_EQ(gSpawnGenerator.candidateCount, 1);
    EXPECT_EQ(gTimedEvents, nullptr);

    // The last candidate drawn: the generator ends and the doors open.
    gSpawnGenerator.spawned = 1;
    refillSpawnGenerator();
    EXPECT_EQ(gSpawnGenerator.candidateCount, 0);
    EXPECT_EQ(gSpawnGenerator.bActive, 0);
    EXPECT_EQ(door->doorState, 2);
}

// A generator started in a group whose spawn tiles are used up stays active with nothing to spawn:
// the death of a critter the group spawned before draws nothing and opens no door. Here a room has
// a generator at each of its two entrances, and the player walks through the second after the first.
TEST_F(SpawnGeneratorTest, AGeneratorWithNothingToSpawnKeepsTheDoorsShutWhenASpawnOfItsGroupDies) {
    define("data/dynamic/door.txt", DefinitionText::withTexture("door").set("isdoor", 1));
    Critter* door = spawnAt("data/dynamic/door.txt", 120.5_fx, 120.5_fx);
    ASSERT_NE(door, nullptr);
    for (int i = 0; i < 3; ++i) put(40 + i, 70, 95, 5);
    put(50, 50, 33, 5);
    put(60, 50, 34, 5);
    fireTriggerAt(50, 50, gPlayer, kTriggerEntered);
    const std::vector<Critter*> spawns = spawnsOf(5);
    ASSERT_EQ(spawns.size(), 3u);
    // Three tiles stay under the limit of 4, so this generator ended during its own start and the
    // three spawns outlive it.
    ASSERT_EQ(gSpawnGenerator.bActive, 0) << "the first generator used every spawn tile";
    fireTriggerAt(60, 50, gPlayer, kTriggerEntered);
    ASSERT_EQ(gSpawnGenerator.bActive, 1);
    ASSERT_EQ(gSpawnGenerator.candidateCount, 0);

    // Runs the real death path instead of lowering the counter by hand. With no candidate to draw,
    // the generator stays active, the door stays at 0 and no event is queued.
    killCritter(spawns[0], gPlayer);
    EXPECT_EQ(gSpawnGenerator.bActive, 1);
    EXPECT_EQ(door->doorState, 0);
    EXPECT_EQ(gTimedEvents, nullptr);
}

TEST_F(SpawnGeneratorTest, AQueuedSpawnTileFiresOnlyWhileItHoldsATargetOfTheGroup) {
    // The group is the only field set, so the generator is inactive here. That matches the last
    // spawn of a room, whose queued tile fires after the generator has ended.
    gSpawnGenerator.group = 5;
    put(10, 10, kRecorder, 5);
    put(11, 11, kRecorder, 6);
    put(12, 12, 1, 5);  // a source
    // Of the four tiles only the first passes: the second has another group, the third holds a
    // source instead of a target, and the fourth is empty.
    for (auto [x, y] : {std::pair{10, 10}, {11, 11}, {12, 12}, {13, 13}})
        fireGeneratorTile(gPlayer, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].x, 10);
    EXPECT_EQ(gCalls[0].who, gPlayer);
    EXPECT_EQ(gCalls[0].event, kTriggerGroupFired);
    EXPECT_EQ(world.tile(10, 10).triggerId, 0);
    EXPECT_EQ(world.tile(10, 10).triggerGroup, 0);
    EXPECT_EQ(world.tile(11, 11).triggerId, kRecorder);
    EXPECT_EQ(world.tile(12, 12).triggerId, 1);
    // Far outside the map: nothing.
    fireGeneratorTile(gPlayer, 70000u, 0xFFFFFFFFu);
    EXPECT_EQ(gCalls.size(), 1u);
}

// The first start leaves four of its five tiles as candidates. The second must drop them: five
// tiles less a limit of 2 gives 3, where keeping the old ones would give 7.
TEST_F(SpawnGeneratorTest, ASecondGeneratorStartsOver) {
    for (int i = 0; i < 5; ++i) put(40 + i, 70, 95, 5);
    for (int i = 0; i < 5; ++i) put(40 + i, 80, 95, 6);
    put(50, 50, 30, 5);
    put(52, 52, 31, 6);
    fireTriggerAt(50, 50, gPlayer, kTriggerEntered);
    EXPECT_EQ(gSpawnGenerator.candidateCount, 4);
    fireTriggerAt(52, 52, gPlayer, kTriggerEntered);
    EXPECT_EQ(gSpawnGenerator.group, 6);
    EXPECT_EQ(gSpawnGenerator.limit, 2);
    EXPECT_EQ(gSpawnGenerator.candidateCount, 3);
    EXPECT_EQ(gSpawnGenerator.spawned, 2);
}

TEST_F(SpawnGeneratorTest, LevelLoadForgetsTheGenerator) {
    gSpawnGenerator = {3, 1, 33, 5, 2, 4, 1};
    addGeneratorCandidate(5_fx, 5_fx, fixedZero);
    // Goes through the level services hook rather than calling clearSpawnGenerator() directly, so
    // it also checks that the hook is wired up.
    levelServices().clearSpawnGenerator();
    EXPECT_EQ(gSpawnGenerator.bActive, 0);
    EXPECT_EQ(gSpawnGenerator.candidateCount, 0);
    EXPECT_EQ(gSpawnGenerator.group, 0);
    // Looks at the stored slot itself, since a count of zero alone would not show that old
    // positions were wiped.
    EXPECT_EQ(gGeneratorCandidates[3], Vec3{});
}

}  // namespace
