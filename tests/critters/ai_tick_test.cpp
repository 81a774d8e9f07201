// The AI tick: its cadence in game time, who does not think, the attack chosen by distance, and
// when it steers. Bumpers (moveAi 6) serve as decision counters: aiState[6] counts decisions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "critters/animation.h"
#include "tests/critters/ai_fixture.h"

namespace {

constexpr AiId kCounter = 6;  // ai_bumper: one more in aiState[6] per decision

class AiTickTest : public AiFixture {
protected:
    // The frame's part in it: the game clock advances by dt, then every critter but the avatar
    // gets its tick.
    void runFrames(int frames, int32_t dtMs) {
        for (int f = 0; f < frames; ++f) {
            gGameClock = wrapAdd(gGameClock, dtMs);
            for (Critter* c = gLiveCritterList; c; c = c->next)
                if (c != gPlayer) runCritterAI(c, dtMs);
        }
    }
    std::vector<Critter*> makeCounters(int n) {
        CritterDef* def = makeDef(kCounter);
        std::vector<Critter*> out;
        for (int i = 0; i < n; ++i) out.push_back(spawnAt(def, fixedFromInt(20 + i % 8 * 3), fixedFromInt(20 + i / 8 * 3)));
        return out;
    }
};

TEST_F(AiTickTest, FortyCrittersDecideOncePerQuarterSecondOfGameTime) {
    struct Case {
        int32_t frameMs;
        int frames;
        int decisions;
    };
    const std::vector<Case> cases = {
        {10, 100, 5},  // at 10, 250, 500, 750 and 1000 ms: the first tick decides at once
        {16, 62, 4},   // 992 ms
        {16, 63, 5},   // 1008 ms
        {50, 20, 5},
        {75, 4, 2},    // the longest frame: 300 ms
        {1000, 1, 1},  // a frame longer than a decision still gives one
        {1000, 3, 3},
        {0, 50, 1},    // the clock stands: only the newcomer's first decision
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.frameMs) + " ms x " + std::to_string(k.frames));
        makePlayer(200_fx, 200_fx);
        const std::vector<Critter*> critters = makeCounters(40);
        runFrames(k.frames, k.frameMs);
        for (Critter* c : critters) EXPECT_EQ(c->aiState[kCounter], k.decisions);
        TearDown();
        SetUp();
    }
}

TEST_F(AiTickTest, NoDecisionWhileTheGameClockStands) {
    makePlayer(200_fx, 200_fx);
    const std::vector<Critter*> critters = makeCounters(40);
    runFrames(30, 10);  // 300 ms: decisions at 10 and 250
    const int32_t clock = gGameClock;
    runFrames(500, 0);
    EXPECT_EQ(gGameClock, clock);
    for (Critter* c : critters) EXPECT_EQ(c->aiState[kCounter], 2);
    runFrames(20, 10);  // the countdown goes on where it stood: 500 ms
    for (Critter* c : critters) EXPECT_EQ(c->aiState[kCounter], 3);
}

TEST_F(AiTickTest, BusyActingAndUnmovingCrittersDoNotThink) {
    struct Case {
        const char* name;
        uint8_t busy;
        uint8_t acting;
        AiId moveAi;
    };
    const std::vector<Case> cases = {
        {"busy", 1, 0, kCounter},
        {"acting", 0, 1, kCounter},
        {"ai_nomove", 0, 0, kAiNoMove},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        makePlayer(200_fx, 200_fx);
        Critter* c = makeCounters(1)[0];
        c->bBusy = k.busy;
        c->bActing = k.acting;
        c->moveAi = k.moveAi;
        c->steerVelocity = {fixedOne, fixedOne, fixedZero};
        runFrames(100, 10);
        EXPECT_EQ(c->aiState[kCounter], 0);
        EXPECT_EQ(c->steerVelocity, vec3Zero()) << "stands still";
        EXPECT_EQ(c->aiCountdown, 0) << "its countdown does not run either";
        // Released, it decides in its next tick.
        c->bBusy = 0;
        c->bActing = 0;
        c->moveAi = kCounter;
        runFrames(1, 10);
        EXPECT_EQ(c->aiState[kCounter], 1);
        TearDown();
        SetUp();
    }
}

// Close attack within attackAIBound of the player (the bound included), range attack beyond, none
// without a player. Two behaviours that leave a mark serve as the attacks: the close one (14) heads
// for the stored point, the range one (6) counts.
TEST_F(AiTickTest, AttackChosenByTheDistanceToThePlayer) {
    struct Case {
        const char* name;
        float playerX;  // the critter stands at (10, 50); no player when negative
        bool close;
        bool range;
    };
    const std::vector<Case> cases = {
        {"exactly at the bound", 12.0f, true, false},
        {"just inside", 11.99f, true, false},
        {"just beyond", 12.01f, false, true},
        {"181 tiles away, where a 32-bit square wraps", 191.02f, false, true},
        {"no player", -1.0f, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.playerX > 0) makePlayer(fixedFromFloat(k.playerX), 50_fx);
        CritterDef* def = makeDef(9);  // ai_stationary: no target of its own
        def->ai_close_attack = 14;
        def->ai_range_attack = kCounter;
        Critter* c = spawnAt(def, 10_fx, 50_fx);
        c->storedPoint = {30_fx, 31_fx, fixedZero};
        runCritterAI(c, 10);
        EXPECT_EQ(c->moveTarget == vec3Set(30_fx, 31_fx, fixedZero), k.close);
        EXPECT_EQ(c->aiState[kCounter] == 1, k.range);
        TearDown();
        SetUp();
    }
}

