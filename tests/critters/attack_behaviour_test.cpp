// What each generic attack does after a few decisions on a flat world: the attacker stands at
// (20, 20) looking along +y, thinks through the AI tick (as ai_stationary, so it never walks),
// and the game's own combat fires its shots, hurts the player, blasts and kills; the shots are
// read back as they came into play, the sounds from a recording sound kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "critters/behaviour_maths.h"
#include "engine/definition_registry.h"
#include "tests/critters/combat_fixture.h"
#include "tests/support/combat_content.h"
#include "tests/support/card_root.h"
#include "world/map_tile.h"

namespace {

// Drives each attack by hand, one decision at a time, and checks the traces it leaves: recorded
// shots, effects, flashes, lost hitpoints, heard sounds and the critter's own timer and state.
// AttackTest::make turns a behaviour number and a tuning function into a Scene; the tests then
// step it with decide, or let time pass with play so that bursts and animations run on. The timer
// gains 25 per decision and acts once it exceeds the reload, so the counts of decisions in the
// tables are timer values in disguise. Random draws are scripted after the critters are spawned,
// which makes reload and jitter exact. Tests that loop over cases run TearDown and SetUp
// themselves, so no case sees the critters or the clock of the one before.
constexpr float kTol = 0.01f;
// One degree in radians (pi / 180): the tables give angles in degrees, while headings are in
// radians, so 10 degrees is compared as 0.1745.
constexpr float kDegree = 0.017453293f;
// The distance to the player is part of each case, and this behaviour keeps it fixed because the
// tick does not steer for it. Tests in which the body must not fall back to "idle" put 7 in its
// place.
constexpr AiId kStationary = 9;

// The _fx suffix works only on literals; values that are computed or come from a case table go
// through here.
Fixed fx(float v) { return fixedFromFloat(v); }

struct Point {
    float x, y;
};

// Handles to one case's objects, owning none of them. The record is the fixture's own log, so
// shots that come into play after make are seen through it too. A Scene belongs to one SetUp: the
// loops make a new one for each case.
struct Scene {
    CombatFixture* fixture;
    CritterDef* def;
    Critter* critter;
    Critter* player;
    CombatRecord& record;
};

// Walks the list to its null end, so no flashes gives 0. It counts whatever is on the list at the
// time, so a test looking for a new flash compares the counts from before and after a decision.
int flashCount() {
    int n = 0;
    for (const LightFlash* f = gParticleList; f; f = f->next) ++n;
    return n;
}

constexpr const char* kSuicideBlast = "data/dynamic/explosion_test.txt";
// The aoe cases write this same path into missile. The two must stay equal, since effects are
// looked up by file and a different spelling would simply be found zero times.
constexpr const char* kSplash = "data/dynamic/splash.txt";

// True while the attack has left no mark on the world. Sounds, the attack timer and aiState are
// left out on purpose of the quiet phase: a suicide that has hissed and entered state 1 but not
// gone off still counts as nothing done.
bool nothingDone(const Scene& s) {
    return s.record.shots.empty() && CombatFixture::lostHitpoints(s.player) == 0 && !s.critter->bDying &&
           CombatFixture::effectsOf(kSuicideBlast).empty() && CombatFixture::effectsOf(kSplash).empty() &&
           flashCount() == 0;
}

// Headings are compared as plain numbers, without folding whole turns, so the expected value must
// lie in the same turn as the recorded one. These are soft checks: a wrong file still lets the
// heading be reported.
void expectShot(const CombatRecord::Shot& s, const std::string& file, float heading, const std::string& what) {
    EXPECT_EQ(s.file, file) << what;
    EXPECT_NEAR(s.heading, heading, kTol) << what;
}

class AttackTest : public CombatFixture {
public:
    // An attacker at (20, 20) looking along +y (its heading is -pi/4) with the given attack,
    // reloading in 100 (four decisions: it acts at the fifth), and a player at p.
    Scene make(AiId attack, Point p, const std::function<void(CritterDef&, AttackTest&)>& tune) {
        // The definition is finished before anything is spawned from it: the attack first, then
        // the reload, then tune, which can therefore override both.
        CritterDef* def = makeDef(kStationary);
        attackWith(*def, attack);
        def->reloadtime = 100;
        if (tune) tune(*def, *this);
        // Both critters are spawned before the draws are scripted, because a critter's
        // initialisation makes a draw of its own and would otherwise use up a scripted number.
        Critter* player = makePlayer(fx(p.x), fx(p.y));
        Critter* c = spawnAt(def, 20_fx, 20_fx);
        faceNow(c, fx(kLookAlongY));
        // The shooters' reload jitter draws 0: no extra wait.
        setGameRandScript(std::vector<int>(200, 0));
        return {this, def, c, player, record};
    }
    // Headings are not plain mathematical angles: +y is -pi/4 here, not pi/2. Expected headings
    // for other directions therefore go through headingAlong, as in headingAlong(0, -1) for a
    // player straight behind.
    static constexpr float kLookAlongY = -0.78539816f;
};

// One row of the attack table. The steps run in this order: tune on the definition, spawn, arrange
// on the finished scene, the quiet decisions, beforeLast, one decision more, check. Any of tune,
// arrange and beforeLast may be null; check is called without a test and must be given.
struct AttackCase {
    std::string name;
    // The number both selects the behaviour and is its index into aiState, so attack 56 keeps its
    // state in aiState[56].
    AiId attack;
    Point player;
    std::function<void(CritterDef&, AttackTest&)> tune;
    std::function<void(Scene&)> arrange;
    // With the reload of 100 this is 4: the timer then stands at 100, which does not exceed it,
    // and the fifth decision makes 125. A reload draw of 2 adds two decisions, so 6 are quiet and
    // the seventh, at 175, fires. An attack that needs no reload has 0.
    int quiet;                              // decisions after which nothing has happened
    std::function<void(Scene&)> beforeLast;  // before the one decision more
    std::function<void(Scene&)> check;       // after it
};

// Gives the definition something to fire and, unless anim is null, the animation the attack plays.
// The field is a non-const char*, hence the cast; the literal lives as long as the program, so the
// pointer stays valid, but nothing may write through it.
void withMissile(CritterDef& d, AttackTest& t, const char* anim) {
    d.missile = const_cast<char*>("data/dynamic/bolt.txt");
    if (anim) t.addAnimation(&d, anim);
}

TEST_F(AttackTest, EachAttackActsWhenReloadedInRange) {
    const float h = kLookAlongY;
    const std::vector<AttackCase> cases = {
        {"beacon flashes its colour", 53, {20, 25},
         [](CritterDef& d, AttackTest&) {
             // Definition colours run to 255 while a flash holds fractions: 51 / 255 is the 0.2
             // checked below, and 255 gives 1.0.
             d.flash_R = 51_fx;
             d.flash_G = 102_fx;
             d.flash_B = 255_fx;
         },
         nullptr, 4, nullptr,
         [](Scene& s) {
             ASSERT_EQ(flashCount(), 1);
             EXPECT_NEAR(toFloat(gParticleList->finalRadius), 1.0f, kTol);
             EXPECT_NEAR(toFloat(gParticleList->colour[0]), 0.2f, kTol);
             EXPECT_NEAR(toFloat(gParticleList->colour[2]), 1.0f, kTol);
             // Back at 0 rather than 125: acting restarts the reload.
             EXPECT_EQ(s.critter->attackTimer, 0);
         }},
        {"melee knocks back and hurts a player within its diameter", 54, {21, 20},
         [](CritterDef& d, AttackTest& t) {
             // The player stands 1 tile away, inside 1.5; the next case moves it to 2 tiles with
             // the same diameter.
             d.diameter = 1.5_fx;
             d.damagepc = 7;
             d.meleeSound = const_cast<char*>("data/sounds/punch");
             t.addAnimation(&d, "melee");
         },
         nullptr, 4, nullptr,
         [](Scene& s) {
             EXPECT_EQ(s.fixture->lostHitpoints(s.player), 7.0f);  // damagepc, whatever the armour
             // 50 x effectForce along +x, through the impulse limit.
             EXPECT_EQ(toFloat(s.player->velocity.x), 35.0f);
             EXPECT_EQ(toFloat(s.player->velocity.y), 0.0f);
             EXPECT_EQ(s.fixture->heard(), std::vector<std::string>{"data/sounds/punch"});
             // The swing locks the critter. The AI tick skips a critter that is acting, so the
             // next decision has to wait for the animation to end.
             EXPECT_EQ(s.critter->bActing, 1);
         }},
        {"melee never strikes a player beyond its diameter", 54, {22, 20},
         [](CritterDef& d, AttackTest& t) {
             d.diameter = 1.5_fx;
             t.addAnimation(&d, "melee");
         },
         nullptr, 10, nullptr,
         [](Scene& s) {
             EXPECT_EQ(s.fixture->lostHitpoints(s.player), 0.0f);
             // Ten quiet decisions and the last one, 25 each, make 275. The melee goes on counting
             // past its reload while the player is out of reach, so it is ready to strike the
             // moment the player comes near.
             EXPECT_EQ(s.critter->attackTimer, 11 * 25);
         }},
        {"melee without a melee animation never strikes but keeps resetting", 54, {21, 20},
         [](CritterDef& d, AttackTest&) { d.diameter = 1.5_fx; }, nullptr, 4, nullptr,
         [](Scene& s) {
             EXPECT_EQ(s.fixture->lostHitpoints(s.player), 0.0f);
             // The player is in reach, so the fifth decision passes the reload and resets the
             // timer even though there is no animation to strike with. A count left running would
             // show 125.
             EXPECT_EQ(s.critter->attackTimer, 0);
             EXPECT_EQ(s.critter->bActing, 0);
         }},
        {"shooter fires one shot along its aim with its bullet values", 55, {20, 25},
         [](CritterDef& d, AttackTest& t) {
             withMissile(d, t, "fire");
             d.bulletspeed = 20_fx;
             d.bulletlife = 600;
             d.bulletOffsetX = 0.1_fx;
             d.bulletOffsetY = 0.2_fx;
             d.bulletOffsetZ = 0.3_fx;
             d.bulletOffsetDistance = 0.4_fx;
             d.shootSound = const_cast<char*>("data/sounds/zap");
         },
         nullptr, 4, nullptr,
         [h](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 1u);
             const CombatRecord::Shot& shot = s.record.shots[0];
             EXPECT_EQ(shot.owner, s.critter);
             expectShot(shot, "data/dynamic/bolt.txt", h, "shot");
             EXPECT_NEAR(shot.speed, 20.0f, kTol);
             EXPECT_EQ(shot.lifeMs, 600);
             // The muzzle offset, and along the shot's way (+y) 0.4 x 20 held at the reach of 0.4.
             EXPECT_NEAR(shot.x, 0.1f, kTol);
             // Recorded positions are relative to the attacker. y is the offset of 0.2 plus the
             // held reach of 0.4; x gets only its own 0.1, because a shot along +y has no share of
             // the reach sideways.
             EXPECT_NEAR(shot.y, 0.6f, kTol);
             EXPECT_NEAR(shot.z, 0.3f, kTol);
             EXPECT_EQ(s.fixture->heard(), std::vector<std::string>{"data/sounds/zap"});
             EXPECT_EQ(s.critter->bActing, 1);
         }},
        {"shooter out of its firing cone never reloads", 55, {20, 15},
         [](CritterDef& d, AttackTest& t) { withMissile(d, t, "fire"); }, nullptr, 10, nullptr,
         [](Scene& s) {
             EXPECT_TRUE(s.record.shots.empty());
             // Eleven decisions with the player behind leave the timer at 0: the shooter's reload
             // runs only while the player is in its cone. The bazooka below differs here.
             EXPECT_EQ(s.critter->attackTimer, 0);
         }},
        {"always-shooting shooter fires out of the cone, at the player", 55, {20, 15},
         [](CritterDef& d, AttackTest& t) {
             withMissile(d, t, "fire");
             // Lifts the cone condition, so the reload runs with the player behind, and the shot
             // goes toward the player instead of along the body.
             d.isAlwaysShooting = 1;
         },
         nullptr, 4, nullptr,
         [](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 1u);
             expectShot(s.record.shots[0], "data/dynamic/bolt.txt", headingAlong(0, -1), "shot");
         }},
        {"shooter's reload waits up to two decisions more by the draw", 60, {20, 25},
         [](CritterDef& d, AttackTest& t) { withMissile(d, t, "fire"); },
         [](Scene&) { setGameRandScript(std::vector<int>(200, 2)); }, 6, nullptr,
         [](Scene& s) { EXPECT_EQ(s.record.shots.size(), 1u); }},
        {"spread 2 of 20 degrees fires 10 degrees to either side", 55, {20, 25},
         [](CritterDef& d, AttackTest& t) {
             withMissile(d, t, "fire");
             d.spread = 2;
             // The angle is the full width of the fan, with the outer shots on its edges: two
             // shots over 20 degrees lie at -10 and +10.
             d.spreadAngle = 20_fx;
         },
         nullptr, 4, nullptr,
         [h](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 2u);
             EXPECT_NEAR(s.record.shots[0].heading, h - 10 * kDegree, kTol);
             EXPECT_NEAR(s.record.shots[1].heading, h + 10 * kDegree, kTol);
         }},
        {"spread 3 fans evenly over its width", 55, {20, 25},
         [](CritterDef& d, AttackTest& t) {
             withMissile(d, t, "fire");
             d.spread = 3;
             d.spreadAngle = 30_fx;
         },
         nullptr, 4, nullptr,
         [h](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 3u);
             // Three shots over 30 degrees are 15 apart: i = 0, 1, 2 gives -15, 0 and +15 degrees
             // about the facing.
             for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.record.shots[i].heading, h + (15 * i - 15) * kDegree, kTol);
         }},
        {"upward force lifts the shot", 55, {20, 25},
         [](CritterDef& d, AttackTest& t) {
             withMissile(d, t, "fire");
             d.bulletUpwardForce = 3_fx;
         },
         nullptr, 4, nullptr,
         [](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 1u);
             const Critter* shot = s.record.shots[0].critter;
             EXPECT_EQ(toFloat(shot->velocity.z), 3.0f);
             // Fired along +y; the lift's push along the facing adds 0.85 cos(facing) across.
             EXPECT_NEAR(toFloat(shot->velocity.x), 0.85f * std::cos(kLookAlongY), kTol);
         }},
        {"suicide within reach goes off once: blast, hit, death", 56, {20.5f, 20.5f},
         [](CritterDef& d, AttackTest& t) {
             // The suicide waits for no reload: the player is about 0.71 tiles away and the first
             // decision sets it off, so the case has no quiet decisions.
             d.damagepc = 4;
             d.meleeSound = const_cast<char*>("data/sounds/hiss");
             t.addAnimation(&d, "fire");
         },
         nullptr, 0, nullptr,
         [](Scene& s) {
             EXPECT_EQ(s.fixture->heard(), std::vector<std::string>{"data/sounds/hiss"});
             // The blast's effect, scaled to its radius of 2.5 over the effect's diameter of 1.
             const std::vector<Critter*> blasts = s.fixture->effectsOf(kSuicideBlast);
             ASSERT_EQ(blasts.size(), 1u);
             EXPECT_EQ(blasts[0]->myPos.x, s.critter->myPos.x);
             EXPECT_EQ(blasts[0]->myPos.y, s.critter->myPos.y);
             EXPECT_EQ(toFloat(blasts[0]->lowerLayer.scale.x), 2.5f);
             // Its force of 120 throws the player away along (1, 1), through the impulse limit.
             EXPECT_EQ(toFloat(s.player->velocity.x), 35.0f);
             // The limit holds each axis on its own. A push of 120 along the diagonal is about 85
             // on either axis, and both come out at 35; a limit on the length would have left
             // about 25 each.
             EXPECT_EQ(toFloat(s.player->velocity.y), 35.0f);
             // The hit: damagepc 4; and the critter is gone with it.
             EXPECT_EQ(s.fixture->lostHitpoints(s.player), 4.0f);
             EXPECT_EQ(s.critter->bDying, 1);
             // Four more decisions on the dying critter must not add a second blast.
             s.fixture->decide(s.critter, 4);
             EXPECT_EQ(s.fixture->effectsOf(kSuicideBlast).size(), 1u);
         }},
        {"suicide without a fire animation never goes off", 56, {20.5f, 20.5f},
         [](CritterDef& d, AttackTest&) { d.meleeSound = const_cast<char*>("data/sounds/hiss"); }, nullptr, 5,
         nullptr,
         [](Scene& s) {
             // Being in reach moves it to state 1 with a single hiss, and there it stays for lack
             // of an animation. One sound after six decisions shows that the hiss belongs to
             // entering the state, not to each decision spent in it.
             EXPECT_EQ(s.critter->aiState[56], 1);
             EXPECT_EQ(s.fixture->heard().size(), 1u);
         }},
        {"suicide measures height too", 56, {20.5f, 20.5f},
         [](CritterDef& d, AttackTest& t) { t.addAnimation(&d, "fire"); },
         [](Scene& s) {
             // On the ground the player is about 0.71 away, close enough to set it off in the
             // cases above. Raised by 1.5 it is about 1.66 away and the state stays 0. This runs
             // in arrange because the player has to exist first.
             const Vec3 p = s.player->myPos;
             setCritterPositionXYZ(s.player, p.x, p.y, p.z + 1.5_fx);
         },
         4, nullptr, [](Scene& s) { EXPECT_EQ(s.critter->aiState[56], 0); }},
        {"spiral fires three a third of a turn apart, turning with the clock", 57, {30, 30},
         [](CritterDef& d, AttackTest& t) {
             withMissile(d, t, "fire");
             d.bulletOffsetDistance = 0.5_fx;
         },
         nullptr, 4, nullptr,
         [](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 3u);
             // The heading is 0.4 radians per millisecond of game time with the whole turns taken
             // off: a shot at 1000 ms would have 400 radians, which leaves about 4.16.
             const double a = std::fmod(0.4 * s.record.shots[0].at, 2 * M_PI);
             EXPECT_NEAR(s.record.shots[0].heading, a, 0.02);
             // The differences are taken without folding, so the second and third headings are
             // expected to run on past a full turn rather than start again at 0.
             EXPECT_NEAR(s.record.shots[1].heading - s.record.shots[0].heading, 2 * M_PI / 3, kTol);
             EXPECT_NEAR(s.record.shots[2].heading - s.record.shots[0].heading, 4 * M_PI / 3, kTol);
             // Along its way the offset distance of 0.5 x the velocity, held at the reach of 0.4.
             const Vec3 v = s.record.shots[0].critter->velocity;
             // The shot's direction depends on the clock, so the expected start is worked out from
             // its actual velocity. The hold at 0.4 applies to each axis separately.
             EXPECT_NEAR(s.record.shots[0].x, std::clamp(0.5f * toFloat(v.x), -0.4f, 0.4f), kTol);
             EXPECT_NEAR(s.record.shots[0].y, std::clamp(0.5f * toFloat(v.y), -0.4f, 0.4f), kTol);
             EXPECT_EQ(s.critter->bActing, 1);
         }},
        {"wave shot sways with the clock about the drawn facing and stops the critter", 58, {20, 25},
         [](CritterDef& d, AttackTest& t) { withMissile(d, t, "fire"); }, nullptr, 4, nullptr,
         [h](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 1u);
             // The sway reaches at most 0.4 radians, about 23 degrees, and repeats roughly every
             // 2094 ms. At 500 ms it would be 0.4 x sin(1.5), about 0.399.
             const double sway = 0.4 * std::sin(0.003 * s.record.shots[0].at);
             EXPECT_NEAR(s.record.shots[0].heading, h + sway, kTol);
             EXPECT_EQ(s.critter->moveSpeed, fixedZero);
         }},
        {"bazooka reloads out of the cone and fires once the player steps in", 59, {20, 15},
         [](CritterDef& d, AttackTest& t) {
             t.addAnimation(&d, "cannon");
             d.hasLeftWeapon = 1;
             d.leftMissile = const_cast<char*>("data/dynamic/rocket.txt");
         },
         nullptr, 6, [](Scene& s) { setCritterPositionXY(s.player, 20_fx, 25_fx); },
         [](Scene& s) {
             // The timer passed its reload at the fifth decision with the player still behind.
             // Moving the player in front before the seventh is enough to fire at once; a reload
             // that had waited for the cone would need five decisions more.
             ASSERT_EQ(s.record.shots.size(), 1u);
             EXPECT_EQ(s.record.shots[0].file, "data/dynamic/rocket.txt");
             EXPECT_EQ(s.critter->attackTimer, 0);
         }},
        {"bazooka muzzles mirror about the forward axis; the left burst follows", 59, {20, 25},
         [](CritterDef& d, AttackTest& t) {
             t.addAnimation(&d, "cannon");
             d.hasLeftWeapon = d.hasRightWeapon = 1;
             d.leftMissile = const_cast<char*>("data/dynamic/left.txt");
             d.rightMissile = const_cast<char*>("data/dynamic/right.txt");
             d.leftWeaponAngle = d.rightWeaponAngle = 30_fx;
             // The burst counts the first shot. The left side fires one now and two later, the
             // right side just one, so two shots at the decision become four in all.
             d.leftWeaponBurst = 3;
             d.leftWeaponBTempo = 100;
             d.rightWeaponBurst = 1;
             d.leftWeaponBulletSpeed = 12_fx;
             d.rightWeaponBulletLife = 300;
         },
         nullptr, 4, nullptr,
         [h](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 2u);
             const CombatRecord::Shot& l = s.record.shots[0];
             const CombatRecord::Shot& r = s.record.shots[1];
             expectShot(l, "data/dynamic/left.txt", h, "left");
             expectShot(r, "data/dynamic/right.txt", h, "right");
             // The muzzle lies one unit out at the heading plus the weapon's angle: -45 + 30 = -15
             // degrees gives about (0.966, -0.259), and the right one is at (-0.966, -0.259).
             EXPECT_NEAR(l.x, std::cos(h + 30 * kDegree), kTol);
             EXPECT_NEAR(l.y, std::sin(h + 30 * kDegree), kTol);
             // Looking along +y, mirrored means x negated.
             EXPECT_NEAR(r.x, -l.x, kTol);
             EXPECT_NEAR(r.y, l.y, kTol);
             EXPECT_NEAR(l.speed, 12.0f, kTol);
             EXPECT_EQ(r.lifeMs, 300);
             // At a tempo of 100 the two later shots are due about 100 and 200 ms on, so 250 ms
             // covers both.
             s.fixture->play(s.critter, 250);
             ASSERT_EQ(s.record.shots.size(), 4u);
             EXPECT_EQ(s.record.shots[2].file, "data/dynamic/left.txt");
             EXPECT_EQ(s.record.shots[3].file, "data/dynamic/left.txt");
             // Shots come into play on frame boundaries, so the gap may be one 10 ms frame off.
             EXPECT_NEAR(s.record.shots[3].at - s.record.shots[2].at, 100, 10);
             // The later shots jitter by (draw % 5 - 2) x leftWeaponBRandom: the draw is 0.
             EXPECT_NEAR(s.record.shots[2].heading, h - 0.02f, kTol);
         }},
        {"bazooka with trajectory on target aims from its muzzle", 59, {20, 25},
         [](CritterDef& d, AttackTest& t) {
             t.addAnimation(&d, "cannon");
             d.hasLeftWeapon = 1;
             d.leftMissile = const_cast<char*>("data/dynamic/rocket.txt");
             d.leftIsTrajectoryOnTarget = 1;
             // With no arm length the angled part of the muzzle offset vanishes and only the
             // sideways 1 is left. The muzzle is then at (21, 20) and the player at (20, 25),
             // which gives the aim (-1, 5) checked below; an aim from the body's centre would be
             // (0, 5).
             d.leftWeaponHypotenuse = fixedZero;
             d.leftWeaponOffsetX = 1_fx;
         },
         nullptr, 4, nullptr,
         [](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 1u);
             EXPECT_NEAR(s.record.shots[0].heading, headingAlong(-1, 5), kTol);
             EXPECT_NEAR(s.record.shots[0].x, 1.0f, kTol);
         }},
        {"aoe hops, blasts at its offset and hurts a player within 0.8 of the radius", 61, {21.5f, 20},
         [](CritterDef& d, AttackTest& t) {
             t.addAnimation(&d, "aoe");
             d.shootrange = 3_fx;
             d.upwardForceOnAttack = 4_fx;
             d.aoeOffsetX = 0.5_fx;
             // The blast sits at x 20.5, so the player at 21.5 is 1 tile from it, inside 0.8 x 2 =
             // 1.6. The critter itself is 1.5 from the player, inside the shootrange of 3, which
             // is what lets the attack begin.
             d.effectRadius = 2_fx;
             d.effectDamage = 3_fx;
             d.missile = const_cast<char*>("data/dynamic/splash.txt");
             d.meleeSound = const_cast<char*>("data/sounds/thud");
         },
         nullptr, 4, nullptr,
         [](Scene& s) {
             // The splash at the offset, scaled to the effect radius of 2 over its diameter of 1.
             const std::vector<Critter*> splash = s.fixture->effectsOf(kSplash);
             ASSERT_EQ(splash.size(), 1u);
             EXPECT_NEAR(toFloat(splash[0]->myPos.x), 20.5f, kTol);
             EXPECT_NEAR(toFloat(splash[0]->myPos.y), 20.0f, kTol);
             EXPECT_EQ(toFloat(splash[0]->lowerLayer.scale.x), 2.0f);
             EXPECT_EQ(s.fixture->lostHitpoints(s.player), 3.0f);  // effectDamage
             EXPECT_EQ(toFloat(s.player->velocity.x), 35.0f);
             // The hop is the attacker's own upward speed, taken from upwardForceOnAttack; the
             // push on the player is separate.
             EXPECT_EQ(toFloat(s.critter->velocity.z), 4.0f);
             EXPECT_EQ(s.fixture->heard(), std::vector<std::string>{"data/sounds/thud"});
         }},
        {"aoe waits while the player is beyond shootrange", 63, {24, 20},
         [](CritterDef& d, AttackTest& t) {
             t.addAnimation(&d, "aoe");
             // The player is 4 tiles away. Nine decisions take the timer to 225, far past the
             // reload, so distance alone holds the attack back.
             d.shootrange = 3_fx;
         },
         nullptr, 8, nullptr, [](Scene&) { EXPECT_TRUE(CombatFixture::effectsOf(kSplash).empty()); }},
        {"ranged aoe goes off at any distance and locks even a critter that may move while shooting", 62,
         {30, 20},
         [](CritterDef& d, AttackTest& t) {
             t.addAnimation(&d, "aoe");
             d.moveWhenShooting = 1;
             d.missile = const_cast<char*>("data/dynamic/splash.txt");
         },
         nullptr, 4, nullptr,
         [](Scene& s) {
             // At the critter, scaled to the default effect radius of 2.
             const std::vector<Critter*> splash = s.fixture->effectsOf(kSplash);
             ASSERT_EQ(splash.size(), 1u);
             EXPECT_EQ(splash[0]->myPos.x, s.critter->myPos.x);
             EXPECT_EQ(toFloat(splash[0]->lowerLayer.scale.x), 2.0f);
             EXPECT_EQ(s.fixture->lostHitpoints(s.player), 0.0f);  // the player is out of reach
             // moveWhenShooting is set, yet the critter is locked all the same.
             EXPECT_EQ(s.critter->bActing, 1);
         }},
        {"cone shot takes one of five offsets by the draw", 67, {20, 25},
         [](CritterDef& d, AttackTest& t) { withMissile(d, t, "fire"); },
         [](Scene&) { setGameRandScript({3}); }, 4, nullptr,
         [h](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 1u);
             // The scripted 3 picks the offset of -0.1 radians, about 6 degrees; this is the one
             // entry of the five that the case pins down.
             expectShot(s.record.shots[0], "data/dynamic/bolt.txt", h - 0.1f, "cone");
             // No muzzle offset and no offset distance: it starts where the critter stands.
             EXPECT_EQ(s.record.shots[0].x, 0.0f);
             EXPECT_EQ(s.record.shots[0].y, 0.0f);
             // Unlike the shooter's shot, a cone shot leaves the critter free to go on thinking.
             EXPECT_EQ(s.critter->bActing, 0);
         }},
        {"multi-shot fires three along the body, then its burst", 71, {20, 25},
         [](CritterDef& d, AttackTest& t) {
             withMissile(d, t, "fire");
             // Only the first volley is a fan of three. The second round of the burst is a single
             // shot, so the total is 4, and its jitter of two steps down gives the h - 0.02 below.
             d.effectBurst = 2;
             d.effectBTempo = 100;
         },
         nullptr, 4, nullptr,
         [h](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 3u);
             EXPECT_NEAR(s.record.shots[0].heading, h - 0.3f, kTol);
             EXPECT_NEAR(s.record.shots[1].heading, h, kTol);
             EXPECT_NEAR(s.record.shots[2].heading, h + 0.3f, kTol);
             s.fixture->play(s.critter, 200);
             ASSERT_EQ(s.record.shots.size(), 4u);
             EXPECT_NEAR(s.record.shots[3].heading, h - 0.02f, kTol);
         }},
        {"multi-shot with an upper layer fires along its aim", 71, {25, 20},
         [](CritterDef& d, AttackTest& t) {
             withMissile(d, t, "fire");
             t.addUpperLayer(&d);
         },
         nullptr, 4, nullptr,
         [h](Scene& s) {
             ASSERT_EQ(s.record.shots.size(), 3u);
             // The player is at +x while the body looks along +y. The upper layer has turned to
             // the player and the middle shot follows it, not the body.
             EXPECT_NEAR(s.record.shots[1].heading, headingAlong(1, 0), kTol);  // the middle one
             EXPECT_NEAR(toFloat(s.critter->facing), h, kTol);  // the body keeps its facing
         }},
    };
    for (const AttackCase& k : cases) {
        SCOPED_TRACE(k.name);
        // The test framework has already run SetUp for the first case and will run TearDown after
        // the last, so each round closes the open setup before starting its own.
        TearDown();
        SetUp();
        Scene s = make(k.attack, k.player, k.tune);
        if (k.arrange) k.arrange(s);
        for (int i = 0; i < k.quiet; ++i) {
            decide(s.critter);
            // Stops the whole test, since later decisions would mean nothing once the attack has
            // come early. An ASSERT inside a check function ends only that function, and the next
            // case still runs.
            ASSERT_TRUE(nothingDone(s)) << "after decision " << i + 1;
        }
        if (k.beforeLast) k.beforeLast(s);
        decide(s.critter);
        k.check(s);
    }
}

