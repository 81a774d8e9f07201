// The frame's light list (tile lights on rebuilding frames only, critter lights, the avatar light,
// flashes, the fade during conversations, the cap) and the light grid's occlusion toward the avatar.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/sprite_def.h"
#include "tests/support/world_fixture.h"
#include "world/light_list.h"
#include "world/light_list_services.h"
#include "world/tile_sets.h"
#include "world/world_queries.h"

namespace {

struct FakeLightServices : LightListServices {
    std::map<uint16_t, std::pair<RgbaColor, Fixed>> kinds;
    bool conversation = false;
    int lookups = 0;
    bool getTriggerLight(uint16_t id, RgbaColor& colour, Fixed& param1) override {
        ++lookups;
        const auto it = kinds.find(id);
        if (it == kinds.end()) return false;
        colour = it->second.first;
        param1 = it->second.second;
        return true;
    }
    bool isConversationActive() override { return conversation; }
};

constexpr uint16_t kDimRed = 600;     // param1 0.5
constexpr uint16_t kBrightBlue = 631;  // param1 0.1
constexpr uint16_t kNoLight = 700;    // a registered kind with param1 0
constexpr uint16_t kUnknown = 701;

class LightListTest : public ::testing::Test {
protected:
    std::unique_ptr<TestWorld> world;
    FakeLightServices services;
    std::vector<std::unique_ptr<Critter>> critters;
    std::vector<std::unique_ptr<SpriteDef>> sprites;

    void SetUp() override {
        resetGameGlobals();
        resetTileSets();
        world = std::make_unique<TestWorld>();
        // Window origin (17, 17): the light block is x 13..28, y 13..27.
        gCameraFocus = {20.0_fx, 20.0_fx, 0_fx};
        gLightFade = fixedOne;
        gTileLightCount = 0;
        gLightCount = 0;
        gPlayer = nullptr;
        gLiveCritterList = nullptr;
        services.kinds = {{kDimRed, {{255, 0, 0, 255}, 0.5_fx}},
                          {kBrightBlue, {{0, 0, 255, 255}, 0.1_fx}},
                          {kNoLight, {{255, 255, 255, 255}, 0_fx}}};
        setLightListServices(&services);
    }
    void TearDown() override {
        setLightListServices(nullptr);
        clearLightFlashes();
        gPlayer = nullptr;
        gLiveCritterList = nullptr;
        resetGameGlobals();
        resetTileSets();
    }

    Fixed ground() { return getGroundHeight(world->world(), nullptr, 20.0_fx, 20.0_fx); }

    // A live critter whose body animation carries the given light.
    Critter& addCritter(Vec3 at, RgbaColor lightColour, Fixed atten, Fixed alpha = fixedOne) {
        auto s = std::make_unique<SpriteDef>();
        s->lightColour = lightColour;
        s->light_atten = atten;
        s->pivotx = 0.25_fx;
        s->pivoty = -0.5_fx;
        s->height = 1.5_fx;
        auto c = std::make_unique<Critter>();
        c->myPos = at;
        c->lowerAnim = s.get();
        c->lowerLayer.alpha = alpha;
        // Appended, so the list keeps the order they were made in.
        Critter** link = &gLiveCritterList;
        while (*link) link = &(*link)->next;
        *link = c.get();
        sprites.push_back(std::move(s));
        critters.push_back(std::move(c));
        return *critters.back();
    }

