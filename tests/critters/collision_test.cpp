// Collision between critters: the CritterMap broad phase (each pair once, buckets inside the grid,
// also at the map's edges), the touching threshold and the elastic response with its mass rule.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/critter_def.h"
#include "platform/exit_hook.h"
#include "tests/support/critter_helpers.h"
#include "tests/support/world_fixture.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"

namespace {

double toDouble(Fixed f) { return f.raw / 65536.0; }

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        setExitThrowsForTests(true);
        removeAllCritters();
        clearTimedEvents();
        gFireTriggerAtHook = [](int, int, Critter*, int) {};
    }
    void TearDown() override {
        removeAllCritters();
        forgetPooledCritters();
        clearTimedEvents();
        gFireTriggerAtHook = nullptr;
    }
    CritterDef* makeDef(const std::function<void(CritterDef&)>& tweak = {}) {
        CritterDef& def = defs.emplace_back();
        setCritterDefDefaults(&def);
        names.push_back("data/dynamic/test_body_" + std::to_string(defs.size()) + ".txt");
        def.name = names.back().data();
        def.mass = fixedOne;
        def.collisionradius = fixedOne;
        def.friction = fixedZero;
        def.gravityoverride = fixedOne;
        def.ai_move = 2;
        if (tweak) tweak(def);
        return &def;
    }
    Critter* spawnAt(CritterDef* def, Fixed x, Fixed y) { return placeActiveCritter(def, x, y); }
    // Every critter collides once, as the frame does.
    void collideAll() {
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) collideCritter(cr);
    }

    TestWorld world;
    std::deque<CritterDef> defs;
    std::deque<std::string> names;
};

TEST_F(CollisionTest, HeadOnPairMovesApartInTheRatioOfTheirMasses) {
    struct Case {
        Fixed massA, massB;
    };
    // The impulse on b is the one on a times ma / mb: the lighter body is thrown harder.
    const std::vector<Case> cases = {{fixedOne, fixedOne}, {2_fx, fixedOne}, {fixedOne, 4_fx}, {3_fx, 0.5_fx}};
    for (const Case& c : cases) {
        SCOPED_TRACE(toDouble(c.massA) * 100 + toDouble(c.massB));
        Critter* a = spawnAt(makeDef([&](CritterDef& d) { d.mass = c.massA; }), 100.2_fx, 100.5_fx);
        Critter* b = spawnAt(makeDef([&](CritterDef& d) { d.mass = c.massB; }), 100.7_fx, 100.5_fx);
        a->velocity = {2_fx, fixedZero, fixedZero};
        b->velocity = {-2_fx, fixedZero, fixedZero};
        collideAll();  // both collide; the pair is handled once
        const double dA = toDouble(a->velocity.x) - 2.0, dB = toDouble(b->velocity.x) + 2.0;
        EXPECT_LT(dA, 0.0);  // a, on the left, is pushed left
        EXPECT_GT(dB, 0.0);
        EXPECT_NEAR(dB / -dA, toDouble(c.massA) / toDouble(c.massB), 0.02);
        // j = 2 dv / (r + 1) along x, restitution 1.8, impulses x 0.85.
        const double r = toDouble(c.massA) / toDouble(c.massB);
        EXPECT_NEAR(dA, 2 * -4.0 / (r + 1) * 1.8 * 0.85, 0.05);
        // tan(pi) of the game's table is -0.012, not 0: a sideways trace of the push.
        EXPECT_NEAR(std::abs(toDouble(a->velocity.y)), 0.0, 0.2);
        removeAllCritters();
    }
}

TEST_F(CollisionTest, StillOverlappingPairIsPushedApartAlongTheLineOfCentres) {
    Critter* a = spawnAt(makeDef(), 100.2_fx, 100.2_fx);
    Critter* b = spawnAt(makeDef(), 100.5_fx, 100.6_fx);
    collideAll();
    // b - a = (0.3, 0.4): a goes along -(0.6, 0.8), b along +(0.6, 0.8).
    const double ax = toDouble(a->velocity.x), ay = toDouble(a->velocity.y);
    const double bx = toDouble(b->velocity.x), by = toDouble(b->velocity.y);
    EXPECT_LT(ax, 0.0);
    EXPECT_LT(ay, 0.0);
    EXPECT_GT(bx, 0.0);
    EXPECT_GT(by, 0.0);
    EXPECT_NEAR(ay / ax, 4.0 / 3.0, 0.05);
    EXPECT_NEAR(by / bx, 4.0 / 3.0, 0.05);
}

