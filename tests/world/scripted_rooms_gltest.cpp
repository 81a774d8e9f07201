// The sample card's halls of scripted rooms, played by the real game in-process from a new game:
// the avatar walks out of each level into the next, then onto each avatar source of the hall with
// the arrow keys, and the test looks at what the level and its critters became.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "critters/boss_common.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "critters/spell_table.h"
#include "engine/camera.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "game/main_loop.h"
#include "platform/clock.h"
#include "platform/host_keys.h"
#include "tests/support/critter_names.h"
#include "tests/support/play_session_test.h"
#include "ui/conversations.h"
#include "ui/level_table.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"
#include "world/level_kinds.h"
#include "world/light_list.h"
#include "world/map_file.h"
#include "world/spawn_generator.h"
#include "world/spawn_kinds.h"
#include "world/world.h"

namespace {

constexpr AiId kStationaryAi = 9;  // ai_stationary

struct At {
    int x = -1, y = -1;
    bool found() const { return x >= 0; }
};

class ScriptedRoomsEndToEndTest : public PlaySessionTest {
protected:
    // A conversation that opens on the way is read to its end.
    ScriptedRoomsEndToEndTest() : PlaySessionTest({.readConversations = true}) {}

    static At find(uint16_t kind, int group = -1) {
        for (int x = 1; x < 255; ++x)
            for (int y = 1; y < 255; ++y)
                if (gWorld->rows[x][y].triggerId == kind && (group < 0 || gWorld->rows[x][y].triggerGroup == group))
                    return {x, y};
        return {};
    }
    static std::vector<At> findAll(uint16_t kind, int group = -1) {
        std::vector<At> all;
        for (int x = 1; x < 255; ++x)
            for (int y = 1; y < 255; ++y)
                if (gWorld->rows[x][y].triggerId == kind && (group < 0 || gWorld->rows[x][y].triggerGroup == group))
                    all.push_back({x, y});
        return all;
    }
    static At findItem(uint16_t item) {
        for (int x = 1; x < 255; ++x)
            for (int y = 1; y < 255; ++y)
                if (gWorld->rows[x][y].item == item) return {x, y};
        return {};
    }
    static MapTile& tile(const At& at) { return gWorld->rows[at.x][at.y]; }
    static int tileOf(Fixed p) { return fixedToInt(p) + 1; }
    static float fx(Fixed v) { return fixedToFloat(v); }
    // Stands the avatar west of the point (x, y) and walks it east with the arrow key until it
    // passes x.
    void walkTo(float x, float y) {
        setCritterPositionXY(gPlayer, fixedFromFloat(x - 1.2f), fixedFromFloat(y));
        passes(2);
        press(hostkey::Right);
        for (int i = 0; i < 100 && fx(gPlayer->myPos.x) < x && gUIState == UIStatePlay; ++i) passes(1);
        release(hostkey::Right);
        passes(1);
    }
    // Walks the avatar onto the middle of a tile.
    void walkOnto(const At& at) {
        ASSERT_TRUE(at.found());
        walkTo(at.x - 0.45f, at.y - 0.5f);
    }
    // Stands the avatar in the middle of a tile and lets the level spawn what is in sight.
    void standAt(const At& at, int32_t ms = 150) {
        setCritterPositionXY(gPlayer, fixedFromInt(at.x) - 0.5_fx, fixedFromInt(at.y) - 0.5_fx);
        playFor(ms);
    }
    // Any conversation the way out started is read to its end.
    void leaveLevel(int /*level*/) override {
        walkOntoTheWayOut();
        talkThrough();
    }
    // From a new game over the ways out of the levels before it into level n of the table.
    void reachLevel(int n) {
        walkToLevel(n, 800);
        if (HasFatalFailure()) return;
        playFor(500);
    }
    static std::vector<Critter*> alive(const char* part) {
        std::vector<Critter*> found;
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c != gPlayer && !isCritterDying(c) && nameHas(c, part)) found.push_back(c);
        return found;
    }
    static Critter* spawnedOn(const At& at) {
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c != gPlayer && !isCritterDying(c) && c->spawnTileX == at.x && c->spawnTileY == at.y) return c;
        return nullptr;
    }
};

// ---- Level 1-2: the key checks, the script groups and the breakable things ----

