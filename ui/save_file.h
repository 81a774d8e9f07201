// The player's progress, language, difficulty and learned spells, kept in one small file apart
// from the card: a 4-byte checksum and a 256-byte text block of 25 decimal numbers. Written after
// every level load, on a language change, on quitting and when the progress is erased; read at
// start-up and after the first language choice. A write lands whole or not at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

inline constexpr const char* kSaveFileName = "QLVR583716.txt";
inline constexpr size_t kSaveBlockBytes = 256;
inline constexpr size_t kSaveFileBytes = 4 + kSaveBlockBytes;
inline constexpr int32_t kSaveMagic = 3000;
inline constexpr int kSaveValueCount = 25;
inline constexpr int kFirstSavedSpellRow = 3;   // rows 3 to 22 of the spell table
inline constexpr int kLastSavedSpellRow = 22;
inline constexpr int kSavedSpellCount = kLastSavedSpellRow - kFirstSavedSpellRow + 1;
inline constexpr int kSaveItemsWritten = 257;   // the checksum counts as one item, the block as 256

extern int32_t gCurrentLevel;   // level table index of the level being played ("continue")
extern int32_t gHighestLevel;   // highest level reached, 0..16

// What a save holds.
struct SaveData {
    int32_t highestLevel = 0;
    int32_t currentLevel = 0;
    int32_t language = 0;
    int32_t difficulty = 2;
    std::array<uint8_t, kSavedSpellCount> learned{};  // rows 3..22, 0 or 1
};

// The 260 bytes of a save.
std::array<uint8_t, kSaveFileBytes> encodeSaveFile(const SaveData& data);
// Reads a save's bytes; a file shorter than 260 bytes reads as if zeros followed. Empty on success,
// else why the file is refused (a wrong checksum, not a save, values missing or out of range).
std::string decodeSaveFile(const uint8_t* bytes, size_t size, SaveData& out);

std::filesystem::path saveFilePath();   // saveFolder()/QLVR583716.txt
void createSaveFolder();
// Something is there under the save's name, readable or not: only when nothing is does the game
// take the player for a new one.
bool saveFileExists();

// Records the level reached (when gCurrentMapPath is in the level table) and writes the save.
// Returns 257, or 0 when it could not be written (the old file is then as it was).
int writeSaveFile();
// true: read, or there is none; false: refused (the reason on standard error) and replaced by the
// defaults, or there but unreadable, which leaves it untouched and every write of this run
// refused (returning 0). Either way the texts of the language are loaded.
bool readSaveFile();
// The defaults (levels 0, difficulty 2, spell rows 3 to 6 learned; the language kept), written.
int resetSaveFile();
// The save that follows every level load; the first one after an erase records levels again.
void autosaveAfterLevelLoad();
