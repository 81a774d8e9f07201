// Movement against the tile map: walls, fences, block markers, ledges, gravity, friction,
// impulses, steering directions, turning and the position setter's tile triggers.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/critter_def.h"
#include "engine/random.h"
#include "engine/sound_listener.h"
#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tests/support/critter_helpers.h"
#include "tests/support/world_fixture.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/world_queries.h"

namespace {

// Drives the movement code one call at a time on a small test world and compares position,
// velocity, heading and lifetime with figures worked out by hand. Nearly all tests follow one
// path: build a definition, place a critter from it, set its starting state, call a single
// movement function, then read the critter back. Trigger firings reach the tests through a hook
// that appends to a shared list. The player pointer, the clock, the door state and the timed
// events are globals too, so the fixture resets shared state around each test and loops remove
// their critters after each case.
struct FiredTrigger {
    int x, y;
    Critter* critter;
    int event;
};
// Filled by recordFire in the order the triggers fire. Placing a critter can already add an entry,
// so a test that counts later firings clears the list first.
std::vector<FiredTrigger> gFired;

// Has the signature of gFireTriggerAtHook. SetUp installs it, so entering a tile with a trigger
// leaves a record here and no real trigger action runs.
void recordFire(int x, int y, Critter* critter, int event) { gFired.push_back({x, y, critter, event}); }

// Fixed keeps 16 fraction bits, so a raw value of 98304 gives 1.5. Used where a result is rounded
// and needs a tolerance, while exact rules are compared as Fixed.
double toDouble(Fixed f) { return f.raw / 65536.0; }

// Length over x and y only. The squares are summed as doubles, because the square of a large
// component would not fit a Fixed.
Fixed lengthOfSteer(const Critter& c) {
    return fixedFromDouble(std::hypot(toDouble(c.steerVelocity.x), toDouble(c.steerVelocity.y)));
}

// Owns the world and the definitions its critters point to. Critters have to be gone before these
// members are destroyed, which TearDown sees to.
class MovementTest : public ::testing::Test {
protected:
    // Shot files the laser names are missing on it, never a card wait.
    CardRootFixture card;

    // The critter list, clock, events and hook are globals that outlive a test, so each test
    // starts by emptying them. The hook goes in before any critter is placed, since placement
    // itself can fire a trigger.
    void SetUp() override {
        setExitThrowsForTests(true);
        removeAllCritters();
        clearTimedEvents();
        gGameClock = 0;
        gFramePassesAborted = 0;
        gFired.clear();
        gFireTriggerAtHook = recordFire;
        resetDoorWalkState();
    }
    // Runs while defs, names and world still exist, so no critter is left pointing at a destroyed
    // definition. The hook and the random script are dropped as well, or the next test would
    // inherit them.
    void TearDown() override {
        removeAllCritters();
        forgetPooledCritters();
        clearTimedEvents();
        gFireTriggerAtHook = nullptr;
        clearGameRandScript();
    }

    // A plain mover: no friction, no elasticity surprises, turning off.
    CritterDef* makeDef(const std::function<void(CritterDef&)>& tweak = {}) {
        // A deque keeps references to its elements valid when more are appended. A vector could
        // move the definitions and leave earlier critters with dangling pointers.
        CritterDef& def = defs.emplace_back();
        setCritterDefDefaults(&def);
        // The size is read after the new element is added, so the first name ends in _1 and no two
        // definitions of one test share a name. def.name points into this string, which is why the
        // strings are kept in a deque too.
        names.push_back("data/dynamic/test_mover_" + std::to_string(defs.size()) + ".txt");
        def.name = names.back().data();
        def.mass = fixedOne;
        def.collisionradius = fixedOne;
        def.elasticity = 0.5_fx;
        def.friction = fixedZero;
        def.movespeed = fixedOne;
        def.rate_of_turning = fixedZero;
        def.gravityoverride = fixedOne;
        // Must differ from kAiNoMove: the last check of the prop-spinning test uses an untouched
        // definition as a critter that does not spin.
        def.ai_move = 2;
        // Runs last so that a test can override any default above. The check is needed because
        // calling an empty std::function throws.
        if (tweak) tweak(def);
        return &def;
    }
    // Goes through the normal placement, so a trigger on the starting tile fires during this call.
    Critter* spawnAt(CritterDef* def, Fixed x, Fixed y) { return placeActiveCritter(def, x, y); }

