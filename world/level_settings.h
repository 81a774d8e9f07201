// The level settings file beside every map ("<map>.prefs.txt") and the defaults of the empty map:
// ground tile and height of new tiles, water height, indoor and outdoor light colours, daylight
// and the level's music. Keys are found anywhere in the text; a key not there keeps its value, so
// settings carry over from the level before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/keyword_text.h"

struct World;

inline constexpr const char* kDefaultLevelSettingsPath = "data/Maps/default_prefs.txt";
inline constexpr const char* kLevelSettingsSuffix = ".prefs.txt";
// A water level of this value means "keep the water where it is".
inline constexpr int32_t kWaterLevelKeep = -999;
inline constexpr size_t kLevelMusicSize = 32;  // 31 characters and the terminator

extern int32_t gGroundTile;                   // floor tile set of new tiles
extern char gLevelMusic[kLevelMusicSize];     // file name under data/Sounds/Music/, e.g. "level1.mp3"

// The keyword module's searches under the names the settings reader has always used.
inline size_t findTextNoCase(std::string_view text, std::string_view pattern) { return findKeyword(text, pattern); }
inline size_t findSettingValue(std::string_view key, std::string_view text) { return getKeyValue(key, text); }

// Applies every key found in text to the globals, in the file's fixed order. The three number keys
// ("groundtile", "groundlevel", "waterlevel") take any letter case; the colour, daylight and music
// lines are found in any case but read only when the key word is spelt exactly ("IndoorAmbient
// 64 64 64"). A line that does not read whole changes nothing.
void applyLevelSettings(std::string_view text);

// Reads the first 4,095 bytes of path (waiting for a pulled card) and applies them. A file that
// does not open changes nothing; the result says whether it opened.
bool readLevelSettings(World& world, const char* path);
