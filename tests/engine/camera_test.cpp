// The camera update: roofs fading as the focus goes under a building and out again, the frame's
// ambient and diffuse mix, the look-ahead while shooting or walking, the tilt near walls and the
// scripted pull with its hand-back to the player.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "game/camera_update.h"
#include "tests/support/world_fixture.h"
#include "world/world_queries.h"

namespace {

constexpr int32_t kFrameMs = 16;

class CameraTest : public ::testing::Test {
protected:
    std::unique_ptr<TestWorld> world;

    void SetUp() override {
        resetGameGlobals();
        resetInputState();
        world = std::make_unique<TestWorld>();
        gMoveDir = {};
        gCameraTiltBase = fixedOne;
        gCameraAimX = gCameraAimY = fixedZero;
        gCameraPullState = 0;
        gCameraPullMs = 0;
        gCameraPullVelocity = {};
        gCasting = 0;
        gMapButtonHeld = 0;
        gPlayer = nullptr;
    }
    void TearDown() override {
        gPlayer = nullptr;
        resetInputState();
        resetGameGlobals();
    }

    // A building: roof tiles over x, y = 40..49.
    void buildRoof() {
        for (int x = 40; x < 50; ++x)
            for (int y = 40; y < 50; ++y) world->tile(x, y).flags |= kTileCeiling;
    }

    std::unique_ptr<Critter> makePlayer(Fixed x, Fixed y) {
        auto c = std::make_unique<Critter>();
        c->myPos = {x, y, getGroundHeight(world->world(), nullptr, x, y)};
        gPlayer = c.get();
        return c;
    }
};

// Without a player the camera tests the focus's own ground point for a roof.
TEST_F(CameraTest, RoofFadesAsTheFocusGoesUnderABuildingAndOut) {
    buildRoof();
    gCameraFocus = {30.5_fx, 44.5_fx, 0_fx};
    updateCamera(kFrameMs);
    EXPECT_EQ(gRoofFade, fixedOne);
    EXPECT_EQ(gSceneUnderRoof, fixedZero);

    // Walk in: the fade falls by a fifth of what is left each frame, then snaps to 0.
    gCameraFocus = {44.5_fx, 44.5_fx, 0_fx};
    std::vector<float> fades;
    for (int i = 0; i < 30 && (fades.empty() || fades.back() > 0.0f); ++i) {
        updateCamera(kFrameMs);
        EXPECT_EQ(gSceneUnderRoof, fixedOne);
        fades.push_back(fixedToFloat(gRoofFade));
    }
    ASSERT_EQ(fades.size(), 18u) << "snaps once the blend passes 0.98";
    EXPECT_NEAR(fades[0], 0.8f, 0.001f);
    for (size_t i = 1; i + 1 < fades.size(); ++i) EXPECT_NEAR(fades[i], 0.8f * fades[i - 1], 0.002f) << i;
    EXPECT_GT(fades[16], 0.0f);
    EXPECT_EQ(gRoofFade, fixedZero);
    EXPECT_EQ(gIndoorBlend, fixedOne);
    updateCamera(kFrameMs);
    EXPECT_EQ(gRoofFade, fixedZero) << "stays gone while under the roof";

    // Walk out: it comes back the same way and snaps to 1.0 when the blend drops below 0.02.
    gCameraFocus = {52.5_fx, 44.5_fx, 0_fx};
    int frames = 0;
    float last = 0.0f;
    while (gRoofFade < fixedOne && frames < 30) {
        updateCamera(kFrameMs);
        ++frames;
        EXPECT_GT(fixedToFloat(gRoofFade), last);
        last = fixedToFloat(gRoofFade);
    }
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(gIndoorBlend, fixedZero);
}

TEST_F(CameraTest, TheTileThatCoversThePointDecides) {
    world->tile(45, 45).flags |= kTileCeiling;  // covers 44..45 by 44..45
    struct Case {
        Fixed x, y;
        bool under;
    };
    for (const Case& c : {Case{44.5_fx, 44.5_fx, true}, Case{44.01_fx, 44.99_fx, true},
                          Case{45.5_fx, 45.5_fx, false}, Case{43.5_fx, 44.5_fx, false}}) {
        gCameraFocus = {c.x, c.y, 0_fx};
        updateCamera(kFrameMs);
        EXPECT_EQ(gSceneUnderRoof == fixedOne, c.under) << fixedToFloat(c.x) << ", " << fixedToFloat(c.y);
    }
}

TEST_F(CameraTest, AmbientAndDiffuseMixWithTheRoof) {
    buildRoof();
    for (int c = 0; c < 3; ++c) {
        gOutdoorAmbient[c] = 0.5_fx;
        gOutdoorDiffuse[c] = 1.0_fx;
        gIndoorDiffuse[c] = 0.75_fx;
    }
    gIndoorAmbient[0] = gIndoorAmbient[1] = 0.2_fx;
    gIndoorAmbient[2] = 0.4_fx;

    gCameraFocus = {30.5_fx, 44.5_fx, 0_fx};
    updateCamera(kFrameMs);
    EXPECT_EQ(gAmbientColour[0], 0.5_fx);
    EXPECT_EQ(gDiffuseColour[2], 1.0_fx);
    EXPECT_EQ(gAmbientNonZero, 1);
    EXPECT_EQ(gColouredLight, 0);

    gCameraFocus = {44.5_fx, 44.5_fx, 0_fx};
    for (int i = 0; i < 5; ++i) {
        updateCamera(kFrameMs);
        const Fixed roof = fixedOne - gRoofFade;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(gAmbientColour[c], gOutdoorAmbient[c] * gRoofFade + gIndoorAmbient[c] * roof);
            EXPECT_EQ(gDiffuseColour[c], gOutdoorDiffuse[c] * gRoofFade + gIndoorDiffuse[c] * roof);
        }
        EXPECT_EQ(gColouredLight, 1);
    }
    for (int i = 0; i < 20; ++i) updateCamera(kFrameMs);
    EXPECT_EQ(gAmbientColour[2], 0.4_fx);
    EXPECT_EQ(gDiffuseColour[0], 0.75_fx);

