// Where each movement behaviour sends its critter after a few decisions, on a flat world with the
// generator scripted. Decisions run through the AI tick, so each row also checks the routing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "critters/animation.h"
#include "critters/behaviour_maths.h"
#include "tests/critters/ai_fixture.h"

namespace {

// The bundle handed to a row's hooks. run() builds it before the player and the critter exist and
// fills in those two pointers ahead of arrange, so arrange, between and check may use all four.
// Hooks reach makeDef, spawnAt and addAnimation through fixture.
struct Scene {
    AiFixture* fixture;
    CritterDef* def;
    Critter* critter;
    Critter* player;
};

// A flat-world position in tiles. Rows compare in plain floats, and fx() converts them where the
// game wants Fixed.
struct Point {
    float x, y;
};

// One table row, filled by position, so a new field or a changed order here shifts the meaning of
// each row below. A nullptr hook is an empty std::function, which run() tests before calling. The
// hooks run in the order tune, arrange, between after each decision, then check.
struct BehaviourCase {
    std::string name;
    AiId moveAi;
    Point start;
    Point player;
    std::function<void(CritterDef&)> tune;        // definition values, before the critter is made
    std::function<void(Scene&)> arrange;          // after it is made: flags, script, other critters
    int decisions;
    // With walk false the critter stays where it is between decisions unless a hook moves it,
    // because run() calls only the AI and never steps the movement.
    bool walk;                                    // arrives at each target before the next decision
    // May be shorter than decisions: run() compares only as many decisions as there are entries,
    // and it does so before the walk and before between.
    std::vector<Point> targets;                   // moveTarget after each decision (none: not checked)
    std::function<void(Scene&, int)> between;     // after decision i (and the walk)
    std::function<void(Scene&)> check;
};

constexpr float kTolerance = 0.01f;

Fixed fx(float v) { return fixedFromFloat(v); }

// Compares x and y only. A row that cares about z, such as behaviour 14, has to check it itself.
void expectAt(const Vec3& p, Point want, const std::string& what) {
    EXPECT_NEAR(toFloat(p.x), want.x, kTolerance) << what;
    EXPECT_NEAR(toFloat(p.y), want.y, kTolerance) << what;
}

class MovementBehaviourTest : public AiFixture {
protected:
    // One decision: the tick's countdown is always due after a quarter of a second.
    void decide(Critter* c) { runCritterAI(c, kAiDecisionMs); }
    // Puts the critter straight onto its target without spending game time, so speed and steering
    // play no part in where it stands at the next decision.
    void arrive(Critter* c) { setCritterPositionXY(c, c->moveTarget.x, c->moveTarget.y); }