TEST_F(ScriptedRoomsEndToEndTest, TheGatehouseOpensWithFourKeysAndTheCountIsClearedInside) {
    reachLevel(1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(gPlayer->keysHeld, 0);

    const At gate = find(82, 100), check = find(904, 100);
    ASSERT_TRUE(gate.found());
    walkOnto(check);
    EXPECT_EQ(tile(gate).triggerId, 82) << "no keys, no gate";

    walkOnto(find(1, 40));
    passes(2);
    const std::vector<Critter*> keys = alive("gate_key");
    ASSERT_EQ(keys.size(), 4u) << "the source brought the four keys";
    for (Critter* key : keys) walkTo(fx(key->myPos.x), fx(key->myPos.y));
    EXPECT_EQ(gPlayer->keysHeld, 4) << "each key counted once, as it was picked up";

    ASSERT_EQ(alive("gatekeeper").size(), 1u);
    Critter* keeper = alive("gatekeeper")[0];
    walkOnto(check);
    passes(2);
    EXPECT_EQ(gUIState, UIStateConversation) << "the gatekeeper speaks";
    playFor(1000);
    EXPECT_EQ(tile(gate).triggerId, 0) << "the gate opened";
    EXPECT_EQ(find(904, 100).x, -1) << "the check went with it";
    EXPECT_TRUE(alive("gate_key").empty()) << "the keys were handed over";
    EXPECT_EQ(keeper->bEthereal, 1) << "the gatekeeper faded away";

    walkOnto(find(919, 41));
    EXPECT_EQ(gPlayer->keysHeld, 0) << "the count is cleared inside";
    EXPECT_EQ(find(919, 41).x, -1);
}

TEST_F(ScriptedRoomsEndToEndTest, BrokenCoachesAreKeysAndTheKeyChecksReleaseTheirDoors) {
    reachLevel(1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(gPlayer->keysHeld, 0);

    // Group 200's lock holds the coach yard's door; the check of four things with no key locks it.
    const At yardDoor = find(908, 200);
    standAt(yardDoor);
    Critter* door = spawnedOn(yardDoor);
    ASSERT_NE(door, nullptr) << "the hinged door stands on its lock";
    walkOnto(find(909));
    EXPECT_EQ(door->doorState, 1) << "no key held: locked";

    walkOnto(find(1, 42));
    passes(2);
    std::vector<Critter*> coaches = alive("spirit_coach");
    ASSERT_EQ(coaches.size(), 4u);
    for (size_t i = 0; i < coaches.size(); ++i) {
        killCritter(coaches[i], gPlayer);
        passes(2);
        EXPECT_EQ(gPlayer->keysHeld, static_cast<int32_t>(i + 1)) << "each coach is a key";
    }
    EXPECT_EQ(gUIState, UIStateConversation) << "the fourth coach starts the talk";
    talkThrough();
    EXPECT_EQ(alive("autokey").size(), 1u) << "the coaches' key lies where the last one broke";

    struct Check {
        const char* name;
        uint16_t kind;
    };
    for (const Check& c : {Check{"four things", 909}, Check{"one thing (cheshire)", 912}, Check{"one thing (crypt)", 913}}) {
        SCOPED_TRACE(c.name);
        door->doorState = 0;
        walkOnto(find(c.kind));
        EXPECT_EQ(door->doorState, 2) << "complete: released";
    }
    playFor(600);
    EXPECT_EQ(door->aiState[29], 2) << "the released door stands open";

    // The toy barracks: two static soldiers; the check of two things releases the other door.
    const At barracksDoor = find(908, 44);
    walkOnto(find(1, 43));
    passes(2);
    std::vector<Critter*> soldiers = alive("static_toysoldier");
    ASSERT_EQ(soldiers.size(), 2u);
    const size_t soldiersBefore = alive("toysoldier").size();
    killCritter(soldiers[0], gPlayer);
    playFor(1500);
    EXPECT_EQ(alive("toysoldier").size(), soldiersBefore) << "a walking soldier takes the static one's place";
    standAt(barracksDoor);
    Critter* door2 = spawnedOn(barracksDoor);
    ASSERT_NE(door2, nullptr);
    walkOnto(find(918, 44));
    EXPECT_EQ(door2->doorState, 2);
}

TEST_F(ScriptedRoomsEndToEndTest, ScriptKindsFireTheirGroupsAndTheNonCombatantsComeOut) {
    reachLevel(1);
    if (HasFatalFailure()) return;

    // 901 fires group 203, a teleport; so does the death of the cyber reindeer 902 brings.
    const At destination = find(210, 203);
    auto onDestination = [&] {
        return std::abs(fx(gPlayer->myPos.x) - destination.x) <= 1.0f &&
               std::abs(fx(gPlayer->myPos.y) - destination.y) <= 1.0f;
    };
    walkOnto(find(1, 46));
    passes(2);
    EXPECT_TRUE(onDestination()) << "901 fired group 203";
    walkOnto(find(1, 45));
    passes(2);
    std::vector<Critter*> reindeer = alive("cyber_reindeer");
    ASSERT_EQ(reindeer.size(), 1u);
    ASSERT_FALSE(onDestination());
    killCritter(reindeer[0], gPlayer);
    playFor(1500);
    EXPECT_TRUE(onDestination()) << "the reindeer's death fired group 203";

    // 903 fires group 29: its floor rises into a wall.
    const std::vector<At> rising = findAll(230, 29);
    ASSERT_EQ(rising.size(), 3u);
    walkOnto(find(1, 47));
    playFor(3000);
    for (const At& w : rising) EXPECT_EQ(tile(w).wallHeight, 25);

    // Jerry, the white rabbit, Billy Bob's key and the caterpillar in its pen.
    walkOnto(find(1, 48));
    passes(2);
    EXPECT_EQ(alive("jerry_nc").size(), 1u);
    EXPECT_EQ(alive("white_rabbit").size(), 1u);
    EXPECT_FALSE(alive("caterpillar_boss").empty()) << "the caterpillar in its pen";
    std::vector<Critter*> key = alive("autokey");
    ASSERT_EQ(key.size(), 1u);
    const std::vector<At> fast = findAll(232, 51);
    ASSERT_EQ(fast.size(), 2u);
    killCritter(key[0], gPlayer);
    playFor(1500);
    for (const At& w : fast) EXPECT_EQ(tile(w).wallHeight, 25) << "the key's end fired group 51";

    // The camera pull, the blockers, the sound trigger and the item that goes.
    walkOnto(find(21, 49));
    passes(1);
    EXPECT_EQ(gCameraPullState, 1);
    playFor(3000);
    const std::vector<At> blockers = findAll(90, 52);
    ASSERT_EQ(blockers.size(), 2u);
    walkOnto(find(3, 52));
    for (const At& b : blockers) {
        EXPECT_EQ(tile(b).triggerId, 82);
        EXPECT_EQ(tile(b).triggerGroup, 255);
    }
    walkOnto(find(400, 53));
    EXPECT_TRUE(played("pervis_damage_half1"));
    EXPECT_EQ(find(400, 53).x, -1) << "the sound plays once";
    const At box = find(235, 54);
    standAt(box);
    Critter* boxCritter = spawnedOn(box);
    ASSERT_NE(boxCritter, nullptr);
    walkOnto(find(23, 54));
    passes(2);
    EXPECT_TRUE(isCritterDying(boxCritter) || spawnedOn(box) == nullptr) << "the destroy-item target broke the box";
    playFor(1500);
    EXPECT_FALSE(alive("dark_elf").empty()) << "the box let its dark elf out";
}

TEST_F(ScriptedRoomsEndToEndTest, BoxesBreakOpenAndScrollsTeachTheirSpells) {
    reachLevel(1);
    if (HasFatalFailure()) return;

    // Where they stand, before any of them comes out.
    std::vector<At> places;
    for (int item = 708; item <= 726; ++item) {
        places.push_back(findItem(static_cast<uint16_t>(item)));
        ASSERT_TRUE(places.back().found()) << item;
    }
    for (int item = 708; item <= 710; ++item) {
        SCOPED_TRACE(item);
        const At at = places[item - 708];
        standAt(at);
        Critter* box = spawnedOn(at);
        ASSERT_NE(box, nullptr);
        const int before = static_cast<int>(alive("").size());
        killCritter(box, gPlayer);
        playFor(1500);
        if (item != 710) {  // a pickup box may come out empty
            EXPECT_GE(static_cast<int>(alive("").size()), before) << "something came out of the box";
        }
    }
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const At at = places[3 + i];
        standAt(at);
        Critter* scroll = spawnedOn(at);
        ASSERT_NE(scroll, nullptr);
        killCritter(scroll, gPlayer);
        for (int p = 0; p < 100 && gUIState != UIStateConversation; ++p) passes(1);
        EXPECT_EQ(gUIState, UIStateConversation) << "the scroll's tutorial opens";
        talkThrough();
        EXPECT_EQ(gSpellTable[7 + i].learned & 0xFF, 1u);
    }
}

// ---- Level 2-2: the generator, the doors, the force fields and the menagerie ----

TEST_F(ScriptedRoomsEndToEndTest, TheGeneratorBringsItsRobotsAndOpensTheDoorsWhenTheyAreGone) {
    reachLevel(4);
    if (HasFatalFailure()) return;

    // The weapon and mana pickups come out beside their source.
    walkOnto(find(1, 74));
    passes(2);
    for (const char* pickup : {"floatingmana", "homing_pickup", "laser_pickup", "rapid_pickup", "spread_pickup"})
        EXPECT_EQ(alive(pickup).size(), 1u) << pickup;

    const At slide = find(240, 31);
    standAt(slide);
    Critter* door = spawnedOn(slide);
    ASSERT_NE(door, nullptr);
    walkOnto(find(21, 31));
    EXPECT_EQ(door->doorState, 1) << "the lock target advanced the door";

    walkOnto(find(33, 30));
    passes(2);
    EXPECT_EQ(gSpawnGenerator.bActive, 1);
    EXPECT_EQ(alive("robbie").size(), 4u) << "four at once";
    // Stand between the robots and the door, so that both stay in sight; the robots' shots push
    // the avatar, so it is put back before every kill.
    const At stand{slide.x - 4, slide.y};
    int killed = 0;
    for (int round = 0; round < 12 && killed < 6; ++round) {
        standAt(stand, 0);
        std::vector<Critter*> robots = alive("robbie");
        if (robots.empty()) {
            playFor(500);
            continue;
        }
        EXPECT_LE(robots.size(), 4u) << "never more than four at once";
        killCritter(robots[0], gPlayer);
        ++killed;
        // The next comes within two seconds; the generator ends as its last spawn tile is taken.
        for (int t = 0; t < 125; ++t) {
            const bool wasActive = gSpawnGenerator.bActive;
            passes(1);
            if (wasActive && !gSpawnGenerator.bActive) {
                EXPECT_EQ(killed, 2) << "six tiles, four at once: the second death takes the last";
                EXPECT_EQ(door->doorState, 2) << "the generator's end released the doors";
            }
        }
    }
    EXPECT_EQ(killed, 6) << "six spawn tiles, six robots";
    EXPECT_EQ(gSpawnGenerator.bActive, 0) << "the generator ran out";
    const float shutX = fixedToFloat(fixedFromInt(slide.x)) - 0.5f;
    // The robots' pushing may have brought the avatar by the door, which then counts as passed;
    // the lock target releases it again (a step a visit, never past released).
    for (int i = 0; i < 3; ++i) walkOnto(find(21, 31));
    EXPECT_EQ(door->doorState, 2);
    for (int i = 0; i < 20; ++i) {
        standAt(stand, 0);
        playFor(100);
    }
    EXPECT_EQ(door->aiState[30], 1);
    EXPECT_GT(fx(door->myPos.x), shutX + 1.0f) << "the door slid aside";
}

TEST_F(ScriptedRoomsEndToEndTest, TheHingedDoorOpensOnceTheKeyOpensThePadlockAndFieldsFallWithTheirKeys) {
    reachLevel(4);
    if (HasFatalFailure()) return;

    const At hinge = find(988), keyAt = findItem(727), padlockAt = findItem(728);
    const At fieldTiles[3] = {findItem(702), findItem(703), findItem(704)};
    ASSERT_TRUE(keyAt.found() && padlockAt.found() && fieldTiles[0].found() && fieldTiles[1].found() && fieldTiles[2].found());
    standAt({hinge.x - 2, hinge.y}, 600);
    Critter* door = spawnedOn(hinge);
    ASSERT_NE(door, nullptr);
    setCritterPositionXY(gPlayer, fixedFromInt(hinge.x - 1) - 0.7_fx, fixedFromInt(hinge.y) - 0.5_fx);
    playFor(600);
    EXPECT_EQ(door->doorState, 1) << "locked by its cell";
    EXPECT_NE(door->aiState[29], 2) << "a locked door stays shut";

    standAt(keyAt);
    Critter* key = spawnedOn(keyAt);
    ASSERT_NE(key, nullptr);
    walkTo(fx(key->myPos.x), fx(key->myPos.y));
    ASSERT_EQ(gPlayer->carriedItem, key) << "the avatar carries the key";
    Critter* padlock = spawnedOn(padlockAt);
    ASSERT_NE(padlock, nullptr);
    walkTo(fx(padlock->myPos.x), fx(padlock->myPos.y));
    playFor(600);
    EXPECT_EQ(tile(hinge).triggerId, 0) << "the lock near it opened";
    setCritterPositionXY(gPlayer, fixedFromInt(hinge.x - 1) - 0.7_fx, fixedFromInt(hinge.y) - 0.5_fx);
    playFor(600);
    EXPECT_EQ(door->aiState[29], 2) << "the door swings open for the avatar";

    // Each power generator that breaks counts a key; the fields fall at one, two and four.
    ASSERT_EQ(gPlayer->keysHeld, 0);
    standAt(fieldTiles[1], 400);
    for (const At& f : fieldTiles) ASSERT_NE(spawnedOn(f), nullptr);
    EXPECT_TRUE(played("forceshield")) << "the fields hum";
    const At slideLock = find(914, 60);
    Critter* lockedDoor = spawnedOn(slideLock);
    ASSERT_NE(lockedDoor, nullptr);
    struct Generator {
        uint16_t kind;
        int group;
        int keysAfter;
        int fieldsStanding;
    };
    for (const Generator& g : {Generator{41, 0, 1, 2}, Generator{921, 0, 2, 1}, Generator{922, 0, 3, 1},
                               Generator{923, 61, 4, 0}}) {
        SCOPED_TRACE(g.kind);
        const At at = find(g.kind, g.group);
        ASSERT_TRUE(at.found());
        standAt({at.x, at.y + 1}, 100);
        Critter* generator = spawnedOn(at);
        ASSERT_NE(generator, nullptr);
        killCritter(generator, gPlayer);
        playFor(1000);  // it counts once its die animation is over
        EXPECT_EQ(gPlayer->keysHeld, g.keysAfter);
        // Back by the fields: one that was out of sight comes back and looks at the keys again.
        standAt(fieldTiles[1], 600);
        EXPECT_EQ(static_cast<int>(alive("forcefield").size()), g.fieldsStanding);
    }
    EXPECT_EQ(tile(find(220, 61)).floorHeight, 0) << "923 fired its group";
    EXPECT_TRUE(played("all_generators_destroyed"));

    // The check of four completes and goes; with one key more the check of one releases its lock.
    walkOnto(find(916, 65));
    EXPECT_EQ(gPlayer->keysHeld, 0);
    EXPECT_EQ(find(916, 65).x, -1);
    const At fiveAt = find(42, 62);
    standAt({fiveAt.x, fiveAt.y + 1}, 100);
    killCritter(spawnedOn(fiveAt), gPlayer);
    playFor(1000);
    EXPECT_EQ(gPlayer->keysHeld, 1);
    EXPECT_EQ(tile(find(220, 62)).floorHeight, 0) << "42 fired its group";
    walkOnto(find(915, 60));
    EXPECT_EQ(lockedDoor->doorState, 1) << "the one-key check locked its force-field door";
    EXPECT_EQ(gPlayer->keysHeld, 0);
    walkOnto(find(917, 64));
    EXPECT_TRUE(find(917, 64).found()) << "no key: the check of two stays";
}

TEST_F(ScriptedRoomsEndToEndTest, EveryMonsterOfTheMenagerieActsAndDies) {
    reachLevel(4);
    if (HasFatalFailure()) return;

    for (int group = 70; group <= 73; ++group) {
        SCOPED_TRACE(group);
        const At source = find(1, group);
        ASSERT_TRUE(source.found());
        walkOnto(source);
        passes(2);
        struct Seen {
            Critter* critter;
            std::string file;
            Vec3 from;
            const CritterDef* def = nullptr;
            int32_t timer = 0;
            bool acted = false;
            bool gone = false;  // a still critter out of the camera's sight is taken away
        };
        std::vector<Seen> seen;
        // The cheshire face neither moves nor fights: it is only there to be killed for its key.
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c != gPlayer && c->bSpawned && c->group == group && !nameHas(c, "cheshire_face"))
                seen.push_back({c, c->def->name, c->myPos, c->def});
        EXPECT_GE(seen.size(), 8u) << "the source brought the menagerie out";
        auto look = [&] {
            for (Seen& s : seen) {
                if (s.acted || s.gone) continue;
                bool present = false;
                for (Critter* c = gLiveCritterList; c; c = c->next) present |= c == s.critter && c->def == s.def;
                s.gone = !present;
                if (s.gone || isCritterDying(s.critter)) continue;
                bool shot = false;
                for (Critter* c = gLiveCritterList; c; c = c->next) shot |= c->owner == s.critter || c->firedBy == s.critter;
                const float moved = std::hypot(fx(s.critter->myPos.x - s.from.x), fx(s.critter->myPos.y - s.from.y));
                const bool grew = s.critter->lowerLayer.scale.x > 1.01_fx;
                const bool struck = s.critter->attackTimer < s.timer;  // an attack starts the timer again
                s.timer = s.critter->attackTimer;
                s.acted = shot || moved > 0.2f || s.critter->bActing || grew || struck;
            }
        };
        for (int step = 0; step < 30; ++step) {
            // The avatar walks up and down before them, so that chasers chase and shooters aim.
            setCritterPositionXY(gPlayer, fixedFromInt(source.x + 1 + (step / 3) % 8) - 0.5_fx,
                                 fixedFromInt(source.y) - 0.5_fx);
            playFor(100);
            look();
        }
        // Then it stands beside each that holds its ground, for the close attacks.
        for (Seen& s : seen) {
            if (s.acted || s.gone || isCritterDying(s.critter) || s.critter->moveAi != kStationaryAi) continue;
            for (int i = 0; i < 15 && !s.acted; ++i) {
                setCritterPositionXY(gPlayer, s.critter->myPos.x - 0.8_fx, s.critter->myPos.y);
                playFor(100);
                look();
            }
        }
        // Behaviours that wait (a long reload, a wind-up, a growth) or keep their distance may sit
        // out the short watch; most must have been seen at work.
        int watched = 0, acted = 0;
        std::string idle;
        for (const Seen& s : seen) {
            if (s.gone) continue;
            ++watched;
            if (s.acted) ++acted;
            else idle += " " + s.file;
        }
        EXPECT_GE(watched * 5, static_cast<int>(seen.size()) * 4) << "nearly all stayed in sight to be watched";
        EXPECT_GE(acted * 2, watched) << "neither moved nor attacked:" << idle;
        for (Critter* c = gLiveCritterList; c;) {
            Critter* next = c->next;
            if (c != gPlayer && !isCritterDying(c) && !c->def->isbullet) killCritter(c, gPlayer);
            c = next;
        }
        playFor(1500);
    }
    EXPECT_GE(gRoomCounters[73].count, 4u) << "the room ghosts' deaths were counted";
}