    for (Fixed* level : {gOutdoorAmbient, gIndoorAmbient}) level[0] = level[1] = level[2] = fixedZero;
    updateCamera(kFrameMs);
    EXPECT_EQ(gAmbientNonZero, 0);
    EXPECT_EQ(gColouredLight, 0) << "black ambient and grey diffuse";
}

TEST_F(CameraTest, LookAheadSettlesWhereTheInputPoints) {
    struct Case {
        const char* name;
        uint8_t left, right, up, down;
        Vec3 moveDir;
        uint8_t casting, mapHeld;
        float aimX, aimY;
    };
    const std::vector<Case> cases = {
        {"shoot up", 0, 0, 1, 0, {}, 0, 0, 0.0f, -1.1f},
        {"shoot left and up", 1, 0, 1, 0, {}, 0, 0, -0.7071f * 1.1f * 1.33333f, -0.7071f * 1.1f},
        {"shoot right", 0, 1, 0, 0, {}, 0, 0, 1.1f * 1.33333f, 0.0f},
        {"left and right cancel", 1, 1, 0, 0, {}, 0, 0, 0.0f, 0.0f},
        {"walk right", 0, 0, 0, 0, {0.03_fx, 0_fx, 0_fx}, 0, 0, 1.6f, 0.0f},
        {"walk down", 0, 0, 0, 0, {0_fx, 0.03_fx, 0_fx}, 0, 0, 0.0f, 1.2f},
        {"casting: shooting is no look-ahead", 0, 0, 1, 0, {}, 1, 0, 0.0f, 0.0f},
        {"map button: the same", 0, 0, 1, 0, {}, 0, 1, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        auto player = makePlayer(100.5_fx, 100.5_fx);
        gShootLeft = c.left;
        gShootRight = c.right;
        gShootUp = c.up;
        gShootDown = c.down;
        gMoveDir = c.moveDir;
        gCasting = c.casting;
        gMapButtonHeld = c.mapHeld;
        for (int i = 0; i < 500; ++i) updateCamera(kFrameMs);
        EXPECT_NEAR(fixedToFloat(gCameraAimX), c.aimX, 0.01f) << c.name;
        EXPECT_NEAR(fixedToFloat(gCameraAimY), c.aimY, 0.01f) << c.name;
        EXPECT_EQ(gCameraFocus.x, player->myPos.x + gCameraAimX) << c.name;
        EXPECT_EQ(gCameraFocus.y, player->myPos.y + gCameraAimY) << c.name;
        EXPECT_EQ(gCameraFocus.z, player->myPos.z) << c.name;
        // Open floor: the tilt base is 1.0 and shooting up raises the tilt by half the aim.
        EXPECT_NEAR(fixedToFloat(gCameraTilt), 1.0f - 0.5f * c.aimY, 0.01f) << c.name;
        EXPECT_EQ(gCameraViewOffsetY, (gCameraTilt - fixedOne) + 3.7_fx) << c.name;
        EXPECT_EQ(gCameraRoll, 0.03_fx * gCameraAimX) << c.name;
    }
}

TEST_F(CameraTest, AimStartsSlowAndDecaysByThreePercent) {
    auto player = makePlayer(100.5_fx, 100.5_fx);
    gShootRight = 1;
    updateCamera(kFrameMs);
    EXPECT_NEAR(fixedToFloat(gCameraAimX), 0.01f * 1.1f * 1.33333f, 0.0002f);
    gShootRight = 0;
    gCameraAimX = 1.0_fx;
    gCameraAimY = -0.5_fx;
    updateCamera(kFrameMs);
    EXPECT_NEAR(fixedToFloat(gCameraAimX), 0.97f, 0.0002f);
    EXPECT_NEAR(fixedToFloat(gCameraAimY), -0.485f, 0.0002f);
}

TEST_F(CameraTest, TiltDropsInFrontOfTallWalls) {
    auto player = makePlayer(100.5_fx, 100.5_fx);
    world->tile(101, 102).wallHeight = 13;  // the row in front of the focus's tile
    for (int i = 0; i < 400; ++i) updateCamera(kFrameMs);
    EXPECT_NEAR(fixedToFloat(gCameraTiltBase), 0.2f, 0.01f);
    EXPECT_NEAR(fixedToFloat(gCameraViewOffsetY), 2.9f, 0.01f);
}

TEST_F(CameraTest, FocusStaysClearOfTheMapCorner) {
    auto player = makePlayer(2.5_fx, 3.5_fx);
    updateCamera(kFrameMs);
    EXPECT_EQ(gCameraFocus.x, 10.0_fx);
    EXPECT_EQ(gCameraFocus.y, 9.0_fx);
    EXPECT_EQ(gCameraFocus.z, player->myPos.z) << "the ground under the player, not under the focus";
}

TEST_F(CameraTest, PullTravelsHoldsAndHandsBack) {
    auto player = makePlayer(100.5_fx, 100.5_fx);
    const Vec3 pullPoint = {108.5_fx, 100.5_fx, 0_fx};
    gCameraPullX = pullPoint.x;
    gCameraPullY = pullPoint.y;
    gCameraPullMs = 1500;
    gCameraPullState = 1;
    gMoveDir = {0_fx, -1_fx, 0_fx};  // a direction held through the whole pull

    int ms = 0, holdStarts = -1, backAt = -1, doneAt = -1;
    float nearest = 1e9f;
    while (ms < 20000 && doneAt < 0) {
        const int32_t state = gCameraPullState;
        updateCamera(kFrameMs);
        ms += kFrameMs;
        const float dx = fixedToFloat(gCameraFocus.x - pullPoint.x), dy = fixedToFloat(gCameraFocus.y - pullPoint.y);
        nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
        if (state == 1 && holdStarts < 0 && gCameraPullMs < 1500) holdStarts = ms;
        if (state == 1 && gCameraPullState == 2) backAt = ms;
        if (state == 2 && gCameraPullState == 0) doneAt = ms;
        if (gCameraPullState > 0) {
            // The camera drives the movement vector while it pulls.
            EXPECT_EQ(gMoveDir, vec3Scale(gCameraPullVelocity, -0.015_fx)) << ms;
        }
    }
    ASSERT_GT(holdStarts, 0);
    ASSERT_GT(backAt, holdStarts);
    ASSERT_GT(doneAt, backAt);
    EXPECT_LT(nearest, 0.75f) << "reached the pull point";
    // The hold counts only the frames spent within reach of the point; the look-ahead makes the
    // camera sway about it, so some frames do not count.
    EXPECT_GE(backAt - holdStarts, 1500 - kFrameMs);
    EXPECT_LT(backAt - holdStarts, 2500);
    EXPECT_EQ(gMoveDir, Vec3{}) << "the held direction waits for the next key change";
    EXPECT_LT(fixedToFloat(fixedAbs(gCameraFocus.x - player->myPos.x)), 0.75f);

    // Without a player the pull stands still.
    gPlayer = nullptr;
    gCameraPullState = 1;
    gCameraPullVelocity = {1_fx, 0_fx, 0_fx};
    updateCamera(kFrameMs);
    EXPECT_EQ(gCameraPullVelocity, Vec3{});
    EXPECT_EQ(gCameraPullState, 1);
}

TEST_F(CameraTest, EyeKeepsItsDistanceWhateverTheTilt) {
    const Vec3 focus = {128.0_fx, 135.0_fx, 0_fx};
    const Vec3 flat = cameraEyeFor(focus, false);
    EXPECT_EQ(flat, (Vec3{128.0_fx, 135.0_fx + 4.5_fx * 1.15_fx, 10.6_fx * 1.15_fx}));
    for (Fixed tilt : {0_fx, 0.2_fx, 1.0_fx, 1.55_fx}) {
        gCameraTilt = tilt;
        const Vec3 d = vec3Sub(cameraEyeFor(focus, true), focus);
        EXPECT_NEAR(fixedToFloat(vec3Length(d)), 1.15f * std::sqrt(4.5f * 4.5f + 10.6f * 10.6f), 0.01f);
        EXPECT_NEAR(fixedToFloat(d.y), 1.15f * 4.5f * fixedToFloat(tilt), 0.01f);
    }
}

}  // namespace

