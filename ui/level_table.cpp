/*
 * Holds the map path of every level and, row for row, the minimap calibration of the same level,
 * and converts between level number and path. Both arrays share the level number as index, so a
 * change to the rows of one needs the same change in the other. The two lookups are inverses:
 * levelMapPath(3) gives data/maps/2_1_PX.rux, and findLevelIndex turns that back into 3.
 */
#include "ui/level_table.h"

#include <cstring>

LevelEntry gLevelTable[kLevelCount] = {
    {"data/maps/1_1_SS.rux", " "}, {"data/maps/1_2_SS.rux", " "}, {"data/maps/1_3_SS.rux", " "},
    {"data/maps/2_1_PX.rux", " "}, {"data/maps/2_2_PX.rux", " "}, {"data/maps/2_3_PX.rux", " "},
    {"data/maps/3_1_CH.rux", " "}, {"data/maps/3_2_CH.rux", " "}, {"data/maps/3_3_CH.rux", " "},
    {"data/maps/3_4_CH.rux", " "}, {"data/maps/3_5_CH.rux", " "}, {"data/maps/4_1_AB.rux", " "},
    {"data/maps/4_2_AB.rux", " "}, {"data/maps/4_3_AB.rux", " "}, {"data/maps/4_4_AB.rux", " "},
    {"data/maps/5_1_CT.rux", " "}, {"data/maps/5_2_CT.rux", " "},
};

// Measured on the minimap pictures; the scales are single-precision on purpose, the marker
// arithmetic is done in float so it lands on the same pixel as on the device.
const WorldMapCalibration gWorldMapCalibration[kLevelCount] = {
    {82, 103, 43, 24, 1.5f, 1.5f},     {84, 101, 67, 22, 1.37f, 1.35f},   {111, 122, 98, 48, 1.58f, 1.55f},
    {131, 145, 35, 57, 1.75f, 1.62f},  {107, 133, 36, 57, 2.14f, 2.09f},  {103, 110, 93, 48, 1.43f, 1.53f},
    {77, 129, 18, 71, 2.15f, 2.04f},   {109, 95, 19, 44, 2.33f, 2.27f},   {92, 88, 51, 57, 2.94f, 2.71f},
    {102, 90, 63, 39, 3.46f, 3.5f},    {108, 118, 61, 52, 3.89f, 3.83f},  {77, 110, 79, 32, 1.75f, 1.82f},
    {125, 155, 75, 69, 2.46f, 2.33f},  {90, 103, 104, 45, 1.73f, 1.77f},  {90, 103, 115, 39, 1.86f, 1.94f},
    {113, 60, 109, 29, 1.3f, 1.48f},   {115, 99, 114, 46, 1.92f, 1.95f},
};

const char* levelMapPath(int level) { return level >= 0 && level < kLevelCount ? gLevelTable[level].path : nullptr; }

// The comparison is exact, so a path with other letter case or with backslashes gives -1 even when
// it names the same map file.
int findLevelIndex(const char* path) {
    if (!path) return -1;
    for (int i = 0; i < kLevelCount; ++i) {
        if (std::strcmp(gLevelTable[i].path, path) == 0) return i;
    }
    return -1;
}