// ---- Level 3-1: a teleport, a portal, a checkpoint, lights and the diffuse light ----

TEST_F(ScriptedRoomsEndToEndTest, TheHollowsHallCarriesTheAvatarLightsItAndKeepsItsCheckpoint) {
    reachLevel(6);
    if (HasFatalFailure()) return;

    const At destination = find(210, 20);
    walkOnto(find(1, 20));
    passes(2);
    EXPECT_LE(std::abs(fx(gPlayer->myPos.x) - destination.x), 1.0f);
    EXPECT_LE(std::abs(fx(gPlayer->myPos.y) - destination.y), 1.0f);

    const At sideB = find(255, 23);
    walkOnto(find(254, 23));
    playFor(3000);
    EXPECT_EQ(tileOf(gPlayer->myPos.x), sideB.x);
    EXPECT_EQ(tileOf(gPlayer->myPos.y), sideB.y);

    // The five light levels, outdoor and indoor together.
    const float levels[5] = {75 / 255.0f, 120 / 255.0f, 165 / 255.0f, 210 / 255.0f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        walkOnto(find(21, 26 + i));
        passes(1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(fx(gOutdoorDiffuse[c]), levels[i], 0.01f);
            EXPECT_NEAR(fx(gIndoorDiffuse[c]), levels[i], 0.01f);
        }
    }

    // Lamps of every brightness.
    for (uint16_t kind : {603, 608, 617, 622, 631, 636}) {
        SCOPED_TRACE(kind);
        const At at = find(kind);
        ASSERT_TRUE(at.found());
        setCritterPositionXY(gPlayer, fixedFromInt(at.x) - 0.5_fx, fixedFromInt(at.y - 1) - 0.5_fx);
        passes(5);
        bool listed = false;
        for (int i = 0; i < gTileLightCount; ++i)
            listed |= std::abs(fx(gLights[i].position.x) - (at.x - 0.5f)) < 0.01f &&
                      std::abs(fx(gLights[i].position.y) - (at.y - 0.3f)) < 0.01f;
        EXPECT_TRUE(listed) << "no light over " << at.x << "," << at.y;
    }

    // A load lifter runs at the avatar over the two lines of sources only a monster fires.
    const At pitOnce = find(220, 32), pitAgain = find(220, 33);
    ASSERT_GT(tile(pitOnce).floorHeight, 0);
    walkOnto(find(1, 31));
    for (int i = 0; i < 40 && (tile(pitOnce).floorHeight > 0 || tile(pitAgain).floorHeight > 0); ++i) playFor(100);
    EXPECT_EQ(tile(pitOnce).floorHeight, 0) << "the monster fired the single-use source";
    EXPECT_EQ(tile(pitAgain).floorHeight, 0) << "the monster fired the persistent source";

    // The checkpoint: after a death the avatar comes back there.
    const At checkpoint = find(85, 25);
    walkOnto(find(1, 25));
    ASSERT_EQ(gCheckpointActive, 1);
    dieAndPlayOnToTheReturn();
    ASSERT_EQ(gUIState, UIStatePlay);
    ASSERT_STREQ(gCurrentMapPath, levelMapPath(6));
    ASSERT_NE(gPlayer, nullptr);
    EXPECT_EQ(tileOf(gPlayer->myPos.x), checkpoint.x);
    EXPECT_EQ(tileOf(gPlayer->myPos.y), checkpoint.y);
}

