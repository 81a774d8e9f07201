// Stand-ins until the spell input defines these: no casting, no map button.
#include "engine/camera_seams.h"

[[gnu::weak]] uint8_t gCasting = 0;
[[gnu::weak]] uint8_t gMapButtonHeld = 0;
