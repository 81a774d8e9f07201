// What damage, status effects and projectiles call in parts of the game built beside them: the
// spell table (the time left of a row, a pickup's spell) and the trigger registry. Stand-ins are
// in combat_seams_stub.cpp until their owners define the real ones.
#pragma once

#include <cstdint>

// spell table: AddSpellEffect(row, free = 1) for a pickup the player (or a monster) touched.
void addTouchSpellEffect(int row);

// trigger registry: the kind is registered and is a target kind (not a source kind).
bool isTargetTriggerKind(uint16_t id);

// The spell table's ms left of a row, as combat reads it (through spellRowRemainingMs of
// critters/critter_seams.h unless a test redirects it).
int32_t combatSpellRemainingMs(int row);

// Redirects for tests: while one is set, the combat code asks it instead of the seam above.
struct CombatSeamRedirects {
    int32_t (*spellRemainingMs)(int row) = nullptr;
    void (*addTouchSpellEffect)(int row) = nullptr;
};
extern CombatSeamRedirects gCombatSeamRedirects;