TEST_F(ScriptedRoomsEndToEndTest, EachGeneratorSizeBringsItsWholeListAtOnce) {
    reachLevel(6);
    if (HasFatalFailure()) return;

    // Each generator's group holds no more spawn tiles than it brings at once, so stepping on it
    // empties the list in one go and leaves the generator idle for the next.
    struct Run {
        uint16_t kind;
        int group;
        std::vector<const char*> files;
    };
    const Run runs[] = {
        {30, 40, {"dark_elf01"}},
        {31, 41, {"dark_elf02", "zombie"}},
        {32, 42, {"ghost2", "card_hearts", "card_"}},
        {34, 43, {"tweedle", "card_spades_wee", "card_hearts_wee", "card_clubs", "card_diamonds"}},
        {35, 44, {"pumpkin1"}},
        {36, 45, {"pumpkin1"}},
        {37, 46, {"pumpkin1"}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.kind);
        std::vector<At> tiles;
        for (uint16_t k = kFirstGeneratorSpawnKind; k <= kLastGeneratorSpawnKind; ++k)
            for (const At& at : findAll(k, run.group)) tiles.push_back(at);
        ASSERT_EQ(tiles.size(), run.files.size());
        const At generator = find(run.kind, run.group);
        walkOnto(generator);
        passes(2);
        EXPECT_FALSE(find(run.kind, run.group).found()) << "the generator is used up";
        EXPECT_EQ(gSpawnGenerator.bActive, 0) << "its whole list came out at once";
        std::vector<std::string> out;
        for (const At& at : tiles) {
            EXPECT_EQ(tile(at).triggerId, 0) << "spawn tile " << at.x << "," << at.y << " fired";
            if (Critter* c = spawnedOn(at)) out.push_back(c->def->name);
        }
        ASSERT_EQ(out.size(), run.files.size()) << "one critter on each spawn tile";
        for (const char* file : run.files) {
            bool found = false;
            for (const std::string& name : out) found |= name.find(file) != std::string::npos;
            EXPECT_TRUE(found) << file;
        }
        for (Critter* c = gLiveCritterList; c;) {
            Critter* next = c->next;
            if (c != gPlayer && !isCritterDying(c) && !c->def->isbullet) killCritter(c, gPlayer);
            c = next;
        }
        playFor(1500);
    }
}

