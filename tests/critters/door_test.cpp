// Doors and force fields on a flat world, decision by decision through the AI tick: a hinged door
// at the centre of tile (11, 11) swinging away from the player and blocking the cell its sprite
// covers while shut; lock states 0, 1 and 2 and the lock cell; sliding doors; force fields. Sounds go
// through the game's sound layer to a recording kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "critters/doors.h"
#include "tests/critters/combat_fixture.h"
#include "world/map_tile.h"

namespace {

// Wide enough for fixed-point rounding, yet far below the smallest turn tested, a rattle of about
// 0.14 radians, so a rattling door cannot pass for a shut one.
constexpr float kTol = 0.01f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr const char* kSwing = "data/Sounds/SoundEffects/swinging_door";
constexpr const char* kHum = "data/Sounds/SoundEffects/forceshield";

Fixed fx(float v) { return fixedFromFloat(v); }

struct Point {
    float x, y;
};

// How the door's sprite lies: defaultrot 0 or not picks the axis, the signs of centerx / centery
// the blocked neighbour, the sign of pivotx the hinge or slide side.
struct Geometry {
    float defaultrot, centerx, centery, pivotx;
};

constexpr Point kDoorAt = {10.5f, 10.5f};  // spawn tile (11, 11)
// Each axis is 9.5 from the door, a squared distance of 180.5, so the player is clearly away.
constexpr Point kFar = {20, 20};
constexpr Point kBelow = {10.5f, 11.5f};   // +y of the door, squared distance 1
constexpr Point kAbove = {10.5f, 9.5f};

// The table-driven tests call TearDown and SetUp by hand between cases, so that cells, critters
// and sound counts from one case do not reach the next. Anything a case changes outside the
// fixture, such as the last unlock position, must be put back by the test itself.
class DoorTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        gCameraFocus = {fx(kDoorAt.x), fx(kDoorAt.y), fixedZero};  // both doors and fields in earshot
    }

public:
    // The definition is filled in completely before spawnAt, so the door is spawned with its
    // sprite geometry and its immovable flag already in place. The one sprite serves both as the
    // "default" animation and as the main sprite.
    Critter* makeDoor(AiId ai, const Geometry& g, Point at = kDoorAt) {
        CritterDef* def = makeDef(ai);
        def->isdoor = 1;
        def->isnonmoveable = 1;
        SpriteDef* sprite = addAnimation(def, "default");
        sprite->defaultrot = fx(g.defaultrot);
        sprite->centerx = fx(g.centerx);
        sprite->centery = fx(g.centery);
        sprite->pivotx = fx(g.pivotx);
        def->mainSprite = sprite;
        return spawnAt(def, fx(at.x), fx(at.y));
    }
    // The player is put in place at once instead of walking, so the very next decision sees the
    // new distance and side.
    void movePlayer(Point p) { setCritterPositionXY(gPlayer, fx(p.x), fx(p.y)); }
    // Two variants take turns, so the one-second guard never hides a swing.
    int swingSounds() const { return plays(kSwing); }
};

// One decision of the door and the state expected after it. `facing` is the absolute angle, with 0
// for shut, and `before` may be empty; when set, it runs ahead of the player's move.
struct HingeStep {
    Point player;
    float facing;
    bool open;  // ethereal, movable, its cell free, aiState 2
    int doorState;
    std::function<void()> before;
};

// `doorState` is the lock state the door starts with: 0 normal, 1 locked, 2 released. `arrange`
// may be null and runs before the door is spawned; `swingSounds` is the total over all steps.
struct HingeCase {
    std::string name;
    Geometry geometry;
    int doorState;
    std::function<void(DoorTest&)> arrange;
    int blockedX, blockedY;  // the cell shut doors block, or -1
    std::vector<HingeStep> steps;
    int swingSounds;
};

const Geometry kAlongX = {0, 0.5f, 0, 0.3f};  // blocks (12, 11); swings by the player's y

