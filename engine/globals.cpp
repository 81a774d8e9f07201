// Every value here is a constant expression, so all of it is in place before any dynamic
// initialiser in another file runs; the order below is the one the game has always used.
#include "engine/globals.h"

#include <algorithm>
#include <iterator>

#include "engine/file_layer.h"
#include "engine/lighting.h"

namespace {
// Defines the game's shared settings and state, and gives them their start values at two moments:
// the constinit definitions serve program start, and resetGameGlobals restores them later. Shared
// constants keep some pairs in step, but other numbers are written out in both places, so a
// changed start value has to be changed in both.
constexpr Vec3 kOrigin{};
constexpr Vec3 kNoUnlockPos{-99.0_fx, -99.0_fx, -99.0_fx};
constexpr Vec3 kStartMoveDir{0.0_fx, -1.0_fx, 0.0_fx};
// Feeds both gWaterLevel and gWaterZ, which are stored separately: changing the level does not
// move the surface. Level 100, for instance, needs gWaterZ set to 0.09 * 100 - 1 = 8.0.
constexpr int32_t kStartWaterLevel = 80;
}  // namespace

constinit Fixed gFrameRate = 30.0_fx;
// Compared in raw 16.16 units by the double tap: 250 ms is 16384000, so a gap of 250 ms still
// counts and 251 does not.
constinit Fixed gDoubleTapWindow = 250.0_fx;
constinit Fixed gIndoorBlend = 0.0_fx;
constinit Fixed gCameraViewOffsetY = 3.2_fx;
constinit Fixed gCameraTilt = 1.0_fx;
constinit Fixed gCameraPullX = 128.0_fx;
constinit Fixed gCameraPullY = 128.0_fx;
constinit Fixed gRoofFade = 1.0_fx;
constinit Fixed gDetailFade = 0.0_fx;
constinit Fixed gDetailFadeTarget = 0.0_fx;
constinit Fixed gWaterZ = waterZForLevel(kStartWaterLevel);
// gFloorTileSets and gWallTileSets (TileSet[255] each) and gLights (Light[255]) come here in
// this order; they are defined and reset with their own types.
constinit Fixed gSlowMotionBlend = 0.0_fx;
constinit Fixed gAmbientColour[3] = {};
constinit Fixed gOutdoorAmbient[3] = {};
constinit Fixed gIndoorAmbient[3] = {};
constinit Fixed gDiffuseColour[3] = {};
constinit Fixed gOutdoorDiffuse[3] = {};
constinit Fixed gIndoorDiffuse[3] = {};
constinit Vec3 gCheckpointPos = kOrigin;
constinit Vec3 gPlayerStart = kOrigin;
constinit Fixed gSceneUnderRoof = 0.0_fx;
constinit Fixed gAvatarLightRadius = 0.3_fx;
constinit Vec3 gCameraFocus = kOrigin;
constinit Vec3 gCameraEye = kOrigin;
constinit Vec3 gLightDirection = kOrigin;
constinit Vec3 gGeneratorCandidates[kGeneratorCandidateCount] = {};
constinit Fixed gDoorOpenFactor = 1.0_fx;
constinit Vec3 gLastUnlockPos = kNoUnlockPos;
constinit Fixed gScreenFlipTarget = 0.0_fx;
constinit Fixed gScreenFlip = 0.0_fx;
// Holds -1, 0 or 1 per axis from the keys. gMoveDir is derived from it by normalising and scaling
// to 0.03, so a diagonal (1, 1) gives about (0.021, 0.021) and is no faster than a straight move.
constinit Vec3 gMoveAxes = kOrigin;
constinit Vec3 gLastMoveDir = kStartMoveDir;
constinit Vec3 gMoveDir = kOrigin;
constinit Fixed gCameraRoll = 0.0_fx;
constinit Fixed gAvgFrameMs = 20.0_fx;
constinit Vec3 gSceneCentre = kOrigin;

constinit int32_t gGameClock = 0;
constinit int32_t gFrameCounter = 0;
constinit uint8_t gWorldRebuildRequest = 0;
constinit int32_t gShotCooldown = 0;
constinit int32_t gQuitRequested = 0;
constinit uint8_t gCasting = 0;
constinit uint8_t gMapButtonHeld = 0;
constinit uint8_t gLoadingInProgress = 0;

