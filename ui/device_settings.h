// The device-wide settings the options page changes besides the game's own: the screen's
// backlight (kept in the registry), the master volume and the music volume, each a small level.
#pragma once

#include <cstdint>

#include "engine/sound.h"  // gEffectsVolume, the effects level these settings set

inline constexpr int kBacklightLevelMax = 3;
inline constexpr int kVolumeLevelMax = 13;

extern int32_t gBacklightLevel;   // 0..3
extern int32_t gSystemVolume;     // 0..13; the device volume is level x 5041
extern int32_t gMusicVolume;      // 0..13; the music player's volume is level x 4

// Registry value "OnLevel" under "ControlPanel\Backlight" = level x 10 + 1, then the device is
// told the backlight changed: the window shows the picture at that level (setShownBacklight).
void setBacklightLevel(int level);
// (value - 1) / 10 of the stored value, 0 when there is none; a value no level would store reads
// as the nearest level.
int getBacklightLevel();