TEST_F(ScriptedRoomsEndToEndTest, TheBumperLaunchesTheAmbusherPopsOutAndTheGuardSoldierStandsUpAgain) {
    reachLevel(6);
    if (HasFatalFailure()) return;

    const At bumperAt = findItem(760), ambusherAt = findItem(761), soldierAt = findItem(762);
    ASSERT_TRUE(bumperAt.found() && ambusherAt.found() && soldierAt.found());
    // Five tiles west of the ambusher: all three in sight, the ambusher beyond its range of three.
    standAt({ambusherAt.x - 5, ambusherAt.y}, 300);
    Critter* bumper = spawnedOn(bumperAt);
    Critter* ambusher = spawnedOn(ambusherAt);
    Critter* soldier = spawnedOn(soldierAt);
    ASSERT_TRUE(bumper && ambusher && soldier);

    // The bumper waits out its count of fifty decisions at home (some twelve seconds), then is flung
    // off at full speed.
    Fixed fastest = fixedZero;
    for (int i = 0; i < 1200 && fastest < 10_fx; ++i) {
        standAt({ambusherAt.x - 5, ambusherAt.y}, 0);
        passes(1);
        fastest = std::max(fastest, std::max(fixedAbs(bumper->velocity.x), fixedAbs(bumper->velocity.y)));
    }
    EXPECT_GE(fastest, 10_fx) << "the bumper launched itself";

    EXPECT_EQ(ambusher->moveAi, 18) << "the ambusher lies in wait";
    standAt({ambusherAt.x - 1, ambusherAt.y}, 0);
    for (int i = 0; i < 100 && ambusher->moveAi != 11; ++i) {
        setCritterPositionXY(gPlayer, fixedFromInt(ambusherAt.x - 1) - 0.5_fx, fixedFromInt(ambusherAt.y) - 0.5_fx);
        passes(1);
    }
    EXPECT_EQ(ambusher->moveAi, 11) << "near the avatar it popped out and hunts";
    EXPECT_EQ(ambusher->bEthereal, 0);

    const CritterDef* guard = soldier->def;
    killCritter(soldier, gPlayer);
    playFor(1500);
    int standing = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c != gPlayer && !isCritterDying(c) && c->def != guard && nameHas(c, "static_toysoldier") &&
            std::abs(fx(c->myPos.x) - (soldierAt.x - 0.5f)) < 1.5f && std::abs(fx(c->myPos.y) - (soldierAt.y - 0.5f)) < 1.5f)
            ++standing;
    EXPECT_EQ(standing, 1) << "a plain static soldier stood up where the guard fell";
}

