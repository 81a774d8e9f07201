// Light sums at a point, the facing rules, the byte clamps and the light flashes' life.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/vertex_array.h"
#include "platform/exit_hook.h"

namespace {

// The defaults describe a full white light with falloff 1, so a test names just the fields it
// cares about.
struct LightSpec {
    Vec3 position;
    Fixed r = fixedOne, g = fixedOne, b = fixedOne;
    // Strength is 1 / (falloff x distance squared), capped at 1, so a larger falloff dims sooner:
    // 4 at distance 1 gives a quarter, and 0.25 at distance 2 gives full light.
    Fixed falloff = fixedOne;
};

// Replaces the active lights. Entries past the new count keep their old contents, so the sums rely
// on gLightCount to leave them out.
void useLights(const std::vector<LightSpec>& lights) {
    gLightCount = static_cast<int32_t>(lights.size());
    for (size_t i = 0; i < lights.size(); ++i) {
        Light& l = gLights[i];
        // Also wipes the falloff reciprocal that an earlier case left cached in this entry.
        l = Light{};
        l.position = lights[i].position;
        l.colour[0] = lights[i].r;
        l.colour[1] = lights[i].g;
        l.colour[2] = lights[i].b;
        l.falloff = lights[i].falloff;
    }
}

class LightingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameGlobals();
        gLightCount = 0;
    }
    // The flash list, the light count and the exit setting are all global. A leftover flash would
    // make the next test's check for an empty list fail.
    void TearDown() override {
        clearLightFlashes();
        gLightCount = 0;
        setExitThrowsForTests(false);
    }
};

// The colour is lit in place through a reference; taking it by value here keeps shared constants
// such as kWhite unchanged.
RgbaColor lightAt(const Vec3& p, RgbaColor in, Fixed intensity = fixedOne, bool ambient = false) {
    lightColourAt(p.x, p.y, p.z, in, intensity, ambient, LightFacingAngle);
    return in;
}

