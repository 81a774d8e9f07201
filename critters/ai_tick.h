// The AI tick: each live non-player critter decides at most once per 250 ms of game time. A
// decision runs its movement behaviour, then its close or range attack by the distance to the
// player, then steers toward the moveTarget the behaviours left. dispatchAI routes every AiId.
#pragma once

#include <cstdint>

#include "engine/critter_def.h"
#include "engine/fixed.h"

struct Critter;

inline constexpr int32_t kAiDecisionMs = 250;
// What a timed behaviour's clock gains per decision, whatever the frame time.
inline constexpr int32_t kAiFixedStep = 25;

// The per-frame tick; dtMs is the frame's game time (0 while the game clock stands).
void runCritterAI(Critter* critter, int32_t dtMs);
// Runs the behaviour of id once; ids outside 2..99 and the empty ones do nothing.
void dispatchAI(Critter* critter, AiId id);
// Movement behaviours that stand where they are: the tick never steers them.
bool aiNeverSteers(AiId moveAi);

// moveTarget = (x, y, 0).
void setMoveTarget(Critter* critter, Fixed x, Fixed y);
// moveTarget = one tile from the critter, straight away from (x, y).
void setFleeTarget(Critter* critter, Fixed x, Fixed y);
