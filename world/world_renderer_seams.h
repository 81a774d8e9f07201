// What the world renderer needs from other parts of the world: spawning the static items that come
// into view (item_spawning.cpp), and the editor labels of the trigger kinds (the kind table).
#pragma once

#include <cstdint>

struct World;

// The per-frame scan that turns the tile items in view into critters.
void spawnVisibleItems(World& world);
// The kind's short editor label ("Elf01\nSpawn"), or null when no kind has the id.
const char* triggerKindLabel(uint16_t id);
// False when no kind has the id; else true with the kind's editor colour word (red lowest) in
// *colour when colour is not null.
bool triggerKindColour(uint16_t id, uint32_t* colour);
