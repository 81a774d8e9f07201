// The camera's per-frame update: the scripted pull, the look-ahead while shooting, the tilt near
// walls and the indoor blend that fades the roofs and mixes the frame's ambient and diffuse light.
// It follows the player and reads the world under the focus, so it lives above both.
#pragma once

#include <cstdint>

// Once a frame, dt in game ms, after the critter life passes and before drawing. Ends with
// cameraLookAt(gCameraFocus, tilt).
void updateCamera(int32_t dtMs);
