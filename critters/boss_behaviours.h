// The behaviours of the bosses, by their names in definition files (the numbers are their AiIds).
// Each is defined in its boss's file (critters/boss_*.cpp). Those with a step receive
// the AI tick's fixed 25 per decision. Doors, generic attacks and named monsters are in
// critters/doors.h, attack_behaviours.h and named_monsters.h.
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

// Bosses' attacks.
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