    // Plays one row against a world that is already set up. It leaves its critters and changed
    // globals behind, so the caller has to rebuild the fixture before the next row.
    void run(const BehaviourCase& k) {
        SCOPED_TRACE(k.name);
        CritterDef* def = makeDef(k.moveAi);
        // Tuning comes before spawnAt, so whatever spawning reads from the definition is already
        // the row's value.
        if (k.tune) k.tune(*def);
        Scene s{this, def, nullptr, nullptr};
        s.player = makePlayer(fx(k.player.x), fx(k.player.y));
        s.critter = spawnAt(def, fx(k.start.x), fx(k.start.y));
        if (k.arrange) k.arrange(s);
        for (int i = 0; i < k.decisions; ++i) {
            decide(s.critter);
            // The cast keeps the comparison signed, and the bound lets a row list fewer targets
            // than decisions, or none.
            if (i < static_cast<int>(k.targets.size()))
                expectAt(s.critter->moveTarget, k.targets[i], "target after decision " + std::to_string(i + 1));
            // Walking comes after the target check and before between, so between sees the critter
            // already standing on the target it has just chosen.
            if (k.walk) arrive(s.critter);
            if (k.between) k.between(s, i);
        }
        if (k.check) k.check(s);
    }
};

// Makes the lead exact: two times the steering velocity with no random part. A player at x 30
// steering at 1.5 gives 30 + 2 * 1.5 = 33. At 6 the lead of 12 exceeds the 10 tiles between them,
// and the expected target is the player's own spot, not a lead cut to 10.
void lead(CritterDef& d) {
    d.leadTargetConstant = 2_fx;
    d.leadTargetRandom = fixedZero;
}

// The wandering rows expect targets around this point, not around the critter, so they set it
// along with the random script.
void focusAt(float x, float y) { gCameraFocus = {fx(x), fx(y), fixedZero}; }

TEST_F(MovementBehaviourTest, EachBehaviourHeadsWhereItShould) {
    // About 2.93 tiles: the root of 2 * 2 * 2 is 2.83, plus 0.1. The teleport rows expect the
    // critter to land this far from the player along one axis.
    const float e = std::sqrt(8.0f) + 0.1f;  // a teleport's straight offset for moveWhenClose 2
    const std::vector<BehaviourCase> cases = {
        {"intercept heads for a standing player", 11, {20, 20}, {30, 20}, nullptr, nullptr, 1, false,
         {{30, 20}}, nullptr, nullptr},
        {"intercept leads a moving player", 11, {20, 20}, {30, 20}, lead,
         [](Scene& s) { s.player->steerVelocity = {1.5_fx, fixedZero, fixedZero}; }, 1, false, {{33, 20}}, nullptr,
         nullptr},
        {"intercept never leads farther than the player is away", 11, {20, 20}, {30, 20}, lead,
         [](Scene& s) { s.player->steerVelocity = {6_fx, fixedZero, fixedZero}; }, 1, false, {{30, 20}}, nullptr,
         nullptr},
        {"intercept of a critter that hurts critters hunts the nearest hostile", 11, {20, 20}, {30, 30},
         [](CritterDef& d) { d.damagenpc = 5; },
         [](Scene& s) {
             // Two hostiles share this definition. From (20, 20) one is 28.3 tiles off and the
             // other 4.1, so the target must be (24, 21), and the player at (30, 30) must be
             // passed over.
             CritterDef* hostile = s.fixture->makeDef(kAiNoMove);
             hostile->damagepc = 3;
             s.fixture->spawnAt(hostile, 40_fx, 40_fx);
             s.fixture->spawnAt(hostile, 24_fx, 21_fx);
         },
         1, false, {{24, 21}}, nullptr, nullptr},
        {"wander picks whole tiles around the camera, one decision in five", 17, {50, 50}, {20, 20}, nullptr,
         [](Scene&) {
             focusAt(50, 50);
             // The first 0 lets the decision pick, then one draw sets each axis as focus + 5 -
             // draw: 10 gives x 45 and 0 gives y 55. The remaining 1, 2, 3 and 4 are one draw each
             // for four decisions that keep the old target.
             setGameRandScript({0, 10, 0, 1, 2, 3, 4});
         },
         5, false, {{45, 55}, {45, 55}, {45, 55}, {45, 55}, {45, 55}}, nullptr, nullptr},
        {"fish wander the same way", 4, {50, 50}, {20, 20}, nullptr,
         [](Scene&) {
             focusAt(50, 50);
             // A first draw of 5 leads to a pick just as 0 does. Then 7 gives 50 + 5 - 7 = 48 and
             // 3 gives 50 + 5 - 3 = 52.
             setGameRandScript({5, 7, 3});
         },
         1, false, {{48, 52}}, nullptr, nullptr},
        {"wander stays near home", 17, {50, 50}, {20, 20}, nullptr,
         [](Scene&) {
             focusAt(50, 50);
             // Draws of 5 and 5 mean no offset, so the first target is (50, 50) itself.
             setGameRandScript({0, 5, 5});  // the first decision already picks a point
         },
         60, true, {}, [](Scene& s, int) {
             // Offsets run from -5 to 5 on each axis, so the limit is a square around home and a
             // corner target is still allowed.
             EXPECT_LE(std::fabs(toFloat(s.critter->moveTarget.x) - 50.0f), 5.0f);
             EXPECT_LE(std::fabs(toFloat(s.critter->moveTarget.y) - 50.0f), 5.0f);
         },
         nullptr},
        {"erratic near the player wanders", 12, {50, 50}, {51, 50}, nullptr,
         [](Scene&) {
             focusAt(50, 50);
             // The 3 is spent on the choice between wandering and intercepting. The other three
             // draws are the wander's own: 0 to pick, then 10 and 0 for (45, 55). The next row
             // draws 1 from the same place and intercepts.
             setGameRandScript({3, 0, 10, 0});
         },
         1, false, {{45, 55}}, nullptr, nullptr},
        {"erratic otherwise intercepts", 12, {50, 50}, {51, 50}, nullptr, [](Scene&) { setGameRandScript({1}); }, 1,
         false, {{51, 50}}, nullptr, nullptr},
        {"patrol alternates its two points", 13, {120.5f, 120.5f}, {10, 10}, nullptr, nullptr, 4, true,
         {{138, 138}, {120, 120}, {138, 138}, {120, 120}}, nullptr, nullptr},
        {"patrol first heads for its first point", 13, {100, 100}, {10, 10}, nullptr, nullptr, 1, false,
         {{120, 120}}, nullptr, nullptr},
        {"patrol intercepts a player within the root of senserange", 13, {120.5f, 120.5f}, {121.9f, 120.5f}, nullptr,
         nullptr, 1, false, {{121.9f, 120.5f}}, nullptr, nullptr},
        {"patrol compares senserange with the squared distance", 13, {120.5f, 120.5f}, {123, 120.5f}, nullptr,
         nullptr, 1, false, {{138, 138}}, nullptr, nullptr},
        {"patrol does not sense a player 181 tiles away", 13, {2, 100}, {183.02f, 100}, nullptr, nullptr, 1, false,
         {{120, 120}}, nullptr, nullptr},
        {"piston runs between its spawn point and runrange along x", 5, {40.2f, 40.4f}, {10, 10},
         [](CritterDef& d) { d.runrange = 3_fx; }, nullptr, 3, true, {{43, 40}, {40, 40}, {43, 40}}, nullptr,
         nullptr},
        {"piston stands on its spawn point at its first decision", 5, {40.2f, 40.4f}, {10, 10},
         [](CritterDef& d) { d.runrange = 3_fx; }, nullptr, 1, false, {{43, 40}}, nullptr,
         [](Scene& s) { expectAt(s.critter->myPos, {40, 40}, "position"); }},
        {"piston with a low default rotation runs the other way", 5, {40, 40}, {10, 10},
         [](CritterDef& d) { d.runrange = 3_fx; },
         [](Scene& s) {
             SpriteDef* body = s.fixture->addAnimation(s.def, "run");
             // A default rotation of zero turns the run around: the far end is 40 - 3 = 37 instead
             // of 43. The sprite also has to be set as the critter's lowerAnim, since adding it to
             // the definition does not by itself put it on this critter.
             body->defaultrot = fixedZero;
             s.critter->lowerAnim = body;
         },
         2, true, {{37, 40}, {40, 40}}, nullptr, nullptr},
        {"bumper launches on its 50th decision", 6, {60, 60}, {10, 10}, nullptr,
         [](Scene& s) { s.critter->facing = -kHeadingToDirection; }, 50, false, {},
         [](Scene& s, int i) {
             // i counts from 0, so 0 to 48 are the 49 waiting decisions. The launch at i 49 is
             // left to check.
             if (i < 49) {
                 EXPECT_EQ(s.critter->velocity, vec3Zero()) << "decision " << i + 1;
                 expectAt(s.critter->moveTarget, {60, 60}, "home");
             }
         },
         [](Scene& s) {
             EXPECT_NEAR(toFloat(s.critter->velocity.x), 35.0f, 0.01f);
             EXPECT_NEAR(toFloat(s.critter->velocity.y), 0.0f, 0.01f);
             // aiState slots follow the behaviour number, so slot 6 belongs to the bumper. It is
             // back at 0 after the launch, ready for another count.
             EXPECT_EQ(s.critter->aiState[6], 0);
         }},
        {"mana dust waits until the player comes near, then follows", 8, {50, 50}, {53, 50}, nullptr, nullptr, 3,
         false, {{50, 50}, {50, 50}, {51.5f, 50}},
         [](Scene& s, int i) {
             // Moves the player from 3 tiles away to 1.5. The second decision still keeps the
             // critter's own spot as target, and only the third one follows.
             if (i == 0) setCritterPositionXY(s.player, 51.5_fx, 50_fx);
         },
         nullptr},
        {"mana dust follows a casting player at once", 8, {50, 50}, {60, 50}, nullptr,
         [](Scene&) { gCasting = 1; }, 1, false, {{60, 50}}, nullptr, nullptr},
        {"stationary and tracking: takes the player as target but never steers", 9, {50, 50}, {55, 50},
         [](CritterDef& d) { d.isTrackingAvatar = 1; }, nullptr, 1, false, {{55, 50}}, nullptr,
         [](Scene& s) {
             // moveTarget is the player here, so the target alone does not prove that the critter
             // stands still. The steering and the speed have to be checked as well.
             EXPECT_EQ(s.critter->steerVelocity, vec3Zero());
             EXPECT_EQ(s.critter->moveSpeed, fixedZero);
         }},
        {"robbie slips aside harmless, then intercepts after four seconds", 10, {50, 50}, {40, 50},
         [](CritterDef& d) { d.ai_close_attack = 54; }, nullptr, 3, false, {{50, 53}, {50, 53}, {40, 50}},
         [](Scene& s, int i) {
             // The first decision sidesteps by 3 tiles in y, turns the critter ethereal and takes
             // away its close attack.
             if (i == 0) {
                 EXPECT_EQ(s.critter->bEthereal, 1);
                 EXPECT_EQ(s.critter->closeAttackAi, kAiNoAttack);
                 // decide() does not move the game clock, so the row sets it by hand to try both
                 // sides of the limit: at 3999 the sidestep still holds, at 4000 it is over.
                 gGameClock = 3999;
             }
             if (i == 1) gGameClock = 4000;
         },
         [](Scene& s) {
             EXPECT_EQ(s.critter->bEthereal, 0);
             // The attack taken away by the sidestep has to come back as the 54 that tune put into
             // the definition.
             EXPECT_EQ(s.critter->closeAttackAi, 54);
             EXPECT_EQ(s.critter->aiState[10], 2);
         }},
        {"behaviour 14 goes to the stored point", 14, {50, 50}, {10, 10}, nullptr,
         [](Scene& s) { s.critter->storedPoint = {60_fx, 61_fx, 5_fx}; }, 1, false, {{60, 61}}, nullptr,
         [](Scene& s) { EXPECT_EQ(s.critter->moveTarget.z, fixedZero); }},
        {"defend returns to its spawn point when strayed", 15, {40, 40}, {46, 40},
         [](CritterDef& d) { d.defendrange = 3_fx; }, [](Scene& s) { setCritterPositionXY(s.critter, 44_fx, 40_fx); },
         1, false, {{40, 40}}, nullptr, nullptr},
        {"defend intercepts a player within range", 15, {40, 40}, {41, 40},
         [](CritterDef& d) { d.defendrange = 3_fx; }, nullptr, 1, false, {{41, 40}}, nullptr, nullptr},
        {"defend wanders while the player is out of range", 15, {40, 40}, {50, 50},
         [](CritterDef& d) { d.defendrange = 3_fx; },
         [](Scene&) {
             // The focus is put far from both spawn point and player, so a target of (60, 60) can
             // only come from wandering: draws of 5 and 5 give no offset.
             focusAt(60, 60);
             setGameRandScript({0, 5, 5});
         },
         1, false, {{60, 60}}, nullptr, nullptr},
        {"companion far from a standing player runs to it", 16, {45, 40}, {40, 40},
         [](CritterDef& d) { d.defendrange = 2_fx; }, [](Scene&) { setGameRandScript({1}); }, 1, false, {{40, 40}},
         nullptr, [](Scene& s) { EXPECT_EQ(s.critter->moveSpeed, 1.5_fx); }},
        {"companion near a moving player intercepts it", 16, {41.5f, 40}, {40, 40},
         [](CritterDef& d) {
             d.defendrange = 2_fx;
             // A lead of 1 times a steering velocity of 1 puts the target one tile ahead of the
             // player, at 40 + 1 = 41.
             d.leadTargetConstant = fixedOne;
             d.leadTargetRandom = fixedZero;
         },
         [](Scene& s) {
             s.player->steerVelocity = {fixedOne, fixedZero, fixedZero};
             setGameRandScript({1});
         },
         1, false, {{41, 40}}, nullptr, [](Scene& s) { EXPECT_EQ(s.critter->moveSpeed, 0.33_fx); }},
        {"companion on top of the player goes off to a spot near the camera", 16, {40.5f, 40}, {40, 40},
         [](CritterDef& d) { d.defendrange = 2_fx; },
         [](Scene&) {
             focusAt(40, 40);
             // The 1 is the behaviour's own draw. The next two place the spot: 40 + 5 - 10 = 35
             // and 40 + 5 - 0 = 45.
             setGameRandScript({1, 10, 0});
         },
         1, false, {{35, 45}}, nullptr, nullptr},
        {"ambush hides until the player comes, pops and then intercepts", 18, {55, 50}, {50, 50},
         [](CritterDef& d) {
             // The player starts 5 tiles away, outside this range. After the first decision the
             // row moves it to (53, 50), 2 tiles away, which springs the ambush.
             d.ambushrange = 3_fx;
             d.ethereal = 1;
         },
         [](Scene& s) { s.fixture->addAnimation(s.def, "pop"); }, 3, false, {{128, 128}, {128, 128}, {53, 50}},
         [](Scene& s, int i) {
             if (i == 0) {
                 EXPECT_EQ(s.critter->bEthereal, 1);
                 EXPECT_EQ(s.critter->steerVelocity, vec3Zero());
                 setCritterPositionXY(s.player, 53_fx, 50_fx);
             }
             if (i == 1) {
                 // On the second decision the critter is solid and plays its pop but must not move
                 // yet, and its target is still the (128, 128) it had while hiding.
                 EXPECT_EQ(s.critter->bEthereal, 0);
                 EXPECT_EQ(s.critter->steerVelocity, vec3Zero());
                 // A failed ASSERT leaves only this lambda, not the test. It is here to protect
                 // the name lookup on the next line.
                 ASSERT_NE(s.critter->lowerAnim, nullptr);
                 EXPECT_STREQ(s.critter->lowerAnim->name, "pop");
                 // Decisions alone do not advance animations. This step takes the pop far enough
                 // for the critter to be on behaviour 11, the intercept, which the third decision
                 // needs to reach (53, 50).
                 advanceCritterAnimations(s.critter, 50);
                 EXPECT_EQ(s.critter->moveAi, 11);
             }
         },
         nullptr},
        {"teleporter too close jumps on its 21st decision", 19, {51, 50}, {50, 50},
         [](CritterDef& d) {
             d.moveWhenClose = 2_fx;
             d.moveWhenFar = 6_fx;
         },
         [](Scene&) {
             // One draw for each decision: twenty for those that only count up, then the 4 for the
             // jump, which here means straight along +y from the player.
             std::vector<int> script(20, 0);
             script.push_back(4);
             setGameRandScript(script);
         },
         21, false, {},
         [](Scene& s, int i) {
             if (i < 20) {
                 // The timer gains 25 per decision and stands at 500 after the 20th. The next
                 // decision jumps and sets it back to 0.
                 EXPECT_EQ(s.critter->moveTimer, 25 * (i + 1));
             }
         },
         [e](Scene& s) {
             EXPECT_EQ(s.critter->moveTimer, 0);
             expectAt(s.critter->moveTarget, {52, 50}, "flees first");
             expectAt(s.critter->myPos, {51, 50}, "still here until it arrives");
             // The jump only schedules the arrival as a timed event, so the critter stays at (51,
             // 50) until these events are ticked past its delay.
             tickTimedEvents(1501);
             expectAt(s.critter->myPos, {50, 50 + e}, "arrival");
         }},
        {"teleporter within its band never jumps", 19, {54, 50}, {50, 50},
         [](CritterDef& d) {
             d.moveWhenClose = 2_fx;
             d.moveWhenFar = 6_fx;
         },
         nullptr, 30, false, {}, nullptr,
         [](Scene& s) {
             // 30 * 25 = 750 is beyond the 500 at which the row above jumps, so it is the distance
             // of 4, between 2 and 6, that holds the critter back. Ticking 2000 ms would bring out
             // any arrival still pending.
             EXPECT_EQ(s.critter->moveTimer, 750);
             tickTimedEvents(2000);
             expectAt(s.critter->myPos, {54, 50}, "position");
         }},
        {"delayed teleport jumps at once when its delay is over", 20, {60, 50}, {50, 50},
         [](CritterDef& d) {
             d.moveWhenClose = 2_fx;
             // At 25 per decision the delay of 100 is used up after four decisions, so the fifth
             // one jumps.
             d.moveDelay = 100;
         },
         [](Scene&) { setGameRandScript({0, 0, 0, 0, 6}); }, 5, false, {},
         [](Scene& s, int i) {
             if (i < 4) {
                 expectAt(s.critter->myPos, {60, 50}, "waiting");
             }
         },
         [e](Scene& s) {
             // No timed events are ticked in this row: the position has to change within the
             // decision itself. The draw of 6 means straight along +x.
             expectAt(s.critter->myPos, {50 + e, 50}, "jumped");
             EXPECT_EQ(s.critter->moveTimer, 0);
         }},
        {"distance keeper backs off one tile when too close", 21, {51, 50}, {50, 50},
         [](CritterDef& d) {
             // The three distance keeper rows share this band. At 1 tile the target is one tile
             // farther out, at 10 tiles it is the player, and at 4 tiles it is the critter's own
             // spot.
             d.moveWhenClose = 2_fx;
             d.moveWhenFar = 6_fx;
         },
         nullptr, 1, false, {{52, 50}}, nullptr, nullptr},
        {"distance keeper closes in when too far", 21, {60, 50}, {50, 50},
         [](CritterDef& d) {
             d.moveWhenClose = 2_fx;
             d.moveWhenFar = 6_fx;
         },
         nullptr, 1, false, {{50, 50}}, nullptr, nullptr},
        {"distance keeper stands in its band", 21, {54, 50}, {50, 50},
         [](CritterDef& d) {
             d.moveWhenClose = 2_fx;
             d.moveWhenFar = 6_fx;
         },
         nullptr, 1, false, {{54, 50}}, nullptr, nullptr},
        {"circle strafe drifts toward +x, +y", 22, {50, 50}, {45, 45}, nullptr, nullptr, 2, false,
         {{60, 60}, {60, 60}}, nullptr, nullptr},
        {"cyber reindeer boss opens its conversation within four tiles", 23, {50, 50}, {52, 50},
         [](CritterDef& d) { d.isboss = 1; }, nullptr, 1, false, {{60, 60}}, nullptr,
         [](Scene&) { EXPECT_EQ(gCyberReindeerTalkDone, 1); }},
        {"cyber reindeer that is no boss stays silent", 23, {50, 50}, {52, 50}, nullptr, nullptr, 1, false,
         {{60, 60}}, nullptr, [](Scene&) { EXPECT_EQ(gCyberReindeerTalkDone, 0); }},
        {"dive reindeer backs off before its leap, then dives at its stored point", 24, {51, 50}, {50, 50},
         [](CritterDef& d) { d.movespeed = 2_fx; },
         [](Scene& s) { s.critter->moveSpeed = fixedZero; }, 3, false, {{52, 50}, {52, 50}, {45, 46}},
         [](Scene& s, int i) {
             if (i == 0) {
                 // arrange set the speed to zero, so this shows that backing off restores the
                 // definition's movespeed.
                 EXPECT_EQ(s.critter->moveSpeed, 2_fx);
                 // Slot 75 is written by hand because no attack runs here. At 0 the critter backs
                 // off, at 1 the target is left alone, and at 2 it becomes storedPoint.
                 s.critter->aiState[75] = 1;  // winding up: the target stays
             }
             if (i == 1) {
                 s.critter->aiState[75] = 2;
                 s.critter->storedPoint = {45_fx, 46_fx, fixedZero};
             }
         },
         nullptr},
        {"dive adolf follows the state of its own attack", 25, {51, 50}, {50, 50}, nullptr,
         [](Scene& s) {
             // This behaviour reads slot 77 instead of 75, and a state of 3 sends it to
             // storedPoint on its first decision.
             s.critter->aiState[77] = 3;
             s.critter->storedPoint = {45_fx, 46_fx, fixedZero};
         },
         1, false, {{45, 46}}, nullptr, nullptr},
        {"white rabbit comes, talks once and heads back to its spawn point", 26, {60, 50}, {50, 50}, nullptr,
         nullptr, 3, false, {{50, 50}, {60, 50}, {60, 50}},
         [](Scene& s, int i) {
             // Brings the rabbit to half a tile from the player, so that the second decision talks
             // and turns back toward the spawn point at (60, 50).
             if (i == 0) setCritterPositionXY(s.critter, 50.5_fx, 50_fx);
             if (i == 1) {
                 EXPECT_EQ(s.critter->aiState[26], 1);
                 EXPECT_EQ(s.critter->lifeTimer, 4000_fx);
                 // A value the talk would overwrite: if the third decision talked again, lifeTimer
                 // would be back at 4000.
                 s.critter->lifeTimer = 3000_fx;
             }
         },
         [](Scene& s) {
             EXPECT_EQ(s.critter->lifeTimer, 3000_fx) << "talks only once";
             ASSERT_NE(gTimedEvents, nullptr) << "its fade is on its way";
             EXPECT_EQ(gTimedEvents->delayMs, 1320);
         }},
        {"jerry talks the same way and heads for the tile it rounded to", 27, {50.5f, 50}, {50, 50}, nullptr,
         nullptr, 1, false, {{51, 50}}, nullptr,
         [](Scene& s) { EXPECT_EQ(s.critter->aiState[27], 1); }},
        {"homing missile chases the player and dies within one tile of it", 2, {52, 50}, {50, 50}, nullptr, nullptr,
         2, false, {{50, 50}, {50, 50}},
         [](Scene& s, int i) {
             if (i == 0) {
                 EXPECT_EQ(s.critter->lifeTimer, kLifeUnlimited);
                 // 0.9 tiles from the player, just inside the limit of one tile. At 2 tiles the
                 // first decision left the life unlimited.
                 setCritterPositionXY(s.critter, 50.9_fx, 50_fx);
             }
         },
         [](Scene& s) { EXPECT_NE(s.critter->lifeTimer, kLifeUnlimited); }},
        {"homing missile that hurts critters with nothing ahead flies ahead of the player's aim", 2, {50, 40},
         {50, 50}, [](CritterDef& d) { d.damagenpc = 5; },
         [](Scene& s) { s.player->aim = -kHeadingToDirection; }, 1, false, {{56, 50}}, nullptr, nullptr},
        {"homing missile that hurts critters locks onto a hostile ahead of its aim", 2, {50, 50}, {20, 20},
         [](CritterDef& d) { d.damagenpc = 5; },
         [](Scene& s) {
             s.critter->aim = -kHeadingToDirection;  // looking along +x
             CritterDef* hostile = s.fixture->makeDef(kAiNoMove);
             hostile->damagepc = 3;
             s.fixture->spawnAt(hostile, 53_fx, 50.5_fx);
             // This hostile is 3 tiles from the missile and the other one 3.04, so picking the
             // nearest to the missile itself would give the wrong target.
             s.fixture->spawnAt(hostile, 50_fx, 53_fx);  // near the missile, far from its probe
         },
         1, false, {{53, 50.5f}}, nullptr, nullptr},
    };
    for (const BehaviourCase& k : cases) {
        run(k);
        // Rows change globals such as gGameClock, gCasting and the random script, so each one
        // needs a fresh world. Tearing down first keeps the pairs balanced with gtest, which has
        // already called SetUp and will call TearDown after the last row.
        TearDown();
        SetUp();
    }
}

// The head builds the body one segment per decision of the newest segment, each 0.1 tile farther
// from the player; odd places get half the hit points and a body, even ones legs, the last a tail.
TEST_F(MovementBehaviourTest, SnakeGrowsItsBodyAwayFromThePlayer) {
    struct Case {
        int length;
        int segments;
    };
    for (const Case k : std::vector<Case>{{1, 1}, {3, 3}, {5, 5}}) {
        SCOPED_TRACE(k.length);
        CritterDef* def = makeDef(3);
        def->snakeLength = static_cast<uint8_t>(k.length);
        def->hitpoints = 10;
        for (const char* name : {"tail", "body", "legs"}) addAnimation(def, name);
        makePlayer(50_fx, 50_fx);
        Critter* head = spawnAt(def, 60_fx, 50_fx);
        // Two passes more than the length, so the exact count below also shows that growth stops
        // at snakeLength.
        for (int pass = 0; pass < k.length + 2; ++pass) {
            // The list is copied before anyone thinks, because a decision may add a segment to
            // gLiveCritterList. A new segment then gets its first decision in the next pass.
            std::vector<Critter*> thinking;
            for (Critter* c = gLiveCritterList; c; c = c->next)
                if (c != gPlayer) thinking.push_back(c);
            for (Critter* c : thinking) runCritterAI(c, kAiDecisionMs);
        }
        std::vector<Critter*> chain;
        // The limit of 10 ends the walk if the follower links ever form a loop. The longest chain
        // expected is 5.
        for (Critter* c = head; c && chain.size() < 10; c = c->segmentFollower) chain.push_back(c);
        ASSERT_EQ(static_cast<int>(chain.size()), k.segments);
        for (size_t i = 1; i < chain.size(); ++i) {
            // Counted from 1 at the head: chain[1] is place 2, with 5 of the 10 hit points and a
            // body, and chain[2] is place 3, with all 10 and legs.
            const int place = static_cast<int>(i) + 1;
            SCOPED_TRACE(place);
            Critter* c = chain[i];
            EXPECT_EQ(c->segmentLeader, chain[i - 1]);
            EXPECT_NEAR(toFloat(c->myPos.x), 60.0f + 0.1f * static_cast<float>(i), kTolerance);
            EXPECT_NEAR(toFloat(c->myPos.y), 50.0f, kTolerance);
            EXPECT_EQ(c->hitpoints, fixedFromInt(place % 2 == 0 ? 5 : 10));
            ASSERT_NE(c->lowerAnim, nullptr);
            // The last segment is left out because it wears the tail whatever its place.
            if (i + 1 < chain.size()) {
                EXPECT_STREQ(c->lowerAnim->name, place % 2 == 0 ? "body" : "legs");
            }
        }
        // With a length of 1 the loop above never runs and chain.back() is the head, which must
        // then carry the tail animation itself.
        ASSERT_NE(chain.back()->lowerAnim, nullptr);
        EXPECT_STREQ(chain.back()->lowerAnim->name, "tail");
        TearDown();
        SetUp();
    }
}

// The head crawls at its definition's speed for the first second of every 7 s of its cycle and
// speeds up toward four times that speed for the rest.
TEST_F(MovementBehaviourTest, SnakeHeadSpeedsUpAndDropsBackEverySevenSeconds) {
    CritterDef* def = makeDef(3);
    def->snakeLength = 1;
    makePlayer(50_fx, 50_fx);
    Critter* head = spawnAt(def, 60_fx, 50_fx);
    decide(head);  // the first decision only looks at the body
    // The snake's cycle is shifted by an offset of its own, so the test cannot use plain clock
    // times.
    const uint32_t phase = snakePhaseOffset(head) % 7000;
    // Gives the clock time at which this snake is cycleMs into its cycle. With a phase of 1500 and
    // cycleMs 2000 it is (7000 - 1500 + 2000) % 7000 = 500, and 500 + 1500 = 2000. Adding 7000
    // first keeps the unsigned subtraction from wrapping below zero.
    const auto at = [phase](int32_t cycleMs) { return static_cast<int32_t>((7000 - phase + cycleMs) % 7000); };
    setGameRandScript(std::vector<int>(40, 1));  // no fire
    gGameClock = at(2000);
    decide(head);
    // Each decision keeps 0.9 of the speed and adds 0.4, so 1 becomes 1.3. Using fixedMul
    // reproduces the fixed-point rounding, which the exact comparison needs.
    EXPECT_EQ(head->moveSpeed, fixedMul(0.9_fx, fixedOne) + 0.4_fx);
    for (int i = 0; i < 30; ++i) decide(head);
    // The steps close in on 4 without reaching it: after 30 more the gap of 2.7 has shrunk by 0.9
    // to the 30th, to about 0.11, hence the wide tolerance.
    EXPECT_NEAR(toFloat(head->moveSpeed), 4.0f, 0.2f);
    // One full cycle plus 1000 ms, the very end of the slow second, which still counts as slow.
    // The speed falls back in a single decision instead of easing down.
    gGameClock = at(7000 + 1000);
    decide(head);
    EXPECT_EQ(head->moveSpeed, fixedOne);
    EXPECT_EQ(head->turnRate, fixedOne);
}

}  // namespace
