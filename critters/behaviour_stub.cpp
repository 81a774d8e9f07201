// Empty stand-ins for the behaviours of critters/behaviour_stubs.h; each goes when its own file
// defines it.
#include "critters/behaviour_stubs.h"

// The signature must match the header's exactly: a different parameter list would define an
// overload and leave the declared function without a body at link time. A second definition
// elsewhere clashes with this one, so remove the line in the same change that adds the real
// behaviour.
void ai_pervismove(Critter*, int32_t) {}
void ai_santa_move_stage1(Critter*) {}
void ai_santa_move_stage2(Critter*, int32_t) {}
void ai_santa_move_stage3(Critter*, int32_t) {}
void ai_santa_arm_move(Critter*) {}
void ai_cheshire_move(Critter*, int32_t) {}
void ai_red_queen_move_stage1(Critter*, int32_t) {}
void ai_red_queen_move_stage2(Critter*, int32_t) {}
// Stages and attackId are ignored, so AiIds 43 to 49 all act alike here.
void ai_tentacle_move(Critter*, int32_t, int32_t, int32_t, AiId) {}
void ai_alien_egg(Critter*) {}
void ai_noggin_move(Critter*) {}
void ai_pervisattack(Critter*, int32_t) {}
void ai_1_fred209(Critter*, int32_t) {}
void ai_2_fred209(Critter*, int32_t) {}
void ai_bigmotherattack(Critter*, int32_t) {}
void ai_motherBeacon(Critter*, int32_t) {}
void ai_santa_stage1(Critter*, int32_t) {}
void ai_santa_stage2(Critter*, int32_t) {}
void ai_santa_stage3(Critter*, int32_t) {}
void ai_cheshire_attack(Critter*, int32_t) {}
void ai_cheshire_paw(Critter*, int32_t) {}
void ai_red_queen_stage1(Critter*, int32_t) {}
void ai_noggin_attack(Critter*, int32_t) {}
void ai_tentacle_6_attack(Critter*, int32_t) {}