TEST_F(CollisionTest, WhoTouches) {
    struct Case {
        const char* name;
        Fixed gap;     // x distance between the centres
        Fixed vA;      // a's x velocity (b stands at its right)
        Fixed dz;      // b above a
        bool touches;
    };
    // Radii 1 + 1: touching within sqrt(0.2 x 4) = 0.894.
    const std::vector<Case> cases = {
        {"close, approaching", 0.8_fx, 2_fx, fixedZero, true},
        {"just out of reach", 0.95_fx, 2_fx, fixedZero, false},
        {"close but already moving apart", 0.8_fx, -2_fx, fixedZero, false},
        {"close but a storey apart", 0.8_fx, 2_fx, 1.5_fx, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Critter* a = spawnAt(makeDef(), 100.1_fx, 100.5_fx);
        Critter* b = spawnAt(makeDef(), 100.1_fx + c.gap, 100.5_fx);
        b->myPos.z = a->myPos.z + c.dz;
        a->velocity = {c.vA, fixedZero, fixedZero};
        collideAll();
        EXPECT_EQ(a->velocity.x != c.vA || b->velocity.x != fixedZero, c.touches);
        removeAllCritters();
    }
}

TEST_F(CollisionTest, PairsAtTheMapEdgesAreHandledOnceAndNothingOutsideTheGridIsRead) {
    // Tiles fx - 1 and fx + 1 meet in one bucket at x < 1 and fall past the grid at x >= 255; the
    // response must be the same as in the middle of the map.
    auto pushOf = [&](Fixed x, Fixed y) {
        Critter* a = spawnAt(makeDef(), x, y);
        Critter* b = spawnAt(makeDef(), x + 0.5_fx, y);
        b->myPos.z = a->myPos.z;  // the ground past the grid's edge is lower
        a->velocity = {2_fx, fixedZero, fixedZero};
        collideAll();
        const Fixed push = b->velocity.x;
        removeAllCritters();
        return push;
    };
    const Fixed middle = pushOf(100.1_fx, 100.5_fx);
    ASSERT_GT(middle, fixedZero);
    // Equal up to the rounding of the positions; a pair handled twice would get twice the push.
    for (const Vec3 at : {Vec3{0.2_fx, 0.5_fx, fixedZero}, Vec3{255.1_fx, 255.5_fx, fixedZero},
                          Vec3{0.2_fx, 255.5_fx, fixedZero}, Vec3{255.1_fx, 0.2_fx, fixedZero}})
        EXPECT_NEAR(toDouble(pushOf(at.x, at.y)), toDouble(middle), 0.01);
}

TEST_F(CollisionTest, BulletInThePairIsKilledNotPushed) {
    Critter* wall = spawnAt(makeDef(), 100.7_fx, 100.5_fx);
    Critter* bullet = spawnAt(makeDef([](CritterDef& d) { d.isbullet = 1; }), 100.2_fx, 100.5_fx);
    bullet->velocity = {20_fx, fixedZero, fixedZero};
    collideAll();
    EXPECT_EQ(bullet->lifeTimer, kLifeExpireNext);
    EXPECT_EQ(bullet->velocity.x, 20_fx);
    EXPECT_GT(wall->velocity.x, fixedZero);
}

TEST_F(CollisionTest, ExcludedPairs) {
    struct Case {
        const char* name;
        std::function<void(Critter& a, Critter& b)> relate;
    };
    const std::vector<Case> cases = {
        {"b fired by a", [](Critter& a, Critter& b) { b.firedBy = &a; }},
        {"owned", [](Critter& a, Critter& b) { b.owner = &a; }},
        {"carried", [](Critter& a, Critter& b) { b.carrier = &a; a.carriedItem = &b; }},
        {"ethereal", [](Critter&, Critter& b) { b.bEthereal = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Critter* a = spawnAt(makeDef(), 100.2_fx, 100.5_fx);
        Critter* b = spawnAt(makeDef(), 100.7_fx, 100.5_fx);
        a->velocity = {2_fx, fixedZero, fixedZero};
        c.relate(*a, *b);
        collideCritter(a);
        collideCritter(b);
        EXPECT_EQ(a->velocity.x, 2_fx);
        removeAllCritters();
    }
}

TEST_F(CollisionTest, CarriedCritterFollowsItsCarrier) {
    Critter* carrier = spawnAt(makeDef(), 40.5_fx, 40.5_fx);
    Critter* key = spawnAt(makeDef(), 10.5_fx, 10.5_fx);
    attachCarriedItem(carrier, key);
    carrier->aim = 1_fx;
    collideCritter(key);
    EXPECT_EQ(key->myPos.x, carrier->myPos.x);
    EXPECT_EQ(key->myPos.y, carrier->myPos.y);
    EXPECT_EQ(key->myPos.z, carrier->myPos.z + 0.6_fx);
    EXPECT_EQ(key->facing, 1_fx);
    EXPECT_EQ(key->bucketX, carrier->bucketX);
}

}  // namespace
