// The behaviours of doors and force fields, of the attacks and of the bosses, by their names in
// definition files (the numbers are their AiIds). Each stands empty in behaviour_stub.cpp until its
// own file holds it. Those with a step receive the AI tick's fixed 25 per decision.
#pragma once

#include <cstdint>

#include "engine/critter_def.h"

struct Critter;

// Bosses' movement.
void ai_pervismove(Critter* critter, int32_t step);             // 28
void ai_santa_move_stage1(Critter* critter);                    // 34
void ai_santa_move_stage2(Critter* critter, int32_t step);      // 35
void ai_santa_move_stage3(Critter* critter, int32_t step);      // 36
void ai_santa_arm_move(Critter* critter);                       // 37
void ai_cheshire_move(Critter* critter, int32_t step);          // 38
void ai_red_queen_move_stage1(Critter* critter, int32_t step);  // 39
void ai_red_queen_move_stage2(Critter* critter, int32_t step);  // 40
// 43 to 49: a tentacle awake in the Noggin's stages stageA, stageB and stageC, attacking with
// attackId while awake.
void ai_tentacle_move(Critter* critter, int32_t stageA, int32_t stageB, int32_t stageC, AiId attackId);
void ai_alien_egg(Critter* critter);                            // 50
void ai_noggin_move(Critter* critter);                          // 51

// Doors and force fields.
void ai_door_hinge(Critter* critter);                           // 29
void ai_door_slide(Critter* critter);                           // 30
void ai_forcefield_1key(Critter* critter);                      // 31
void ai_forcefield_2key(Critter* critter);                      // 32
void ai_forcefield_4key(Critter* critter);                      // 33

// Generic attacks.
void ai_beacon(Critter* critter, int32_t step);                 // 53
void ai_melee(Critter* critter, int32_t step);                  // 54, 95
void ai_shooter(Critter* critter, int32_t step);                // 55, 60, 93, 94, 97, 99
void ai_suicide(Critter* critter, int32_t step);                // 56
void ai_spiral_shot(Critter* critter, int32_t step);            // 57
void ai_wave_shot(Critter* critter, int32_t step);              // 58
void ai_bazooka(Critter* critter, int32_t step);                // 59, 96
void ai_build_to_aoe(Critter* critter, int32_t step);           // 61, 63
void ai_build_to_ranged_aoe(Critter* critter, int32_t step);    // 62
void ai_build_to_charge(Critter* critter, int32_t step);        // 64
void ai_charge(Critter* critter, int32_t step);                 // 65
void ai_build_to_ranged_charge(Critter* critter, int32_t step); // 66
void ai_cone(Critter* critter, int32_t step);                   // 67
void ai_generator(Critter* critter, int32_t step);              // 69
void ai_multi_shot(Critter* critter, int32_t step);             // 71

// Named monsters' and bosses' attacks.
void ai_cyber_reindeer(Critter* critter, int32_t step);         // 74
void ai_reindeer(Critter* critter, int32_t step);               // 75
void ai_jack(Critter* critter, int32_t step);                   // 76
void ai_adolf(Critter* critter, int32_t step);                  // 77
void ai_pervisattack(Critter* critter, int32_t step);           // 78
void ai_1_fred209(Critter* critter, int32_t step);              // 79
void ai_2_fred209(Critter* critter, int32_t step);              // 80
void ai_bigmotherattack(Critter* critter, int32_t step);        // 81
void ai_motherBeacon(Critter* critter, int32_t step);           // 82
void ai_santa_stage1(Critter* critter, int32_t step);           // 83
void ai_santa_stage2(Critter* critter, int32_t step);           // 84
void ai_santa_stage3(Critter* critter, int32_t step);           // 85
void ai_cheshire_attack(Critter* critter, int32_t step);        // 86
void ai_cheshire_paw(Critter* critter, int32_t step);           // 87
void ai_red_queen_stage1(Critter* critter, int32_t step);       // 88
void ai_noggin_attack(Critter* critter, int32_t step);          // 92
void ai_tentacle_6_attack(Critter* critter, int32_t step);      // 98