    void build(bool rebuild) { buildLightList(world->world(), &gSceneCentre, rebuild); }
};

TEST_F(LightListTest, TileLightsAreScannedOnlyOnRebuildingFrames) {
    world->tile(18, 18).triggerId = kDimRed;
    world->tile(13, 13).triggerId = kBrightBlue;  // corner of the block
    world->tile(28, 27).triggerId = kDimRed;      // opposite corner
    world->tile(29, 18).triggerId = kDimRed;      // one past the block
    world->tile(18, 12).triggerId = kDimRed;      // one before it
    world->tile(19, 19).triggerId = kNoLight;
    world->tile(20, 20).triggerId = kUnknown;

    build(true);
    ASSERT_EQ(gTileLightCount, 3);
    ASSERT_EQ(gLightCount, 4) << "and the avatar light";
    // x outer, y inner.
    EXPECT_EQ(gLights[0].colour[2], fixedOne);
    EXPECT_EQ(gLights[0].falloff, 0.1_fx);
    const Light& red = gLights[1];
    EXPECT_EQ(red.position, (Vec3{17.5_fx, 17.7_fx, ground() + 1.4_fx}));
    EXPECT_EQ(red.colour[0], fixedOne);
    EXPECT_EQ(red.colour[1], fixedZero);
    EXPECT_EQ(red.secondColour[0], fixedZero);
    EXPECT_EQ(red.falloff, 0.5_fx);
    EXPECT_EQ(gLights[2].position.x, 27.5_fx);

    // Frames without the rebuild flag keep the head of the list, whatever the tiles now say.
    world->tile(18, 18).triggerId = 0;
    const int lookups = services.lookups;
    for (int i = 0; i < 3; ++i) build(false);
    EXPECT_EQ(services.lookups, lookups);
    EXPECT_EQ(gTileLightCount, 3);
    EXPECT_EQ(gLightCount, 4);
    EXPECT_EQ(gLights[1].position.x, 17.5_fx);

    build(true);
    EXPECT_EQ(gTileLightCount, 2);
    EXPECT_EQ(gLightCount, 3);
}

TEST_F(LightListTest, AvatarLightFollowsThePlayerOrTheFocus) {
    build(false);
    ASSERT_EQ(gLightCount, 1);
    EXPECT_EQ(gLights[0].position, (Vec3{20.0_fx, 20.0_fx, ground() + fixedOne}));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(gLights[0].colour[c].raw, 257 * 255);
    EXPECT_EQ(gLights[0].falloff, gAvatarLightRadius);

    Critter player{};
    player.myPos = {30.5_fx, 31.5_fx, 9.0_fx};
    gPlayer = &player;
    gAvatarLightColour[1] = 91;
    build(false);
    EXPECT_EQ(gLights[0].position, (Vec3{30.5_fx, 31.5_fx, 10.0_fx}));
    EXPECT_EQ(gLights[0].colour[1].raw, 257 * 91);
    gPlayer = nullptr;
}

TEST_F(LightListTest, CritterLightPrecedence) {
    struct Case {
        const char* name;
        RgbaColor colour;
        Fixed atten;
        bool lit;
    };
    const std::vector<Case> cases = {
        {"red with an attenuation", {255, 0, 0, 0}, 0.5_fx, true},
        {"red alone without one", {255, 0, 0, 0}, 0_fx, false},
        {"green without one", {0, 255, 0, 0}, 0_fx, true},
        {"blue without one", {0, 0, 128, 0}, 0_fx, true},
        {"an attenuation and no colour", {0, 0, 0, 0}, 0.5_fx, false},
    };
    for (const Case& c : cases) {
        gLiveCritterList = nullptr;
        addCritter({30.0_fx, 30.0_fx, 9.0_fx}, c.colour, c.atten);
        build(false);
        EXPECT_EQ(gLightCount, c.lit ? 2 : 1) << c.name;
    }
}

TEST_F(LightListTest, CritterLightSitsOnItsPivotAndFadesWithTheCritter) {
    addCritter({30.0_fx, 30.0_fx, 9.0_fx}, {255, 128, 0, 0}, 0.5_fx, 0.5_fx);
    Critter& noAnim = addCritter({31.0_fx, 30.0_fx, 9.0_fx}, {0, 255, 0, 0}, 1_fx);
    noAnim.lowerAnim = nullptr;  // skipped, not read through
    build(false);
    ASSERT_EQ(gLightCount, 2);
    const Light& l = gLights[0];
    EXPECT_EQ(l.position, (Vec3{30.25_fx, 29.5_fx, 10.5_fx}));
    EXPECT_EQ(l.colour[0], 0.5_fx);
    EXPECT_EQ(l.colour[1], fixedDiv(128_fx, 255.0_fx) * 0.5_fx);
    EXPECT_EQ(l.colour[2], fixedZero);
    EXPECT_EQ(l.falloff, 1.5_fx);
}

TEST_F(LightListTest, ConversationDimsAllButTheCarriedTileLights) {
    world->tile(18, 18).triggerId = kDimRed;
    build(true);
    ASSERT_EQ(gLightCount, 2);
    const Fixed avatarFalloff = gLights[1].falloff;

    services.conversation = true;
    std::vector<float> fades;
    for (int i = 0; i < 20; ++i) {
        build(false);
        fades.push_back(fixedToFloat(gLightFade));
        EXPECT_EQ(gLights[0].falloff, 0.5_fx) << "tile light kept from the rebuild";
        EXPECT_EQ(gLights[1].falloff, gAvatarLightRadius * fixedRecip(gLightFade));
    }
    EXPECT_NEAR(fades[0], 0.7f, 0.001f);
    EXPECT_NEAR(fades[1], 0.49f, 0.001f);
    EXPECT_NEAR(fades.back(), 0.01f, 0.0001f) << "never below 0.01";
    EXPECT_GT(gLights[1].falloff, avatarFalloff);

    // A rebuilding frame during the conversation dims the tile lights too.
    build(true);
    EXPECT_EQ(gLights[0].falloff, 0.5_fx * fixedRecip(gLightFade));

    services.conversation = false;
    build(false);
    EXPECT_NEAR(fixedToFloat(gLightFade), 0.11f, 0.001f);
    for (int i = 0; i < 12; ++i) build(false);
    EXPECT_EQ(gLightFade, fixedOne);
}

TEST_F(LightListTest, FlashLightsGrowAndNeverOverflow) {
    addLightFlash({25.0_fx, 25.0_fx, 9.0_fx}, {}, 1.0_fx, 0_fx, 0_fx, 0_fx);  // no colour: no light
    addLightFlash({24.0_fx, 25.0_fx, 9.0_fx}, {}, 1.0_fx, 255.0_fx, 255.0_fx, 255.0_fx);
    build(false);
    ASSERT_EQ(gLightCount, 2);
    const LightFlash& f = *gParticleList;
    const Light& l = gLights[1];
    EXPECT_EQ(l.position, f.position);
    EXPECT_EQ(l.colour[0], f.colour[0]);
    // ((final - start) + 0.01) x 2.9 / ((current - start) + 0.01): small at first, then full size.
    EXPECT_NEAR(fixedToFloat(l.falloff), (0.667f + 0.01f) * 2.9f / 0.01f, 0.5f);
    updateLightFlashes(100_fx);
    build(false);
    EXPECT_NEAR(fixedToFloat(gLights[1].falloff), (0.667f + 0.01f) * 2.9f / (0.35f + 0.01f), 0.05f);

    // A large flash, or a small one during a conversation, is beyond the Fixed range: the light
    // stays tiny (the largest falloff) instead of wrapping into a flood or a negative.
    clearLightFlashes();
    addLightFlash({24.0_fx, 25.0_fx, 9.0_fx}, {}, 200.0_fx, 255.0_fx, 0_fx, 0_fx);
    build(false);
    EXPECT_EQ(gLights[1].falloff.raw, 0x7FFFFFFF);
    clearLightFlashes();
    addLightFlash({24.0_fx, 25.0_fx, 9.0_fx}, {}, 2.0_fx, 255.0_fx, 0_fx, 0_fx);
    gLightFade = 0.01_fx;
    services.conversation = true;
    build(false);
    EXPECT_EQ(gLights[1].falloff.raw, 0x7FFFFFFF);
    EXPECT_GT(gLights[0].falloff, fixedZero) << "the avatar light stays a light";
}

// The block holds 240 tiles, so tile lights alone never reach the cap: the critters and the flashes
// behind them do.
TEST_F(LightListTest, ACountAbove250EndsTheBuild) {
    for (int x = 13; x <= 28; ++x)
        for (int y = 13; y <= 27; ++y) world->tile(x, y).triggerId = kDimRed;
    for (int i = 0; i < 20; ++i) addCritter({30.0_fx, 30.0_fx, 9.0_fx}, {0, 255, 0, 0}, 1_fx);
    addLightFlash({24.0_fx, 25.0_fx, 9.0_fx}, {}, 1.0_fx, 255.0_fx, 0_fx, 0_fx);
    build(true);
    EXPECT_EQ(gTileLightCount, 240);
    EXPECT_EQ(gLightCount, 251) << "the eleventh critter light ends it: no avatar or flash light";
    EXPECT_EQ(gLights[250].colour[1], fixedOne);
    build(false);
    EXPECT_EQ(gLightCount, 251);

    // Without critters: the avatar light goes in untested, the flashes until the count passes 250.
    gLiveCritterList = nullptr;
    for (int i = 0; i < 20; ++i) addLightFlash({24.0_fx, 25.0_fx, 9.0_fx}, {}, 1.0_fx, 0_fx, 0_fx, 255.0_fx);
    build(false);
    EXPECT_EQ(gLightCount, 251);
    EXPECT_EQ(gLights[240].falloff, gAvatarLightRadius);
}

// ---------------------------------------------------------------------------------------------
// Light grid. Window origin (17, 17): corner (a, b) is the point (16 + a, 16 + b); the flat floor
// of the test world puts every corner at z = 8.0.

class LightGridTest : public LightListTest {
protected:
    void grid(Vec3 centre) { computeLightGrid(world->world(), &centre, false); }
    Fixed raw(int a, int b) { return occlusionGridAt(world->world(), a, b); }
    void wall(int x, int y, uint8_t h, uint8_t flags = 0) {
        world->tile(x, y).wallHeight = h;
        world->tile(x, y).flags |= flags;
    }
};

TEST_F(LightGridTest, OcclusionTowardTheAvatar) {
    // Corner (2, 2) at (18, 18). Each centre picks the two tiles toward the avatar and t.
    struct Case {
        const char* name;
        Vec3 centre;
        std::vector<std::pair<int, int>> walls;
        uint8_t height, flags;
        float want;
    };
    const Vec3 east = {25.0_fx, 18.0_fx, 8.0_fx};         // Dv.y = 0: t = 0.5, A (19, 18), B (19, 19)
    const Vec3 eastSouth = {25.0_fx, 21.5_fx, 8.0_fx};    // t = 0.75, A (19, 19), B (19, 18)
    const Vec3 southEast = {21.5_fx, 25.0_fx, 8.0_fx};    // t = 0.75, A (19, 19), B (18, 19)
    const Vec3 westNorth = {11.0_fx, 14.5_fx, 8.0_fx};    // t = 0.75, A (18, 18), B (18, 19)
    const std::vector<Case> cases = {
        {"open", eastSouth, {}, 0, 0, 1.0f},
        {"both occlude", eastSouth, {{19, 19}, {19, 18}}, 13, 0, 0.0f},
        {"A only: 1 - t", eastSouth, {{19, 19}}, 13, 0, 0.25f},
        {"B only: t", eastSouth, {{19, 18}}, 13, 0, 0.75f},
        {"a wall of 12 does not occlude", eastSouth, {{19, 19}, {19, 18}}, 12, 0, 1.0f},
        {"fences never do", eastSouth, {{19, 19}, {19, 18}}, 40, kTileFence, 1.0f},
        {"straight to the side: t = 0.5, A", east, {{19, 18}}, 13, 0, 0.5f},
        {"straight to the side: t = 0.5, B", east, {{19, 19}}, 13, 0, 0.5f},
        {"mostly along y: A", southEast, {{19, 19}}, 13, 0, 0.25f},
        {"mostly along y: B", southEast, {{18, 19}}, 13, 0, 0.75f},
        {"toward -x and -y: A", westNorth, {{18, 18}}, 13, 0, 0.25f},
        {"toward -x and -y: B", westNorth, {{18, 19}}, 13, 0, 0.75f},
        {"a tile off the line does nothing", eastSouth, {{18, 18}}, 13, 0, 1.0f},
    };
    for (const Case& c : cases) {
        world = std::make_unique<TestWorld>();
        gCameraFocus = {20.0_fx, 20.0_fx, 0_fx};  // a new world puts the camera back at the origin
        for (auto [x, y] : c.walls) wall(x, y, c.height, c.flags);
        grid(c.centre);
        EXPECT_NEAR(fixedToFloat(raw(2, 2)), c.want, 0.002f) << c.name;
    }
}

TEST_F(LightGridTest, SmoothingSamplesTowardTheAvatarAndLeavesOutTheEdges) {
    // The avatar far toward -x and -y: each corner samples itself and its -x / -y neighbours.
    grid({-100.0_fx, -100.0_fx, 8.0_fx});
    const World& w = world->world();
    EXPECT_EQ(lightGridAt(w, 5, 5), fixedOne);
    EXPECT_EQ(lightGridAt(w, 0, 5), 0.0625_fx) << "two of four samples: (2/4)^4";
    EXPECT_EQ(lightGridAt(w, 5, 0), 0.0625_fx);
    EXPECT_EQ(lightGridAt(w, 0, 0), Fixed::fromRaw(0x10000 / 256)) << "one of four: (1/4)^4";
    EXPECT_EQ(lightGridAt(w, 10, 3), fixedOne) << "column 10 keeps its start value";
    EXPECT_EQ(lightGridAt(w, 3, 9), fixedOne) << "row 9 too";

    // Toward +x and +y the last computed column and row sample column 10 and row 9.
    grid({200.0_fx, 200.0_fx, 8.0_fx});
    EXPECT_EQ(lightGridAt(w, 9, 8), fixedOne);
    EXPECT_EQ(lightGridAt(w, 0, 0), fixedOne);
}

TEST_F(LightGridTest, HiddenCornersDarkenAndDetailFadeLiftsThem) {
    // Two high wall rows (y 19 and 20) between the avatar and the corners north of it. The
    // occlusion only looks at the tiles next to a corner, so the shadow is the corners along it.
    for (int x = 10; x < 35; ++x) {
        wall(x, 19, 20);
        wall(x, 20, 20);
    }
    const Vec3 avatar = {21.5_fx, 24.5_fx, 9.0_fx};
    grid(avatar);
    const World& w = world->world();
    EXPECT_EQ(lightGridAt(w, 5, 2), fixedZero) << "(21, 18): behind the wall";
    EXPECT_EQ(lightGridAt(w, 5, 3), 0.0625_fx) << "(21, 19): half of its samples see past the wall";
    EXPECT_EQ(lightGridAt(w, 5, 7), fixedOne) << "(21, 23): beside the avatar";

    gDetailFade = 0.5_fx;
    grid(avatar);
    EXPECT_EQ(lightGridAt(w, 5, 2), 0.5_fx);
    gDetailFade = fixedOne;
    grid(avatar);
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 9; ++b) EXPECT_EQ(lightGridAt(w, a, b), fixedOne) << a << ", " << b;
}

TEST_F(LightGridTest, AccessorsReadTheNearestCorner) {
    World& w = world->world();
    w.lightGrid[0][0] = 0.25_fx;
    w.lightGrid[10][9] = 0.75_fx;
    w.occlusionGrid[10][0] = 0.5_fx;
    EXPECT_EQ(lightGridAt(w, -3, -1), 0.25_fx);
    EXPECT_EQ(lightGridAt(w, 11, 40), 0.75_fx);
    EXPECT_EQ(occlusionGridAt(w, 12, -2), 0.5_fx);
}

}  // namespace
