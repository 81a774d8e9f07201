// Static objects placed on tiles turn into critters when the player comes near: each frame the
// 11 x 10 tiles around the camera are scanned, and an item whose spawn condition holds becomes a
// critter from its static definition; its tile forgets it until the critter despawns off screen.
#pragma once

#include <cstdint>

struct Critter;
struct World;

// The per-frame scan; nothing while there is no avatar.
void spawnVisibleItems(World& world);
// The death handler of a spawned item without one of its own: fires its tile's kind (event 5).
void itemDeathHandler(Critter* critter, int32_t code);