TEST_F(AttackTest, FiringConeIsAbout41DegreesEitherSideWithinRange) {
    struct Case {
        float degreesOff;  // of the target from the drawn heading
        float distance;
        bool upper;        // the heading is the upper layer's (turned away on the body)
        bool inCone;
    };
    // The pairs sit on either side of each edge: 41 degrees is in and 42 is out on both sides, and
    // a distance of exactly 8 is in while 8.01 is not.
    const std::vector<Case> cases = {
        {0, 5, false, true},   {41, 5, false, true},  {-41, 5, false, true}, {42, 5, false, false},
        {-42, 5, false, false}, {180, 5, false, false}, {0, 8, false, true},  {0, 8.01f, false, false},
        {30, 5, true, true},    {60, 5, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.degreesOff) + " degrees at " + std::to_string(k.distance));
        TearDown();
        SetUp();
        CritterDef* def = makeDef(kStationary);
        if (k.upper) addUpperLayer(def);
        Critter* c = spawnAt(def, 100_fx, 100_fx);
        faceNow(c, fx(kLookAlongY));
        // Turns the body about 86 degrees away from the upper layer. A target 30 degrees off the
        // upper heading is then at least 56 off the body's, outside the cone, so only the upper
        // layer can give the expected yes.
        if (k.upper) c->lowerLayer.heading = fx(kLookAlongY + 1.5f);
        // Straight ahead is +y; the target turned by degreesOff from it.
        const float a = 1.5707963f + k.degreesOff * kDegree;
        // The target is placed with an ordinary angle from +x, not a heading: 41 degrees off at
        // distance 5 is 131 degrees, about (96.7, 103.8).
        Critter* target = makePlayer(fx(100 + k.distance * std::cos(a)), fx(100 + k.distance * std::sin(a)));
        EXPECT_EQ(isInFiringCone(c, target, 8_fx), k.inCone);
    }
}

