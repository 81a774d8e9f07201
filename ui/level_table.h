// The seventeen playable levels in order, and where each level's tiles fall on its minimap. The
// index is the level number the save file, the level select and "continue" use, so the order of
// the rows never changes.
#pragma once

#include <cstdint>

inline constexpr int kLevelCount = 17;
inline constexpr int kLevelWorldCount = 5;
inline constexpr int kLevelTextSize = 128;

struct LevelEntry {
    char path[kLevelTextSize];  // map file, relative to the data root
    char name[kLevelTextSize];  // display name from levels.txt; a single blank until the texts load
};

extern LevelEntry gLevelTable[kLevelCount];

// One reference tile of a level and the minimap pixel it sits on, with the minimap's pixels per tile.
struct WorldMapCalibration {
    int32_t tileX0, tileY0;
    int32_t screenX0, screenY0;
    float scaleX, scaleY;
};

extern const WorldMapCalibration gWorldMapCalibration[kLevelCount];

// The row whose path is exactly `path`; -1 for a map outside the table or a null path.
int findLevelIndex(const char* path);
// gLevelTable[level].path; null outside 0..16.
const char* levelMapPath(int level);
