// Readable level sources: a legend of one character per kind of tile and a grid of those
// characters, compiled into a whole map grid. The format is described in
// tools/sample_card/levels/README.md.
#pragma once

#include <string>
#include <string_view>

#include "tools/writers/map_writer.h"

struct LevelSource {
    std::string name;  // map name, e.g. "1_1_SS"; the file is data/maps/<name>.rux
    int originX = 0;   // tile of the grid's first character
    int originY = 0;
    int width = 0;     // grid size in tiles
    int height = 0;
    MapGrid grid;
};

// Throws std::runtime_error("<sourceName>:<line>: <problem>") on any error.
LevelSource compileLevelSource(std::string_view text, std::string_view sourceName);
