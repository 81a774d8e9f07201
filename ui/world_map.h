// The world map held open by the right shoulder button: the level's minimap with a marker where
// the player stands, placed through the level's calibration row.
#pragma once

#include <cstdint>

#include "engine/globals.h"

extern int32_t gWorldMapMarkerX;  // pixels; both 0 while the marker is not placed yet
extern int32_t gWorldMapMarkerY;
// gMapButtonHeld (engine/globals.h): the camera looks ahead less while it is held.
extern uint32_t gMapMarkerTexture;

inline constexpr const char* kMapMarkerTextureName = "data/Textures/UI/hud_map_marker";

// Page function of the world map state.
void drawWorldMapScreen(int dt);
// The marker's pixel for the player's tile on the map `mapPath` (row 0 for a map outside the table).
void computeWorldMapMarker(const char* mapPath, int32_t tileX, int32_t tileY, int32_t& x, int32_t& y);
// The marker back to (0, 0): placed afresh at the next opening.
void clearWorldMapMarker();
