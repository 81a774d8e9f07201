// The final boss played by the real game in-process (the program's own bindings, the headless
// window, the main loop's passes on a clock the test moves): from a new game the avatar walks onto
// every level's way out to the temple's last level, walks up into the Noggin's hall with the arrow
// keys, answers the Noggin, watches its attack stages wake their tentacles and throw eggs, spreads
// and bolts at it, and shoots it down with the fire key; the fall opens the last conversation,
// whose answer plays the outro.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "critters/boss_noggin.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/player_weapons.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/sprite_def.h"
#include "game/main_loop.h"
#include "platform/clock.h"
#include "platform/host_keys.h"
#include "tests/support/play_session_test.h"
#include "tests/support/critter_names.h"
#include "tests/support/noggin_fight.h"
#include "ui/conversations.h"
#include "ui/level_table.h"
#include "ui/save_file.h"
#include "ui/slideshow.h"
#include "ui/ui_state.h"
#include "world/level_kinds.h"
#include "world/map_file.h"
#include "world/world.h"

namespace {


// Tentacle n (1..7): its file and the Noggin stages that wake it.
struct TentacleRow {
    const char* file;
    std::set<int> stages;
};
const TentacleRow kTentacles[7] = {
    {"data/dynamic/finallevel/tentacle_1_machinegun.txt", {1, 3, 6}},
    {"data/dynamic/finallevel/tentacle_2_missilelauncher.txt", {2, 5, 6}},
    {"data/dynamic/finallevel/tentacle_3_charge.txt", {1, 4, 5}},
    {"data/dynamic/finallevel/tentacle_4_dblshot.txt", {2, 3, 6}},
    {"data/dynamic/finallevel/tentacle_5_triplehoming.txt", {1, 4, 5}},
    {"data/dynamic/finallevel/tentacle_6_360_spinshot.txt", {2, 5, 6}},
    {"data/dynamic/finallevel/tentacle_7_artillery.txt", {3, 4, 6}},
};

bool isAlive(const Critter* c) { return !c->bDying && c->lifeTimer != kLifeDestroy; }

Critter* liveFrom(const char* file) {
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (madeFrom(c, file) && isAlive(c)) return c;
    return nullptr;
}

int countLive(const char* file) {
    int n = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) n += madeFrom(c, file) && isAlive(c);
    return n;
}

bool isLiveCritter(const Critter* who) {
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c == who) return true;
    return false;
}

const char* lowerAnimName(const Critter* c) { return c->lowerAnim ? c->lowerAnim->name : ""; }

class NogginPlayThroughTest : public PlaySessionTest {
protected:
    // Stands the avatar beside the level's level-change tile and walks it in with the arrow key.
    void leaveLevel(int level) override {
        const WayOut way = findTheWayOut();
        ASSERT_TRUE(way.found()) << "no way out of " << levelMapPath(level);
        const std::string from = gCurrentMapPath;
        walkInto(way);
        ASSERT_STREQ(gCurrentMapPath, levelMapPath(level + 1)) << "leaving " << from;
    }
    // Holds the arrow keys toward a point of the map (turned round while the screen is flipped);
    // the avatar's own position lets them go.
    void walkToward(const Vec3& at) {
        const bool flipped = gScreenFlip > 0.5_fx;
        const float dx = fixedToFloat(at.x - gPlayer->myPos.x), dy = fixedToFloat(at.y - gPlayer->myPos.y);
        auto hold = [](int32_t key, bool on, bool& held) {
            if (on != held) postTestKey(on ? HostKeyEvent::Kind::Down : HostKeyEvent::Kind::Up, key);
            held = on;
        };
        const bool right = dx > 0.2f, left = dx < -0.2f, down = dy > 0.2f, up = dy < -0.2f;
        hold(hostkey::Right, flipped ? left : right, myHeld[0]);
        hold(hostkey::Left, flipped ? right : left, myHeld[1]);
        hold(hostkey::Down, flipped ? up : down, myHeld[2]);
        hold(hostkey::Up, flipped ? down : up, myHeld[3]);
    }
    bool myHeld[4] = {};
    std::string npcText() const {
        return currentConvNode > 0 && currentConvNode < kConvNodeCount ? gConvNodes[currentConvNode].npcText : "";
    }

};

// What the watch of the Noggin saw.
struct FightLog {
    std::vector<int> stages;                // each stage in the order it began
    std::map<int, std::set<int>> awakeAt;   // stage -> tentacles (1..7) awake at its end
    std::set<std::string> nogginAnims;      // animations the Noggin played on either layer
    std::map<std::string, int> nogginShots; // projectiles fired by the Noggin, by file
    int tentacleShots = 0;                  // projectiles fired by its tentacles
    int alienEggs = 0;                      // most alien eggs alive at once
};