// After the behaviours the tick steers toward the target unless it is closer than 0.33 in
// |dx| + |dy| (then the critter stands and idles) or the behaviour never steers.
TEST_F(AiTickTest, SteersTowardTheTargetUnlessArrivedOrStanding) {
    struct Case {
        const char* name;
        AiId moveAi;
        Fixed dx, dy;  // the stored point from the critter (behaviour 14), else a far target
        bool steers;
    };
    const std::vector<Case> cases = {
        {"arrived: 0.32 away", 14, 0.25_fx, 0.07_fx, false},
        {"0.33 away still walks", 14, 0.25_fx, 0.08_fx, true},
        {"far away", 14, -40_fx, 30_fx, true},
        {"across the whole map", 14, 230_fx, 230_fx, true},
        {"ai_stationary", 9, 20_fx, 0_fx, false},
        {"ai_ambush", 18, 20_fx, 0_fx, false},
        {"ai_door_hinge", 29, 20_fx, 0_fx, false},
        {"ai_alien_egg", 50, 20_fx, 0_fx, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        makePlayer(250_fx, 250_fx);
        CritterDef* def = makeDef(k.moveAi);
        addAnimation(def, "idle");
        Critter* c = spawnAt(def, 10_fx, 10_fx);
        c->storedPoint = {c->myPos.x + k.dx, c->myPos.y + k.dy, fixedZero};
        c->moveTarget = c->storedPoint;
        runCritterAI(c, 10);
        const bool moving = c->steerVelocity.x != fixedZero || c->steerVelocity.y != fixedZero;
        EXPECT_EQ(moving, k.steers);
        if (k.steers) {
            // Along the way to the target.
            EXPECT_GT(static_cast<int64_t>(c->steerVelocity.x.raw) * k.dx.raw +
                          static_cast<int64_t>(c->steerVelocity.y.raw) * k.dy.raw,
                      0);
        } else {
            ASSERT_NE(c->lowerAnim, nullptr);
            EXPECT_STREQ(c->lowerAnim->name, "idle");
        }
        TearDown();
        SetUp();
    }
}

// Casting drains the player's mana once per thinking critter per frame, never below zero.
TEST_F(AiTickTest, CastingDrainsManaForEveryThinkingCritter) {
    struct Case {
        int32_t difficulty;
        Fixed mana;
        Fixed left;  // after one frame with three critters
    };
    const std::vector<Case> cases = {
        {2, fixedOne, fixedOne - Fixed::fromRaw(3 * (0.005_fx).raw)},
        {4, fixedOne, fixedOne - Fixed::fromRaw(3 * (0.005_fx + 0.0025_fx + 0.0025_fx).raw)},
        {0, fixedOne, fixedOne},
        {2, 0.01_fx, fixedZero},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.difficulty);
        gDifficulty = k.difficulty;
        gCasting = 1;
        Critter* p = makePlayer(200_fx, 200_fx);
        p->mana = k.mana;
        makeCounters(3);
        runFrames(1, 10);
        EXPECT_EQ(p->mana, k.left);
        TearDown();
        SetUp();
    }
}

// Thinking and moving together, as the frame runs them: the critter walks where its behaviour
// sends it and stops there.
class AiWalkTest : public AiTickTest {
protected:
    void walkFrames(int frames, int32_t dtMs) {
        for (int f = 0; f < frames; ++f) {
            gGameClock = wrapAdd(gGameClock, dtMs);
            for (Critter* c = gLiveCritterList; c; c = c->next) {
                moveCritter(c, fixedFromInt(dtMs));
                if (c != gPlayer) runCritterAI(c, dtMs);
            }
        }
    }
};

TEST_F(AiWalkTest, WalksToItsStoredPointAndStandsThere) {
    makePlayer(200_fx, 200_fx);
    CritterDef* def = makeDef(14);
    addAnimation(def, "idle");
    Critter* c = spawnAt(def, 50_fx, 50_fx);
    c->storedPoint = {51.5_fx, 48.8_fx, fixedZero};
    walkFrames(400, 25);  // 10 s
    EXPECT_LT(std::fabs(toFloat(c->myPos.x) - 51.5f) + std::fabs(toFloat(c->myPos.y) - 48.8f), 0.33f);
    EXPECT_EQ(c->steerVelocity, vec3Zero());
    EXPECT_STREQ(c->lowerAnim->name, "idle");
}

TEST_F(AiWalkTest, PatrolWalksBackAndForthBetweenItsPoints) {
    makePlayer(200_fx, 200_fx);
    Critter* c = spawnAt(makeDef(13), 50_fx, 50_fx);
    c->patrolA[0] = 50_fx;
    c->patrolA[1] = 50_fx;
    c->patrolB[0] = 53_fx;
    c->patrolB[1] = 50_fx;
    std::vector<float> legs;  // the x of each new patrol target
    for (int f = 0; f < 60 * 40; ++f) {  // 60 s
        walkFrames(1, 25);
        const float x = toFloat(c->patrolTarget[0]);
        if (legs.empty() || legs.back() != x) legs.push_back(x);
        EXPECT_GT(toFloat(c->myPos.x), 48.5f);
        EXPECT_LT(toFloat(c->myPos.x), 54.5f);
    }
    ASSERT_GE(legs.size(), 4u);
    for (size_t i = 0; i < legs.size(); ++i) EXPECT_EQ(legs[i], i % 2 == 0 ? 53.0f : 50.0f) << "leg " << i;
}

}  // namespace
