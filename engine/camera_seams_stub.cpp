// Stand-ins until the spell input and the critter store define these: no casting, no map button,
// no avatar and no live critters.
#include "critters/critter_store.h"
#include "engine/camera_seams.h"

[[gnu::weak]] uint8_t gCasting = 0;
[[gnu::weak]] uint8_t gMapButtonHeld = 0;

[[gnu::weak]] Critter* gPlayer = nullptr;
[[gnu::weak]] Critter* gLiveCritterList = nullptr;
