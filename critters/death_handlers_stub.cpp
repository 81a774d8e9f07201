// Do-nothing death handlers until the boss scripts and the critter code fill them in: remove a
// line here when its handler is written elsewhere.
#include "critters/death_handlers.h"

void caterpillarDeath(Critter*, int32_t) {}
void pervisDeath(Critter*, int32_t) {}
void motherDeath(Critter*, int32_t) {}
void fredDeath(Critter*, int32_t) {}
void santaDeath(Critter*, int32_t) {}
void redQueenDeath(Critter*, int32_t) {}
void shubnogginsplitterDeath(Critter*, int32_t) {}
