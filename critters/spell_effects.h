// What the rows of the spell table do: AddSpellEffect applies a row to the player (spells cost
// mana, pickups are free), updateSpellTimers counts the running rows down and RemoveSpellEffect
// undoes a row whose time is up. Also the aspects' mutual exclusion, the supersize grow and
// shrink steps and the death handlers of the shield and the familiar.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct Critter;

// 1 when the row was applied (also for rows that do nothing), 0 when refused: no player, not
// learned, not enough mana, or a row that may not be cast again while it runs. free = 1 for
// pickups: no mana is needed and nothing is refused for running.
uint8_t AddSpellEffect(int32_t row, uint8_t free);
// Undoes what the row changed; updateSpellTimers calls it when the row's time is up.
void RemoveSpellEffect(int32_t row);
// Once per frame with the frame's game milliseconds.
void updateSpellTimers(int32_t dtMs);
// Ends the other four aspects when row is one of them; their auras fade 100 ms later. The
// cancelled rows' endings do not run.
void cancelOtherAspects(int32_t row);

// Timed callbacks (object = the critter): one 0.05 step of both sprite layers' scale toward 1.8
// or back to 1.0, again every 100 ms until there.
void growPlayerStep(void* critter, uint32_t, uint32_t);
void shrinkPlayerStep(void* critter, uint32_t, uint32_t);

// Death handlers of the shield and familiar companions: their timer and the player's end.
void endShieldTimers(Critter* critter, int32_t code);
void endFamiliarTimers(Critter* critter, int32_t code);

inline constexpr const char* kShieldDef = "data/dynamic/shield.txt";
inline constexpr const char* kFamiliarDef = "data/dynamic/elemental_fury.txt";