TEST_F(AttackTest, ShooterBurstFollowsAtItsTempoEachVolleyWithItsOwnJitter) {
    Scene s = make(55, {20, 25}, [](CritterDef& d, AttackTest& t) {
        // A long "fire" holds the shooter through the burst, so no decision draws in between.
        t.addAnimation(&d, "fire", 12);
        d.missile = const_cast<char*>("data/dynamic/bolt.txt");
        // Three volleys in all, each of the two spread shots, make six. The twelve frames at ten a
        // second last 1.2 s, well beyond the last volley at 400 ms.
        d.effectBurst = 3;
        d.effectBTempo = 200;
        d.effectBRandom = 0.05_fx;
        d.spread = 2;
        d.spreadAngle = 20_fx;
    });
    // The four reloading decisions run on the zeros from make, so the script set next begins
    // exactly with the firing decision.
    decide(s.critter, 4);
    // This decision's reload draw; two draws for every shot as it comes into play (its lead time and
    // its spawn effect's angle); each later volley's jitter before its two shots: 0 (-2 steps), then
    // 4 (+2 steps).
    setGameRandScript({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4});
    // Counting from 0, draw 0 is the reload and 1 to 4 belong to the first two shots; 5 is the
    // second volley's jitter and 6 to 9 its shots; 10, the 4, is the third volley's jitter. An
    // added or dropped draw in firing would shift the 4 to another use.
    decide(s.critter);
    ASSERT_EQ(record.shots.size(), 2u);
    play(s.critter, 500);
    ASSERT_EQ(record.shots.size(), 6u);
    const int32_t t0 = record.shots[0].at;
    const float h = kLookAlongY;
    // Volley k, shot i: h + jitter_k +- 10 degrees, k x 200 ms after the first (10 ms frames).
    const float jitter[3] = {0, -2 * 0.05f, 2 * 0.05f};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 2; ++i) {
            const CombatRecord::Shot& shot = record.shots[2 * k + i];
            // Both shots of a volley share one jitter, so they stay 20 degrees apart: volley 1 is
            // turned by -0.1 as a whole and volley 2 by +0.1.
            EXPECT_NEAR(shot.heading, h + jitter[k] + (i == 0 ? -10 : 10) * kDegree, kTol) << k << " " << i;
            // A volley is due on a multiple of 200 ms and appears at that frame or the next, so
            // the third one must be between 400 and 410.
            EXPECT_GE(shot.at - t0, 200 * k);
            EXPECT_LE(shot.at - t0, 200 * k + 10);
        }
    }
}