TEST_F(DoorTest, HingedDoorOpensAwayFromThePlayerAndShutsBehind) {
    const float q = kQuarterTurn;
    // A locked door gives by 9 percent of a quarter turn, 0.09 * 1.5708 = 0.141 radians, and
    // counts as shut while it does.
    const float rattle = 0.09f * kQuarterTurn;
    // The sign of the turn depends on the player's side and on the hinge. With a positive pivotx,
    // a player at +y gives +q and one at -y gives -q; a negative pivotx turns +q into -q. Only an
    // opening is heard, so the first case, with two openings and two later shuttings, expects 2
    // sounds. A released door already stands open in silence, and the player's passing puts its
    // state back from 2 to 0.
    const std::vector<HingeCase> cases = {
        {"approach opens away with a sound; leaving shuts and blocks the cell again", kAlongX, 0, nullptr, 12, 11,
         {{kFar, 0, false, 0},
          {kBelow, q, true, 0},
          {kBelow, q, true, 0},
          {kFar, 0, false, 0},
          {kAbove, -q, true, 0},
          {kFar, 0, false, 0}},
         2},
        {"a door lying along y swings by the player's x", {1.0f, -0.5f, 0, 0.3f}, 0, nullptr, 10, 11,
         {{{11.5f, 10.5f}, -q, true, 0}, {kFar, 0, false, 0}, {{9.5f, 10.5f}, q, true, 0}}, 2},
        {"centery picks the cell above or below", {0, 0, -0.5f, -0.3f}, 0, nullptr, 11, 10,
         {{kFar, 0, false, 0}, {kBelow, -q, true, 0}, {kFar, 0, false, 0}}, 1},
        {"a sprite centred on the door blocks no cell", {0, 0, 0, 0.3f}, 0, nullptr, -1, -1,
         {{kFar, 0, false, 0}, {kBelow, q, true, 0}, {kFar, 0, false, 0}}, 1},
        {"a door without a hinge side opens without turning", {0, 0.5f, 0, 0}, 0, nullptr, 12, 11,
         {{kBelow, 0, true, 0}, {kFar, 0, false, 0}}, 1},
        {"a locked door rattles once, shuts at the next push, then stays still; a new visit rattles again",
         kAlongX, 1, nullptr, 12, 11,
         {{kFar, 0, false, 1},
          {kBelow, rattle, false, 1},
          {kBelow, 0, false, 1},
          {kBelow, 0, false, 1},
          {kFar, 0, false, 1},
          {kAbove, -rattle, false, 1}},
         0},
        {"a released door stands open, silent, until the player passes, then behaves as normal", kAlongX, 2,
         nullptr, 12, 11,
         {{kFar, q, true, 2},
          {kFar, q, true, 2},
          {kBelow, q, true, 0},
          {kFar, 0, false, 0},
          {kBelow, q, true, 0}},
         1},
        {"a lock cell keeps the door locked until a lock near it is opened", kAlongX, 0,
         [](DoorTest& t) { t.myWorld.tile(11, 11).triggerId = kKindHingeDoorLock; }, 12, 11,
         {{kFar, 0, false, 1},
          {kBelow, rattle, false, 1},
          // A lock opened 5 tiles along x and 1 along y from the door releases it.
          {kBelow, q, true, 0,
           [] { gLastUnlockPos = {fx(kDoorAt.x + 5.0f), fx(kDoorAt.y + 1.0f), fixedZero}; }},
          {kFar, 0, false, 0}},
         1},
    };
    for (const HingeCase& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        // The position is kept in a global, so it is moved far off the map; otherwise a lock
        // opened in an earlier case could release this door.
        gLastUnlockPos = {-99_fx, -99_fx, -99_fx};
        // The knock count is shared by all doors and decides whether a push rattles, so a leftover
        // value would shift the rattle to another step.
        gDoorKnockCount = 0;
        if (k.arrange) k.arrange(*this);
        makePlayer(fx(kFar.x), fx(kFar.y));
        Critter* door = makeDoor(29, k.geometry);
        door->doorState = k.doorState;
        for (size_t i = 0; i < k.steps.size(); ++i) {
            const HingeStep& step = k.steps[i];
            SCOPED_TRACE("decision " + std::to_string(i + 1));
            if (step.before) step.before();
            movePlayer(step.player);
            decide(door);
            EXPECT_NEAR(toFloat(door->facing), step.facing, kTol);
            EXPECT_EQ(door->bEthereal, step.open ? 1 : 0);
            EXPECT_EQ(door->bNonMoveable, step.open ? 0 : 1);
            // The state slot is indexed by the AI's own id, 29. A hinged door uses 2 for open and
            // 1 for shut, and a rattling door stays at 1.
            EXPECT_EQ(door->aiState[29], step.open ? 2 : 1);
            EXPECT_EQ(door->doorState, step.doorState);
            if (k.blockedX >= 0) {
                const MapTile& cell = myWorld.tile(k.blockedX, k.blockedY);
                // Shutting writes the block-all kind with group 255 into the cell, and opening
                // clears both. If either stayed behind, the doorway would remain marked after the
                // door had opened.
                EXPECT_EQ(cell.triggerId, step.open ? 0 : kKindBlockAll);
                EXPECT_EQ(cell.triggerGroup, step.open ? 0 : 255);
            } else {
                // With no cell to block, all four neighbours must stay untouched, not just the one
                // a wrong sign would pick.
                for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                    EXPECT_EQ(myWorld.tile(11 + dx, 11 + dy).triggerId, 0);
            }
        }
        EXPECT_EQ(swingSounds(), k.swingSounds);
    }
}

