// Empty stand-ins for the behaviours of critters/behaviour_stubs.h; each goes when its own file
// defines it.
#include "critters/behaviour_stubs.h"

void ai_door_hinge(Critter*) {}
void ai_door_slide(Critter*) {}
void ai_forcefield_1key(Critter*) {}
void ai_forcefield_2key(Critter*) {}
void ai_forcefield_4key(Critter*) {}
void ai_beacon(Critter*, int32_t) {}
void ai_melee(Critter*, int32_t) {}
void ai_shooter(Critter*, int32_t) {}
void ai_suicide(Critter*, int32_t) {}
void ai_spiral_shot(Critter*, int32_t) {}
void ai_wave_shot(Critter*, int32_t) {}
void ai_bazooka(Critter*, int32_t) {}
void ai_build_to_aoe(Critter*, int32_t) {}
void ai_build_to_ranged_aoe(Critter*, int32_t) {}
void ai_build_to_charge(Critter*, int32_t) {}
void ai_charge(Critter*, int32_t) {}
void ai_build_to_ranged_charge(Critter*, int32_t) {}
void ai_cone(Critter*, int32_t) {}
void ai_generator(Critter*, int32_t) {}
void ai_multi_shot(Critter*, int32_t) {}
void ai_cyber_reindeer(Critter*, int32_t) {}
void ai_reindeer(Critter*, int32_t) {}
void ai_jack(Critter*, int32_t) {}
void ai_adolf(Critter*, int32_t) {}
