// The camera: the game's constant perspective, the eye placed above and behind the focus, and the
// state of the per-frame update that follows the player (game/camera_update.h).
// Its other state (focus, eye, tilt, roll, roof fade, indoor blend, the frame's colours) starts in
// engine/globals.h.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

// Smoothed wall factor under the focus; 1.0 until the first update.
extern Fixed gCameraTiltBase;
// Smoothed look-ahead offsets, tiles.
extern Fixed gCameraAimX;
extern Fixed gCameraAimY;
// Smoothed direction of a camera pull.
extern Vec3 gCameraPullVelocity;
// 0 follow the player; 1 travel to the pull point and hold; 2 travel back to the player.
extern int32_t gCameraPullState;
extern int32_t gCameraPullMs;  // hold time left at the pull point, game ms
// Some component of gAmbientColour is not 0.
extern uint8_t gAmbientNonZero;
// The frame's ambient or diffuse light is not grey.
extern uint8_t gColouredLight;

// The eye's offset from the focus before the 1.15 stretch, tiles.
inline constexpr Fixed kCameraEyeOffsetY = 4.5_fx;
inline constexpr Fixed kCameraEyeOffsetZ = 10.6_fx;

// Viewport 0, 0, 320, 240 and the game's projection, turned by gScreenFlip. Selects GL_PROJECTION
// itself and leaves GL_MODELVIEW current, the resting mode: a pass that needs another selects it.
void setGameProjection();

// Places the eye for the focus and loads the look-at as the model-view matrix (GL_MODELVIEW is left
// current). With tilt the eye height follows gCameraTilt at the same distance and the up vector leans
// by gCameraRoll. Sets gCameraEye.
void cameraLookAt(Fixed x, Fixed y, Fixed z, bool tilt);
inline void cameraLookAt(const Vec3& focus, bool tilt) { cameraLookAt(focus.x, focus.y, focus.z, tilt); }

// The eye position cameraLookAt gives for a focus, without touching GL or gCameraEye.
Vec3 cameraEyeFor(const Vec3& focus, bool tilt);
