// The avatar's five weapons: aim from the held buttons, shot intervals, shots left, what is fired
// where and when, and the familiar's copies. The random draws are scripted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/critters/spell_fixture.h"

namespace {

// Fires the avatar's weapons with chosen buttons, cooldowns and random draws, then compares the
// shots read back from the critter list. Tests about timing step through frame(), which fires,
// counts down, moves the clock and runs timed events in that order; the others set gShotCooldown
// and call firePlayerWeapon directly. shots() keeps adding to one list, so tests that loop over
// cases call forgetShots first. Buttons, cooldown, clock and the rapid bolt colour are globals,
// while weapon type, shots left and delays belong to the player.
constexpr double kPi = 3.14159265358979323846;

class WeaponTest : public SpellTest {
protected:
    // The frame's part: fire while the cooldown has run out, count it down, run the timed events.
    void frame(int32_t dt) {
        // Firing comes before the countdown, so a weapon that is ready shoots at clock 0 and not
        // one frame later.
        if (gShotCooldown <= 0) firePlayerWeapon(dt);
        shots();  // seen at the clock they were fired at
        gShotCooldown -= dt;
        gGameClock += dt;
        // Runs after the clock has moved, so follow-up shots are stamped with the new time while
        // direct shots carry the old one. With 1 ms frames, a follow-up delayed by 135 is seen at
        // 136.
        tickTimedEvents(dt);
        shots();
    }
    void holdRight() { gShootRight = 1; }
    Critter* makeFamiliar() {
        CritterDef* def = findCritterDef(kFamiliarDef);
        // A second familiar in the same test reuses the registered definition.
        if (!def) def = makeDef(kFamiliarDef);
        Critter* familiar = spawnCritterFromDef(def);
        placeCritterXY(familiar, player->myPos.x + fixedOne, player->myPos.y + fixedOne);
        // The link and the running timer are set by hand, which stands in for casting the spell.
        player->companion = familiar;
        player->spellTimers[kSpellFamiliar] = 20000;
        return familiar;
    }
    std::vector<ShotCall> shotsOf(const Critter* owner) {
        // Returns copies, so the result stays as it is when later looks add to the fixture's list.
        std::vector<ShotCall> out;
        for (const ShotCall& s : shots())
            if (s.owner == owner) out.push_back(s);
        return out;
    }
    static double d(Fixed f) { return fixedToFloat(f); }
};

TEST_F(WeaponTest, HeldButtonsAimTheShotAlongTheirDirection) {
    struct Case {
        const char* what;
        uint8_t left, right, up, down;
        bool space, flipped;
        double dx, dy;  // 0, 0: no shot
    };
    // Each part of a diagonal of length 1, about 0.707.
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {"right", 0, 1, 0, 0, false, false, 1, 0},
        {"left", 1, 0, 0, 0, false, false, -1, 0},
        {"up", 0, 0, 1, 0, false, false, 0, -1},
        {"down", 0, 0, 0, 1, false, false, 0, 1},
        {"right and down", 0, 1, 0, 1, false, false, r, r},
        {"left and up", 1, 0, 1, 0, false, false, -r, -r},
        {"left and right cancel", 1, 1, 0, 0, false, false, 0, 0},
        {"left, right and up", 1, 1, 1, 0, false, false, 0, -1},
        {"turned picture: right fires toward -x", 0, 1, 0, 0, false, true, -1, 0},
        {"turned picture: down fires toward -y", 0, 0, 0, 1, false, true, 0, -1},
        {"space bar", 0, 0, 0, 0, true, false, 1, 0},
        {"space bar and left cancel", 1, 0, 0, 0, true, false, 0, 0},
        {"nothing held", 0, 0, 0, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list grows over all cases, and the checks below expect at most one shot, at index 0.
        forgetShots();
        gShootLeft = c.left;
        gShootRight = c.right;
        gShootUp = c.up;
        gShootDown = c.down;
        spaceHeld = c.space;
        gScreenFlip = c.flipped ? 0.9_fx : fixedZero;
        // Below zero, so the cases without a shot show that an idle weapon is brought up to 0 and
        // saves no time for later.
        gShotCooldown = -20;
        // With no direction held, or with opposite buttons cancelling, the aim falls back to this
        // value.
        player->facing = 1.25_fx;
        setGameRandScript({2});  // no jitter
        firePlayerWeapon(40);
        if (c.dx == 0 && c.dy == 0) {
            EXPECT_TRUE(shots().empty());
            EXPECT_EQ(player->aim, 1.25_fx);
            EXPECT_EQ(gShotCooldown, 0);
            continue;
        }
        // Stops the test if there is no shot, because the first one is read next.
        ASSERT_EQ(shots().size(), 1u);
        const ShotCall& s = shots()[0];
        EXPECT_EQ(s.heading, player->aim);
        EXPECT_EQ(s.file, "data/dynamic/bolt.txt");
        // fireProjectile sends a shot of heading h along (-cos(h - pi/4), -sin(h - pi/4)).
        const double h = d(s.heading) - kPi / 4;
        // Comparing cosine and sine avoids trouble with full turns. For a shot to the right, a
        // heading of 5/4 pi gives h = pi, so -cos(h) is 1 and -sin(h) is 0.
        EXPECT_NEAR(-std::cos(h), c.dx, 1e-3);
        EXPECT_NEAR(-std::sin(h), c.dy, 1e-3);
    }
    // The space bar is read, not latched: gShootRight stays as the buttons left it.
    EXPECT_EQ(gShootRight, 0);
}

TEST_F(WeaponTest, ADashingAvatarNeitherAimsNorShoots) {
    holdRight();
    player->bStance = 1;
    player->aim = 0.5_fx;
    gShotCooldown = -10;
    firePlayerWeapon(40);
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(player->aim, 0.5_fx);
    // Unlike the idle case, which sets the cooldown to 0, dashing leaves even that as it was.
    EXPECT_EQ(gShotCooldown, -10);
}

TEST_F(WeaponTest, EachWeaponAddsItsIntervalUntilTheCooldownIsPositive) {
    struct Case {
        int32_t weapon;
        double delay;
        int32_t cooldownBefore;
        int32_t cooldownAfter;
    };
    // Normal and rapid fire add 1.25 times the delay, spread 1.1 times, homing and laser the delay
    // itself. Fractions are dropped: 670 gives 837.5 and so 837. The interval is added until the
    // result is above zero: -2600 takes three times 1250 to reach 1150, and -5 with a zero delay
    // takes six single milliseconds to reach 1.
    const Case cases[] = {
        {WeaponNormal, 1000, 0, 1250},  {WeaponRapid, 1000, 0, 1250},    {WeaponSpread, 1000, 0, 1100},
        {WeaponHoming, 1000, 0, 1000},  {WeaponLaser, 1000, 0, 1000},    {WeaponNormal, 670, 0, 837},
        {WeaponNormal, 1000, -30, 1220}, {WeaponNormal, 1000, -2600, 1150},
        {WeaponLaser, 0, -5, 1},  // a zero delay still ends: a millisecond at the least
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weapon << " delay " << c.delay);
        player->weaponType = c.weapon;
        player->weaponShots = 10;
        // The delay is read from the player, per weapon, so it replaces the one the fixture set
        // up.
        player->weaponDelay[c.weapon] = fixedFromDouble(c.delay);
        holdRight();
        gShotCooldown = c.cooldownBefore;
        firePlayerWeapon(0);
        EXPECT_EQ(gShotCooldown, c.cooldownAfter);
    }
}

