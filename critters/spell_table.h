// The spell table: every spell, power-up, weapon pickup and key is one row, cast or picked up
// through AddSpellEffect (critters/spell_effects.h). A row runs while its remainingMs is above 0.
#pragma once

#include <cstdint>

// One row. Row number, index, id and the index into a critter's spellTimers are the same number.
struct SpellDef {
    uint32_t id;
    uint32_t manaCost;    // whole points of mana a cast costs
    char name[64];        // for the spells also the base name of the popup icon
    char sound[64];       // the spoken name; "no sound" for rows without one
    char combo[4];        // three glyphs of "_^<>" and a zero; "PPP" where buttons cannot cast it
    uint32_t durationMs;  // copied into remainingMs by every successful cast
    int32_t remainingMs;  // above 0 while the row runs
    uint32_t learned;     // only the low byte counts
};

inline constexpr int kSpellRowCount = 42;

// Rows the game refers to by number.
inline constexpr int kSpellHealth = 1;
inline constexpr int kSpellMana = 2;
inline constexpr int kSpellSpeedFreak = 3;
inline constexpr int kSpellWorldOfHurt = 4;
inline constexpr int kSpellLockAndLoad = 5;
inline constexpr int kSpellSurfsUp = 6;
inline constexpr int kSpellFireAspect = 7;  // the five aspects exclude each other
inline constexpr int kSpellFrostAspect = 8;
inline constexpr int kSpellWaterAspect = 9;
inline constexpr int kSpellLightningAspect = 10;
inline constexpr int kSpellMetalAspect = 11;
inline constexpr int kSpellFrostbite = 12;
inline constexpr int kSpellStElmosFire = 13;
inline constexpr int kSpellStormyWeather = 14;
inline constexpr int kSpellTwister = 15;
inline constexpr int kSpellSloMo = 16;
inline constexpr int kSpellTimeLapse = 17;
inline constexpr int kSpellSupersize = 18;
inline constexpr int kSpellBees = 19;
inline constexpr int kSpellHealingWind = 20;
inline constexpr int kSpellMondoMana = 21;
inline constexpr int kSpellApesOfWrath = 22;
inline constexpr int kSpellKey = 23;
inline constexpr int kSpellNormalFire = 24;
inline constexpr int kSpellRapidFire = 25;
inline constexpr int kSpellSpreadGun = 26;
inline constexpr int kSpellHomingMissile = 27;
inline constexpr int kSpellLaser = 28;
inline constexpr int kSpellShield = 29;
inline constexpr int kSpellFamiliar = 30;
inline constexpr int kSpellLastScroll = 22;  // rows 7 to 22 are learned from scrolls

extern SpellDef gSpellTable[kSpellRowCount];
extern int32_t gLastSpellCast;      // the row AddSpellEffect applied last; the spell popup shows it
extern uint8_t gSpellPopupPending;  // set for rows 3 to 30; the spell popup clears it

// The table, gLastSpellCast and gSpellPopupPending back to their start values: nothing learned
// from scrolls, nothing running.
void resetSpellTable();

// ms left of row's effect; 0 for a row outside the table.
int32_t spellRowRemainingMs(int row);
