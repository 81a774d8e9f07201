#include "game/camera_update.h"

#include <algorithm>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "world/level_services.h"
#include "world/world.h"
#include "world/world_queries.h"

namespace {

constexpr Fixed kArrivedDistance2 = 0.5_fx;   // about 0.7 tiles
constexpr Fixed kPullDrive = -0.015_fx;       // movement vector per unit of pull direction
constexpr Fixed kPullSpeed = 0.4_fx;          // focus travel per ms per unit of movement vector
constexpr Fixed kWalkLookAhead = 40.0_fx;
constexpr Fixed kShootLookAhead = 1.1_fx;
constexpr Fixed kDiagonal = 0.707106781_fx;
constexpr Fixed kSmoothKeep = 0.97_fx;
constexpr Fixed kMinFocusX = 10.0_fx;
constexpr Fixed kMinFocusY = 9.0_fx;

Fixed groundHeightAt(Fixed x, Fixed y) { return gWorld ? getGroundHeight(*gWorld, nullptr, x, y) : fixedZero; }

void stepCameraPull(const Vec3* player, int32_t dtMs) {
    if (!player || gCameraPullState <= 0) {
        gCameraPullVelocity = {};
        return;
    }
    const Fixed targetX = gCameraPullState == 1 ? gCameraPullX : player->x;
    const Fixed targetY = gCameraPullState == 1 ? gCameraPullY : player->y;
    Vec3 d = {gCameraFocus.x - targetX, gCameraFocus.y - targetY, fixedZero};
    if (vec3Length2(d) < kArrivedDistance2) {
        d = {};
        if (gCameraPullState == 1) {
            gCameraPullMs -= dtMs;
            if (gCameraPullMs <= 0) gCameraPullState = 2;
        } else {
            // Back at the player: a direction held through the pull waits for the next key change.
            gMoveDir = {};
            gCameraPullState = 0;
        }
    } else {
        vec3Normalize(d);
    }
    gCameraPullVelocity = vec3Scale(vec3Add(gCameraPullVelocity, d), 0.5_fx);
    if (gCameraPullState > 0) gMoveDir = vec3Scale(gCameraPullVelocity, kPullDrive);
}

Fixed smoothAim(Fixed aim, Fixed lookAhead) {
    if (aim == fixedZero) return fixedFromDouble(1.0 - 0.99) * lookAhead;
    return fixedFromDouble(1.0 - 0.97) * lookAhead + kSmoothKeep * aim;
}

void stepLookAhead(const Vec3* player) {
    Fixed lx = kWalkLookAhead * gMoveDir.x;
    Fixed ly = kWalkLookAhead * gMoveDir.y;
    const bool shooting = gShootLeft || gShootRight || gShootUp || gShootDown;
    if (gCameraPullState == 0 && player && !gCasting && !gMapButtonHeld && shooting) {
        Fixed sx = (gShootLeft ? -fixedOne : fixedZero) + (gShootRight ? fixedOne : fixedZero);
        Fixed sy = (gShootUp ? -fixedOne : fixedZero) + (gShootDown ? fixedOne : fixedZero);
        if (sx != fixedZero && sy != fixedZero) {
            sx = sx * kDiagonal;
            sy = sy * kDiagonal;
        }
        lx = kShootLookAhead * sx;
        ly = kShootLookAhead * sy;
    }
    // The screen is wider than tall: lead further along x.
    lx = fixedMulDouble(lx, 1.33333);
    gCameraAimX = smoothAim(gCameraAimX, lx);
    gCameraAimY = smoothAim(gCameraAimY, ly);
}

// The scene centre as this update last raised it, and the point it was raised from. The frame puts
// the player's position back into gSceneCentre only in frames that draw the world; in the others
// (a full-screen page) the raise must start again from the same point, not climb by 1.0 a frame.
Vec3 gRaisedSceneCentre = {};
Vec3 gSceneCentreBase = {};

void stepIndoorBlend() {
    if (gCameraPullState != 0 || !gPlayer) {
        gSceneCentreBase = {gCameraFocus.x, gCameraFocus.y, groundHeightAt(gCameraFocus.x, gCameraFocus.y) - 0.5_fx};
    } else if (gSceneCentre != gRaisedSceneCentre) {
        gSceneCentreBase = gSceneCentre;  // the player's position of the previous frame
    }
    gSceneCentre = vec3Add(gSceneCentreBase, {fixedZero, fixedZero, fixedOne});
    gRaisedSceneCentre = gSceneCentre;

    const MapTile& under =
        gWorld ? tileAt(*gWorld, fixedToInt(gSceneCentre.x) + 1, fixedToInt(gSceneCentre.y) + 1) : MapTile{};
    gSceneUnderRoof = (under.flags & kTileCeiling) ? fixedOne : fixedZero;

    gIndoorBlend = fixedMulDouble(gSceneUnderRoof, 0.2) + fixedMulDouble(gIndoorBlend, 0.8);
    if (gIndoorBlend > 0.98_fx) gIndoorBlend = fixedOne;
    Fixed roof = gIndoorBlend;
    if (gIndoorBlend < 0.02_fx) {
        roof = fixedZero;
        gIndoorBlend = fixedZero;
    }
    gRoofFade = fixedOne - roof;

    for (int c = 0; c < 3; ++c) {
        gAmbientColour[c] = gOutdoorAmbient[c] * gRoofFade + gIndoorAmbient[c] * roof;
        gDiffuseColour[c] = gOutdoorDiffuse[c] * gRoofFade + gIndoorDiffuse[c] * roof;
    }
    gAmbientNonZero = (gAmbientColour[0] != fixedZero || gAmbientColour[1] != fixedZero ||
                       gAmbientColour[2] != fixedZero)
                          ? 1
                          : 0;
    const bool greyAmbient = gAmbientColour[0] == gAmbientColour[1] && gAmbientColour[1] == gAmbientColour[2];
    const bool greyDiffuse = gDiffuseColour[0] == gDiffuseColour[1] && gDiffuseColour[1] == gDiffuseColour[2];
    gColouredLight = (greyAmbient && greyDiffuse) ? 0 : 1;
}

}  // namespace