TEST_F(NogginPlayThroughTest, TheNogginIsFoughtThroughItsStagesAndItsFallEndsTheGame) {
    constexpr int kLastLevel = kLevelCount - 1;
    walkToLevel(kLastLevel, 1000);  // the fight is about the Noggin's stages and fall, not the avatar's
    if (HasFatalFailure()) return;
    ASSERT_STREQ(gCurrentMapPath, "data/maps/5_2_CT.rux");
    playFor(1000);

    int nx = -1, ny = -1;
    findNogginTile(nx, ny);
    ASSERT_GE(nx, 0) << "the Noggin stands on the level as a map item";
    EXPECT_EQ(liveNoggin(), nullptr) << "it comes into play only when the avatar nears its hall";

    // From the hall below, up through the mouth of the Noggin's hall with the arrow key, until the
    // line of sources opens the meeting.
    walkUpToTheNoggin([this](int n) { passes(n); });
    ASSERT_EQ(gUIState, UIStateConversation) << "crossing the line of sources opens the meeting";
    Critter* noggin = liveNoggin();
    ASSERT_NE(noggin, nullptr) << "the Noggin is in play by the time the avatar meets it";
    EXPECT_LT(noggin->myPos.y, gPlayer->myPos.y) << "the avatar comes from below";
    passes(5);
    EXPECT_NE(npcText().find("split your noggin"), std::string::npos) << npcText();
    for (const TentacleRow& t : kTentacles) EXPECT_EQ(countLive(t.file), 0) << t.file;

    // The answer wakes the tentacles' spawn tiles; each serves the Noggin.
    answerConversation();
    ASSERT_EQ(gUIState, UIStatePlay);
    passes(2);
    Critter* tentacles[7] = {};
    for (int n = 0; n < 7; ++n) {
        tentacles[n] = liveFrom(kTentacles[n].file);
        ASSERT_NE(tentacles[n], nullptr) << kTentacles[n].file;
        EXPECT_EQ(tentacles[n]->owner, noggin) << kTentacles[n].file;
    }

    FightLog log;
    std::set<const Critter*> shotsBefore;  // a shot is counted in the pass it first shows
    auto watch = [&] {
        if (!isLiveCritter(noggin)) return;
        const int stage = noggin->aiState[92];
        if (log.stages.empty() || log.stages.back() != stage) log.stages.push_back(stage);
        else {
            // Still in the stage: the tentacles that are awake now are the ones it woke.
            std::set<int> awake;
            for (int n = 0; n < 7; ++n)
                if (isLiveCritter(tentacles[n]) && isAlive(tentacles[n]) && tentacles[n]->bTrackingAvatar)
                    awake.insert(n + 1);
            log.awakeAt[stage] = awake;
        }
        log.nogginAnims.insert(lowerAnimName(noggin));
        if (noggin->upperAnim) log.nogginAnims.insert(noggin->upperAnim->name);
        int eggs = 0;
        std::set<const Critter*> shots;
        for (Critter* c = gLiveCritterList; c; c = c->next) {
            if (!c->def || !c->def->name) continue;
            if (c->def->isbullet && c->firedBy) {
                shots.insert(c);
                if (!shotsBefore.count(c)) {
                    if (c->firedBy == noggin) ++log.nogginShots[c->def->name];
                    for (Critter* t : tentacles)
                        if (c->firedBy == t) ++log.tentacleShots;
                }
            }
            eggs += madeFrom(c, "data/dynamic/finallevel/alien_egg.txt") && isAlive(c);
        }
        shotsBefore = shots;
        log.alienEggs = std::max(log.alienEggs, eggs);
    };

    // Left alone, the Noggin runs its attack: egg, shot, then the three spreads round and round.
    for (int i = 0; i < 1500 && log.stages.size() < 8; ++i) {
        passes(1);
        watch();
    }
    const std::vector<int> firstCycle{0, 1, 2, 3, 4, 5, 2};
    ASSERT_GE(log.stages.size(), firstCycle.size());
    EXPECT_EQ(std::vector<int>(log.stages.begin(), log.stages.begin() + 7), firstCycle);
    // Each stage wakes its own tentacles and lets the others rest.
    for (int stage = 1; stage <= 5; ++stage) {
        std::set<int> want;
        for (int n = 0; n < 7; ++n)
            if (kTentacles[n].stages.count(stage)) want.insert(n + 1);
        EXPECT_EQ(log.awakeAt[stage], want) << "stage " << stage;
    }
    EXPECT_TRUE(log.awakeAt[0].empty());
    EXPECT_TRUE(log.nogginAnims.count("egg"));
    EXPECT_TRUE(log.nogginAnims.count("fire"));
    EXPECT_GT(log.nogginShots["data/dynamic/finallevel/noggin_eggburster.txt"], 0) << "its bolt";
    EXPECT_GE(log.nogginShots["data/dynamic/finallevel/noggin_spread.txt"], 15) << "three spreads of five";
    EXPECT_GT(log.nogginShots["data/dynamic/finallevel/noggin_egg.txt"] +
                  log.nogginShots["data/dynamic/finallevel/noggin_lsdrain.txt"],
              0)
        << "eggs or drain blobs";
    EXPECT_GT(log.tentacleShots, 0) << "the awake tentacles shoot at the avatar";
    EXPECT_EQ(noggin->hitpoints, fixedFromInt(noggin->def->hitpoints)) << "nothing hurt it yet";

    // Above the Noggin the avatar is in the way of no spread: the Noggin backs off and turns to its
    // drain ring (stage 6) while the avatar stays there.
    {
        const Vec3 above = {noggin->myPos.x + 2_fx, noggin->myPos.y - 2.5_fx, fixedZero};
        const int drainsBefore = log.nogginShots["data/dynamic/finallevel/noggin_lsdrain.txt"];
        bool stageSix = false;
        for (int i = 0; i < 600 && log.nogginShots["data/dynamic/finallevel/noggin_lsdrain.txt"] == drainsBefore;
             ++i) {
            walkToward(above);
            passes(1);
            watch();
            stageSix |= noggin->aiState[92] == 6;
        }
        walkToward(gPlayer->myPos);
        EXPECT_TRUE(stageSix);
        EXPECT_GT(log.nogginShots["data/dynamic/finallevel/noggin_lsdrain.txt"], drainsBefore) << "the drain ring";
        EXPECT_EQ(static_cast<int8_t>(noggin->aiState[51]), 0) << "no retreat counted: it was not hurt";
    }

    // The fight: the avatar's laser wears the Noggin down; every 5 percent it backs away and
    // starts its attack again.
    const Fixed full = noggin->hitpoints;
    bool hurt = false, secondWind = false;
    int retreats = 0;
    auto afterPass = [&] {
        watch();
        if (!isLiveCritter(noggin)) return;
        if (noggin->bBossEventDone && !secondWind) {
            // Its first fall is no death: the avatar gets a second wind and turns ethereal (the
            // next shot, in the same pass or later, brings the real fall).
            secondWind = true;
            EXPECT_EQ(gPlayer->bEthereal, 1);
            EXPECT_EQ(gPlayer->hitpoints, fixedFromInt(gPlayer->def->hitpoints));
        }
        if (!isAlive(noggin)) return;
        hurt |= noggin->hitpoints < full;
        retreats = std::max(retreats, static_cast<int>(static_cast<int8_t>(noggin->aiState[51])));
    };
    // Between bursts, once a thrown egg has landed as an alien egg, the avatar walks up to it and
    // it hatches grubs.
    int grubs = 0;
    for (int burst = 0; burst < 80 && gUIState == UIStatePlay && liveNoggin(); ++burst) {
        shootTheNogginDown([this](int n) { passes(n); }, afterPass, 50);
        Critter* egg = liveFrom("data/dynamic/finallevel/alien_egg.txt");
        if (grubs > 0 || !egg || !liveNoggin()) continue;
        for (int i = 0; i < 300 && grubs == 0 && isLiveCritter(egg) && gUIState == UIStatePlay; ++i) {
            walkToward(egg->myPos);
            passes(1);
            afterPass();
            grubs = gGrubCount;
        }
        walkToward(gPlayer->myPos);  // stand
    }
    EXPECT_GT(log.nogginShots["data/dynamic/finallevel/noggin_egg.txt"], 0) << "the Noggin throws eggs";
    EXPECT_GT(log.alienEggs, 0) << "its eggs land as alien eggs";
    EXPECT_GE(grubs, 2) << "an alien egg hatches two to four grubs when the avatar comes near";
    EXPECT_TRUE(hurt) << "the avatar's shots wear the Noggin down";
    EXPECT_GE(retreats, 3) << "it backs away each time it loses another 5 percent";
    EXPECT_TRUE(secondWind);

    EXPECT_EQ(liveNoggin(), nullptr) << "shot down";
    for (int i = 0; i < 100 && gUIState == UIStatePlay; ++i) passes(1);  // its death plays out
    ASSERT_EQ(gUIState, UIStateConversation) << "the Noggin's fall opens the last conversation";
    passes(5);
    EXPECT_NE(npcText().find("Nogginsplitter has fallen"), std::string::npos) << npcText();
    answerConversation();
    EXPECT_EQ(gUIState, UIStateSlideshow);
    EXPECT_EQ(gSlideshowIsOutro, 1);
}

}  // namespace
