// Sprite drawing without GL: the frame shown at a time, the drawn heading, the draw point, the view
// window and the colour bytes.
#include "engine/sprite_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "critters/critter.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/sound_listener.h"
#include "engine/sprite_def.h"

namespace {

struct SpriteGuard {
    SpriteDef def;
    ~SpriteGuard() { freeSpriteDef(&def); }
};

std::unique_ptr<SpriteGuard> sprite(const std::string& text, CritterDef* owner = nullptr) {
    auto s = std::make_unique<SpriteGuard>();
    parseSpriteDef(&s->def, "default", "texture t\r\n" + text, nullptr, owner);
    return s;
}

SpriteLayer layerAt(Fixed x, Fixed y) {
    SpriteLayer l{};
    l.scale = {fixedOne, fixedOne, fixedOne};
    l.tint = fixedOne;
    l.alpha = fixedOne;
    l.position = {x, y, fixedZero};
    return l;
}

int raw(Fixed f) { return f.raw; }

TEST(SpriteDrawFrame, FrameAtTimeLoopsOverTheFrameCount) {
    struct Case {
        int rate, count, ms, frame;
    } cases[] = {
        {20, 8, 0, 0},     {20, 8, 49, 0},    {20, 8, 50, 1},  {20, 8, 399, 7},  {20, 8, 410, 0},
        {20, 8, 500, 2},   // 10 frames in: 10 mod 8
        {12, 6, 1000, 0},  {12, 6, 1250, 3},  {10, 1, 5000, 0}, {4, 4, 30000, 0}, {30, 5, 32000, 0},
    };
    for (const Case& c : cases) {
        auto s = sprite("framerate " + std::to_string(c.rate) + "\r\nframecount " + std::to_string(c.count) + "\r\n");
        EXPECT_EQ(spriteDrawFrame(s->def, fixedFromInt(c.ms)), c.frame)
            << c.count << " frames at " << c.rate << " fps, " << c.ms << " ms";
    }
}

TEST(SpriteDrawFrame, NegativeTimesStillShowAFrameOfTheAnimation) {
    auto s = sprite("framerate 20\r\nframecount 6\r\n");
    for (int ms : {-1, -50, -1000, -32768}) {
        const int f = spriteDrawFrame(s->def, fixedFromInt(ms));
        EXPECT_GE(f, 0) << ms;
        EXPECT_LT(f, 6) << ms;
    }
}

TEST(SpriteDrawView, WindowAroundTheFocusIsStrict) {
    gCameraFocus = {100.0_fx, 100.0_fx, fixedZero};
    struct Case {
        Fixed x, y;
        bool in;
    } cases[] = {
        {100.0_fx, 100.0_fx, true},  {105.0_fx, 100.0_fx, false}, {104.99_fx, 100.0_fx, true},
        {95.0_fx, 100.0_fx, false},  {95.01_fx, 100.0_fx, true},  {100.0_fx, 95.0_fx, false},
        {100.0_fx, 95.01_fx, true},  {100.0_fx, 104.0_fx, false}, {100.0_fx, 103.99_fx, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSpriteDrawPointInView({c.x, c.y, fixedZero}), c.in)
            << fixedToFloat(c.x) << ", " << fixedToFloat(c.y);
    resetGameGlobals();
}

TEST(SpriteDrawHeading, RotatesSpinAndDefaultRotation) {
    CritterDef autoKeyed{};
    autoKeyed.auto_key = 1;
    CritterDef plain{};
    gGameClock = 1000;

    auto fixedSprite = sprite("norotate\r\ndefaultrot 0.5\r\n");
    auto turning = sprite("defaultrot 0.5\r\n");
    SpriteLayer a = layerAt(fixedZero, fixedZero);
    a.heading = 1.0_fx;
    // A sprite that does not rotate keeps its default rotation whatever the heading; a billboard's
    // default rotation carries its quarter turn.
    EXPECT_EQ(spriteDrawnHeading(fixedSprite->def, a), fixedSprite->def.defaultrot);
    EXPECT_EQ(spriteDrawnHeading(turning->def, a), turning->def.defaultrot + 1.0_fx);

    // Spin replaces the heading: in step with the clock under an auto_key, at the layer's phase else.
    auto inStep = sprite("spin 0.002\r\n", &autoKeyed);
    SpriteLayer b = layerAt(fixedZero, fixedZero);
    EXPECT_EQ(raw(spriteDrawnHeading(inStep->def, a)), raw(inStep->def.spin * fixedFromInt(1000)));
    EXPECT_EQ(spriteDrawnHeading(inStep->def, a), spriteDrawnHeading(inStep->def, b));

    auto own = sprite("spin 0.002\r\n", &plain);
    SpriteLayer layers[4];
    for (auto& l : layers) l = layerAt(fixedZero, fixedZero);
    EXPECT_EQ(spriteDrawnHeading(own->def, layers[0]), spriteDrawnHeading(own->def, layers[0]));
    int distinct = 0;
    for (int i = 1; i < 4; ++i)
        distinct += spriteDrawnHeading(own->def, layers[i]) != spriteDrawnHeading(own->def, layers[0]);
    EXPECT_GE(distinct, 2) << "layers of one kind of prop turn out of step";
    gGameClock = 0;
}

TEST(SpriteDrawPoint, PivotTurnsWithTheHeadingAndCentreShifts) {
    auto s = sprite("pivotx 1.0\r\npivoty 0\r\nheight 0.5\r\ncenterx 0.25\r\ncentery -0.125\r\n");
    // parseSpriteDef scales the billboard's pivot; read what the record holds.
    const Fixed px = s->def.pivotx, h = s->def.height;
    const SpriteLayer l = layerAt(10.0_fx, 20.0_fx);
    const Vec3 straight = spriteDrawPoint(s->def, l, fixedZero);
    EXPECT_NEAR(fixedToFloat(straight.x), 10.0 - 0.85 * fixedToFloat(px) + 0.25, 1e-3);
    EXPECT_NEAR(fixedToFloat(straight.y), 20.0 - 0.125, 1e-3);
    EXPECT_EQ(straight.z, h);
    // A half turn puts the pivot on the other side.
    const Vec3 turned = spriteDrawPoint(s->def, l, 3.1415927_fx);
    EXPECT_NEAR(fixedToFloat(turned.x), 10.0 + 0.85 * fixedToFloat(px) + 0.25, 2e-3);
    EXPECT_NEAR(fixedToFloat(turned.y), 20.0 - 0.125, 2e-3);
}

TEST(SpriteDrawColour, BytesClampInsteadOfWrapping) {
    struct Case {
        const char* keys;
        Fixed alpha;
        uint32_t word;
    } cases[] = {
        {"", fixedOne, 0xFFFFFFFFu},
        {"", 0.5_fx, 0x7FFFFFFFu},
        {"additive 0.5\r\n", fixedOne, 0xFF7F7F7Fu},   // grey 127, alpha 255
        {"additive 1.5\r\n", fixedOne, 0xFFFFFFFFu},   // 382 would wrap to 126
        {"additive 1\r\n", 1.5_fx, 0xFFFFFFFFu},       // alpha above 1.0 stays opaque
        {"", -0.5_fx, 0x00FFFFFFu},
        {"additive -0.5\r\n", fixedOne, 0xFFFFFFFFu},  // not additive: white
    };
    for (const Case& c : cases) {
        auto s = sprite(c.keys);
        SpriteLayer l = layerAt(fixedZero, fixedZero);
        l.alpha = c.alpha;
        EXPECT_EQ(spriteColourWord(s->def, l), c.word) << c.keys << " alpha " << fixedToFloat(c.alpha);
    }
    EXPECT_EQ(spriteColourByte(2.0_fx), 255);
    EXPECT_EQ(spriteColourByte(-1.0_fx), 0);
    EXPECT_EQ(spriteColourByte(0.5_fx), 127);
}

}  // namespace

namespace {

// Spinning and bobbing follow the game clock for as long as the game runs: across the points where
// the clock's milliseconds no longer fit a Fixed (32,768 ms, 65,536 ms) and hours into play, each
// step of a frame turns or lifts the sprite by what that step is worth, never by a jump.
TEST(SpriteDrawClock, SpinAndBobStayOnTheClockPastHalfAMinute) {
    char savedRoot[sizeof gDataRoot];
    std::memcpy(savedRoot, gDataRoot, sizeof gDataRoot);
    std::snprintf(gDataRoot, sizeof gDataRoot, "%s/QLVR583716/", ZELQORIN_SAMPLE_CARD);
    // The floating health pickup as the card holds it: it bobs.
    CritterDef* health = loadCritterDef("data/dynamic/floatingHealth.txt", true);
    ASSERT_NE(health, nullptr);
    ASSERT_NE(health->mainSprite, nullptr);
    const SpriteDef& bobbing = *health->mainSprite;
    ASSERT_GT(bobbing.bobFrequency, fixedZero);
    CritterDef autoKeyed{};
    autoKeyed.auto_key = 1;
    auto spinning = sprite("spin 0.004\r\nframecount 4\r\nframerate 8\r\n", &autoKeyed);
    const SpriteLayer layer = layerAt(fixedZero, fixedZero);

    const double spin = fixedToFloat(spinning->def.spin);
    const double bobRate = fixedToFloat(0.01_fx * bobbing.bobFrequency);
    const double bobLift = fixedToFloat(0.1_fx * bobbing.bobAmplitude);
    const double kTwoPi = 6.283185307179586;
    for (int32_t clock : {1000, 32740, 32760, 32780, 65520, 65540, 98330, 600000, 3600000, 86400000}) {
        gGameClock = clock;
        const double turn = std::remainder(fixedToFloat(spriteDrawnHeading(spinning->def, layer)) -
                                               spin * static_cast<double>(clock), kTwoPi);
        EXPECT_NEAR(turn, 0.0, 0.002) << "spin at " << clock << " ms";
        EXPECT_NEAR(fixedToFloat(spriteBobOffset(bobbing)), bobLift * std::cos(bobRate * clock), 0.0005)
            << "bob at " << clock << " ms";
    }
    gGameClock = 0;
    clearDefinitionRegistry();
    closeAllFiles();
    std::memcpy(gDataRoot, savedRoot, sizeof gDataRoot);
}

}  // namespace