TEST_F(WeaponTest, NormalFireShootsEvery1250MsWithTheTuningBeforeADefinitionSetsIt) {
    holdRight();
    // The last frame starts at 10000, exactly when the ninth shot is due.
    for (int t = 0; t <= 10000; t += 40) frame(40);
    const std::vector<ShotCall> shots = shotsOf(player);
    ASSERT_EQ(shots.size(), 9u);
    for (size_t k = 0; k < shots.size(); ++k) {
        // A shot waits for the first frame at or after its time: the second is due at 1250 and
        // comes at 1280. The overshoot stays in the cooldown, so the third comes at 2520 and the
        // delays do not add up.
        const int32_t due = static_cast<int32_t>(std::ceil(1250.0 * k / 40.0) * 40);
        EXPECT_EQ(shots[k].clock, due) << k;
        EXPECT_NEAR(d(shots[k].speed), 35, 0.01);  // as the 16.16 sine and cosine give it
        EXPECT_EQ(shots[k].lifeMs, 1000);
    }
    // Once the cooldown has run out, letting go holds it at 0: the next press fires at once.
    gShootRight = 0;
    for (int i = 0; i < 50; ++i) frame(40);
    // Each idle frame sets the cooldown to 0 and then counts its own 40 ms down, so it never sinks
    // further.
    EXPECT_EQ(gShotCooldown, -40);
    holdRight();
    frame(40);
    EXPECT_EQ(shotsOf(player).size(), 10u);
}