// The box is long and narrow and may lie along either axis: one offset below 5.3 and the other
// below 1.3. So (5.29, 1.29) releases the door, while (5.29, 1.31) does not. Neither does (2, 2),
// although it is nearer, because both its offsets exceed 1.3.
TEST_F(DoorTest, LockCellReleasesOnlyForALockWithinItsBox) {
    struct Case {
        float ax, ay;  // the opened lock's offset from the door
        bool released;
    };
    const std::vector<Case> cases = {
        {5.29f, 1.29f, true}, {-5.29f, -1.29f, true}, {1.29f, 5.29f, true},  {1.29f, -5.29f, true},
        {5.31f, 0, false},    {0, 5.31f, false},      {5.29f, 1.31f, false}, {2, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.ax) + ", " + std::to_string(k.ay));
        TearDown();
        SetUp();
        myWorld.tile(11, 11).triggerId = kKindHingeDoorLock;
        gLastUnlockPos = {fx(kDoorAt.x + k.ax), fx(kDoorAt.y + k.ay), fixedZero};
        makePlayer(fx(kFar.x), fx(kFar.y));
        Critter* door = makeDoor(29, kAlongX);
        decide(door);
        // Release also clears the lock cell. If it stayed, the cell would lock the door again at a
        // later decision.
        EXPECT_EQ(myWorld.tile(11, 11).triggerId, k.released ? 0 : kKindHingeDoorLock);
        EXPECT_EQ(door->doorState, k.released ? 2 : 1);
        EXPECT_EQ(door->bEthereal, k.released ? 1 : 0);  // released: held open while the player is away
    }
    // Puts the global back out of range for the tests that follow.
    gLastUnlockPos = {-99_fx, -99_fx, -99_fx};
}

// Two doors within the player's reach share one knock count. If each door's push counted by
// itself, the second door would already be at the next stage of rattle, shut, still, and the pair
// would fall out of step.
TEST_F(DoorTest, LockedDoorsPushedInTheSameRoundCountOnePush) {
    gDoorKnockCount = 0;
    makePlayer(fx(kBelow.x), fx(kBelow.y));
    Critter* a = makeDoor(29, kAlongX, kDoorAt);
    Critter* b = makeDoor(29, kAlongX, {11.5f, 10.5f});
    a->doorState = b->doorState = 1;
    const float rattle = 0.09f * kQuarterTurn;
    const float expected[3] = {rattle, 0, 0};  // rattle, shut, still
    for (const float facing : expected) {
        // The clock moves once per round and both doors then decide at the same time, which is
        // what makes their pushes one. Three rounds with two doors therefore count 3, not 6.
        gGameClock += kAiDecisionMs;
        runCritterAI(a, kAiDecisionMs);
        runCritterAI(b, kAiDecisionMs);
        EXPECT_NEAR(toFloat(a->facing), facing, kTol);
        EXPECT_NEAR(toFloat(b->facing), facing, kTol);
    }
    EXPECT_EQ(gDoorKnockCount, 3);
}

TEST_F(DoorTest, DoorsOnTheMapEdgeWriteNoCellOffTheGrid) {
    // Spawn tiles 0 and 256 have their blocked neighbours at -1 and 257: nothing is written
    // there, and the doors still open and shut.
    makePlayer(fx(kFar.x), fx(kFar.y));
    Critter* low = makeDoor(29, {0, -0.5f, 0, 0.3f}, {0.3f, 50.5f});
    Critter* high = makeDoor(29, {0, 0.5f, 0, 0.3f}, {255.7f, 60.5f});
    // The test means something only if the doors really sit on the outermost spawn tiles, so this
    // is checked before anything else.
    ASSERT_EQ(low->spawnTileX, 0);
    ASSERT_EQ(high->spawnTileX, 256);
    // A byte copy of an edge cell, so that a change to any field of it is noticed and not just one
    // to the trigger.
    const MapTile before = myWorld.tile(0, 50);
    for (Critter* door : {low, high}) {
        movePlayer(kFar);
        decide(door);
        EXPECT_EQ(door->bNonMoveable, 1);
        movePlayer({toFloat(door->myPos.x), toFloat(door->myPos.y) + 1});
        decide(door);
        EXPECT_EQ(door->bEthereal, 1);
    }
    EXPECT_EQ(std::memcmp(&before, &myWorld.tile(0, 50), sizeof before), 0);
    EXPECT_EQ(myWorld.tile(255, 60).triggerId, 0);
}