// gHeartbeat belongs to the overlay's present, gCardPresent and gCardReady to the file layer.
constinit int32_t gWaterLevel = kStartWaterLevel;
constinit int32_t gGroundLevel = 100;
constinit int32_t gDaylight = 1;
constinit int32_t gDifficulty = 2;
constinit int32_t gAvatarLightColour[3] = {255, 255, 255};
// With gGameClock at 0, the last step appears 600 ms old.
constinit int32_t gLastFootstepClock = -600;
constinit int32_t gDrawnWindowX = -999;
constinit int32_t gDrawnWindowY = -999;
// One value per weapon, listed by hand: if kPlayerWeaponCount grows, the extra entries start at 0
// here, although the reset fills the whole array with 1000.
constinit int32_t gPlayerWeaponDelay[kPlayerWeaponCount] = {1000, 1000, 1000, 1000, 1000};
constinit int32_t gPlayerBulletSpeed[kPlayerWeaponCount] = {35, 35, 35, 35, 35};

namespace {
// Taking the array by reference keeps its length, which std::begin and std::end need; a plain
// pointer would not compile.
void setColour(Fixed (&colour)[3], Fixed value) { std::fill(std::begin(colour), std::end(colour), value); }
}  // namespace

// Clears the movement axes but not the shoot flags or the double-tap detector, which
// resetInputState handles.
void resetGameGlobals() {
    gFrameRate = 30.0_fx;
    gDoubleTapWindow = 250.0_fx;
    gIndoorBlend = 0.0_fx;
    gCameraViewOffsetY = 3.2_fx;
    gCameraTilt = 1.0_fx;
    gCameraPullX = 128.0_fx;
    gCameraPullY = 128.0_fx;
    gRoofFade = 1.0_fx;
    gDetailFade = 0.0_fx;
    gDetailFadeTarget = 0.0_fx;
    gWaterZ = waterZForLevel(kStartWaterLevel);
    std::fill(std::begin(gLights), std::end(gLights), Light{});
    gSlowMotionBlend = 0.0_fx;
    setColour(gAmbientColour, 0.0_fx);
    setColour(gOutdoorAmbient, 0.0_fx);
    setColour(gIndoorAmbient, 0.0_fx);
    setColour(gDiffuseColour, 0.0_fx);
    setColour(gOutdoorDiffuse, 0.0_fx);
    setColour(gIndoorDiffuse, 0.0_fx);
    gCheckpointPos = kOrigin;
    gPlayerStart = kOrigin;
    gSceneUnderRoof = 0.0_fx;
    gAvatarLightRadius = 0.3_fx;
    gCameraFocus = kOrigin;
    gCameraEye = kOrigin;
    gLightDirection = kOrigin;
    std::fill(std::begin(gGeneratorCandidates), std::end(gGeneratorCandidates), kOrigin);
    gDoorOpenFactor = 1.0_fx;
    gLastUnlockPos = kNoUnlockPos;
    gScreenFlipTarget = 0.0_fx;
    gScreenFlip = 0.0_fx;
    gMoveAxes = kOrigin;
    gLastMoveDir = kStartMoveDir;
    gMoveDir = kOrigin;
    gCameraRoll = 0.0_fx;
    gAvgFrameMs = 20.0_fx;
    gSceneCentre = kOrigin;

    // Both must be 1 for normal play: cardReady() accepts exactly 1, and shoot presses are ignored
    // while gCardPresent is 0.
    gCardPresent = 1;
    gCardReady = 1;
    gWaterLevel = kStartWaterLevel;
    gGroundLevel = 100;
    gDaylight = 1;
    gDifficulty = 2;
    // Full white on the integer 0..255 scale, unlike the Fixed colours above, where full is 1.0.
    std::fill(std::begin(gAvatarLightColour), std::end(gAvatarLightColour), 255);
    gLastFootstepClock = -600;
    gDrawnWindowX = -999;
    gDrawnWindowY = -999;
    std::fill(std::begin(gPlayerWeaponDelay), std::end(gPlayerWeaponDelay), 1000);
    std::fill(std::begin(gPlayerBulletSpeed), std::end(gPlayerBulletSpeed), 35);
}
