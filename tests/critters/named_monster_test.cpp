// The named monsters' attacks on a flat world through the AI tick: the cyber reindeer's volleys and
// charge, the reindeer's and Adolf's leap states with their timed height callbacks, and Jack's pop,
// twin streams and chase. Critters do not move by themselves here: the tests put them where the
// steering would have taken them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "critters/named_monsters.h"
#include "tests/critters/combat_fixture.h"

namespace {

constexpr float kTol = 0.01f;
constexpr float kPi = 3.14159265f;

Fixed fx(float v) { return fixedFromFloat(v); }

class NamedMonsterTest : public CombatFixture {
public:
    CritterDef* monster(AiId move, AiId attack) {
        CritterDef* def = makeDef(move);
        attackWith(*def, attack);
        def->reloadtime = 100;
        def->movespeed = 2_fx;
        def->missile = const_cast<char*>("data/dynamic/snowball.txt");
        def->bulletspeed = 20_fx;
        return def;
    }
    // On the ground: the height callbacks compare the height with groundHeight.
    Critter* place(CritterDef* def, Fixed x, Fixed y) {
        Critter* c = spawnAt(def, x, y);
        c->groundHeight = c->myPos.z;
        setGameRandScript(std::vector<int>(400, 0));
        return c;
    }
    void moveTo(Critter* c, float x, float y) { setCritterPositionXY(c, fx(x), fx(y)); }
};

TEST_F(NamedMonsterTest, CyberReindeerFiresFourVolleysThenChargesOnceAndAgain) {
    struct Case {
        std::string name;
        float playerX;
        bool fights;
    };
    const std::vector<Case> cases = {
        {"in its firing cone", 25, true},
        {"outside its firing cone it never reaches the charge", 15, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        CritterDef* def = monster(7, 74);
        addAnimation(def, "cannon");
        addAnimation(def, "charge");
        def->hasLeftWeapon = 1;
        def->leftMissile = const_cast<char*>("data/dynamic/rocket.txt");
        def->smooth_turning = 1;
        def->isAlwaysTrackingAvatar = 1;
        makePlayer(fx(k.playerX), 20_fx);
        Critter* c = place(def, 20_fx, 20_fx);
        faceNow(c, fx(headingAlong(1, 0)));  // drawn toward +x: the cone
        int chargeStartedAt = -1, chargeEndedAt = -1, fifthShotAt = -1;
        size_t shotsAtCharge = 0;
        for (int i = 1; i <= 80; ++i) {
            const size_t before = record.shots.size();
            decide(c);
            // Volleys come with the definition's smooth turning; the charge turns without it.
            if (record.shots.size() > before) {
                EXPECT_EQ(c->bSmoothTurning, 1u);
            }
            if (c->aiState[65] == 2 && chargeStartedAt < 0) {
                chargeStartedAt = i;
                shotsAtCharge = record.shots.size();
                EXPECT_EQ(c->bSmoothTurning, 0u);
            }
            if (chargeStartedAt > 0 && chargeEndedAt < 0 && c->aiState[65] == 0) {
                chargeEndedAt = i;
                EXPECT_EQ(c->attackCycleCount, 0);
            }
            if (record.shots.size() == 5 && fifthShotAt < 0) fifthShotAt = i;
        }
        if (!k.fights) {
            EXPECT_TRUE(record.shots.empty());
            EXPECT_EQ(chargeStartedAt, -1);
            EXPECT_EQ(c->attackCycleCount, 0);
            continue;
        }
        EXPECT_EQ(shotsAtCharge, 4u);  // four volleys of its one left weapon before the charge
        ASSERT_GT(chargeEndedAt, chargeStartedAt);
        EXPECT_GT(fifthShotAt, chargeEndedAt);
        EXPECT_EQ(record.shots[0].file, "data/dynamic/rocket.txt");
    }
}

// One step of a leap scenario: an arrangement, then decisions or ms of play, then the state.
struct LeapStep {
    std::string what;
    std::function<void(NamedMonsterTest&, Critter*)> arrange;
    int decisions;
    int playMs;
    int state;
    std::function<void(Critter*)> check;
};

TEST_F(NamedMonsterTest, ReindeerAndAdolfWindUpLeapJumpLandAndGetReady) {
    // At (20, 20) with the player at (30, 20): it winds up at the fifth decision and aims to land
    // at (34, 20), 4 beyond the player.
    const auto leaping = [](Critter* c) {
        EXPECT_NEAR(toFloat(c->storedPoint.x), 34.0f, kTol);
        EXPECT_NEAR(toFloat(c->storedPoint.y), 20.0f, kTol);
        EXPECT_NEAR(toFloat(c->moveTarget.x), 34.0f, kTol);
        EXPECT_EQ(c->moveSpeed, 4_fx);
        ASSERT_NE(c->lowerAnim, nullptr);
        EXPECT_STREQ(c->lowerAnim->name, "charge");
        EXPECT_EQ(c->attackTimer, 0);
    };
    const auto landed = [](Critter* c) {
        EXPECT_EQ(c->moveSpeed, 2_fx);
        EXPECT_NE(c->lowerAnim ? std::string(c->lowerAnim->name) : "", "charge");
    };
    const auto nearLanding = [](NamedMonsterTest& t, Critter* c) { t.moveTo(c, 33.5f, 20); };
    struct Case {
        std::string name;
        AiId move, attack;
        std::vector<LeapStep> steps;
    };
    const std::vector<Case> cases = {
        {"the reindeer dips below the ground at once and springs 100 ms later",
         24,
         75,
         {{"reloading", nullptr, 4, 0, kLeapReady, nullptr},
          {"winds up and leaps at the cue", nullptr, 1, 0, kLeapInTheAir, leaping},
          {"rises 0.075 per 5 ms after 100 ms", nullptr, 0, 200, kLeapInTheAir,
           [](Critter* c) {
               EXPECT_GT(c->myPos.z, c->groundHeight);
               EXPECT_LT(c->myPos.z, c->groundHeight + 3.5_fx);
           }},
          {"rises no higher than 3.5 above the ground", nullptr, 0, 600, kLeapInTheAir,
           [](Critter* c) {
               EXPECT_GE(c->myPos.z, c->groundHeight + 3.5_fx);
               EXPECT_LT(c->myPos.z, c->groundHeight + 3.6_fx);
           }},
          {"lands near its landing point", nearLanding, 1, 0, kLeapLanded, landed},
          {"is ready again half a second later", nullptr, 0, 760, kLeapReady, nullptr}}},
        {"Adolf runs pressed down until close to the player, then jumps",
         25,
         77,
         {{"reloading", nullptr, 4, 0, kLeapReady, nullptr},
          {"winds up and leaps at the cue, pressed down", nullptr, 1, 0, kLeapLeaping,
           [&leaping](Critter* c) {
               leaping(c);
               EXPECT_EQ(toFloat(c->velocity.z), -100.0f);
           }},
          {"still leaping away from the player", nullptr, 2, 0, kLeapLeaping, nullptr},
          {"jumps once within sqrt 0.5 of the player", [](NamedMonsterTest& t, Critter* c) { t.moveTo(c, 29.5f, 20); },
           1, 0, kLeapInTheAir, [](Critter* c) { EXPECT_EQ(toFloat(c->velocity.z), 50.0f); }},
          {"stops lifting at 3.5 above the ground",
           [](NamedMonsterTest&, Critter* c) {
               setCritterPositionXYZ(c, c->myPos.x, c->myPos.y, c->groundHeight + 3.5_fx);
           },
           0, 20, kLeapInTheAir, [](Critter* c) { EXPECT_EQ(c->velocity.z, fixedZero); }},
          {"lands near its landing point", nearLanding, 1, 0, kLeapLanded, landed},
          {"is ready again half a second later", nullptr, 0, 760, kLeapReady, nullptr}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        CritterDef* def = monster(k.move, k.attack);
        addAnimation(def, "fire");
        addAnimation(def, "charge");
        makePlayer(30_fx, 20_fx);
        Critter* c = place(def, 20_fx, 20_fx);
        for (const LeapStep& step : k.steps) {
            SCOPED_TRACE(step.what);
            if (step.arrange) step.arrange(*this, c);
            decide(c, step.decisions);
            play(c, step.playMs);
            EXPECT_EQ(c->aiState[k.attack], step.state);
            if (step.check) step.check(c);
        }
    }
}

TEST_F(NamedMonsterTest, LeapersWithinFourOfThePlayerKeepTheirDistanceAndNeverWindUp) {
    for (const auto& [move, attack] : {std::pair<AiId, AiId>{24, 75}, {25, 77}}) {
        SCOPED_TRACE(attack);
        TearDown();
        SetUp();
        CritterDef* def = monster(move, attack);
        addAnimation(def, "fire");
        makePlayer(23_fx, 20_fx);
        Critter* c = place(def, 20_fx, 20_fx);
        decide(c, 20);
        EXPECT_EQ(c->aiState[attack], kLeapReady);
        EXPECT_GT(c->attackTimer, 100);
        // Its movement half flees: one tile straight away from the player.
        EXPECT_NEAR(toFloat(c->moveTarget.x), 19.0f, kTol);
    }
}

TEST_F(NamedMonsterTest, JackPopsOutFiresTwinStreamsAndChases) {
    CritterDef* def = monster(9, 76);
    def->shootrange = 5_fx;
    def->bulletlife = 500;
    addAnimation(def, "pop", 2);  // over before the next decision
    addAnimation(def, "fire");
    Critter* player = makePlayer(26_fx, 20_fx);
    Critter* jack = place(def, 20_fx, 20_fx);

    // Beyond shootrange, then within it but not within shootrange - 1: he stays in his box.
    decide(jack, 8);
    setCritterPositionXY(player, 24.5_fx, 20_fx);
    decide(jack, 2);
    EXPECT_EQ(jack->moveAi, 9);
    EXPECT_TRUE(record.shots.empty());

    // Within shootrange - 1: the pop, and at its cue he chases at his own speed.
    setCritterPositionXY(player, 23.5_fx, 20_fx);
    decide(jack);
    EXPECT_EQ(jack->moveAi, 11);
    EXPECT_EQ(jack->moveSpeed, 2_fx);
    EXPECT_EQ(jack->bTrackingAvatar, 1);
    EXPECT_EQ(jack->attackTimer, 0);

    // Within shootrange he fires at the next decision, without a reload wait: two streams from
    // muzzles 0.92 out, about 9 degrees either side of straight ahead, raised 0.3 on y.
    decide(jack);
    ASSERT_EQ(record.shots.size(), 2u);
    const float f = headingAlong(1, 0);
    EXPECT_NEAR(toFloat(jack->facing), f, kTol);
    EXPECT_EQ(jack->moveSpeed, fixedZero);
    for (int i = 0; i < 2; ++i) {
        // The right muzzle's shot first: it stands lower on y.
        const float a = i == 1 ? f + 0.8f * kPi : f - kPi / 2 - 0.8f * kPi;
        EXPECT_NEAR(record.shots[i].x, 0.92f * std::cos(a), kTol) << i;
        EXPECT_NEAR(record.shots[i].y, 0.92f * std::sin(a) + 0.3f, kTol) << i;
        EXPECT_NEAR(record.shots[i].heading, f, kTol);
        EXPECT_EQ(record.shots[i].file, "data/dynamic/snowball.txt");
        EXPECT_NEAR(record.shots[i].speed, 20.0f, kTol);
        EXPECT_EQ(record.shots[i].lifeMs, 500);
    }
    // Each muzzle again after 100 and 200 ms, with a jitter of (draw % 5 - 2) x 0.03.
    play(jack, 240);
    ASSERT_EQ(record.shots.size(), 6u);
    for (int i = 2; i < 6; ++i) {
        EXPECT_NEAR(record.shots[i].heading, f - 0.06f, kTol) << i;
        EXPECT_NEAR(record.shots[i].x, record.shots[i % 2].x, kTol);
        EXPECT_NEAR(record.shots[i].y, record.shots[i % 2].y, kTol);
    }
    EXPECT_NEAR(record.shots[2].at - record.shots[0].at, 100, 10);
    EXPECT_NEAR(record.shots[4].at - record.shots[0].at, 200, 10);

    // Beyond shootrange he chases again.
    setCritterPositionXY(player, 27_fx, 20_fx);
    decide(jack);
    EXPECT_EQ(jack->moveSpeed, 2_fx);
    EXPECT_EQ(jack->bTrackingAvatar, 1);
}

}  // namespace
