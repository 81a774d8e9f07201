#include "game/frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/globals.h"
#include "engine/input.h"
#include "engine/overlay.h"
#include "engine/sprite_batch.h"
#include "game/frame_services.h"
#include "game/main_loop.h"
#include "world/level_load.h"
#include "world/world.h"
#include "world/world_services.h"
#include "critters/critter_store.h"
#include "critters/projectiles.h"
#include "engine/camera.h"

uint32_t gLastFrameTick = 0;
Fixed gTimeScale = 1.0_fx;
uint8_t gWorldRebuild = 0;
uint8_t gDrawnWindowUnderRoof = 0;
int32_t gShieldBoltCooldown = 0;
Vec3 gSceneBase{};

namespace {

constexpr Vec3 kStartFocus{128.0_fx, 135.0_fx, 0.0_fx};
constexpr Fixed kFocusMinX = 10.0_fx;
constexpr Fixed kFocusMaxX = 245.0_fx;
constexpr Fixed kFocusMinY = 9.0_fx;
constexpr Fixed kFocusMaxY = 246.0_fx;
// The drawn window starts this far left of the focus (its y offset follows the camera's tilt).
constexpr Fixed kDrawnWindowOffsetX = 3.4_fx;
constexpr int32_t kConversationCalmMs = 2000;  // detail stays off this long after a conversation
constexpr int32_t kFlipCalmMs = 100;
constexpr int32_t kFootstepMs = 600;
constexpr int32_t kQuickFootstepMs = 300;
constexpr int32_t kShieldBoltPeriodMs = 333;
// The frame-time average is fed whole milliseconds shifted into 16.16; longer gaps (a card wait, a
// load, the shell) would overflow the shift, and the average gains nothing from them anyway.
constexpr uint32_t kLongestAveragedFrameMs = 32767;

struct FrameLatches {
    bool firstFrameDone = false;
    bool resourcesLoaded = false;
    bool timeBaseStarted = false;
    bool conversationStampSet = false;
    int32_t conversationStamp = 0;
};
FrameLatches gLatches;

bool isMoving(const Vec3& v) { return v.x != fixedZero || v.y != fixedZero; }
bool anyShootHeld() { return gShootLeft || gShootRight || gShootUp || gShootDown; }
bool namesEqual(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }
bool isUnitAxis(Fixed f) { return f == 1.0_fx || f == -1.0_fx; }

// A cooldown nothing resets (no weapon yet) keeps counting down for the whole run: it rests at the
// bottom of the range instead of wrapping round to a wait of weeks.
int32_t countDown(int32_t value, int32_t dt) {
    return static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(value) - dt, INT32_MIN));
}