TEST_F(WeaponTest, MuzzleOffsetAndJitterOfEachShot) {
    holdRight();
    struct Case {
        int32_t weapon;
        int draw;  // rand() for the jitter
        double jitter;
    };
    // A draw of 2 means no jitter. Normal fire moves 0.005 for each step away from it, rapid 0.05
    // and spread 0.02, and a rapid draw of 9 lands two steps up, as a 4 does.
    const Case cases[] = {{WeaponNormal, 0, -0.01}, {WeaponNormal, 4, 0.01}, {WeaponRapid, 9, 0.1},
                          {WeaponRapid, 1, -0.05},  {WeaponSpread, 3, 0.02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weapon << " draw " << c.draw);
        forgetShots();
        // Drops follow-ups still waiting, such as a spread gun's second volley, so they cannot
        // reach another case.
        clearTimedEvents();
        player->weaponType = c.weapon;
        player->weaponShots = 5;
        gShotCooldown = 0;
        setGameRandScript({c.draw, 0});
        firePlayerWeapon(0);
        ASSERT_FALSE(shots().empty());
        // Shots are listed from the highest heading down, so for the spread gun this is the one at
        // -0.3.
        const ShotCall& s = shots().back();
        const double aim = d(player->aim);
        const double spread = c.weapon == WeaponSpread ? -0.3 : 0.0;
        EXPECT_NEAR(d(s.heading), aim + spread + c.jitter, 1e-3);
        // The muzzle lies on an ellipse around the avatar, 0.54 wide and 0.47 high and moved by
        // 0.1 in y, so it turns with the aim.
        EXPECT_NEAR(d(s.offsetX), 0.54 * std::cos(aim + 2.51327), 2e-3);
        EXPECT_NEAR(d(s.offsetY), 0.47 * std::sin(aim + 2.51327) + 0.1, 2e-3);
    }
}