// `target` is where the door is told to slide, not where it stands: these steps run decisions and
// compare moveTarget.
struct SlideStep {
    Point player;
    bool open;
    Point target;
    int doorState;
};

TEST_F(DoorTest, SlidingDoorOpensOnlyWhileReleasedAndShutsBehindThePlayer) {
    struct Case {
        std::string name;
        Geometry geometry;
        int doorState;
        std::vector<SlideStep> steps;
    };
    const Point m = kDoorAt;  // the spawn cell's centre
    // The slide is 1.5 tiles from the cell centre toward the side of pivotx, here from 10.5 to 12.
    // Distances are compared squared: at 1.6 tiles, 2.56 is below 2.7 and the door stays open; at
    // 1.7, 2.89 is above and it shuts. The player's passing has set the state to 0 by then, so
    // coming back does not open it again.
    const std::vector<Case> cases = {
        {"released: opens with the player away, stays open as the player passes, shuts beyond sqrt 2.7",
         {0, 0, 0, 0.3f},
         2,
         {{kFar, true, {m.x + 1.5f, m.y}, 2},
          {kBelow, true, {m.x + 1.5f, m.y}, 0},
          {{m.x, m.y + 1.6f}, true, {m.x + 1.5f, m.y}, 0},  // 2.56: not near, not yet far
          {{m.x, m.y + 1.7f}, false, m, 0},                 // 2.89
          {kFar, false, m, 0},
          {kBelow, false, m, 0}}},
        {"along y toward a negative pivot", {1.0f, 0, 0, -0.3f}, 2, {{kFar, true, {m.x, m.y - 1.5f}, 2}}},
        {"no slide side: opens where it stands", {0, 0, 0, 0}, 2, {{kFar, true, m, 2}}},
        {"normal: the player's approach alone never opens it; shut, it holds its cell centre", {0, 0, 0, 0.3f}, 0,
         {{kFar, false, m, 0}, {kBelow, false, m, 0}}},
        {"locked: stays shut", {0, 0, 0, 0.3f}, 1, {{kBelow, false, m, 1}, {kFar, false, m, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        makePlayer(fx(kFar.x), fx(kFar.y));
        Critter* door = makeDoor(30, k.geometry);
        door->doorState = k.doorState;
        for (size_t i = 0; i < k.steps.size(); ++i) {
            const SlideStep& step = k.steps[i];
            SCOPED_TRACE("decision " + std::to_string(i + 1));
            movePlayer(step.player);
            decide(door);
            EXPECT_EQ(door->bEthereal, step.open ? 1 : 0);
            EXPECT_EQ(door->bNonMoveable, step.open ? 0 : 1);
            // Slot 30 uses 1 for open and 0 for shut, unlike the hinged door's 2 and 1.
            EXPECT_EQ(door->aiState[30], step.open ? 1 : 0);
            EXPECT_NEAR(toFloat(door->moveTarget.x), step.target.x, kTol);
            EXPECT_NEAR(toFloat(door->moveTarget.y), step.target.y, kTol);
            EXPECT_EQ(door->doorState, step.doorState);
        }
    }
}

// Fields 31, 32 and 33 need 1, 2 and 4 keys, and holding more is fine. The player stands far off
// in each case, so the keys alone decide.
TEST_F(DoorTest, ForceFieldGoesOnceThePlayerHoldsEnoughKeys) {
    struct Case {
        AiId field;
        int keys;
        bool dies;
    };
    const std::vector<Case> cases = {
        {31, 0, false}, {31, 1, true},  {32, 1, false}, {32, 2, true}, {32, 3, true},
        {33, 3, false}, {33, 4, true},  {31, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.field) + " with " + std::to_string(k.keys) + " keys");
        TearDown();
        SetUp();
        Critter* player = makePlayer(fx(kFar.x), fx(kFar.y));
        player->keysHeld = k.keys;
        Critter* field = spawnAt(makeDef(k.field), 12_fx, 12_fx);
        // Two decisions are run so that the hum tells when the field went: one that dies at the
        // first decision hums once, one that stays hums twice.
        decide(field, 2);
        EXPECT_EQ(field->bDying, k.dies ? 1 : 0);
        EXPECT_EQ(plays(kHum), k.dies ? 1 : 2);  // it hums at every decision until it goes
        EXPECT_EQ(player->keysHeld, k.keys);  // the keys are not taken
    }
}

}  // namespace
