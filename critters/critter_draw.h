// Critters on screen: the ground shadows of a critter's two sprite layers, the placing and drawing
// of the layers themselves (the upper body hangs on the body's turned pivot), and the two helpers
// that turn a critter's body or upper body toward a point.
#pragma once

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// Shadows fall away from the light point by this much per unit of height.
inline constexpr Fixed kCritterShadowStretch = 1.5_fx;

// The ground shadows of one critter, cast from centre (the scene centre: the avatar).
void drawCritterShadow(Critter* critter, const Vec3* centre);
// Places both layers at the critter and draws them; marks the critter seen.
void placeCritterSprites(Critter* critter);

// The body turns toward point: facing = -pi/4 minus the angle of the way there.
Critter* faceCritterToward(Critter* critter, Vec3 point);
// The same angle becomes the aim of the upper layer (true), or the facing without one (false).
bool aimCritterAt(Critter* critter, Vec3 point);
