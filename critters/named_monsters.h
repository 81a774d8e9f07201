// The attacks of four monsters of the winter levels: the cyber reindeer (bazooka volleys, then a
// charge), the reindeer and Adolf (leaping chargers whose movement halves, ai_dive_reindeer and
// ai_dive_adolf, read their leap state) and Jack, who pops out of hiding and fires twin streams.
#pragma once

#include <cstdint>

struct Critter;

// Leap state of the reindeer (aiState[75]) and of Adolf (aiState[77]).
enum LeapState : uint8_t {
    kLeapReady = 0,
    kLeapWindingUp = 1,
    kLeapLeaping = 2,
    kLeapInTheAir = 3,
    kLeapLanded = 4,
};

// Cue and timed callbacks. The timed ones take the critter as their object and ignore the args,
// except jackShot, whose args are the muzzle offset (raw Fixed x and y).
void reindeerLeap(Critter* critter);
void reindeerDip(void* critter, uint32_t unused1, uint32_t unused2);
void reindeerLift(void* critter, uint32_t unused1, uint32_t unused2);
void reindeerReset(void* critter, uint32_t unused1, uint32_t unused2);
void adolfLeap(Critter* critter);
void adolfDip(void* critter, uint32_t unused1, uint32_t unused2);
void adolfLift(void* critter, uint32_t unused1, uint32_t unused2);
void adolfReset(void* critter, uint32_t unused1, uint32_t unused2);
void jackPopOut(Critter* critter);
void jackFire(Critter* critter);
void jackShot(void* critter, uint32_t mxRaw, uint32_t myRaw);
void jackRecover(void* critter, uint32_t unused1, uint32_t unused2);

void ai_cyber_reindeer(Critter* critter, int32_t step);  // 74
void ai_reindeer(Critter* critter, int32_t step);        // 75
void ai_jack(Critter* critter, int32_t step);            // 76
void ai_adolf(Critter* critter, int32_t step);           // 77