TEST_F(AttackTest, ADestroyedShooterFiresNoMoreOfItsBurst) {
    Scene s = make(59, {20, 25}, [](CritterDef& d, AttackTest& t) {
        t.addAnimation(&d, "cannon");
        d.hasLeftWeapon = 1;
        d.leftMissile = const_cast<char*>("data/dynamic/rocket.txt");
        d.leftWeaponBurst = 4;
        d.leftWeaponBTempo = 50;
        d.effectBurst = 3;
    });
    decide(s.critter, 5);
    ASSERT_EQ(record.shots.size(), 1u);
    // The rest of the burst is still waiting among the timed events. The release pass comes only
    // at the end, so those events come due while the destroyed critter has not yet been through
    // it.
    destroyCritter(s.critter);
    // 300 ms go by, though the three remaining shots were due within 150. Clock, events and shot
    // recording are stepped directly, without giving the destroyed critter any more decisions.
    for (int t = 0; t < 30; ++t) {
        gGameClock += 10;
        tickTimedEvents(10);
        seeShots();
    }
    EXPECT_EQ(record.shots.size(), 1u);
    runCritterReleasePass();
}

TEST_F(AttackTest, UpperLayerActionHoldsTheCritterOnlyUntilItsAnimationEnds) {
    // Walking (toward the record's start target): a critter that stands plays "idle", and any
    // lower animation call ends the lock at once.
    Scene s = make(55, {20, 25}, [](CritterDef& d, AttackTest& t) {
        d.ai_move = 7;
        d.missile = const_cast<char*>("data/dynamic/bolt.txt");
        // The "fire" animation goes to the upper layer's own definition; the body has none, so the
        // action plays on the upper layer alone.
        CritterDef* child = t.addUpperLayer(&d);
        t.addAnimation(child, "fire");
    });
    decide(s.critter, 5);
    ASSERT_EQ(record.shots.size(), 1u);
    EXPECT_EQ(s.critter->bActing, 1);
    play(s.critter, 500);  // the four frames at 10 a second are over
    EXPECT_EQ(s.critter->bActing, 0);
    // A critter still locked would not think, so the second shot proves that the lock was really
    // released and the reload could run again.
    decide(s.critter, 5);
    EXPECT_EQ(record.shots.size(), 2u);
}

