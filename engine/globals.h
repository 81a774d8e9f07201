// Shared game globals read across subsystems, with the values they hold before the first frame.
// Level loads and the first frame overwrite several of them; resetGameGlobals puts every one
// back to its start value.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

inline constexpr int kGeneratorCandidateCount = 255;
inline constexpr int kPlayerWeaponCount = 5;

// Height of the water surface for a water level in floor-height steps. Worked in float and
// converted once, so level 80 gives exactly fixedFromFloat(6.2f).
constexpr Fixed waterZForLevel(int32_t level) { return fixedFromFloat(0.09f * static_cast<float>(level) - 1.0f); }

// Time base and view (Fixed unless noted).
extern Fixed gFrameRate;          // frames per second, smoothed
extern Fixed gDoubleTapWindow;    // ms
extern Fixed gIndoorBlend;
extern Fixed gCameraViewOffsetY;  // tiles
extern Fixed gCameraTilt;
extern Fixed gCameraPullX;
extern Fixed gCameraPullY;
extern Fixed gRoofFade;
extern Fixed gDetailFade;
extern Fixed gDetailFadeTarget;
extern Fixed gWaterZ;             // world z of the water surface
extern Fixed gSlowMotionBlend;
extern Fixed gAmbientColour[3];   // r, g, b in 0..1.0
extern Fixed gOutdoorAmbient[3];
extern Fixed gIndoorAmbient[3];
extern Fixed gDiffuseColour[3];
extern Fixed gOutdoorDiffuse[3];
extern Fixed gIndoorDiffuse[3];
extern Vec3 gCheckpointPos;
extern Vec3 gPlayerStart;
extern Fixed gSceneUnderRoof;
extern Fixed gAvatarLightRadius;
extern Vec3 gCameraFocus;
extern Vec3 gCameraEye;
extern Vec3 gLightDirection;
extern Vec3 gGeneratorCandidates[kGeneratorCandidateCount];
extern Fixed gDoorOpenFactor;
extern Vec3 gLastUnlockPos;       // (-99, -99, -99) until a lock has been opened
extern Fixed gScreenFlipTarget;
extern Fixed gScreenFlip;
extern Vec3 gMoveAxes;
extern Vec3 gLastMoveDir;
extern Vec3 gMoveDir;
extern Fixed gCameraRoll;
extern Fixed gAvgFrameMs;         // ms
extern Vec3 gSceneCentre;

// Level settings and player tuning (plain integers).
extern int32_t gWaterLevel;       // floor-height steps
extern int32_t gGroundLevel;
extern int32_t gDaylight;
extern int32_t gDifficulty;
extern int32_t gAvatarLightColour[3];  // 0..255
extern int32_t gLastFootstepClock;     // game ms; -600 lets the first step sound at once
extern int32_t gDrawnWindowX;          // tile origin of the last drawn window; -999 forces a rebuild
extern int32_t gDrawnWindowY;
extern int32_t gPlayerWeaponDelay[kPlayerWeaponCount];   // ms between shots
extern int32_t gPlayerBulletSpeed[kPlayerWeaponCount];

// The per-frame function's own, read and raised across the subsystems; resetFrameState
// (game/frame.h), not resetGameGlobals, puts them back to 0.
extern int32_t gGameClock;            // game ms; stands still outside play
extern int32_t gFrameCounter;         // frames run, wrapping
extern uint8_t gWorldRebuildRequest;  // any tile, door or roof change asks for a rebuild of the drawn window
extern int32_t gShotCooldown;         // game ms until the avatar may fire again
// Raised by the user interface, read by the camera, the sprites and the behaviours below it.
extern uint8_t gCasting;            // the spell input's cast ring is up
extern uint8_t gMapButtonHeld;      // the world-map button is held
// A loading screen is up: set by the loading screens, and by the sprites around an on-demand
// precache.
extern uint8_t gLoadingInProgress;
// Set by the UI; the main loop ends the program once the frame it was set in is shown.
extern int32_t gQuitRequested;

// Back to the start values, including the card flags of the file layer, so a test can begin
// from a clean game. The tile sets are the world's: resetTileSets (world/tile_sets.h) clears them.
void resetGameGlobals();
