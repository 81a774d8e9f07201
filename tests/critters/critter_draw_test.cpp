// Critter drawing without GL (the camera looks far away, so no sprite reaches the GL calls): when a
// critter counts as seen, where the two layers are placed, and turning toward a point.
#include "critters/critter_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "world/level_services.h"
#include "critters/movement.h"

namespace {

// Answers null for each request, so parsing a definition text here never yields an animation
// sprite from a file.
const AnimationLoader kNoAnimations = [](const char*, const char*, SpriteDef*, CritterDef*) -> SpriteDef* {
    return nullptr;
};

CritterDef* definition(const std::string& text) {
    return parseCritterDef(new CritterDef, text, "data/dynamic/drawn.txt", kNoAnimations);
}

// A body with an upper body, as the definition file's "child" section makes it.
CritterDef* twoPartDefinition(const std::string& body, const std::string& upper) {
    CritterDef* def = definition(body);
    def->child = definition(upper);
    return def;
}

// Critters are made through critter(), which records them in made; TearDown releases exactly
// those, so one spawned directly would outlive its test.
class CritterDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameGlobals();
        gCameraFocus = {10.0_fx, 10.0_fx, fixedZero};  // far from every critter below
        // With the doors shut a lock release at the opened lock still counts as seen, so a test
        // that wants it hidden opens them itself.
        gDoorsShut = 1;
    }
    void TearDown() override {
        for (Critter* c : made) releaseCritter(c);
        gPlayer = nullptr;
        resetGameGlobals();
    }
    // Writes the position straight into the record instead of going through setCritterPosition,
    // which is enough because the checks here work from myPos. The default spot is 90.5 units from
    // the camera focus on both axes.
    Critter* critter(CritterDef* def, Vec3 at = {100.5_fx, 100.5_fx, 9.0_fx}) {
        Critter* c = spawnCritterFromDef(def);
        c->myPos = c->debugPos = at;
        made.push_back(c);
        return c;
    }
    std::vector<Critter*> made;
};

TEST_F(CritterDrawTest, WhoIsPlacedAndCountsAsSeen) {
    CritterDef* plain = definition("texture body\r\n");
    CritterDef* lockRelease = definition("texture lock\r\nauto_key 3\r\n");
    CritterDef* boss = definition("texture boss\r\nisboss 1\r\n");
    const Vec3 unlockedAt = {100.5_fx, 100.5_fx, 9.0_fx};
    struct Case {
        const char* what;
        CritterDef* def;
        Fixed life;
        uint32_t offscreen;
        bool carriedByBoss;
        uint32_t doorsShut;
        bool seen;
        bool placed;
    } cases[] = {
        {"on screen", plain, kLifeUnlimited, 0, false, 1, true, true},
        {"last frame of life: seen, not drawn", plain, kLifeExpireNext, 0, false, 1, true, false},
        {"off screen", plain, kLifeUnlimited, 40, false, 1, false, false},
        {"carried by a boss", plain, kLifeUnlimited, 0, true, 1, false, false},
        {"lock release at the opened lock, doors open", lockRelease, kLifeUnlimited, 0, false, 0, false, false},
        {"lock release there while the doors are shut", lockRelease, kLifeUnlimited, 0, false, 1, true, true},
    };
    // Each case stands on this same point, so the two lock release rows differ in nothing but the
    // doors.
    gLastUnlockPos = unlockedAt;
    for (const Case& k : cases) {
        Critter* c = critter(k.def, unlockedAt);
        c->lifeTimer = k.life;
        c->offscreenTime = k.offscreen;
        Critter* carrier = nullptr;
        if (k.carriedByBoss) {
            carrier = critter(boss);
            c->carrier = carrier;
        }
        gDoorsShut = k.doorsShut;
        // A marker that differs from myPos: if the layer equals myPos afterwards, the call below
        // must have written it.
        c->lowerLayer.position = {1.0_fx, 2.0_fx, 3.0_fx};
        placeCritterSprites(c);
        EXPECT_EQ(c->bSeen != 0, k.seen) << k.what;
        // Seen and placed are checked apart because they can differ: with kLifeExpireNext bSeen is
        // set while the layer keeps its (1, 2, 3).
        EXPECT_EQ(c->lowerLayer.position == c->myPos, k.placed) << k.what;
        // Unlinks the pair, so TearDown releases carrier and carried as unrelated critters.
        c->carrier = nullptr;
    }
}