// Build-to-charge states by decision: 0 idle, 1 building up (white flash, standing), 2 charging.
TEST_F(AttackTest, BuildToChargeBuildsChargesAndRecovers) {
    struct Case {
        std::string name;
        AiId attack;
        Point player;
        std::vector<int> states;  // aiState after each decision
    };
    // Reload 100, effect delay 50: builds at decision 5 (125), charges at 7 (175), recovers at 11
    // (275 > 250).
    const std::vector<int> cycle = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 0, 0};
    const std::vector<Case> cases = {
        {"charger builds with the player within shootrange", 64, {23, 20}, cycle},
        {"charger waits while the player is beyond", 64, {30, 20}, std::vector<int>(12, 0)},
        {"ranged charger builds with the player beyond shootrange", 66, {30, 20}, cycle},
        {"ranged charger waits while the player is within", 66, {23, 20}, std::vector<int>(12, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        Scene s = make(k.attack, k.player, [](CritterDef& d, AttackTest&) {
            d.effectDelay = 50;
            d.shootrange = 5_fx;
            d.movespeed = 2_fx;
            // A friction of its own, well away from the 0.05 of the charge, so that both the drop
            // and the return can be seen.
            d.friction = 0.5_fx;
        });
        for (size_t i = 0; i < k.states.size(); ++i) {
            // State and flash count are taken before the decision, because the checks below are
            // about the change it makes.
            const int before = s.critter->aiState[k.attack];
            const int flashes = flashCount();
            decide(s.critter);
            const int now = s.critter->aiState[k.attack];
            ASSERT_EQ(now, k.states[i]) << "decision " << i + 1;
            if (now == 1) {
                // Each decision spent building adds exactly one flash, not just the first.
                EXPECT_EQ(flashCount(), flashes + 1);
                // Reads the head of the list, which relies on the newest flash being put in front.
                EXPECT_NEAR(toFloat(gParticleList->colour[1]), 1.0f, kTol);
            }
            // Only the decision that enters the charge is checked for its push; state 2 lasts
            // several decisions and the speed need not stay at the limit.
            if (now == 2 && before == 1) {
                EXPECT_NEAR(toFloat(s.critter->friction), 0.05f, kTol);
                EXPECT_EQ(toFloat(s.critter->velocity.x), 35.0f);  // effectCharge 100 toward +x, limited
                EXPECT_EQ(s.critter->moveSpeed, 2_fx);
            }
            if (now == 0 && before == 2) {
                EXPECT_EQ(s.critter->friction, 0.5_fx);
                EXPECT_EQ(s.critter->attackTimer, 0);
            }
        }
    }
}

TEST_F(AttackTest, ChargeRunsBeyondThePlayerAndStopsAtAWall) {
    struct Case {
        std::string name;
        bool wall;        // a wall two tiles short of the charge's end
        bool buildAnim;
        std::vector<int> states;
    };
    // Reload 100: the fifth decision builds; without a "build" animation the charge starts at
    // once. The step ahead is tested toward the target the decision before left, so a wall is
    // seen at the second decision of the charge (state 3) and the charge ends at the next; in
    // the open it ends when its timer passes 350.
    const std::vector<Case> cases = {
        {"charge into a wall stops at the next decision", true, false, {0, 0, 0, 0, 2, 2, 3, 0}},
        {"charge in the open runs until its time is up", false, false, {0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0}},
        {"charge with a build animation starts at its cue", false, true, {0, 0, 0, 0, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        Scene s = make(65, {25, 20}, [&k](CritterDef& d, AttackTest& t) {
            d.ai_move = 7;  // no movement of its own: the charge alone sets the target
            d.meleeSound = const_cast<char*>("data/sounds/snort");
            d.movespeed = 2_fx;
            t.addAnimation(&d, "charge");
            // The test animations have their cue at the first frame, so even with a build-up to
            // play the charge begins within the same decision and the state already reads 2.
            if (k.buildAnim) t.addAnimation(&d, "build");
        });
        if (k.wall) myWorld.tile(22, 21).wallHeight = 20;  // covers x 21..22 on the charge's row
        // In the open, the fourteenth decision brings the timer to 350, which does not pass the
        // limit; the fifteenth makes 375 and ends the charge. With the wall it is over at the
        // eighth, at 200.
        for (size_t i = 0; i < k.states.size(); ++i) {
            decide(s.critter);
            ASSERT_EQ(s.critter->aiState[65], k.states[i]) << "decision " << i + 1;
            // True only on the first decision of the charge. The test for i == 0 comes first so
            // that i - 1 is not used before the start of the list.
            if (k.states[i] == 2 && (i == 0 || k.states[i - 1] != 2)) {
                // 4 beyond the player, at five times the speed, running its looping charge.
                EXPECT_NEAR(toFloat(s.critter->storedPoint.x), 29.0f, kTol);
                EXPECT_NEAR(toFloat(s.critter->storedPoint.y), 20.0f, kTol);
                EXPECT_EQ(s.critter->moveSpeed, 10_fx);
                ASSERT_NE(s.critter->lowerAnim, nullptr);
                EXPECT_STREQ(s.critter->lowerAnim->name, "charge");
                // back() on an empty list is undefined, so this has to stop the function first.
                ASSERT_FALSE(heard().empty());
                EXPECT_EQ(heard().back(), "data/sounds/snort");
            }
            if (k.states[i] == 0 && i > 0 && k.states[i - 1] != 0) {
                // However the charge ended, by wall or by time, the speed returns from 10 to 2,
                // the target goes from 29 back to the player at 25, and the reload starts over.
                EXPECT_EQ(s.critter->moveSpeed, 2_fx);
                EXPECT_NEAR(toFloat(s.critter->moveTarget.x), 25.0f, kTol);
                EXPECT_EQ(s.critter->attackTimer, 0);
            }
        }
    }
}

TEST_F(AttackTest, GeneratorSpawnsChildrenUpToItsCountAndAgainWhenOneDies) {
    struct Case {
        std::string name;
        bool childExists;
        bool atRand;
    };
    CardRootFixture card;  // a missing child definition is missing on it, never a card wait
    const std::vector<Case> cases = {
        {"children appear where the generator stands", true, false},
        {"generate at random always uses the offset of step 25", true, true},
        {"a missing child definition still uses up the attempts", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        // The registry outlives a case. Without this, the case with no child definition would
        // still find the grub registered by the two before it.
        clearDefinitionRegistry();
        // Replaces the sprite loading with an empty function, as these definitions have no sprite
        // files behind them. It stays in force until the reset at the end of the test.
        definitionRegistryServices().precacheSprite = [](SpriteDef*) {};
        CritterDef* childDef = makeDef(kAiNoMove);
        if (k.childExists) registerCritterDef("data/dynamic/grub.txt", childDef);
        Scene s = make(69, {23, 20}, [&k](CritterDef& d, AttackTest&) {
            d.missile = const_cast<char*>("data/dynamic/grub.txt");
            d.creaturesGenerated = 2;
            d.effectDelay = 50;
            d.generateAtRand = k.atRand;
        });
        // Reload 100, delay 50: about to spawn at decision 5, spawns at 7 (175 > 150), resets at
        // 8 (200 > 175); the second cycle spawns at 15; then the count is full.
        std::vector<Critter*> children;
        // Spawning at 7 and resetting at 8 makes a cycle of eight, hence 15 for the second child.
        // A third would come at 23, so running on to 30 shows that the count of 2 really stops it.
        for (int i = 1; i <= 30; ++i) {
            decide(s.critter);
            if (i == 7 || i == 15) {
                EXPECT_EQ(s.critter->aiState[69], 2) << i;
                if (k.childExists) {
                    ASSERT_NE(gLiveCritterList, nullptr);
                    // A child's place in the list is not assumed: the new one is the critter with
                    // the child's definition that has not been collected before.
                    Critter* child = nullptr;
                    for (Critter* c = gLiveCritterList; c; c = c->next)
                        if (c->def == childDef && std::find(children.begin(), children.end(), c) == children.end())
                            child = c;
                    ASSERT_NE(child, nullptr) << i;
                    children.push_back(child);
                    EXPECT_EQ(child->firedBy, s.critter);
                    EXPECT_EQ(child->group, 0);
                    // The child carries the handler that lowers its generator's count; firedBy
                    // names that generator.
                    EXPECT_EQ(child->deathHandler, generatorChildDeath);
                    // The generator stands at (20, 20), so the random variant comes out one tile
                    // along +x and one back along -y for both children.
                    EXPECT_NEAR(toFloat(child->myPos.x), k.atRand ? 21.0f : 20.0f, kTol);
                    EXPECT_NEAR(toFloat(child->myPos.y), k.atRand ? 19.0f : 20.0f, kTol);
                    EXPECT_EQ(child->facing, s.critter->facing);
                    EXPECT_EQ(child->lowerLayer.heading, child->facing);
                }
            }
        }
        // Reached with the missing definition as well: each attempt is counted whether or not a
        // child came of it, so the generator does not go on trying.
        EXPECT_EQ(s.critter->childCount, 2);
        EXPECT_EQ(s.critter->aiState[69], 0);
        // Without a definition no child was collected, and children[0] would not exist.
        if (!k.childExists) continue;
        // A child's death lets the generator make one more.
        children[0]->deathHandler(children[0], 0);
        EXPECT_EQ(s.critter->childCount, 1);
        // Three decisions are enough where a new cycle takes seven: the reload had already run out
        // while the count was full.
        decide(s.critter, 3);
        EXPECT_EQ(s.critter->childCount, 2);
    }
    // The registry and its services belong to the whole program, not to the fixture, so they are
    // put back for the tests that follow.
    clearDefinitionRegistry();
    resetDefinitionRegistryServices();
}

}  // namespace
