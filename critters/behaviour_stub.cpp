// Empty stand-ins for the behaviours of critters/behaviour_stubs.h; each goes when its own file
// defines it.
#include "critters/behaviour_stubs.h"

void ai_pervismove(Critter*, int32_t) {}
void ai_santa_move_stage1(Critter*) {}
void ai_santa_move_stage2(Critter*, int32_t) {}
void ai_santa_move_stage3(Critter*, int32_t) {}
void ai_santa_arm_move(Critter*) {}
void ai_cheshire_move(Critter*, int32_t) {}
void ai_red_queen_move_stage1(Critter*, int32_t) {}
void ai_red_queen_move_stage2(Critter*, int32_t) {}
void ai_tentacle_move(Critter*, int32_t, int32_t, int32_t, AiId) {}
void ai_alien_egg(Critter*) {}
void ai_noggin_move(Critter*) {}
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