TEST_F(CritterDrawTest, LockReleaseMovedOffTheLockIsDrawn) {
    Critter* c = critter(definition("texture lock\r\nauto_key 3\r\n"));
    // Height counts in the comparison: 9.5 against the critter's 9.0 is enough to make this a
    // different place, though the doors are open as in the hidden case above.
    gLastUnlockPos = vec3Add(c->myPos, Vec3{fixedZero, fixedZero, 0.5_fx});  // same x and y, other height
    gDoorsShut = 0;
    placeCritterSprites(c);
    EXPECT_EQ(c->bSeen, 1);
}

TEST_F(CritterDrawTest, UpperBodyHangsOnTheTurnedPivot) {
    CritterDef* def = twoPartDefinition("texture legs\r\n", "texture torso\r\npivotx 0.4\r\npivoty 0.2\r\n");
    Critter* c = critter(def);
    ASSERT_NE(c->upperAnim, nullptr);
    // Read back from the parsed sprite instead of written as 0.4 and 0.2, so the rounding to fixed
    // point does not use up the tolerance below.
    const double px = fixedToFloat(c->upperAnim->pivotx), py = fixedToFloat(c->upperAnim->pivoty);
    for (double heading : {0.0, 1.5707963, 3.1415927, -0.7853982}) {
        c->lowerLayer.heading = fixedFromDouble(heading);
        // Starts with a tilt so that the zero checks at the end of the loop prove that placing
        // clears it.
        c->lowerLayer.tiltX = c->lowerLayer.tiltY = 0.3_fx;
        placeCritterSprites(c);
        // myPos minus the attach offset (-1.1 px, 1.1 py) turned by the body's heading.
        const double ax = -1.1 * px, ay = 1.1 * py;
        // With pivots 0.4 and 0.2 the offset is (-0.44, 0.22). Heading 0 gives (100.94, 100.28); a
        // quarter turn gives (100.72, 100.94).
        const double wantX = 100.5 - (ax * std::cos(heading) - ay * std::sin(heading));
        const double wantY = 100.5 - (ax * std::sin(heading) + ay * std::cos(heading));
        EXPECT_NEAR(fixedToFloat(c->upperLayer.position.x), wantX, 2e-3) << heading;
        EXPECT_NEAR(fixedToFloat(c->upperLayer.position.y), wantY, 2e-3) << heading;
        EXPECT_EQ(c->upperLayer.position.z, c->myPos.z);
        EXPECT_EQ(c->lowerLayer.tiltX, fixedZero);
        EXPECT_EQ(c->lowerLayer.tiltY, fixedZero);
    }
}

TEST_F(CritterDrawTest, FacingAndAimPointTowardThePoint) {
    CritterDef* single = definition("texture one\r\n");
    CritterDef* twoPart = twoPartDefinition("texture legs\r\n", "texture torso\r\n");
    Critter* body = critter(single);
    Critter* person = critter(twoPart);
    for (int step = 0; step < 8; ++step) {
        const double a = step * 0.7853982;
        // Three units away in steps of 45 degrees. Both critters stand on the same spot, so a
        // point measured from body serves person too. Its height of 0 against their 9 must not
        // affect the heading.
        const Vec3 point = {body->myPos.x + fixedFromDouble(3 * std::cos(a)),
                            body->myPos.y + fixedFromDouble(3 * std::sin(a)), fixedZero};
        // A heading h points along (cos(h + 3 pi/4), sin(h + 3 pi/4)).
        auto pointsAtIt = [&](Fixed h) {
            // Compares directions as points on the unit circle, so headings a whole turn apart
            // count as equal: for a = 0 both -135 and 225 degrees pass. The limit of 0.01 allows a
            // little over half a degree.
            const double g = fixedToFloat(h) + 3 * 0.7853982;
            return std::hypot(std::cos(g) - std::cos(a), std::sin(g) - std::sin(a)) < 0.01;
        };
        EXPECT_EQ(faceCritterToward(body, point), body);
        EXPECT_TRUE(pointsAtIt(body->facing)) << "toward " << step * 45 << " degrees";

        // Kept so the check below can show that aiming a critter with an upper body changes aim
        // and leaves facing alone.
        const Fixed facingBefore = person->facing;
        EXPECT_TRUE(aimCritterAt(person, point));
        EXPECT_TRUE(pointsAtIt(person->aim)) << step;
        EXPECT_EQ(person->facing, facingBefore) << "the legs stay as they were";

        // False reports that there was no upper body to aim, not that nothing was done. Raising
        // the point by 2 leaves the expected heading the same.
        EXPECT_FALSE(aimCritterAt(body, vec3Add(point, Vec3{fixedZero, fixedZero, 2.0_fx})));
        EXPECT_TRUE(pointsAtIt(body->facing)) << "without an upper body the whole critter turns";
    }
}

}  // namespace