TEST_F(WeaponTest, RapidFireColoursAndTheFamiliarAnswersInTheNext) {
    holdRight();
    Critter* familiar = makeFamiliar();
    struct Case {
        int draw;
        const char* mine;
        const char* familiars;
        int32_t colourAfter;
    };
    // The draw picks one of three colours, with 5 wrapping round to the third. The familiar takes
    // the next one, and that index is what stays in gRapidBoltColour: after the third it is 0
    // again.
    const Case cases[] = {{0, "data/dynamic/bolt_r.txt", "data/dynamic/bolt_g.txt", 1},
                          {1, "data/dynamic/bolt_g.txt", "data/dynamic/bolt_b.txt", 2},
                          {5, "data/dynamic/bolt_b.txt", "data/dynamic/bolt_r.txt", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        forgetShots();
        player->weaponType = WeaponRapid;
        player->weaponShots = 50;
        gShotCooldown = 0;
        setGameRandScript({4, c.draw});  // jitter +2 steps, then the colour
        firePlayerWeapon(0);
        // The player's shot comes first in the list, so index 0 is the player's and index 1 the
        // familiar's.
        ASSERT_EQ(shots().size(), 2u);
        EXPECT_EQ(shots()[0].owner, player);
        EXPECT_EQ(shots()[0].file, c.mine);
        EXPECT_EQ(shots()[1].owner, familiar);
        EXPECT_EQ(shots()[1].file, c.familiars);
        EXPECT_EQ(shots()[1].heading, shots()[0].heading);  // the same jitter
        EXPECT_EQ(shots()[1].offsetX, fixedZero);
        EXPECT_EQ(shots()[1].offsetY, fixedZero);
        EXPECT_EQ(gRapidBoltColour, c.colourAfter);
        EXPECT_EQ(familiar->facing, player->aim);
        // The familiar's copy costs no shot of its own.
        EXPECT_EQ(player->weaponShots, 49);
    }
}

TEST_F(WeaponTest, SpreadGunsSecondVolleysComeAfterTheirDelays) {
    holdRight();
    Critter* familiar = makeFamiliar();
    player->weaponType = WeaponSpread;
    player->weaponShots = 1;  // the last shot still has its second volley
    setGameRandScript({2, 2, 2});
    for (int t = 0; t < 300; ++t) {
        // Letting go after the first frame shows that the second volley needs no held button.
        if (t == 1) gShootRight = 0;
        frame(1);
    }
    // The weapon has already changed back by now, yet the second volley still came as spread
    // shots.
    EXPECT_EQ(player->weaponType, WeaponNormal);
    EXPECT_EQ(player->weaponShots, 0);

    const std::vector<ShotCall> mine = shotsOf(player), its = shotsOf(familiar);
    // Four shots in the first volley and three in the second; the indexes below depend on both
    // counts.
    ASSERT_EQ(mine.size(), 7u);
    ASSERT_EQ(its.size(), 7u);
    const double aim = d(player->aim);
    // From the highest heading down, as shots() lists them. The second volley fills the gaps of
    // the first.
    const double first[4] = {0.3, 0.1, -0.1, -0.3}, second[3] = {0.2, 0.0, -0.2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mine[i].clock, 0);
        EXPECT_EQ(its[i].clock, 0);
        EXPECT_NEAR(d(mine[i].heading), aim + first[i], 1e-3);
        EXPECT_NEAR(d(its[i].heading), aim + first[i], 1e-3);
        EXPECT_EQ(mine[i].lifeMs, 1200);
        EXPECT_EQ(its[i].file, "data/dynamic/shotbolt.txt");
    }
    for (int i = 0; i < 3; ++i) {
        // Due once their delay has passed: the player's at 35 + 100, the familiar's at 135 - 35.
        EXPECT_EQ(mine[4 + i].clock, 136);
        EXPECT_EQ(its[4 + i].clock, 101);
        EXPECT_NEAR(d(mine[4 + i].heading), aim + second[i], 1e-3);
        // The second volley starts 0.1 further toward -x than the first muzzle position, for the
        // familiar as well.
        EXPECT_NEAR(d(mine[4 + i].offsetX), 0.54 * std::cos(aim + 2.51327) - 0.1, 2e-3);
        EXPECT_NEAR(d(its[4 + i].offsetX), 0.54 * std::cos(aim + 2.51327) - 0.1, 2e-3);
        EXPECT_NEAR(d(mine[4 + i].speed), 35, 0.01);
    }
}

TEST_F(WeaponTest, LaserBurstFollowsTheAimAsItTurns) {
    holdRight();
    Critter* familiar = makeFamiliar();
    player->weaponType = WeaponLaser;
    player->weaponShots = 20;
    const Fixed turned = 0.7_fx;
    for (int t = 0; t < 300; ++t) {
        if (t == 1) gShootRight = 0;
        // Set directly, between the third bolt at 101 and the fourth at 151. The cooldown is still
        // running, so firePlayerWeapon is not called and cannot overwrite it.
        if (t == 120) player->aim = turned;
        frame(1);
    }
    const std::vector<ShotCall> mine = shotsOf(player), its = shotsOf(familiar);
    ASSERT_EQ(mine.size(), 5u);
    ASSERT_EQ(its.size(), 5u);
    EXPECT_EQ(mine[0].lifeMs, 2000);
    EXPECT_EQ(its[0].lifeMs, 1200);
    // Follow-ups are delayed by multiples of 50 and seen in the frame after the delay has passed.
    const int32_t due[5] = {0, 51, 101, 151, 201};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mine[i].file, "data/dynamic/laserbolt.txt");
        EXPECT_EQ(mine[i].clock, due[i]);
        EXPECT_EQ(its[i].clock, due[i]);
        // The starting point stays that of the first bolt even after the turn; only the heading
        // follows the new aim.
        EXPECT_EQ(mine[i].offsetX, mine[0].offsetX);
        EXPECT_EQ(mine[i].offsetY, mine[0].offsetY);
        EXPECT_EQ(its[i].offsetX, fixedZero);
        if (i >= 3) {
            EXPECT_EQ(mine[i].heading, turned);
            EXPECT_EQ(its[i].heading, turned);
        } else {
            EXPECT_NE(mine[i].heading, turned);
        }
        if (i > 0) { EXPECT_EQ(mine[i].lifeMs, 2000); }
    }
    // The whole burst of five bolts costs one shot.
    EXPECT_EQ(player->weaponShots, 19);
}

