// The spell table's rows as the game starts with them.
#include "critters/spell_table.h"

#include <algorithm>
#include <iterator>

namespace {

// Holds the spell table that casting works on, together with the constant rows it starts from. The
// constant table is built at compile time, and resetSpellTable copies it whole into gSpellTable,
// once during static initialisation and again whenever it is called. From then on the live rows
// change: AddSpellEffect reads their cost and learned flag and starts remainingMs. Rows are
// reached by index, so each one's position must equal its id.
constexpr const char* kNoSound = "no sound";
// Combinations that can be entered are spelled with ^, <, > and _; P is none of these, so rows
// sharing this text match no such combination.
constexpr const char* kNoCombo = "PPP";

constexpr SpellDef row(uint32_t id, const char* name, uint32_t manaCost, const char* sound, const char* combo,
                       uint32_t durationMs, uint32_t learned) {
    // Zero-filled first, so whatever the loops below do not reach stays 0.
    SpellDef def{};
    def.id = id;
    def.manaCost = manaCost;
    // Plain loops keep this usable at compile time. At most 63 characters of a name or sound are
    // copied, and 3 of a combination; longer text is cut.
    for (int i = 0; name[i] && i < 63; ++i) def.name[i] = name[i];
    for (int i = 0; sound[i] && i < 63; ++i) def.sound[i] = sound[i];
    for (int i = 0; combo[i] && i < 3; ++i) def.combo[i] = combo[i];
    // AddSpellEffect copies this into remainingMs at each cast; 0 marks a row that acts at once
    // and has no ending.
    def.durationMs = durationMs;
    def.remainingMs = 0;
    def.learned = learned;
    return def;
}

// Rows 31 to 36 have no name and never take effect; rows 37 to 41 are cheats that no part of
// the game ever teaches, each with a combination no other row uses.
constexpr SpellDef kStartTable[kSpellRowCount] = {
    row(0, "Bad Spell", 0, kNoSound, kNoCombo, 0, 1),
    row(1, "Health", 0, kNoSound, kNoCombo, 0, 1),
    row(2, "Mana", 0, kNoSound, kNoCombo, 0, 1),
    row(3, "spell_speedfreak", 6, "spell_speedfreak.wav", "^^^", 5000, 1),
    row(4, "spell_worldofhurt", 6, "spell_worldhurt.wav", "<<<", 5000, 1),
    row(5, "spell_lockandload", 6, "spell_lockload.wav", "___", 5000, 1),
    row(6, "spell_surfsup", 12, "spell_surfup.wav", ">>>", 1000, 1),
    row(7, "spell_greatballsoffire", 8, "spell_greatballs.wav", "^_^", 10000, 0),
    row(8, "spell_icescream", 8, "spell_icecream.wav", "_^_", 10000, 0),
    row(9, "spell_supersoaker", 6, "spell_supersoaker.wav", "><>", 10000, 0),
    row(10, "spell_electroshock", 12, "spell_electroshock.wav", "__^", 10000, 0),
    row(11, "spell_everyonelovesrayguns", 12, "spell_rayguns.wav", "<<>", 10000, 0),
    row(12, "spell_frostbite", 16, "spell_frostbite.wav", "<_<", 7500, 0),
    row(13, "spell_stelmosfire", 24, "spell_stelmo.wav", ">_>", 3000, 0),
    row(14, "spell_stormyweather", 16, "spell_stormyweather.wav", "_><", 2000, 0),
    row(15, "spell_itsatwister", 28, "spell_twister.wav", "_<>", 10000, 0),
    row(16, "spell_slomo", 28, "spell_slowmo.wav", "^<_", 10000, 0),
    row(17, "spell_timelapse", 28, "spell_timelapse.wav", "<_>", 10000, 0),
    row(18, "spell_supersizeme", 20, "spell_supersize.wav", ">^<", 5000, 0),
    row(19, "spell_iluvbs", 48, "spell_lovebees.wav", "^>_", 10000, 0),
    row(20, "spell_healingwind", 48, "spell_healingwind.wav", ">_<", 10000, 0),
    row(21, "spell_mondomana", 48, "spell_mondomana.wav", "_<^", 3000, 0),
    row(22, "spell_apesofwrath", 48, "spell_apeswrath.wav", "<^>", 10000, 0),
    row(23, "Key", 0, kNoSound, kNoCombo, 0, 1),
    row(24, "Normal Fire", 0, kNoSound, kNoCombo, 0, 1),
    row(25, "weapon_rapid", 0, kNoSound, kNoCombo, 0, 1),
    row(26, "weapon_spread", 0, kNoSound, kNoCombo, 0, 1),
    row(27, "weapon_missile", 0, kNoSound, kNoCombo, 0, 1),
    row(28, "weapon_laser", 0, kNoSound, kNoCombo, 0, 1),
    row(29, "powerup_shield", 0, "spell_shield.wav", kNoCombo, 100000, 1),
    row(30, "powerup_familiar", 0, "spell_familiar.wav", kNoCombo, 100000, 1),
    row(31, "", 0, kNoSound, kNoCombo, 0, 0),
    row(32, "", 0, kNoSound, kNoCombo, 0, 0),
    row(33, "", 0, kNoSound, kNoCombo, 0, 0),
    row(34, "", 0, kNoSound, kNoCombo, 0, 0),
    row(35, "", 0, kNoSound, kNoCombo, 0, 0),
    row(36, "", 0, kNoSound, kNoCombo, 0, 0),
    row(37, "All Spells", 0, kNoSound, "^^_", 0, 0),
    row(38, "Health and Mana", 0, kNoSound, "^^<", 0, 0),
    row(39, "All Weapons", 0, kNoSound, "^^>", 0, 0),
    row(40, "All Scrolls", 0, kNoSound, "<<^", 0, 0),
    row(41, "God Mode", 0, kNoSound, ">>^", 0, 0),
};

}  // namespace

// These three have constant initialisers, so they are in place before kTableReady's call fills the
// table and cannot wipe it afterwards.
SpellDef gSpellTable[kSpellRowCount] = {};
int32_t gLastSpellCast = 0;
// Raised by AddSpellEffect for the rows from speed freak to the familiar.
uint8_t gSpellPopupPending = 0;

// The table is initialised data; a static initialiser copies it before anything runs.
namespace {
// The comma expression runs the reset for its effect and yields true only to give the constant a
// value.
[[maybe_unused]] const bool kTableReady = (resetSpellTable(), true);
}

// Whole rows are replaced, so spells learned since the start are forgotten. A row still running
// drops to 0 without its ending, since updateSpellTimers skips rows at 0.
void resetSpellTable() {
    std::copy(std::begin(kStartTable), std::end(kStartTable), std::begin(gSpellTable));
    gLastSpellCast = 0;
    gSpellPopupPending = 0;
}

// A row outside the table reads as 0, the same as one that is not running.
int32_t spellRowRemainingMs(int row) {
    return row >= 0 && row < kSpellRowCount ? gSpellTable[row].remainingMs : 0;
}