void updateCamera(int32_t dtMs) {
    const Vec3* player = gPlayer ? &gPlayer->myPos : nullptr;
    stepCameraPull(player, dtMs);
    stepLookAhead(player);

    if (player) {
        if (gCameraPullState == 0) {
            gCameraFocus = *player;
        } else {
            gCameraFocus = vec3Add(gCameraFocus, vec3Scale(vec3Scale(gMoveDir, fixedFromInt(dtMs)), kPullSpeed));
        }
    }

    const Fixed wallFactor = gWorld ? getCameraWallFactor(*gWorld, nullptr, gCameraFocus.x, gCameraFocus.y) : fixedOne;
    gCameraTiltBase = 0.03_fx * wallFactor + kSmoothKeep * gCameraTiltBase;

    gCameraFocus.x += gCameraAimX;
    gCameraFocus.y += gCameraAimY;
    gCameraRoll = 0.03_fx * gCameraAimX;
    gCameraTilt = std::max(gCameraTiltBase - 0.5_fx * gCameraAimY, fixedZero);
    gCameraViewOffsetY = (gCameraTilt - fixedOne) + 3.7_fx;

    // The upper bounds belong to the frame, which knows the map's far edge it may show.
    gCameraFocus.x = std::max(gCameraFocus.x, kMinFocusX);
    gCameraFocus.y = std::max(gCameraFocus.y, kMinFocusY);
    gCameraFocus.z = player ? groundHeightAt(player->x, player->y) : groundHeightAt(gCameraFocus.x, gCameraFocus.y);

    stepIndoorBlend();
    cameraLookAt(gCameraFocus, true);
}