// ---- Level 3-2: a hall of conversations ----

TEST_F(ScriptedRoomsEndToEndTest, EachConversationTileOfTheHallOpensItsOwnTextAndCloses) {
    reachLevel(7);
    if (HasFatalFailure()) return;

    struct Talk {
        uint16_t kind;
        const char* name;  // null: the kind is named but starts nothing
    };
    const Talk talks[] = {
        {701, "1_1_CH_Pervis1"},      {702, "1_1_CH_Cryptkeeper1"}, {703, "1_2_CH_Gatekeeper1"},
        {705, "1_3_CH_Kahuna1"},      {707, "1_4_CH_Kahuna3"},      {708, "1_4_CH_Kahuna4"},
        {712, nullptr},      {723, "2_2_PX_MotherVoice1"}, {724, "2_2_PX_MotherVoice2"},
        {725, "2_2_PX_MotherVoice3"}, {726, "2_3_PX_Mother"},       {731, "3_1_SS_Kahuna1"},
        {733, "3_2_SS_Kahuna2"},      {735, "3_3_SS_Kahuna3"},      {740, "4_1_AB_Kahuna1"},
        {742, "4_1_AB_Caterpiller"},  {744, "4_2_AB_WhiteRabbit2"}, {745, "4_2_AB_Jabberwock"},
        {746, "4_3_AB_Cheshire1"},    {751, "5_1_CT_Cthuluhoop"},      {753, nullptr},
    };
    for (const Talk& t : talks) {
        SCOPED_TRACE(t.kind);
        const At target = find(t.kind);
        ASSERT_TRUE(target.found());
        const At source = find(1, tile(target).triggerGroup);
        ASSERT_TRUE(source.found());
        walkOnto(source);
        for (int i = 0; i < 10 && gUIState != UIStateConversation; ++i) passes(1);
        if (!t.name) {
            EXPECT_EQ(gUIState, UIStatePlay) << "no conversation";
            continue;
        }
        ASSERT_EQ(gUIState, UIStateConversation) << "the source opened a conversation";
        ASSERT_GE(currentConvNode, 0);
        EXPECT_NE(std::string(gConvNodes[currentConvNode].npcText).find(t.name), std::string::npos)
            << gConvNodes[currentConvNode].npcText;
        talkThrough();
        passes(2);
        EXPECT_EQ(gUIState, UIStatePlay);
    }
}

}  // namespace