namespace {

TEST_F(CameraTest, SceneCentreIsRaisedOnceFromThePreviousPlayerPosition) {
    auto player = makePlayer(30.5_fx, 30.5_fx);
    gSceneCentre = player->myPos;  // as the frame leaves it after drawing
    updateCamera(kFrameMs);
    EXPECT_EQ(gSceneCentre, vec3Add(player->myPos, {0_fx, 0_fx, 1_fx}));
    // Frames that draw no world (a full-screen page) leave it alone: it must not climb.
    for (int i = 0; i < 50; ++i) updateCamera(kFrameMs);
    EXPECT_EQ(gSceneCentre, vec3Add(player->myPos, {0_fx, 0_fx, 1_fx}));
    // The next drawn frame's position is taken as it is.
    gSceneCentre = {31.0_fx, 30.0_fx, 9.0_fx};
    updateCamera(kFrameMs);
    EXPECT_EQ(gSceneCentre, (Vec3{31.0_fx, 30.0_fx, 10.0_fx}));
    // In a pull, and without a player, the focus's ground point half a unit down, raised.
    gPlayer = nullptr;
    updateCamera(kFrameMs);
    EXPECT_EQ(gSceneCentre, (Vec3{gCameraFocus.x, gCameraFocus.y,
                                  getGroundHeight(world->world(), nullptr, gCameraFocus.x, gCameraFocus.y) + 0.5_fx}));
}

}  // namespace

namespace {

// With a player the roof test point is where the frame left the player the frame before.
TEST_F(CameraTest, RoofFadesAsThePlayerWalksThroughABuilding) {
    buildRoof();
    auto player = makePlayer(35.5_fx, 44.5_fx);
    float lowest = 1.0f;
    bool faded = false, back = false;
    for (int frame = 0; frame < 160; ++frame) {
        player->myPos.x = 35.5_fx + fixedMulInt(0.125_fx, frame);  // 35.5 to 55.4
        updateCamera(kFrameMs);
        gSceneCentre = player->myPos;  // the frame's scene centre for the next update
        const float fade = fixedToFloat(gRoofFade);
        const float x = fixedToFloat(player->myPos.x);
        if (x < 39.0f) {
            EXPECT_EQ(gRoofFade, fixedOne) << x;
        }
        lowest = std::min(lowest, fade);
        if (fade == 0.0f) faded = true;
        if (faded && fade == 1.0f) back = true;
    }
    EXPECT_TRUE(faded) << "lowest " << lowest;
    EXPECT_TRUE(back);
    EXPECT_EQ(gRoofFade, fixedOne);
}

}  // namespace
