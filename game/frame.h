// The per-frame game function: first-frame set-up, the one-time load, the time base (frame delta,
// average frame time, frame rate, time scale, game clock), timed events and spell timers, the
// avatar's control, the critter life passes, the camera, the world and critter passes with their
// drawing, and the UI overlay, always in that order. It reaches the rest of the game only through
// frameServices() (game/frame_services.h).
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

// Owned here; the start values are the ones resetFrameState restores. The time base, the fades and
// the drawn window's globals shared with other units live in engine/globals.h.
// gGameClock, gFrameCounter, gWorldRebuildRequest and gShotCooldown are read and raised in every
// subsystem: they are declared in engine/globals.h, and resetFrameState restores them too.
extern uint32_t gLastFrameTick;       // real ms of the previous frame
extern Fixed gTimeScale;              // factor on the frame delta: 1.0, lower in slow motion
extern uint8_t gWorldRebuild;         // the drawn window is rebuilt this frame
extern uint8_t gDrawnWindowUnderRoof; // gRoofFade < 1.0 at the last rebuild
extern int32_t gShieldBoltCooldown;   // game ms until the orbiting shield fires again
// Where the scene centre stood when the world was last drawn, before the camera raises it: the
// player's position, or the focus's ground point without a player. The camera raises the centre
// from here every frame, so frames without a world draw (a full-screen page) leave it in place.
extern Vec3 gSceneBase;

inline constexpr int32_t kMaxFrameDeltaMs = 75;
inline constexpr int32_t kUIStateLanguageChoice = 16;
inline constexpr int32_t kUIStateDeathDelay = 21;
inline constexpr int32_t kEditorLayerLabels = 7;
inline constexpr const char* kFootstepSound = "data/Sounds/SoundEffects/cad_feet";
inline constexpr const char* kStompSound = "data/Sounds/SoundEffects/cad_stomp";
inline constexpr const char* kShieldBoltDef = "data/dynamic/shield_bolt.txt";

// Rows of the spell table and of a critter's spell timers the frame reads.
inline constexpr int kSpellRowSpeed = 3;        // footsteps twice as often
inline constexpr int kSpellRowSlowMotion = 16;
inline constexpr int kSpellRowStomp = 18;       // heavy footsteps
inline constexpr int kSpellRowShield = 29;      // the orbiting shield

void runFrame();
// The frame's critter draw, after the world: every on-screen critter's ground shadows cast from
// gSceneCentre, then every on-screen critter's sprites, each in the live list's order.
void drawCritterPasses();

// The latches (first frame, one-time load, lazily started values) and every global owned here back
// to the start, so a test can run the first frame again.
void resetFrameState();
