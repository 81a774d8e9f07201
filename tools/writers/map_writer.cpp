/*
 * Packs a whole tile grid into a version word followed by one zlib stream, and passes the bytes to
 * the card writer to store under a relative path.
 */
#include "tools/writers/map_writer.h"

#include <stdexcept>
#include <zlib.h>

MapTile defaultMapTile() {
    MapTile t{};
    t.normal[0] = 127;
    t.normal[1] = 127;
    t.normal[2] = 255;
    t.floorHeight = 100;
    t.colour[0] = t.colour[1] = t.colour[2] = 255;
    t.floorSet = 1;
    t.wallSet[0] = t.wallSet[1] = t.wallSet[2] = 1;
    return t;
}

std::vector<uint8_t> encodeMapFile(const MapGrid& grid, uint32_t version, int level) {
    if (grid.tiles.size() != static_cast<size_t>(kMapTileCount)) throw std::runtime_error("map grid is not 256 x 256");
    uLongf packedSize = compressBound(kMapImageBytes);
    // compressBound gives the worst-case size, so the buffer starts too large; compress2 then
    // replaces packedSize with the real length, which the resize relies on.
    std::vector<uint8_t> out(4 + packedSize);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(version >> (8 * i));
    if (compress2(out.data() + 4, &packedSize, reinterpret_cast<const Bytef*>(grid.tiles.data()), kMapImageBytes,
                  level) != Z_OK)
        throw std::runtime_error("zlib could not pack the map");
    out.resize(4 + packedSize);
    return out;
}

void writeMapFile(const CardWriter& card, std::string_view rel, const MapGrid& grid) {
    card.writeBytes(rel, encodeMapFile(grid));
}
