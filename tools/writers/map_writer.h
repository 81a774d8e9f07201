// Writes map files: a whole 256 x 256 grid of tile records, version word and zlib image.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/writers/card_writer.h"
#include "world/map_file.h"

// A plain floor tile: height 100, floor set 1 entry 0, wall sets 1, flat normal, full colour.
MapTile defaultMapTile();

// A whole grid in file order (x-major), filled with one tile.
struct MapGrid {
    std::vector<MapTile> tiles;
    explicit MapGrid(const MapTile& fill = defaultMapTile()) : tiles(kMapTileCount, fill) {}
    MapTile& at(int x, int y) { return tiles[mapTileIndex(x, y)]; }
    const MapTile& at(int x, int y) const { return tiles[mapTileIndex(x, y)]; }
};

// The map file's bytes; version and zlib level are parameters so tests can write bad files.
std::vector<uint8_t> encodeMapFile(const MapGrid& grid, uint32_t version = kMapFileVersion, int level = 9);
// rel is relative to the data root, e.g. "data/maps/1_1_SS.rux".
void writeMapFile(const CardWriter& card, std::string_view rel, const MapGrid& grid);