// Turns the channels into numbers, so a failed comparison prints a readable colour.
std::string str(RgbaColor c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

const Vec3 kPoint = {10.0_fx, 10.0_fx, 2.0_fx};
// The alpha differs from the colour bytes, so a sum that writes to it is noticed.
const RgbaColor kWhite = {255, 255, 255, 200};

TEST_F(LightingTest, SumsWithoutFacing) {
    struct Case {
        const char* name;
        std::vector<LightSpec> lights;
        RgbaColor in;
        Fixed ambient;
        Fixed intensity;
        RgbaColor want;  // alpha is never touched
    };
    const Vec3 oneAway = {11.0_fx, 10.0_fx, 2.0_fx};
    const Vec3 twoAway = {10.0_fx, 12.0_fx, 2.0_fx};
    const std::vector<Case> cases = {
        {"distance 1, falloff 1: full; blue stops at 254", {{oneAway}}, kWhite, 0_fx, 1_fx, {255, 255, 254, 200}},
        {"distance 2: a quarter", {{twoAway}}, kWhite, 0_fx, 1_fx, {63, 63, 63, 200}},
        {"falloff 4 at distance 1: a quarter", {{oneAway, 1_fx, 1_fx, 1_fx, 4_fx}}, kWhite, 0_fx, 1_fx,
         {63, 63, 63, 200}},
        {"falloff 0.25 at distance 2: full", {{twoAway, 1_fx, 1_fx, 1_fx, 0.25_fx}}, kWhite, 0_fx, 1_fx,
         {255, 255, 254, 200}},
        {"light on the point itself: full", {{kPoint}}, kWhite, 0_fx, 1_fx, {255, 255, 254, 200}},
        {"a bright light a hundredth of a tile away: full, not wrapped to black",
         {{{10.01_fx, 10.0_fx, 2.0_fx}, 1_fx, 1_fx, 1_fx, 0.1_fx}}, kWhite, 0_fx, 1_fx, {255, 255, 254, 200}},
        {"a light 256 tiles away: nothing, not wrapped to full", {{{266.0_fx, 10.0_fx, 2.0_fx}}}, kWhite, 0_fx, 1_fx,
         {0, 0, 0, 200}},
        {"no light, no ambient: black", {}, kWhite, 0_fx, 1_fx, {0, 0, 0, 200}},
        {"ambient alone", {}, kWhite, 0.5_fx, 1_fx, {127, 127, 127, 200}},
        {"ambient added to a quarter", {{twoAway}}, kWhite, 0.5_fx, 1_fx, {191, 191, 191, 200}},
        {"red light on white", {{oneAway, 1_fx, 0_fx, 0_fx}}, kWhite, 0_fx, 1_fx, {255, 0, 0, 200}},
        {"white light on a colour", {{oneAway}}, {128, 64, 10, 7}, 0_fx, 1_fx, {128, 64, 10, 7}},
        {"intensity scales the lights", {{oneAway}}, kWhite, 0_fx, 0.5_fx, {127, 127, 127, 200}},
        {"two quarters add", {{twoAway}, {{10.0_fx, 8.0_fx, 2.0_fx}}}, kWhite, 0_fx, 1_fx, {127, 127, 127, 200}},
    };
    for (const Case& c : cases) {
        useLights(c.lights);
        // Set for every case, so no case inherits the ambient of the one before.
        for (int i = 0; i < 3; ++i) gAmbientColour[i] = c.ambient;
        EXPECT_EQ(str(lightAt(kPoint, c.in, c.intensity, c.ambient != fixedZero)), str(c.want)) << c.name;
    }
}

TEST_F(LightingTest, BrightSumsSaturateInsteadOfWrapping) {
    // 200 full lights on a white byte: 255 x 200 is beyond the Fixed range.
    useLights(std::vector<LightSpec>(200, LightSpec{{11.0_fx, 10.0_fx, 2.0_fx}}));
    EXPECT_EQ(str(lightAt(kPoint, kWhite)), str({255, 255, 254, 200}));
    // A settings file's huge ambient the same.
    useLights({});
    // With the lights gone just the ambient counts, and 200 x 255 = 51000 again exceeds what a
    // Fixed can hold.
    for (Fixed& a : gAmbientColour) a = 200.0_fx;
    EXPECT_EQ(str(lightAt(kPoint, kWhite, fixedOne, true)), str({255, 255, 254, 200}));
}

// The two modes fade differently. The sprite rule falls evenly with the angle, so 45 degrees gives
// half, where a cosine would give about 180. The mesh rule is the cosine against the normal, so 60
// degrees gives half. A light on the point has no direction and counts as full. The light one raw
// step aside does too: its squared distance is too small for a Fixed, although its direction alone
// would give none.
TEST_F(LightingTest, FacingRules) {
    struct Case {
        const char* name;
        int32_t mode;
        Vec3 facing;
        Vec3 lightOffset;  // from the point, at distance 1
        int want;          // red byte of a white triple
        int tolerance;
    };
    // Half the square root of 2 keeps the diagonal offsets at distance 1, so any dimming comes
    // from the facing and not from the falloff.
    const Fixed s = 0.70710678_fx;
    const std::vector<Case> cases = {
        {"sprite: straight ahead", LightFacingAngle, {0_fx, -1_fx, 0_fx}, {0_fx, -1_fx, 0_fx}, 255, 0},
        {"sprite: 45 degrees aside, half", LightFacingAngle, {0_fx, -1_fx, 0_fx}, {s, -s, 0_fx}, 127, 1},
        {"sprite: 90 degrees aside, none", LightFacingAngle, {0_fx, -1_fx, 0_fx}, {1_fx, 0_fx, 0_fx}, 0, 1},
        {"sprite: behind, none", LightFacingAngle, {0_fx, -1_fx, 0_fx}, {0_fx, 1_fx, 0_fx}, 0, 0},
        {"sprite: across the -x half turn", LightFacingAngle, {-1_fx, 0_fx, 0_fx}, {-s, s, 0_fx}, 127, 1},
        {"sprite: on the point itself, full", LightFacingAngle, {0_fx, -1_fx, 0_fx}, {0_fx, 0_fx, 0_fx}, 255, 0},
        {"mesh: straight above the normal", LightFacingDot, {0_fx, 0_fx, 1_fx}, {0_fx, 0_fx, 1_fx}, 255, 1},
        {"mesh: 60 degrees off the normal, half", LightFacingDot, {0_fx, 0_fx, 1_fx}, {0.8660254_fx, 0_fx, 0.5_fx}, 127,
         1},
        {"mesh: grazing, none", LightFacingDot, {0_fx, 0_fx, 1_fx}, {1_fx, 0_fx, 0_fx}, 0, 0},
        {"mesh: below the surface, none", LightFacingDot, {0_fx, 0_fx, 1_fx}, {0_fx, 0_fx, -1_fx}, 0, 0},
        {"mesh: on the vertex itself, full", LightFacingDot, {0_fx, 0_fx, 1_fx}, {0_fx, 0_fx, 0_fx}, 255, 0},
        {"mesh: a raw step from the vertex, full", LightFacingDot, {0_fx, 0_fx, 1_fx},
         {Fixed::fromRaw(1), 0_fx, 0_fx}, 255, 0},
    };
    for (const Case& c : cases) {
        useLights({{vec3Add(kPoint, c.lightOffset)}});
        RgbaColor rgb = kWhite;
        lightColourFacing(c.facing, kPoint.x, kPoint.y, kPoint.z, rgb, fixedOne, false, c.mode);
        EXPECT_NEAR(rgb.r, c.want, c.tolerance) << c.name;
        EXPECT_EQ(rgb.a, 200) << c.name;
    }
}

TEST_F(LightingTest, ReciprocalFollowsTheFalloff) {
    useLights({{{12.0_fx, 10.0_fx, 2.0_fx}}});
    EXPECT_EQ(lightAt(kPoint, kWhite).r, 63);
    // Written straight into the entry, as useLights would clear the cache. The sum has to notice
    // that the cached falloff no longer matches and work out 1 / 0.25 = 4. At distance 2 that
    // gives 4 / 4, full light instead of the earlier quarter.
    gLights[0].falloff = 0.25_fx;
    EXPECT_EQ(lightAt(kPoint, kWhite).r, 255);
    EXPECT_EQ(gLights[0].cachedFalloff, 0.25_fx);
    EXPECT_EQ(gLights[0].invFalloff, 4.0_fx);
    // A falloff of 0 lights the whole window at full strength, on a fresh entry as on a used one.
    for (int fresh = 0; fresh < 2; ++fresh) {
        useLights({{{20.0_fx, 10.0_fx, 2.0_fx}, 1_fx, 1_fx, 1_fx, 0_fx}});
        // The first pass pretends the entry last served a falloff of 0.5, and the second keeps it
        // as Light{} left it. Both must end with 8000 in place of a division by zero; at distance
        // 10 that is 8000 / 100 = 80, capped to full.
        if (!fresh) gLights[0].cachedFalloff = 0.5_fx;
        EXPECT_EQ(lightAt(kPoint, kWhite).r, 255) << fresh;
        EXPECT_EQ(gLights[0].invFalloff, 8000.0_fx);
    }
}

TEST_F(LightingTest, MeshVertexLitWithAmbientAlphaKept) {
    VertexArray va;
    initVertexArray(va, 2, true, false);
    setVertexPosition(va, 1, kPoint.x, kPoint.y, kPoint.z);
    setVertexColor(va, 1, {200, 100, 50, 77});
    useLights({{{10.0_fx, 10.0_fx, 3.0_fx}}});
    for (Fixed& a : gAmbientColour) a = 0.25_fx;
    // The intensity scales the light and not the ambient: 0.25 + 0.5 x 1 = 0.75, so 200 becomes
    // 150 and 50 becomes 37.
    lightMeshVertex({0_fx, 0_fx, 1_fx}, va, 1, 0.5_fx);
    // 0.25 ambient + 0.5 x a full light straight above.
    EXPECT_EQ(str(va.colours[1]), str({150, 75, 37, 77}));
    // An index past the array is ignored.
    lightMeshVertex({0_fx, 0_fx, 1_fx}, va, 2, fixedOne);
    freeVertexArray(va);
}

TEST_F(LightingTest, FlashesAreMadeFromChannelBytes) {
    // A radius this small adds nothing to the list.
    addLightFlash({1.0_fx, 2.0_fx, 3.0_fx}, {5.0_fx, 5.0_fx, 5.0_fx}, 0.005_fx, 255.0_fx, 255.0_fx, 0_fx);
    EXPECT_EQ(gParticleList, nullptr);

    // The flash sits half a tile above the given position. The second vector is not taken as its
    // velocity, which stays zero in the checks below.
    addLightFlash({1.0_fx, 2.0_fx, 3.0_fx}, {5.0_fx, 5.0_fx, 5.0_fx}, 3.0_fx, 255.0_fx, 255.0_fx, 0_fx);
    addLightFlash({4.0_fx, 4.0_fx, 4.0_fx}, {}, 1.0_fx, 0_fx, 0_fx, 127.5_fx);
    ASSERT_NE(gParticleList, nullptr);
    const LightFlash& blue = *gParticleList;  // newest first
    ASSERT_NE(blue.next, nullptr);
    const LightFlash& yellow = *blue.next;
    EXPECT_NEAR(blue.colour[2].raw, (0.5_fx).raw, 1);
    EXPECT_NEAR(yellow.colour[0].raw, fixedOne.raw, 1);
    EXPECT_NEAR(yellow.colour[1].raw, fixedOne.raw, 1);
    EXPECT_EQ(yellow.colour[2], fixedZero);
    EXPECT_EQ(yellow.position, (Vec3{1.0_fx, 2.0_fx, 3.5_fx}));
    EXPECT_EQ(yellow.velocity, Vec3{});
    EXPECT_EQ(yellow.finalRadius, 3.0_fx);
    EXPECT_EQ(yellow.startRadius, fixedMulDouble(3.0_fx, 0.333));
    EXPECT_EQ(yellow.currentRadius, yellow.startRadius);
    EXPECT_EQ(yellow.growthPerMs, fixedMulDouble(3.0_fx, 0.0035));
}

// A flash starts at 0.333 of its radius and grows by 0.0035 of it per millisecond, so the radius
// cancels out: 0.667 / 0.0035 is about 190.6. The margin is for rounding. At radius 0.1 the growth
// is 23 raw steps per millisecond; cutting it to 22 would stretch the life to 199 and fail.
TEST_F(LightingTest, FlashesLiveAbout190MsWhateverTheirRadius) {
    for (Fixed radius : {0.1_fx, 1.0_fx, 10.0_fx, 200.0_fx}) {
        addLightFlash({}, {}, radius, 255.0_fx, 0_fx, 0_fx);
        int ms = 0;
        // The limit ends the loop if a flash is never freed. A normal pass leaves the list empty
        // for the next radius.
        while (gParticleList && ms < 1000) {
            updateLightFlashes(1_fx);
            ++ms;
        }
        EXPECT_GE(ms, 185) << fixedToFloat(radius);
        EXPECT_LE(ms, 195) << fixedToFloat(radius);
    }
}

TEST_F(LightingTest, OnlyGrownFlashesAreFreed) {
    addLightFlash({}, {}, 1.0_fx, 255.0_fx, 0_fx, 0_fx);
    updateLightFlashes(100_fx);
    addLightFlash({}, {}, 1.0_fx, 0_fx, 255.0_fx, 0_fx);
    // New flashes go to the head of the list, so this is the green one. At 0.01 tiles per
    // millisecond it moves 1 tile in the next update.
    gParticleList->velocity = {0.01_fx, 0_fx, 0_fx};
    // The red flash goes from 0.333 through 0.683 to 1.033 and is freed from behind the head. The
    // green one, at 0.683, has to stay linked.
    updateLightFlashes(100_fx);  // the first reaches its radius, the second is half grown
    ASSERT_NE(gParticleList, nullptr);
    EXPECT_EQ(gParticleList->next, nullptr);
    EXPECT_GT(gParticleList->colour[1], fixedZero);
    EXPECT_NEAR(fixedToFloat(gParticleList->position.x), 1.0f, 0.01f);
}

// A radius of 100 raw would grow by 0.35 raw per millisecond, which rounds to 0, so the flash
// would never reach its end. The test calls initLightFlash directly, because addLightFlash turns
// away even 0.005, a larger radius. The exit is switched to an exception so the test program
// survives it.
TEST_F(LightingTest, FlashThatCannotGrowIsFatal) {
    setExitThrowsForTests(true);
    LightFlash f;
    EXPECT_THROW(initLightFlash(f, 0_fx, 0_fx, 0_fx, Fixed::fromRaw(100)), ExitRequested);
}

// The result comes back through the first argument.
TEST_F(LightingTest, DoubleMinusFixed) {
    Fixed out;
    doubleMinusFixed(out, 1.0, 0.25_fx);
    EXPECT_EQ(out, 0.75_fx);
}

}  // namespace

namespace {

// The reset must cover the entries themselves and not just the count, including the stored
// reciprocal; otherwise a later light could start with an old falloff or colour.
TEST(LightingGlobalsTest, ResetGivesFreshLights) {
    gLights[7].falloff = 3.0_fx;
    gLights[7].invFalloff = 0.5_fx;
    gLights[254].colour[1] = 1.0_fx;
    resetGameGlobals();
    EXPECT_EQ(gLights[7].falloff, fixedZero);
    EXPECT_EQ(gLights[7].invFalloff, fixedZero);
    EXPECT_EQ(gLights[254].colour[1], fixedZero);
}

}  // namespace