// Game-clock differences in full range, so a clock that wrapped cannot look recent.
int64_t clockDistance(int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

void frameStart(FrameServices& s) {
    gHeartbeat = 1;
    if (!s.cardReady()) s.waitForStorageCard();
    gFramePassesAborted = 0;
    gFrameCounter = wrapAdd(gFrameCounter, 1);
    s.signalUserActivity();
}

void firstFrameSetUp(FrameServices& s) {
    s.setGameProjection();
    s.initUI();
    std::fill(std::begin(gAmbientColour), std::end(gAmbientColour), fixedZero);
    std::fill(std::begin(gDiffuseColour), std::end(gDiffuseColour), fixedZero);
    std::fill(std::begin(gOutdoorAmbient), std::end(gOutdoorAmbient), fixedZero);
    std::fill(std::begin(gOutdoorDiffuse), std::end(gOutdoorDiffuse), 1.0_fx);
    std::fill(std::begin(gIndoorAmbient), std::end(gIndoorAmbient), fixedZero);
    std::fill(std::begin(gIndoorDiffuse), std::end(gIndoorDiffuse), 1.0_fx);
    gLightDirection = {0.6_fx, 1.0_fx, 1.1_fx};
    vec3Normalize(gLightDirection);
    s.enableBackFaceCulling();

    gCameraFocus = kStartFocus;
    gPlayerStart = kStartFocus;
    gMoveDir = Vec3{};
    s.cameraLookAt(kStartFocus, 1);

    s.registerTriggerKinds();
    gWorld = s.createWorld();
    s.setGameProjection();
    gEditorLayer = kEditorLayerPlay;
    if (!s.player()) s.setPlayer(s.spawnCritter(kAvatarDefPath));
    if (gWorld) {
        s.initWorld(*gWorld);
        s.createDefaultMap(*gWorld);
    }
    gLevelStartTick = s.ticksMs();
}

// The screen runs at a lower detail level while the frame rate is poor, and never just after a
// conversation (its pictures must not change level under the player's eyes).
int64_t updateDetailFade(FrameServices& s) {
    if (!gLatches.conversationStampSet) {
        gLatches.conversationStamp = gGameClock;
        gLatches.conversationStampSet = true;
    }
    if (s.isConversationActive()) gLatches.conversationStamp = gGameClock;
    const int64_t sinceConversation = clockDistance(gGameClock, gLatches.conversationStamp);
    if (sinceConversation < kConversationCalmMs) {
        gDetailFadeTarget = fixedZero;
    } else if (gFrameRate > 25.0_fx) {
        gDetailFadeTarget = fixedZero;
    } else if (gFrameRate < 17.0_fx) {
        gDetailFadeTarget = 1.0_fx;
    }
    if (fixedAbs(gDetailFade - gDetailFadeTarget) > 0.1_fx) {
        gDetailFade = fixedMulDouble(gDetailFadeTarget, 0.5) + fixedMulDouble(gDetailFade, 0.5);
    } else {
        gDetailFade = gDetailFadeTarget;
    }
    return sinceConversation;
}

void updateScreenFlip(FrameServices& s, int64_t sinceConversation) {
    if (s.uiState() != kUIStateDeathDelay && sinceConversation <= kFlipCalmMs) return;
    const Fixed target = gScreenFlipTarget;
    if (target < fixedZero) {
        // Below 0.501 this runs away by half the distance a frame; the level reloads soon after
        // a script asks for it, so the value only has to stay a number until then.
        const Fixed step = fixedAbs(fixedMul(0.5_fx, gScreenFlip - 0.501_fx));
        const int64_t next = static_cast<int64_t>(gScreenFlip.raw) - step.raw;
        gScreenFlip = Fixed::fromRaw(static_cast<int32_t>(std::max<int64_t>(next, INT32_MIN)));
    } else if (fixedAbs(gScreenFlip - target) > 0.001_fx) {
        gScreenFlip = fixedMul(0.08_fx, target) + fixedMul(0.92_fx, gScreenFlip);
    } else {
        gScreenFlip = target;
    }
}

// Measures the frame, smooths the frame time and the time scale, and advances the game clock.
// Returns the frame's dt in whole game milliseconds.
int32_t advanceTimeBase(FrameServices& s, Critter* player) {
    const uint32_t now = s.ticksMs();
    if (!gLatches.timeBaseStarted) {
        gLastFrameTick = now;
        gLatches.timeBaseStarted = true;
    }
    uint32_t delta = now - gLastFrameTick;

    const uint32_t averaged = std::min(delta, kLongestAveragedFrameMs);
    gAvgFrameMs = fixedMul(0.1_fx, fixedFromInt(static_cast<int32_t>(averaged))) + fixedMul(0.9_fx, gAvgFrameMs);
    if (gAvgFrameMs > fixedZero) gFrameRate = fixedFromDouble(1000.0 / (gAvgFrameMs.raw / 65536.0));

    delta = std::min<uint32_t>(delta, kMaxFrameDeltaMs);
    const bool inPlay = s.uiState() == 0 && s.cardPresent();
    if (!inPlay) delta = 0;

    Fixed target = s.casting() ? 0.2_fx : 1.0_fx;
    if (player) {
        const int32_t slowMotion = s.spellTimer(player, kSpellRowSlowMotion);
        if (slowMotion > 8000) {
            target = 0.4_fx;
        } else if (slowMotion > 6000) {
            target = 0.5_fx;
        } else if (slowMotion > 4000) {
            target = 0.6_fx;
        } else if (slowMotion > 2000) {
            target = 0.7_fx;
        }
    }
    gTimeScale = fixedMulDouble(target, 0.1) + fixedMulDouble(gTimeScale, 0.9);

    const Fixed slow = 1.0_fx - gTimeScale;
    const Fixed k = 1.0_fx - fixedMul(slow, slow);
    gSlowMotionBlend = fixedMul(slow, 0.6_fx);
    gAvatarLightRadius = fixedFromDouble(0.3 / (k.raw / 65536.0));
    gAvatarLightColour[0] = 255;
    gAvatarLightColour[1] = static_cast<int32_t>((int64_t{255} * k.raw) >> 16);
    gAvatarLightColour[2] = 255;

    gLastFrameTick = now;
    const int32_t dt = fixedMul(gTimeScale, fixedFromInt(static_cast<int32_t>(delta))).raw >> 16;
    gGameClock = wrapAdd(gGameClock, dt);
    return dt;
}

void avatarControl(FrameServices& s, Critter* p, int32_t dt) {
    const int32_t interval = s.spellTimer(p, kSpellRowSpeed) > 0 ? kQuickFootstepMs : kFootstepMs;
    if (isMoving(gMoveDir) && static_cast<int64_t>(gGameClock) - gLastFootstepClock > interval) {
        gLastFootstepClock = gGameClock;
        const char* step = s.spellRemainingMs(kSpellRowStomp) > 0 ? kStompSound : kFootstepSound;
        s.playSoundVariant(gCameraFocus, step, 1, 1, 0);
    }

    const bool shooting = anyShootHeld();
    const char* texture = s.lowerAnimTexture(p);
    if (!s.inStance(p) && shooting && !s.casting() && !s.mapButtonHeld()) {
        if (isUnitAxis(gMoveAxes.y) || isUnitAxis(gMoveAxes.x)) {
            if (namesEqual(texture, "cad_shootstill")) s.resetLowerAnimation(p);
            s.playLowerAnimation(p, "fire", 1, 15);
        } else {
            if (namesEqual(texture, "cad_lwalk1")) s.resetLowerAnimation(p);
            s.playLowerAnimation(p, "still", 1, 15);
        }
        s.setUpperLayerAlpha(p, 1.0_fx);
    } else {
        if (namesEqual(texture, "cad_lwalk1") || namesEqual(texture, "cad_shootstill")) s.resetLowerAnimation(p);
        s.setUpperLayerAlpha(p, fixedZero);
    }

    if (gShotCooldown <= 0) s.firePlayerWeapon(dt);

    if (gShieldBoltCooldown <= 0 && s.spellTimer(p, kSpellRowShield) > 0 && s.hasCompanion(p) && shooting) {
        fireProjectile(p, kShieldBoltDef, s.aim(p), 25.0_fx, 750, fixedZero, fixedZero, fixedZero, 0.01_fx);
        // Back above 0 in whole periods, so a long frame does not fire a burst.
        const int64_t behind = -static_cast<int64_t>(gShieldBoltCooldown);
        gShieldBoltCooldown = static_cast<int32_t>(gShieldBoltCooldown + kShieldBoltPeriodMs * (behind / kShieldBoltPeriodMs + 1));
    }

    gShotCooldown = countDown(gShotCooldown, dt);
    gShieldBoltCooldown = countDown(gShieldBoltCooldown, dt);
}

// Each critter pass stops at once when a critter's turn reset the level.
template <typename Visit>
void forEachLiveCritter(FrameServices& s, Visit visit) {
    for (Critter* c = s.firstLiveCritter(); c && !gFramePassesAborted; c = s.nextLiveCritter(c)) {
        visit(c);
        if (gFramePassesAborted) break;
    }
}

void steerAvatar(FrameServices& s, Critter* p) {
    const Fixed f = gScreenFlip > 0.5_fx ? -5.0_fx : 5.0_fx;
    s.steerCritter(p, fixedMul(f, gMoveDir.x), fixedMul(f, gMoveDir.y));
    if (!s.inStance(p) && !anyShootHeld()) {
        if (!isMoving(gMoveDir)) {
            s.playLowerAnimation(p, "idle", 1, 10);
        } else {
            s.resetLowerAnimation(p);
        }
    }
    if (s.detectDoubleTap(fixedToInt(gMoveAxes.x), fixedToInt(gMoveAxes.y)) && !s.inStance(p) &&
        s.playLowerAnimation(p, "dash", 0, 20)) {
        s.playSoundVariant(gCameraFocus, kFootstepSound, 1, 1, 0);
        s.scaleSteerVelocity(p, 3.0_fx);
        s.setStance(p, true);
    }
}

void renderScene(FrameServices& s, int32_t dt) {
    s.setGameProjection();
    s.clearFrame();
    // Under a page that hides the whole frame the scene is worked and drawn as ever, but the
    // software rasteriser is spared filling what no one will see.
    const bool hidden = gEditorLayer == kEditorLayerPlay && s.uiCoversFrame();
    if (hidden) s.setSceneFilled(false);

    const int32_t wx = fixedToInt(gCameraFocus.x + 0.5_fx - kDrawnWindowOffsetX);
    const int32_t wy = fixedToInt(gCameraFocus.y + 0.5_fx - gCameraViewOffsetY);
    const uint8_t underRoof = gRoofFade < 1.0_fx ? 1 : 0;
    gWorldRebuild = (gWorldRebuildRequest || wx != gDrawnWindowX || wy != gDrawnWindowY ||
                     underRoof != gDrawnWindowUnderRoof)
                        ? 1
                        : 0;
    gWorldRebuildRequest = 0;
    if (gWorldRebuild) {
        gDrawnWindowX = wx;
        gDrawnWindowY = wy;
        gDrawnWindowUnderRoof = underRoof;
    }
    const bool rebuild = gWorldRebuild != 0;

    // The light grid is lit from the previous frame's centre, as the camera left it.
    s.buildLightList(gWorld, dt, rebuild);
    s.computeLightGrid(gWorld, gSceneCentre, rebuild);
    s.drawWorldStep(gWorld, gSceneCentre, rebuild, true);
    while (!s.drawWorldStep(gWorld, gSceneCentre, rebuild, false)) {
    }

    const bool inPlay = s.uiState() == 0 && s.cardPresent();
    Critter* p = s.player();
    const Fixed dtFixed = fixedFromInt(dt);
    // Critters move before anything is updated or collided.
    forEachLiveCritter(s, [&](Critter* c) {
        if (!inPlay || !p) return;
        s.moveCritter(c, dtFixed);
        // Doors keep working while the camera is pulled away.
        if (c != p && (gCameraPullState == 0 || s.isDoor(c))) s.runCritterAI(c, dt);
    });

    // A level change in that pass made a new avatar: the old record is back in the pool.
    p = s.player();
    if (p && gCameraPullState == 0) steerAvatar(s, p);

    forEachLiveCritter(s, [&](Critter* c) {
        s.updateCritter(c, dt);
        if (inPlay && p) s.collideCritter(c, dtFixed);
    });

    if (p) {
        gSceneBase = s.position(p);
    } else {
        gSceneBase = {gCameraFocus.x, gCameraFocus.y,
                      s.getGroundHeight(gWorld, gCameraFocus.x, gCameraFocus.y) - 0.5_fx};
    }
    gSceneCentre = gSceneBase;

    drawCritterPasses();

    s.updateLightFlashes(dtFixed);
    s.drawWater(gWorld, gSceneCentre, rebuild);
    s.drawCeilings(gWorld, gSceneCentre, rebuild);
    if (hidden) s.setSceneFilled(true);
}

void drawOverlay(FrameServices& s) {
    s.cameraLookAt(gCameraFocus, 0);
    if (gEditorLayer == kEditorLayerPlay) s.drawUI();
    const char* text = s.buildEditorStatusText();
    if (text && *text) s.drawText(6, 12, text, 0);
    if (gEditorLayer == kEditorLayerLabels) s.drawTriggerLabels(gWorld);
}

}  // namespace

