// The one-off level scripts (kinds 900-924) and the camera pull (75); their handlers are declared
// with the kind table (world/trigger_kinds.h). Most work with the avatar's key counter: deaths
// raise it, the key checks compare it with a threshold and fire a group with event 6 (enough) or 7
// (none held), and the lock kinds answer those events by setting a door's doorState.
#pragma once

#include <cstdint>

struct Critter;

inline constexpr const char* kGeneratorsDownSound = "data/Sounds/SoundEffects/all_generators_destroyed";

// Death handler of the spirit coaches: one more key; from the fourth on the Kahuna talks and an
// auto key lies where the coach died.
void coachDeath(Critter* critter, int32_t code);
// Death handlers of the CyberReindeer transition (fires group 203) and Billy Bob's key (group 51).
void cyberReindeerTransitionDeath(Critter* critter, int32_t code);
void billyBobKeyDeath(Critter* critter, int32_t code);

// Timed: one quarter step of the gatekeeper's fade; once gone it can no longer be touched.
void fadeOutGatekeeper(void* critter, uint32_t, uint32_t);
