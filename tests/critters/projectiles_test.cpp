// Projectiles, blasts and explosions: the shot's velocity and muzzle offset, the player's buffs,
// who a blast hurts (through the live list, with squared distances that never wrap), the
// knock-back through the CritterMap buckets around the point (and not beyond), effect sizes and
// growth, and a shot's life.
#include "tests/critters/damage_fixture.h"

#include <cmath>

namespace {

using ProjectilesTest = CombatTest;

// Checks how a shot is put together: the heading gives its direction, the shooter's velocity and
// steering are added, and the offset scale shifts the start along the flight by at most 0.4 tiles.
TEST_F(ProjectilesTest, AShotTakesItsHeadingTheShootersMotionAndAClampedMuzzleOffset) {
    defineAs("shooter", DefinitionText().set("hitpoints", 10));
    defineAs("bolt", DefinitionText().set("isbullet", 1).set("damagepc", 3));
    struct Case {
        const char* what;
        Fixed heading;
        Vec3 shooterVelocity, shooterSteer;
        Fixed offsetScale;
        double vx, vy;        // expected velocity
        double extraX, extraY;  // expected extra offset beyond (0.25, -0.5, 1.0)
    };
    // Heading h moves along (-cos(h - pi/4), -sin(h - pi/4)).
    const double r = std::sqrt(0.5) * 10.0;
    // At heading 0 speed 10 gives (-7.07, 7.07). The moving shooter turns (-10, 0) into (-8, 1). A
    // scale of 0.01 shifts the start by 0.01 x -10 = -0.1; a scale of 1 would shift it by -10 and
    // is held at -0.4.
    const std::vector<Case> cases = {
        {"heading 0, still shooter", fixedZero, {}, {}, fixedZero, -r, r, 0, 0},
        {"heading pi/4 points along -x", 0.7853975_fx, {}, {}, fixedZero, -10.0, 0.0, 0, 0},
        {"moving shooter adds its velocity and steering", 0.7853975_fx, {2_fx, fixedZero, fixedZero},
         {fixedZero, 1_fx, fixedZero}, fixedZero, -8.0, 1.0, 0, 0},
        {"small offset scale", 0.7853975_fx, {}, {}, 0.01_fx, -10.0, 0.0, -0.1, 0},
        {"large offset scale stops at 0.4", 0.7853975_fx, {}, {}, 1_fx, -10.0, 0.0, -0.4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Definitions made above the loop survive this reset, so they are set up once; the
        // critters of the previous case do not.
        resetCritterStore();
        Critter* shooter = make("shooter", 40.5_fx, 40.5_fx);
        shooter->velocity = c.shooterVelocity;
        shooter->steerVelocity = c.shooterSteer;
        Critter* p = fireProjectile(shooter, "data/dynamic/bolt.txt", c.heading, 10_fx, 750, 0.25_fx, -0.5_fx, 1_fx,
                                    c.offsetScale);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->firedBy, shooter);
        EXPECT_EQ(p->lifeTimer, 750_fx);
        EXPECT_EQ(p->lowerLayer.heading, p->facing);
        EXPECT_NEAR(toDouble(p->velocity.x), c.vx, 0.01);
        EXPECT_NEAR(toDouble(p->velocity.y), c.vy, 0.01);
        EXPECT_EQ(p->velocity.z, fixedZero);
        EXPECT_NEAR(toDouble(p->myPos.x), 40.75 + c.extraX, 0.001);
        EXPECT_NEAR(toDouble(p->myPos.y), 40.0 + c.extraY, 0.001);
    }
    // Each failing call has one bad argument, first the shooter and then the file, so each null
    // result has a single cause.
    EXPECT_EQ(fireProjectile(nullptr, "data/dynamic/bolt.txt", fixedZero, 10_fx, 750, fixedZero, fixedZero,
                             fixedZero, fixedZero),
              nullptr);
    Critter* shooter = make("shooter", 40.5_fx, 40.5_fx);
    EXPECT_EQ(fireProjectile(shooter, "data/dynamic/missing.txt", fixedZero, 10_fx, 750, fixedZero, fixedZero,
                             fixedZero, fixedZero),
              nullptr);
}

// A row counts as running while its remainingMs in gSpellTable is above 0. The shot's damage
// starts at the definition's 10 and is multiplied by the player's scale and the running rows.
TEST_F(ProjectilesTest, ThePlayersShotsCarryItsSizeAndTheRunningBuffs) {
    DefinitionText shot = DefinitionText::withTexture("shot").set("isbullet", 1).set("damagenpc", 10);
    // Each texture equals its animation's name, so the texture on the fired shot tells which
    // animation was chosen.
    for (const char* a : {"buffnormal", "flame", "buffflame", "frost", "bufffrost", "water"}) {
        animation(std::string("shot_") + a, DefinitionText::withTexture(a).set("framecount", 2).set("framerate", 10));
        shot.anim(a, std::string("shot_") + a);
    }
    define("data/dynamic/shot.txt", shot);
    struct Case {
        const char* what;
        std::vector<int> rows;
        Fixed playerScale;
        double damage;
        const char* animation;  // texture of the lower layer
    };
    // Frost on world of hurt is 10 x 2 x 1.1 = 22. Fire stays at 13.3 where multiplying on would
    // give 10 x 1.5 x 2 x 1.33 = 39.9. Supersize reaches 16.7 at player scale 1, so that factor
    // comes from the row and not from the measured size.
    const std::vector<Case> cases = {
        {"no spell", {}, 1_fx, 10.0, "shot"},
        {"grown player", {}, 1.5_fx, 15.0, "shot"},
        {"world of hurt doubles", {4}, 1_fx, 20.0, "buffnormal"},
        {"fire aspect", {7}, 1_fx, 13.3, "flame"},
        {"fire replaces the doubling and the size", {4, 7}, 1.5_fx, 13.3, "buffflame"},
        {"frost", {8}, 1_fx, 11.0, "frost"},
        {"frost on world of hurt", {4, 8}, 1_fx, 22.0, "bufffrost"},
        {"water", {9}, 1_fx, 16.7, "water"},
        {"slow motion", {16}, 1_fx, 15.0, "shot"},
        {"supersize", {18}, 1_fx, 16.7, "shot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        resetSpellTable();
        for (int row : c.rows) gSpellTable[row].remainingMs = 5000;
        Critter* player = makePlayer();
        player->lowerLayer.scale = vec3Set(c.playerScale, c.playerScale, fixedOne);
        Critter* p = fireProjectile(player, "data/dynamic/shot.txt", fixedZero, 20_fx, 900, fixedZero, fixedZero,
                                    fixedZero, fixedZero);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(toDouble(p->damage), c.damage, 0.01);
        EXPECT_EQ(p->lowerLayer.scale, player->lowerLayer.scale);
        EXPECT_STREQ(p->lowerAnim->texture, c.animation);
        // A carried row holds the shot's own life of 900, not the 5000 left in the table; a row
        // that is not running must be 0.
        for (int row = 0; row < kCritterSpellTimerCount; ++row) {
            const bool carried = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
            EXPECT_EQ(p->spellTimers[row], carried ? 900 : 0) << "row " << row;
        }
    }
    // Another critter's shot keeps its definition's damage and takes no buff.
    gSpellTable[4].remainingMs = 5000;
    // Row 18 from the last case still runs beside row 4, so an exact 10 shows that neither
    // multiplier touches this shot.
    defineAs("elf", DefinitionText().set("hitpoints", 10));
    Critter* elf = make("elf", 30.5_fx, 30.5_fx);
    Critter* p = fireProjectile(elf, "data/dynamic/shot.txt", fixedZero, 20_fx, 900, fixedZero, fixedZero, fixedZero,
                                fixedZero);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->damage, 10_fx);
    EXPECT_EQ(p->spellTimers[4], 0);
}

// The side comes from firedBy, not from the grenade, whose definition is the same in each case.
// The squared distance is compared with the radius itself: 2.0 x 2.0 = 4.0 is hit, 2.01 x 2.01 =
// 4.04 is not.
TEST_F(ProjectilesTest, ABlastHurtsByWhoFiredItWithinTheSquaredRadius) {
    // Radius 4.0 damages within 2.0 (squared distance at most 4.0).
    enum class Firer { Player, Hostile, PlayersFamiliar, Nobody };
    struct Case {
        const char* what;
        Firer firer;
        const char* target;  // a definition below, or "player"
        Fixed distance;
        double expectedLoss;
    };
    // The orc has damagepc alone and counts as hostile; the ally also has damagenpc and the crate
    // has neither, so the player's blast spares both. The boss loses 8 / 4 = 2.
    const std::vector<Case> cases = {
        {"player's blast, hostile at 2.0", Firer::Player, "orc", 2_fx, 8.0},
        {"player's blast, hostile at 1.9", Firer::Player, "orc", 1.9_fx, 8.0},
        {"player's blast, hostile at 2.01", Firer::Player, "orc", 2.01_fx, 0.0},
        {"player's blast, boss takes a quarter", Firer::Player, "boss", 1_fx, 2.0},
        {"player's blast, ethereal hostile", Firer::Player, "ghost", 1_fx, 0.0},
        {"player's blast, a critter that hurts critters", Firer::Player, "ally", 1_fx, 0.0},
        {"player's blast, harmless", Firer::Player, "crate", 1_fx, 0.0},
        {"player's blast spares the player", Firer::Player, "player", 1_fx, 0.0},
        {"hostile's blast hurts the player", Firer::Hostile, "player", 2_fx, 8.0},
        {"hostile's blast, player too far", Firer::Hostile, "player", 2.01_fx, 0.0},
        {"hostile's blast spares hostiles", Firer::Hostile, "orc", 1_fx, 0.0},
        {"familiar's blast hurts nobody", Firer::PlayersFamiliar, "orc", 1_fx, 0.0},
        {"nobody's blast hurts nobody", Firer::Nobody, "player", 1_fx, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        const std::string target = c.target;
        const Fixed blastX = 100.5_fx, y = 100.5_fx;
        // Unless it is the target, the player stands 70 tiles from the blast. The distance is laid
        // along x, so its square is the whole squared distance.
        Critter* player = makePlayer(target == "player" ? blastX + c.distance : 30.5_fx, y);
        player->armor = 100_fx;
        defineAs("orc", DefinitionText().set("hitpoints", 50).set("damagepc", 5));
        defineAs("boss", DefinitionText().set("hitpoints", 50).set("damagepc", 5).set("isboss", 1));
        defineAs("ghost", DefinitionText().set("hitpoints", 50).set("damagepc", 5).set("ethereal", 1));
        defineAs("ally", DefinitionText().set("hitpoints", 50).set("damagepc", 5).set("damagenpc", 5));
        defineAs("crate", DefinitionText().set("hitpoints", 50));
        defineAs("hurler", DefinitionText().set("hitpoints", 50).set("damagepc", 8));
        defineAs("grenade", DefinitionText().set("isbullet", 1).set("damagepc", 8));
        Critter* victim = target == "player" ? player : make(target, blastX + c.distance, y);
        Critter* firer = nullptr;
        if (c.firer == Firer::Player) firer = player;
        if (c.firer == Firer::Hostile) firer = make("hurler", 200.5_fx, 200.5_fx);
        // Made from the same definition as the hostile firer; owner alone marks this one as the
        // player's.
        if (c.firer == Firer::PlayersFamiliar) {
            firer = make("hurler", 200.5_fx, 200.5_fx);
            firer->owner = player;
        }
        Critter* grenade = make("grenade", blastX, y);
        grenade->firedBy = firer;
        const Fixed before = victim->hitpoints;
        explodeAtCritter(grenade, 4_fx, 8_fx, fixedZero, nullptr);
        EXPECT_NEAR(toDouble(before - victim->hitpoints), c.expectedLoss, 0.001);
    }
}

// At 254.75 tiles on both axes the squared distance is 129795.125. Wrapped into signed 16.16 it
// would become -1276.875, which is below 30000, and the orc would be hurt.
TEST_F(ProjectilesTest, BlastDistancesAcrossTheWholeMapDoNotWrap) {
    Critter* player = makePlayer(0.5_fx, 0.5_fx);
    Critter* far = hostile("orc", 255.5_fx, 255.5_fx, 50, 5);
    defineAs("grenade", DefinitionText().set("isbullet", 1).set("damagenpc", 1));
    Critter* grenade = make("grenade", 0.75_fx, 0.75_fx);
    grenade->firedBy = player;
    // 254.75^2 x 2 tiles^2 is far beyond a radius of 30000; a wrapped square would look small.
    explodeAtCritter(grenade, 30000_fx, 8_fx, fixedZero, nullptr);
    EXPECT_EQ(far->hitpoints, 50_fx);
}

// Two limits apply to the push: the distance, with the critter's own radius allowed for, and the
// block of 2-tile buckets picked around the point. A critter within the first can still fall
// outside the second.
TEST_F(ProjectilesTest, KnockBackReachesTheFourBucketsAroundThePointAndNoFurther) {
    struct Case {
        const char* what;
        Vec3 blast;
        Vec3 at;
        Fixed radius;  // the reach is twice the radius; force 1.0 pushes by 20
        const char* def;
        bool pushed;
    };
    defineAs("rock", DefinitionText().set("hitpoints", 5).set("collisionradius", 1.0));
    defineAs("ghost", DefinitionText().set("hitpoints", 5).set("ethereal", 1));
    defineAs("bullet", DefinitionText().set("isbullet", 1));
    const Fixed rockRadius = 0.775_fx;  // collision radii are given in billboard units
    // A blast at x in [62, 63) visits bucket columns 30 and 31: x from 60 to 64.
    const Vec3 mid = {62.1_fx, 62.5_fx, fixedZero};
    // With radius 0.5 the limit lies at 62.1 + 1.0 + 0.775 = 63.875; the cases at 63.865 and
    // 63.885 both stay in the bucket block, so distance alone decides. The rock at 59.5 is 2.6
    // tiles away with a reach of 4, but sits in column 29.
    const std::vector<Case> cases = {
        {"beside the blast", mid, {63_fx, 62.5_fx, {}}, 1_fx, "rock", true},
        {"just inside the reach plus its radius", mid, {62.1_fx + 1_fx + rockRadius - 0.01_fx, 62.5_fx, {}}, 0.5_fx,
         "rock", true},
        {"just beyond it", mid, {62.1_fx + 1_fx + rockRadius + 0.01_fx, 62.5_fx, {}}, 0.5_fx, "rock", false},
        {"in reach but beyond the bucket block", mid, {59.5_fx, 62.5_fx, {}}, 2_fx, "rock", false},
        {"ethereal", mid, {63_fx, 62.5_fx, {}}, 1_fx, "ghost", false},
        {"bullets are not pushed", mid, {63_fx, 62.5_fx, {}}, 1_fx, "bullet", false},
        {"left map edge: tile -1 is bucket column 0", {0.5_fx, 60.5_fx, {}}, {1.2_fx, 60.5_fx, {}}, 1_fx, "rock", true},
        {"right map edge: bucket 128 is skipped", {255.5_fx, 255.5_fx, {}}, {255.2_fx, 255.7_fx, {}}, 1_fx, "rock",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        Critter* cr = make(c.def, c.at.x, c.at.y);
        cr->velocity = vec3Zero();
        spawnExplosion(c.blast, vec3Zero(), fixedZero, c.radius, fixedZero, 1_fx, nullptr);
        const bool moved = cr->velocity.x != fixedZero || cr->velocity.y != fixedZero;
        EXPECT_EQ(moved, c.pushed);
        if (c.pushed) {
            // The product is positive when the push and the offset from the blast have the same
            // sign in x. At the right edge the offset is -0.3, so the push must go to negative x.
            EXPECT_GT(cr->velocity.x * (c.at.x - c.blast.x), fixedZero - 0.0001_fx) << "away from the point";
        }
    }
}

// With the blast at x 0.5, tiles -1 and 1 both give column 0. Visiting that bucket twice would
// push the rock twice, which shows as a speed different from the one in the open.
TEST_F(ProjectilesTest, KnockBackPushesEveryCritterOnceAlsoWhereTheBucketsFoldAtTheMapsEdges) {
    defineAs("rock", DefinitionText().set("hitpoints", 5).set("collisionradius", 1.0));
    // The same blast 0.7 tiles to the left of a rock: in the open, and where the tiles around the
    // point fold onto fewer buckets (x or y below 1, the far corner).
    struct Case {
        const char* what;
        Vec3 blast;
    };
    const std::vector<Case> cases = {
        {"in the open", {60.5_fx, 60.5_fx, {}}},
        {"x below 1", {0.5_fx, 60.5_fx, {}}},
        {"x and y below 1", {0.5_fx, 0.5_fx, {}}},
        {"the far corner", {254.5_fx, 254.5_fx, {}}},
    };
    Fixed inTheOpen{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCritterStore();
        Critter* cr = make("rock", c.blast.x + 0.7_fx, c.blast.y);
        cr->velocity = vec3Zero();
        spawnExplosion(c.blast, vec3Zero(), fixedZero, 1_fx, fixedZero, 1_fx, nullptr);
        ASSERT_GT(cr->velocity.x, fixedZero);
        EXPECT_EQ(cr->velocity.y, fixedZero);
        // The open case must stay first, since its speed is the measure for the rest. The
        // comparison can be exact because the offset is the same 0.7 in each case.
        if (&c == &cases.front()) inTheOpen = cr->velocity.x;
        EXPECT_EQ(cr->velocity.x, inTheOpen);
    }
}

// The final scale is the blast's radius over the definition's diameter: 3 / 2 = 1.5. An expanding
// effect gets there in timed steps and may end past its target, here 1.05 for 1 / 1. A diameter of
// 0 leaves the scale at 1.0 instead of dividing.
TEST_F(ProjectilesTest, EffectsAreScaledToTheBlastAndExpandingOnesGrowInSteps) {
    struct Case {
        const char* what;
        DefinitionText keys;
        Fixed radius;
        double finalScale;
    };
    std::vector<Case> cases = {
        {"instant", DefinitionText().set("diameter", 2.0), 3_fx, 1.5},
        {"expanding overshoots by less than a step", DefinitionText().set("diameter", 1.0).set("isexpanding", 1), 1_fx,
         1.05},
        {"no diameter keeps its own scale", DefinitionText().set("diameter", 0.0), 3_fx, 1.0},
    };
    // Random rotation would break the check below that the facing equals the heading passed in.
    for (Case& c : cases) c.keys.set("hasrandomrotation", 0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "effect" + std::to_string(n++);
        defineAs(name, c.keys);
        const std::string file = "data/dynamic/" + name + ".txt";
        Critter* e = spawnExplosion(vec3Set(40.5_fx, 40.5_fx, fixedZero), vec3Zero(), 1_fx, c.radius, fixedZero,
                                    fixedZero, file.c_str());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->facing, 1_fx);
        for (int i = 0; i < 20; ++i) tickTimedEvents(11);
        EXPECT_NEAR(toDouble(e->lowerLayer.scale.x), c.finalScale, 0.001);
        EXPECT_NEAR(toDouble(e->lowerLayer.scale.y), c.finalScale, 0.001);
    }
    // Each explosion adds its flash.
    int flashes = 0;
    // Nothing is reset between the cases, so the list still holds the flashes of all three
    // explosions.
    for (LightFlash* f = gParticleList; f; f = f->next) ++flashes;
    EXPECT_EQ(flashes, 3);
}

// Both shots have speed 0, so only time or a hit can end them. A spent shot leaves the list during
// a later pass, not at the moment it is used up.
TEST_F(ProjectilesTest, AShotExpiresAfterItsLifeOrWhenItHits) {
    Critter* player = makePlayer(20.5_fx, 20.5_fx);
    defineAs("shot", DefinitionText().set("isbullet", 1).set("damagenpc", 5));
    Critter* p = fireProjectile(player, "data/dynamic/shot.txt", fixedZero, fixedZero, 100, fixedZero, fixedZero,
                                fixedZero, fixedZero);
    ASSERT_NE(p, nullptr);
    // The argument is in milliseconds: 100 - 60 leaves 40, and the next 60 runs past zero. The
    // shot is still read after that, so leaving the list must not free it.
    runPasses(60);
    EXPECT_EQ(p->lifeTimer, 40_fx);
    runPasses(60);
    EXPECT_FALSE(p->bAreWeInTheCritterList);

    Critter* orc = hostile("orc", 40.5_fx, 40.5_fx, 50, 5);
    // The offset of 20 on both axes puts the shot on the orc at 40.5. Its life of 5000 outlasts
    // the 16 ms run below, so time cannot be what removes it.
    Critter* hit = fireProjectile(player, "data/dynamic/shot.txt", fixedZero, fixedZero, 5000, 20_fx, 20_fx,
                                  fixedZero, fixedZero);
    ASSERT_NE(hit, nullptr);
    applyContactDamage(orc, hit);
    EXPECT_EQ(orc->hitpoints, 45_fx);
    EXPECT_EQ(hit->lifeTimer, kLifeExpireNext);  // used up
    runPasses(16);
    EXPECT_FALSE(hit->bAreWeInTheCritterList);
}

}  // namespace
