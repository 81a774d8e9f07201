// Stand-ins for the calls of critters/critter_seams.h until their owners build them.
#include "critters/critter_seams.h"

#include "critters/critter.h"
#include "critters/critter_store.h"

int32_t spellRowRemainingMs(int) { return 0; }

SpawnGenerator gSpawnGenerator{};
