// The spell input of play: the left shoulder holds a casting mode in which the four action
// buttons enter glyphs; three glyphs are matched against the spell table, and a streak of good
// casts pays mana back. Also the cast ring around the avatar that grows while casting.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/globals.h"
#include "engine/input.h"

struct Critter;

// gCasting (engine/globals.h): casting mode; game time runs slow and mana drains while set.
extern char gComboBuffer[4];    // up to three glyphs padded with blanks
extern int32_t gComboLength;    // glyphs entered, 0..3
extern uint8_t gComboArmed;     // a glyph is taken only while set; every button release sets it
extern int32_t gComboStreak;    // successful casts in a row, 0..5
extern Fixed gCastRingRadius;   // 0..127.0

inline constexpr int kFirstComboRow = 1;
inline constexpr int kLastComboRow = 41;
inline constexpr const char* kCastRingEffectFile = "data/dynamic/spell_gui_loop.txt";

// The key handler of play; true when the press is used here (else it goes on to the game).
bool handlePlayButton(LogicalButton b);
void updateCastRing(int dt);
// Shrinks the effect by a quarter every 10 ms, then kills it; a null effect does nothing.
void shrinkCastRingEffect(Critter* effect);
// The glyph a button enters, or 0 for a button that is no glyph.
char comboGlyph(LogicalButton b);
// The left shoulder's release: casting ends and the glyphs entered so far are dropped.
void cancelSpellCombo();
// Every button release: the next glyph may be entered.
void armSpellCombo();
// The spell book's and the save file's view of the table: rows 3..22 can be learned; "" for a
// row without a combo.
bool isSpellLearned(int row);
void setSpellLearned(int row, bool learned);
const char* spellCombo(int row);
// The mana a cast pays back at a streak of `streak` casts before it.
Fixed comboStreakReward(int32_t streak);
