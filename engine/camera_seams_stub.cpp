// Stand-ins until the critter store and the spell input exist.
#include "engine/camera_seams.h"

[[gnu::weak]] uint8_t gCasting = 0;
[[gnu::weak]] uint8_t gMapButtonHeld = 0;

[[gnu::weak]] const Vec3* playerPosition() { return nullptr; }
