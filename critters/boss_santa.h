// Santa: three stage bodies that dash past the player, stop in a cloud of dust and punch or fire
// rockets, and the two arms of the later stages. Each stage's death handler brings the next.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

inline constexpr const char* kSanta2File = "data/dynamic/santa2.txt";
inline constexpr const char* kSanta3File = "data/dynamic/santa3.txt";
inline constexpr const char* kSantaRightArmFile = "data/dynamic/santa_arm_right.txt";
inline constexpr const char* kSantaLeftArmFile = "data/dynamic/santa_arm_left.txt";
inline constexpr const char* kSantaStage1Talk = "3_3_SS_Santa1.txt";
inline constexpr const char* kSantaStage2Talk = "3_3_SS_Santa2.txt";
inline constexpr const char* kSantaDustBlastFile = "data/dynamic/dust_blast.txt";

// Where each stage (and both arms) dashes next. Set at a behaviour's first call in the run (the
// mirror image of the critter through the player), then moved by the dashes; kept across retries.
extern Vec3 gSanta1DashTarget;
extern Vec3 gSanta2DashTarget;
extern Vec3 gSanta3DashTarget;
extern Vec3 gSantaArmTarget;
// Forgets the dash targets, as a new run of the program would (tests).
void resetSantaDashTargets();

// One-shot flags; the level reset clears them (declared in world/level_services.h).
extern uint8_t gSantaTalkDone;
extern uint8_t gSantaRoarDone;
extern uint8_t gSantaBlastDone;
extern uint8_t gSanta2RoarDone;
extern uint8_t gSanta2BlastDone;
extern uint8_t gSanta3BlastDone;

// Cue callbacks and timed steps.
void santaFists(Critter* santa);
void santaRightFist(Critter* santa);
void santaFistDone(Critter* santa);
void santaRocketSalvo(Critter* santa);
void santaRedRocket(Critter* santa, Fixed offset);
void santaGreenRocket(Critter* santa, Fixed offset);