void drawCritterPasses() {
    FrameServices& s = frameServices();
    // Shadows and sprites of one texture and state go to GL together.
    const SpriteBatchScope batch;
    forEachLiveCritter(s, [&](Critter* c) {
        if (s.isOnScreen(c)) s.drawCritterShadow(c, gSceneCentre);
    });
    forEachLiveCritter(s, [&](Critter* c) {
        if (s.isOnScreen(c)) s.placeCritterSprites(c);
    });
}

void runFrame() {
    FrameServices& s = frameServices();
    frameStart(s);
    if (!gLatches.firstFrameDone) {
        gLatches.firstFrameDone = true;
        firstFrameSetUp(s);
    }

    // The language choice comes before the load; its frames run whole, and as a full-screen page
    // it is drawn over a cleared frame.
    if (!gLatches.resourcesLoaded && s.uiState() != kUIStateLanguageChoice) {
        gLatches.resourcesLoaded = true;
        s.loadGameResources();
        return;
    }

    s.yieldToOtherThreads();
    const int64_t sinceConversation = updateDetailFade(s);
    updateScreenFlip(s, sinceConversation);
    if (isMoving(gMoveAxes)) gLastMoveDir = gMoveAxes;

    Critter* p = s.player();
    const int32_t dt = advanceTimeBase(s, p);

    if (p) s.tickTimedEvents(dt);
    if (!s.worldInitialised(gWorld)) return;
    s.updateSpellTimers(dt);

    gCameraFocus.x = std::clamp(gCameraFocus.x, kFocusMinX, kFocusMaxX);
    gCameraFocus.y = std::clamp(gCameraFocus.y, kFocusMinY, kFocusMaxY);

    p = s.player();
    if (p) {
        avatarControl(s, p, dt);
    } else if (anyShootHeld()) {
        p = s.spawnCritter(kAvatarDefPath);
        s.setPlayer(p);
        if (p) s.placeCritter(p, gCameraFocus);
    }

    s.runLifePass(dt);
    s.runDestroyPass();
    s.runReleasePass();

    // The camera raises the centre once from where the world was last drawn; without this a frame
    // under a full-screen page would raise it again and again.
    gSceneCentre = gSceneBase;
    s.updateCamera(dt);

    if (s.isFullScreenUIState()) {
        s.clearFrame();
    } else {
        renderScene(s, dt);
    }
    drawOverlay(s);
}

void resetFrameState() {
    gLatches = FrameLatches{};
    gGameClock = 0;
    gLastFrameTick = 0;
    gTimeScale = 1.0_fx;
    gFrameCounter = 0;
    gFramePassesAborted = 0;
    gWorldRebuildRequest = 0;
    gWorldRebuild = 0;
    gDrawnWindowUnderRoof = 0;
    gShieldBoltCooldown = 0;
    gShotCooldown = 0;
    gSceneBase = Vec3{};
}