    TestWorld world;
    std::deque<CritterDef> defs;
    std::deque<std::string> names;
};

// Adds flags to those already on the tile and always sets the height to 20. A fence is therefore a
// wall with kTileFence added, and a test that wants a doorway has to put the height back to 0
// afterwards.
void setWall(TestWorld& w, int x, int y, uint8_t flags = 0) {
    w.tile(x, y).wallHeight = 20;
    w.tile(x, y).flags |= flags;
}

// One frame of 25 ms with a velocity of 20 moves 0.1 tiles along it.
constexpr Fixed kFrame = 25_fx;

// A step is velocity x time / 5000, so 20 x 25 gives 0.1 tiles. From 10.65 the probe then reaches
// 10.75 + 1.3 = 12.05, inside tile 12, and x is refused. In the steep case 5 x 25 gives only
// 0.025, but 10.69 + 0.025 + 1.3 = 12.015 is still inside. For the fence, 10.95 + 0.1 + 1.3 =
// 12.35 lies within the stripe, while a start at 10.65 ends at 12.05, short of it.
TEST_F(MovementTest, WallsFencesAndMarkersAsTheyBlockAMove) {
    enum class Block { SolidColumn, FenceAt12Row10, MarkerColumn, Pocket };
    struct Case {
        const char* name;
        Block block;
        Fixed x, y;        // start
        Fixed vx, vy;      // velocity
        bool bullet;       // a harmless bullet
        bool wallwalker;
        bool movesX, movesY;
        int bounceX, bounceY;  // -1 when that velocity is bounced by -elasticity, 1 when kept
    };
    const std::vector<Case> cases = {
        // Tile 12's wall blocks a probe reaching x + 1.3 >= 12: a critter at 10.65 going +x.
        {"diagonal into a wall slides along it", Block::SolidColumn, 10.65_fx, 10.5_fx, 20_fx, 10_fx, false, false,
         false, true, -1, 1},
        {"steep into a wall slides along it", Block::SolidColumn, 10.69_fx, 10.5_fx, 5_fx, 20_fx, false, false, false,
         true, -1, 1},
        {"moving away from the wall is free", Block::SolidColumn, 10.65_fx, 10.5_fx, -20_fx, 10_fx, false, false, true,
         true, 1, 1},
        {"wallwalker walks into the wall", Block::SolidColumn, 10.65_fx, 10.5_fx, 20_fx, 10_fx, false, true, true, true,
         1, 1},
        // A fence on tile 12 blocks only x + 1.3 in [12.3, 13.3) of its own row (y + 1 in [10, 11)).
        {"fence row: stopped at its stripe", Block::FenceAt12Row10, 10.95_fx, 9.5_fx, 20_fx, fixedZero, false, false,
         false, false, -1, 1},
        {"fence row: short of the stripe is free", Block::FenceAt12Row10, 10.65_fx, 9.5_fx, 20_fx, fixedZero, false,
         false, true, false, 1, 1},
        {"next row passes the fence", Block::FenceAt12Row10, 10.95_fx, 10.5_fx, 20_fx, fixedZero, false, false, true,
         false, 1, 1},
        {"walker stopped by a block marker", Block::MarkerColumn, 10.65_fx, 10.5_fx, 20_fx, fixedZero, false, false,
         false, false, -1, 1},
        {"bullet passes a block marker", Block::MarkerColumn, 10.65_fx, 10.5_fx, 20_fx, fixedZero, true, false, true,
         false, 1, 1},
        {"bullet is still stopped by a wall", Block::SolidColumn, 10.65_fx, 10.5_fx, 20_fx, fixedZero, true, false,
         false, false, -1, 1},
        // Walls on both axes: no x or y move, both velocities bounced.
        {"into a pocket", Block::Pocket, 10.65_fx, 10.65_fx, 20_fx, 20_fx, false, false, false, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shadows the fixture's world. A fresh map for each case keeps the walls of one layout
        // from blocking the next.
        TestWorld w;
        switch (c.block) {
        case Block::SolidColumn:
            for (int y = 1; y < 30; ++y) setWall(w, 12, y);
            break;
        case Block::FenceAt12Row10:
            setWall(w, 12, 10, kTileFence);
            break;
        case Block::MarkerColumn:
            for (int y = 1; y < 30; ++y) w.tile(12, y).triggerId = kKindBlockMovement;
            break;
        case Block::Pocket:
            for (int i = 1; i < 30; ++i) {
                // A column and a row of walls that cross at tile (12, 12), so a critter heading
                // diagonally for the corner is blocked on each axis separately.
                setWall(w, 12, i);
                setWall(w, i, 12);
            }
            break;
        }
        CritterDef* def = makeDef([&](CritterDef& d) {
            d.isbullet = c.bullet;
            d.wallwalker = c.wallwalker;
        });
        Critter* cr = spawnAt(def, c.x, c.y);
        cr->velocity = {c.vx, c.vy, fixedZero};
        moveCritter(cr, kFrame);
        // A false flag covers two situations: the axis was blocked, or it had no speed to begin
        // with, as y in the fence cases.
        EXPECT_EQ(cr->myPos.x != c.x, c.movesX) << toDouble(cr->myPos.x);
        EXPECT_EQ(cr->myPos.y != c.y, c.movesY) << toDouble(cr->myPos.y);
        // The expected bounce uses the same fixed-point product as the code under test, so exact
        // equality is right: 20 x -0.5 = -10. The other axis must keep its speed unchanged, which
        // is what makes a critter slide along the wall.
        EXPECT_EQ(cr->velocity.x, c.bounceX < 0 ? fixedMul(c.vx, -def->elasticity) : c.vx);
        EXPECT_EQ(cr->velocity.y, c.bounceY < 0 ? fixedMul(c.vy, -def->elasticity) : c.vy);
        // Hitting a wall must not end a harmless critter, not even a bullet.
        // ShotsThatHurtDieAtTheWall covers the harmful ones.
        EXPECT_EQ(cr->lifeTimer, kLifeUnlimited);
        removeAllCritters();
    }
}

// Each case runs into the same wall with the same speed, so only the damage fields decide the
// outcome. A nonzero damagenpc is enough without isbullet, and the walker shows that contact alone
// does not kill.
TEST_F(MovementTest, ShotsThatHurtDieAtTheWall) {
    struct Case {
        const char* name;
        std::function<void(CritterDef&)> tweak;
        bool dies;
    };
    const std::vector<Case> cases = {
        {"a shot that hurts monsters", [](CritterDef& d) { d.damagenpc = 10; }, true},
        {"a bullet that hurts the player", [](CritterDef& d) { d.isbullet = 1; d.damagepc = 5; }, true},
        {"a harmless walker", [](CritterDef&) {}, false},
    };
    for (int y = 1; y < 30; ++y) setWall(world, 12, y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Critter* cr = spawnAt(makeDef(c.tweak), 10.65_fx, 10.5_fx);
        cr->velocity = {20_fx, fixedZero, fixedZero};
        moveCritter(cr, kFrame);
        EXPECT_EQ(cr->lifeTimer == kLifeExpireNext, c.dies);
        removeAllCritters();
    }
}

// The shot starts with firedBy set but no owner, and the wall contact must fill in the owner. The
// sideways speed of 5 would normally survive as a slide along the wall; here both axes have to
// stop. The shot still expires on the next pass.
TEST_F(MovementTest, LaserShotOfThePlayerBecomesThePlayersAtTheWall) {
    for (int y = 1; y < 30; ++y) setWall(world, 12, y);
    gPlayer = spawnAt(makeDef(), 50.5_fx, 50.5_fx);
    gPlayer->weaponType = 4;
    Critter* shot = spawnAt(makeDef([](CritterDef& d) { d.damagenpc = 10; }), 10.65_fx, 10.5_fx);
    shot->firedBy = gPlayer;
    shot->velocity = {20_fx, 5_fx, fixedZero};
    moveCritter(shot, kFrame);
    EXPECT_EQ(shot->owner, gPlayer);
    EXPECT_EQ(shot->velocity.x, fixedZero);
    EXPECT_EQ(shot->velocity.y, fixedZero);
    EXPECT_EQ(shot->lifeTimer, kLifeExpireNext);
    // The global outlives this test, so it is cleared before TearDown removes the critter it
    // points to.
    gPlayer = nullptr;
}

TEST_F(MovementTest, CritterWalkingOffALedgeFallsToTheLowerFloor) {
    // A raised floor (height 150) on tiles x <= 12, the ordinary floor (100) from tile 13 on; the
    // ground blends between them for x in [12, 13).
    for (int x = 0; x <= 12; ++x)
        for (int y = 0; y < 256; ++y) world.tile(x, y).floorHeight = 150;
    Critter* cr = spawnAt(makeDef(), 11.5_fx, 10.5_fx);
    moveCritter(cr, kFrame);  // settles on the ground
    const Fixed high = cr->myPos.z;
    EXPECT_EQ(high, getGroundHeight(world.world(), nullptr, cr->myPos.x, cr->myPos.y));
    cr->velocity = {30_fx, fixedZero, fixedZero};
    // Each frame covers 30 x 25 / 5000 = 0.15 tiles, so the 1.6 tiles from 11.5 to 13.1 take 11
    // frames. The limit of 20 ends the loop if something blocks the way, and the ASSERT below then
    // reports it.
    for (int frame = 0; frame < 20 && cr->myPos.x < 13.1_fx; ++frame) moveCritter(cr, kFrame);
    // With no sideways speed the critter falls straight down, so the ground height read next stays
    // valid for the whole fall.
    cr->velocity.x = fixedZero;
    ASSERT_GE(cr->myPos.x, 13.1_fx);  // off the ledge
    const Fixed low = getGroundHeight(world.world(), nullptr, cr->myPos.x, cr->myPos.y);
    ASSERT_LT(low, high);
    EXPECT_GT(cr->myPos.z, low);  // in the air at first
    Fixed lastZ = cr->myPos.z;
    int frames = 0;
    while (cr->myPos.z > low && frames < 100) {
        moveCritter(cr, kFrame);
        // Equal heights are allowed because a frame moves the critter by its old speed before
        // gravity changes that speed, so the first frame of a fall may not lower it.
        EXPECT_LE(cr->myPos.z, lastZ);
        lastZ = cr->myPos.z;
        ++frames;
    }
    EXPECT_LT(frames, 100);
    // Exact equality: landing puts the critter on the ground height itself, with no small
    // remainder above or below it.
    EXPECT_EQ(cr->myPos.z, low);
    EXPECT_EQ(cr->velocity.z, fixedZero);  // landing ends the fall
}

// The expected heights show the order within a frame: the critter moves by its old speed and
// gravity acts afterwards. From rest at 3 tiles it is still at 3 after one frame, although its
// speed is already -10. In the ceiling case 400 x 25 / 5000 adds 2 tiles, so 5.9 would become 7.9;
// it is held at 6, the speed drops to 0, and gravity then makes it -10.
TEST_F(MovementTest, GravityGroundAndCeilingOfOneFrame) {
    struct Case {
        const char* name;
        Fixed height;  // above the ground, tiles
        Fixed vz;
        Fixed gravity;
        Fixed expectVz;
        Fixed expectHeight;
    };
    // dt 25: a free fall loses 0.4 x 25 = 10 of vertical speed per frame, times gravity below 1.
    const std::vector<Case> cases = {
        {"falls at full gravity", 3_fx, fixedZero, fixedOne, -10_fx, 3_fx},
        {"half gravity", 3_fx, fixedZero, 0.5_fx, -5_fx, 3_fx},
        {"gravity above 1 counts as 1", 3_fx, fixedZero, 2_fx, -10_fx, 3_fx},
        {"on the ground a downward speed stops", fixedZero, -10_fx, fixedOne, fixedZero, fixedZero},
        {"capped 6 above the ground, upward speed stops, then gravity", 5.9_fx, 400_fx, fixedOne, -10_fx, 6_fx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Critter* cr = spawnAt(makeDef(), 10.5_fx, 10.5_fx);
        const Fixed ground = getGroundHeight(world.world(), nullptr, cr->myPos.x, cr->myPos.y);
        // Set on the critter itself, since the definition from makeDef has a gravityoverride of 1
        // in every case.
        cr->gravity = c.gravity;
        setCritterPosition(cr, {cr->myPos.x, cr->myPos.y, ground + c.height});
        cr->velocity = {fixedZero, fixedZero, c.vz};
        moveCritter(cr, kFrame);
        EXPECT_NEAR(toDouble(cr->velocity.z), toDouble(c.expectVz), 0.001);
        EXPECT_NEAR(toDouble(cr->myPos.z - ground), toDouble(c.expectHeight), 0.01);
        removeAllCritters();
    }
}

// The large values are the point: 30000 x 75 is far beyond what a Fixed holds, and a friction
// factor above 1 would turn the velocity round. x starts positive and may only shrink towards 0,
// while y starts negative and is checked for its sign alone.
TEST_F(MovementTest, FrictionFromADefinitionNeverMakesAVelocityGrowOrFlip) {
    for (const Fixed friction : {0.1_fx, 0.5_fx, 0.66_fx, 1_fx, 5_fx, 100_fx, 30000_fx}) {
        SCOPED_TRACE(toDouble(friction));
        Critter* cr = spawnAt(makeDef([&](CritterDef& d) { d.friction = friction; }), 100.5_fx, 100.5_fx);
        cr->velocity = {30_fx, -20_fx, fixedZero};
        Fixed lastX = cr->velocity.x;
        for (int frame = 0; frame < 40; ++frame) {
            moveCritter(cr, 75_fx);  // the longest frame
            EXPECT_GE(cr->velocity.x, fixedZero);
            EXPECT_LE(cr->velocity.x, lastX);
            EXPECT_LE(cr->velocity.y, fixedZero);
            lastX = cr->velocity.x;
        }
        removeAllCritters();
    }
}

// A first bounce of 30 x 3 would give 90, and the limit holds it at 35. That matters for the walls
// too: at 35 the longest frame moves 35 x 75 / 5000 = 0.525 tiles, less than the thickness of a
// wall, whereas 90 would move 1.35 and could step right over it.
TEST_F(MovementTest, ElasticityAboveOneNeverTakesABounceBeyondTheImpulseLimit) {
    for (int i = 1; i < 30; ++i) {
        setWall(world, 12, i);
        setWall(world, 8, i);
    }
    Critter* cr = spawnAt(makeDef([](CritterDef& d) { d.elasticity = 3_fx; }), 10.5_fx, 10.5_fx);
    cr->velocity = {30_fx, fixedZero, fixedZero};
    for (int frame = 0; frame < 200; ++frame) {
        moveCritter(cr, 75_fx);
        EXPECT_LE(fixedAbs(cr->velocity.x), 35_fx);
        EXPECT_GT(cr->myPos.x, 7_fx);
        EXPECT_LT(cr->myPos.x, 11_fx);
    }
}

// Both components have to be small before either is zeroed, so a slow drift on one axis does not
// come to rest while the other still moves. The pair (0.03, 0.01) keeps moving although its y is
// tiny. The size counts and not the sign, or -0.5 would pass as small.
TEST_F(MovementTest, SmallVelocitiesComeToRestOnlyTogether) {
    struct Case {
        Fixed vx, vy;
        bool rests;
    };
    const std::vector<Case> cases = {{0.024_fx, -0.02_fx, true}, {0.03_fx, 0.01_fx, false}, {fixedZero, -0.5_fx, false}};
    for (const Case& c : cases) {
        Critter* cr = spawnAt(makeDef([](CritterDef& d) { d.friction = 0.1_fx; }), 100.5_fx, 100.5_fx);
        cr->velocity = {c.vx, c.vy, fixedZero};
        moveCritter(cr, fixedOne);
        EXPECT_EQ(cr->velocity.x == fixedZero && cr->velocity.y == fixedZero, c.rests);
        removeAllCritters();
    }
}

// Only x and y are scaled, and the clamp applies to the sum: 30 + 20 x 0.85 = 47 becomes 35. For a
// busy critter the z part decides whether the push counts: with z at 0 all of it is dropped, with
// z at 2 the sideways part applies as well. The other two flags refuse everything, upward pushes
// included.
TEST_F(MovementTest, Impulses) {
    struct Case {
        const char* name;
        std::function<void(Critter&)> setup;
        Vec3 impulse;
        Vec3 expect;
    };
    const std::vector<Case> cases = {
        {"scaled by 0.85 on x and y", [](Critter&) {}, {10_fx, -10_fx, 3_fx}, {8.5_fx, -8.5_fx, 3_fx}},
        {"clamped to 35", [](Critter& c) { c.velocity = {30_fx, -30_fx, fixedZero}; }, {20_fx, -20_fx, fixedZero},
         {35_fx, -35_fx, fixedZero}},
        {"busy: no sideways impulse", [](Critter& c) { c.bBusy = 1; }, {10_fx, 10_fx, fixedZero}, {}},
        {"busy: an upward impulse applies whole", [](Critter& c) { c.bBusy = 1; }, {10_fx, 10_fx, 2_fx},
         {8.5_fx, 8.5_fx, 2_fx}},
        {"ignores force", [](Critter& c) { c.bIgnoresForce = 1; }, {10_fx, 10_fx, 2_fx}, {}},
        {"non-moveable", [](Critter& c) { c.bNonMoveable = 1; }, {10_fx, 10_fx, 2_fx}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Critter* cr = spawnAt(makeDef(), 100.5_fx, 100.5_fx);
        c.setup(*cr);
        addImpulse(cr, c.impulse.x, c.impulse.y, c.impulse.z);
        EXPECT_NEAR(toDouble(cr->velocity.x), toDouble(c.expect.x), 0.001);
        EXPECT_NEAR(toDouble(cr->velocity.y), toDouble(c.expect.y), 0.001);
        EXPECT_EQ(cr->velocity.z, c.expect.z);
        removeAllCritters();
    }
}

// The steering input is 5 long, yet the speed is 3 in every direction, which is 3 x the movespeed
// of 1. One frame then moves 3 x 25 / 5000 = 0.015 tiles.
TEST_F(MovementTest, SteeringInEachCompassDirectionFacesAndMovesThatWay) {
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const double angle = k * M_PI / 4;
        const Fixed dx = fixedFromDouble(std::cos(angle)), dy = fixedFromDouble(std::sin(angle));
        Critter* cr = spawnAt(makeDef(), 100.5_fx, 100.5_fx);
        steerCritter(cr, fixedMulInt(dx, 5), fixedMulInt(dy, 5));  // a direction, not a speed
        EXPECT_NEAR(toDouble(cr->steerVelocity.x), 3 * std::cos(angle), 0.01);
        EXPECT_NEAR(toDouble(cr->steerVelocity.y), 3 * std::sin(angle), 0.01);
        // A heading h points along (cos(h + 3 pi/4), sin(h + 3 pi/4)).
        const double h = toDouble(cr->facing) + 3 * M_PI / 4;
        // Compared through cosine and sine because two headings a whole turn apart mean the same
        // direction but differ as numbers.
        EXPECT_NEAR(std::cos(h), std::cos(angle), 0.01);
        EXPECT_NEAR(std::sin(h), std::sin(angle), 0.01);
        const Vec3 before = cr->myPos;
        moveCritter(cr, kFrame);
        const double mx = toDouble(cr->myPos.x - before.x), my = toDouble(cr->myPos.y - before.y);
        EXPECT_NEAR(mx, 0.015 * std::cos(angle), 0.001);
        EXPECT_NEAR(my, 0.015 * std::sin(angle), 0.001);
        removeAllCritters();
    }
}

// The return value is 1 even when a stance makes the critter ignore the request, so a caller
// cannot tell from it whether the steering took effect.
TEST_F(MovementTest, SteeringStopsAndStanceIgnoresIt) {
    Critter* cr = spawnAt(makeDef(), 100.5_fx, 100.5_fx);
    EXPECT_EQ(steerCritter(cr, fixedOne, fixedZero), 1);
    EXPECT_NE(cr->steerVelocity.x, fixedZero);
    steerCritter(cr, fixedZero, fixedZero);
    EXPECT_EQ(cr->steerVelocity, Vec3{});
    cr->bStance = 1;
    EXPECT_EQ(steerCritter(cr, fixedOne, fixedZero), 1);
    EXPECT_EQ(cr->steerVelocity, Vec3{});
}

// At distance 0.5 the factor is 0.25 / 0.5 = 0.5 and the speed 1.5; at 1 it is exactly 2 and the
// speed 6. At 200 the squared distance of 40000 no longer fits a Fixed, so this case also checks
// that the cap holds where a wrapped value would give a wrong speed.
TEST_F(MovementTest, CompanionSlowsNearItsOwnerAndNeverSpeedsPastTwiceFarAway) {
    struct Case {
        Fixed ownerDistance;
        double expectSpeed;  // moveSpeed 1 x 3 x min(2, d2 / (0.5 r^2)), r = 1
    };
    const std::vector<Case> cases = {{0.5_fx, 1.5}, {fixedOne, 6.0}, {200_fx, 6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(toDouble(c.ownerDistance));
        Critter* owner = spawnAt(makeDef(), 20.5_fx, 20.5_fx);
        Critter* cr = spawnAt(makeDef(), 20.5_fx + c.ownerDistance, 20.5_fx);
        cr->owner = owner;
        steerCritter(cr, fixedOne, fixedZero);
        EXPECT_NEAR(toDouble(cr->steerVelocity.x), c.expectSpeed, 0.01);
        removeAllCritters();
    }
}

// A gap smaller than the step ends exactly on the target, so the critter does not swing back and
// forth around it. From 3 to -3 the short way is about 0.28 through pi, so 3.15 wraps to about
// -3.13. A heading of 13 first loses two whole turns, leaving 0.43, and then steps down to 0.28.
TEST_F(MovementTest, TurningStepsByTheTurnRateTheShortWayRound) {
    struct Case {
        const char* name;
        Fixed heading, facing;
        double expect;
    };
    // turn rate 1.0, dt 25: at most 0.15 radian per call.
    const std::vector<Case> cases = {
        {"one step toward", fixedZero, fixedOne, 0.15},
        {"reaches a close target", fixedZero, 0.1_fx, 0.1},
        {"the short way across pi", 3_fx, -3_fx, 3.0 + 0.15 - 2 * M_PI},
        {"whole turns first", 13_fx, fixedZero, 13.0 - 4 * M_PI - 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Critter* cr = spawnAt(makeDef([](CritterDef& d) { d.rate_of_turning = fixedOne; }), 100.5_fx, 100.5_fx);
        cr->lowerLayer.heading = c.heading;
        cr->facing = c.facing;
        turnCritter(cr, kFrame);
        EXPECT_NEAR(toDouble(cr->lowerLayer.heading), c.expect, 0.01);
        removeAllCritters();
    }
}

// Positions map to tiles by floor + 1, so 10.2 lies on tile 11 and 11.1 on tile 12. A trigger
// fires when the tile changes, not on every call.
TEST_F(MovementTest, PositionSetterFiresTheKindOfEachNewTileAndKeepsInsideTheMap) {
    world.tile(11, 11).triggerId = 700;  // under (10.x, 10.x)
    world.tile(12, 11).triggerId = 701;  // under (11.x, 10.x)
    Critter* cr = spawnAt(makeDef(), 10.2_fx, 10.2_fx);
    // An ASSERT, since the lines below index the list and must not run when it is empty.
    ASSERT_EQ(gFired.size(), 1u);  // placement entered tile (11, 11)
    EXPECT_EQ(gFired[0].x, 11);
    EXPECT_EQ(gFired[0].y, 11);
    EXPECT_EQ(gFired[0].critter, cr);
    EXPECT_EQ(gFired[0].event, 1);
    gFired.clear();

    setCritterPositionXY(cr, 10.8_fx, 10.9_fx);  // same tile: nothing
    EXPECT_TRUE(gFired.empty());
    setCritterPositionXY(cr, 11.1_fx, 10.9_fx);
    ASSERT_EQ(gFired.size(), 1u);
    EXPECT_EQ(gFired[0].x, 12);
    EXPECT_EQ(gFired[0].y, 11);
    EXPECT_EQ(cr->myPos.x, 11.1_fx);  // exactly where it was asked to go
    EXPECT_EQ(cr->debugPos.x, cr->myPos.x);
    EXPECT_EQ(cr->bucketX, 5);

    struct Case {
        Fixed x, y;
        Fixed expectX, expectY;
    };
    // One bad coordinate is enough to send both to 128, the middle of the map: x = 0 with a valid
    // y of 10 ends at (128, 128). 255.5 is still inside, but its tile would be 256, one past the
    // last, so no tile may be looked up there.
    const std::vector<Case> outside = {
        {fixedZero, 10_fx, 128_fx, 128_fx},
        {256_fx, 10_fx, 128_fx, 128_fx},
        {10_fx, -3_fx, 128_fx, 128_fx},
        {255.5_fx, 255.5_fx, 255.5_fx, 255.5_fx},  // the last column stays, and fires nothing past the grid
    };
    for (const Case& c : outside) {
        gFired.clear();
        setCritterPositionXY(cr, c.x, c.y);
        EXPECT_EQ(cr->myPos.x, c.expectX);
        EXPECT_EQ(cr->myPos.y, c.expectY);
        // The bucket must follow the corrected position and not the requested one, or the critter
        // would be filed where it does not stand.
        EXPECT_EQ(cr->bucketX, critterMapBucketOf(c.expectX));
        EXPECT_TRUE(gFired.empty());
    }
    checkCritterStore();
}

// The key stands on tile (11, 11) with walls two tiles deep on every side. The ASSERT proves that
// it really is stuck, so the hand-over cannot pass for another reason. Both ends of the link are
// checked, the key's carrier and the player's carriedItem.
TEST_F(MovementTest, StuckKeyGoesToThePlayer) {
    Critter* player = spawnAt(makeDef(), 50.5_fx, 50.5_fx);
    gPlayer = player;
    for (int x = 9; x <= 13; ++x)
        for (int y = 9; y <= 13; ++y) setWall(world, x, y);
    Critter* key = spawnAt(makeDef([](CritterDef& d) { d.auto_key = 1; }), 10.5_fx, 10.5_fx);
    ASSERT_TRUE(isStuckAt(key->myPos));
    moveCritter(key, kFrame);
    EXPECT_EQ(key->carrier, player);
    EXPECT_EQ(player->carriedItem, key);
}

// The push (60, 80) has length 100. Draw 30 turns by +1.5, draw 0 by -1.5 and draw 10 by -0.5. A
// mesh at 0.5 therefore refuses 2.0 and -1.0, both beyond pi/4 in size, and accepts 0.0 on the
// third draw. A billboard accepts 2.0 at once. The facing of 7 wraps to about 0.72, and draw 15
// adds no turn.
TEST_F(MovementTest, PushedPropsSpinByScriptedDrawsAndMeshPropsStayNearTheirFacing) {
    struct Case {
        const char* name;
        uint8_t indexCount;   // of the current lower animation; above 5 is a mesh
        Fixed facing;
        std::vector<int> draws;
        double expect;
    };
    // Push length 100: each draw d turns by (d mod 31 - 15) x 100 x 0.001 = (d mod 31 - 15) / 10.
    const std::vector<Case> cases = {
        {"a billboard takes the first draw", 4, 0.5_fx, {30}, 0.5 + 1.5},
        {"a mesh refuses turns away from its facing, takes the next", 6, 0.5_fx, {30, 0, 10}, 0.0},
        {"a mesh accepts anything below pi/4", 6, fixedZero, {20}, 0.5},
        {"a mesh's facing is wrapped into [-pi, pi] first", 6, 7_fx, {15}, 7 - 2 * M_PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Critter* prop = spawnAt(makeDef([](CritterDef& d) { d.ai_move = kAiNoMove; }), 100.5_fx, 100.5_fx);
        SpriteDef sprite;
        sprite.indexCount = c.indexCount;
        prop->lowerAnim = &sprite;
        prop->facing = c.facing;
        setGameRandScript(c.draws);
        spinPushedProp(prop, {60_fx, 80_fx, fixedZero});
        EXPECT_NEAR(toDouble(prop->facing), c.expect, 0.02);
        clearGameRandScript();
        // The sprite is a local of this loop, so the critter must let go of it before it goes out
        // of scope and before the critter is removed.
        prop->lowerAnim = nullptr;
        removeAllCritters();
    }
    // Only props that do not move by themselves spin.
    Critter* walker = spawnAt(makeDef(), 100.5_fx, 100.5_fx);
    // No script is installed here and the facing must stay exactly as set, so the walker has to be
    // turned down before any spin is applied.
    walker->facing = 0.5_fx;
    spinPushedProp(walker, {60_fx, 80_fx, fixedZero});
    EXPECT_EQ(walker->facing, 0.5_fx);
}

TEST_F(MovementTest, SteeringShapes) {
    // The player stands 5 tiles to the east and aims west; each critter steers east (+x).
    struct Case {
        const char* name;
        std::function<void(CritterDef&, Critter&)> setup;
        double expectAngle;  // of the travel direction, degrees from +x
    };
    const std::vector<Case> cases = {
        {"a slow turner goes as steered", [](CritterDef&, Critter&) {}, 0},
        {"a smooth turner goes where its body points",
         [](CritterDef& d, Critter& c) {
             d.smooth_turning = 1;
             c.bSmoothTurning = 1;
             c.lowerLayer.heading = fixedFromDouble(-M_PI / 4);  // body toward +y
         },
         90},
        // Beyond moveWhenFar x sqrt 2 the offset is pi/2 - 0.6, on the side of the player's aim.
        {"a circle strafer far from the player closes in sideways",
         [](CritterDef& d, Critter& c) {
             d.rate_of_turning = 4_fx;
             d.moveWhenClose = 1_fx;
             d.moveWhenFar = 2_fx;
             c.moveAi = 22;
             c.lowerLayer.heading = fixedFromDouble(-M_PI / 4);  // ahead of the player's aim
         },
         90 - 0.6 * 180 / M_PI},
        {"a weaver from an even home swings left",
         [](CritterDef& d, Critter& c) {
             d.weave_amp = 0.5_fx;
             d.smooth_turning = 1;
             c.bSmoothTurning = 1;
             c.homeX = 10_fx;
             c.lowerLayer.heading = fixedFromDouble(-3 * M_PI / 4);  // body toward +x
         },
         45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gPlayer = spawnAt(makeDef(), 105.5_fx, 100.5_fx);
        // An aim is measured from +x, so about pi points west, back at the critter. The circle
        // strafer's case depends on it, because the side it swings to follows from this aim.
        gPlayer->aim = 3.14_fx;
        CritterDef* def = makeDef();
        Critter* cr = spawnAt(def, 100.5_fx, 100.5_fx);
        // Runs after placement and before steering, because it changes the live critter as well as
        // its definition. With a heading h pointing along h + 3 pi/4, -pi/4 makes the body face 90
        // degrees and -3 pi/4 makes it face 0. The strafer is 5 tiles away, beyond 2 x 1.41 =
        // 2.83, so it takes the far offset and travels at about 55.6 degrees.
        c.setup(*def, *cr);
        steerCritter(cr, fixedOne, fixedZero);
        cr->turnRate = fixedZero;
        const Vec3 before = cr->myPos;
        moveCritter(cr, kFrame);
        // The angle comes from the distance actually moved, so it covers steering and moving
        // together. A step of 0.015 tiles is about 983 raw units, enough for rounding to stay well
        // within the 1.5 degrees allowed.
        const double angle = std::atan2(toDouble(cr->myPos.y - before.y), toDouble(cr->myPos.x - before.x)) * 180 / M_PI;
        EXPECT_NEAR(angle, c.expectAngle, 1.5);
        EXPECT_NEAR(toDouble(lengthOfSteer(*cr)), 3.0, 0.02);  // shaping keeps the speed
        gPlayer = nullptr;
        removeAllCritters();
    }
}

TEST_F(MovementTest, SquaredDistancesAcrossTheMapDoNotWrap) {
    EXPECT_EQ(squaredDistanceXY({0.5_fx, 0.5_fx, fixedZero}, {2.5_fx, 0.5_fx, fixedZero}), 4_fx);
    // 256^2 does not fit a Fixed: the answer saturates instead of wrapping to a small number.
    const Fixed far = squaredDistanceXY({0.5_fx, 0.5_fx, fixedZero}, {255.5_fx, 255.5_fx, fixedZero});
    // The true value is 2 x 255 x 255 = 130050, while a Fixed ends just below 32768. Saturating
    // keeps comparisons right: a far critter still counts as far.
    EXPECT_EQ(far.raw, INT32_MAX);
}

// Door tile 21 covers x from 20 to 21, so 21.5 leaves it on the far side and 19.5 returns towards
// the lock at 15. Stepping onto the door changes nothing; the decision falls when the player
// leaves it. The last case makes the same move as the second, and only the extra wall at (22, 10)
// turns it into a way out.
TEST_F(MovementTest, PlayerWalkingOutThroughADoorShutsTheDoors) {
    // A door tile (21, 10) in a wall that runs along y (walls above and below it); the lock was
    // opened from inside the room at x < 20.
    auto build = [](TestWorld& w, bool wallsAlongXToo) {
        for (int y = 5; y < 16; ++y) setWall(w, 21, y);
        w.tile(21, 10).wallHeight = 0;
        w.tile(21, 10).triggerId = 990;
        if (wallsAlongXToo) setWall(w, 22, 10);
    };
    struct Case {
        const char* name;
        bool wallsOnBothAxes;
        Fixed leaveToX;  // from the door tile, to this x (tile = floor + 1)
        bool shuts;
    };
    const std::vector<Case> cases = {
        {"out, away from the lock", false, 21.5_fx, true},
        {"back in, toward the lock", false, 19.5_fx, false},
        {"walls on both axes count as out", true, 19.5_fx, true},
    };
    // Replaces the recorder, since the door tile carries a trigger whose firing is of no interest
    // here.
    gFireTriggerAtHook = [](int, int, Critter*, int) {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        build(w, c.wallsOnBothAxes);
        // The walk through a door spans two position changes and is remembered between them, so
        // each case has to start without the memory of the previous one.
        resetDoorWalkState();
        gLastUnlockPos = {15_fx, 9.5_fx, fixedZero};
        gDoorsShut = 0;
        gPlayer = spawnAt(makeDef(), 18.5_fx, 9.5_fx);
        setCritterPositionXY(gPlayer, 20.5_fx, 9.5_fx);  // onto the door tile
        EXPECT_EQ(gDoorsShut, 0u);
        setCritterPositionXY(gPlayer, c.leaveToX, 9.5_fx);
        EXPECT_EQ(gDoorsShut, c.shuts ? 1u : 0u);
        gPlayer = nullptr;
        removeAllCritters();
        // Drops whatever this case has queued, so that no timed event carries over into the next
        // one.
        clearTimedEvents();
    }
}

// The callback is first due after 1 ms, so a tick of 2 runs it once and gives 0.1. Each later tick
// of 101 ms just exceeds the 100 ms period and allows one more step. Nine more are needed and
// twelve are run, which shows that the value stays at its end.
TEST_F(MovementTest, ShutDoorsRiseAgainInTenthsEveryHundredMilliseconds) {
    gDoorsShut = 1;
    gDoorOpenFactor = fixedZero;
    gWorldRebuildRequest = 0;
    scheduleCallback(stepDoorOpenFactor, nullptr, 0, 0, 1);
    tickTimedEvents(2);
    EXPECT_NEAR(toDouble(gDoorOpenFactor), 0.1, 0.001);
    EXPECT_EQ(gWorldRebuildRequest, 1);  // the floor under the doors is drawn again
    for (int i = 0; i < 12; ++i) tickTimedEvents(101);
    // Exact equality, although a tenth has no exact Fixed value and ten rounded tenths do not add
    // up to 1. The last step has to land on the end value itself.
    EXPECT_EQ(gDoorOpenFactor, fixedOne);
    EXPECT_EQ(gTimedEvents, nullptr);  // the fade has ended

    // Unlocked: they sink back to 0 and ask for a rebuild at the end.
    gDoorsShut = 0;
    // Cleared again so that the request checked at the end can only come from the doors sinking,
    // not from their rise.
    gWorldRebuildRequest = 0;
    scheduleCallback(stepDoorOpenFactor, nullptr, 0, 0, 1);
    for (int i = 0; i < 12; ++i) tickTimedEvents(101);
    EXPECT_EQ(gDoorOpenFactor, fixedZero);
    EXPECT_EQ(gWorldRebuildRequest, 1);
    EXPECT_EQ(gTimedEvents, nullptr);
}

}  // namespace