TEST_F(WeaponTest, ShotsRunOutBackToNormalFire) {
    holdRight();
    struct Case {
        int32_t weapon;
        const char* file;
        int32_t speedSlot;
    };
    // Rapid fire draws its colour at random and nothing is scripted here, so its file is not
    // compared.
    for (const Case c : {Case{WeaponRapid, nullptr, 1}, Case{WeaponHoming, "data/dynamic/homingbolt.txt", 3}}) {
        SCOPED_TRACE(c.weapon);
        forgetShots();
        player->weaponType = c.weapon;
        player->weaponShots = 3;
        // Differs from the fixture's 35, which shows that the speed is taken from the player's
        // slot for this weapon.
        player->weaponBulletSpeed[c.speedSlot] = 50;
        for (int i = 0; i < 3; ++i) {
            // Makes every call fire; otherwise the interval added by the previous shot would block
            // the next one.
            gShotCooldown = 0;
            firePlayerWeapon(0);
        }
        EXPECT_EQ(player->weaponType, WeaponNormal);
        EXPECT_EQ(player->weaponShots, 0);
        ASSERT_EQ(shots().size(), 3u);
        for (const ShotCall& s : shots()) {
            if (c.file) { EXPECT_EQ(s.file, c.file); }
            EXPECT_NEAR(d(s.speed), 50, 0.01);
        }
        gShotCooldown = 0;
        // The fourth press, with no shots left, fires a normal bolt.
        firePlayerWeapon(0);
        EXPECT_EQ(shots().back().file, "data/dynamic/bolt.txt");
        EXPECT_EQ(player->weaponShots, 0);  // normal fire needs no shots
    }
}

TEST_F(WeaponTest, AnUnknownWeaponFiresNothing) {
    holdRight();
    player->weaponType = 9;
    firePlayerWeapon(0);
    EXPECT_TRUE(shots().empty());
    // An unknown type is kept as it is and does not fall back to normal fire.
    EXPECT_EQ(player->weaponType, 9);
}

TEST_F(WeaponTest, CombatChatterAtMostOnceAMinuteOfGameTime) {
    holdRight();
    struct Step {
        int32_t clock;
        uint32_t lastChatterAfter;
    };
    // More than 60000 ms must have passed since the last chatter. At 60000 exactly 60000 have gone
    // by and nothing happens; 60001 is enough. From there 120001 is again too early and 120002 is
    // not.
    const Step steps[] = {{1000, 0}, {60000, 0}, {60001, 60001}, {100000, 60001}, {120001, 60001},
                          {120002, 120002}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clock);
        gGameClock = s.clock;
        gShotCooldown = 0;
        firePlayerWeapon(0);
        EXPECT_EQ(player->lastChatterTime, s.lastChatterAfter);
    }
    gShootRight = 0;
    // Far past the minute, so the missing button is the only thing that keeps the time unchanged.
    gGameClock = 500000;
    firePlayerWeapon(0);
    EXPECT_EQ(player->lastChatterTime, 120002u);  // no button, no chatter
}

TEST_F(WeaponTest, FollowUpsOfAShooterThatWentAwayDoNothing) {
    fireSpreadVolley(nullptr, 0, 0);
    fireLaserBolt(nullptr, 0, 0);
    // The player critter still exists here; clearing gPlayer alone is enough to stop the
    // follow-ups.
    gPlayer = nullptr;
    fireLaserBolt(player, 0, 0);
    fireSpreadVolley(player, 0, 0);
    firePlayerWeapon(0);
    gPlayer = player;
    EXPECT_TRUE(shots().empty());
}

}  // namespace
