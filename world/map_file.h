// The map file data/maps/W_L_XX.rux: a little-endian u32 version (14), then one zlib stream that
// inflates to exactly the 65,536 tile records, x-major. The parser is a pure function over a byte
// buffer; readMapFile runs it over a content file and replaces the world's tiles only when the
// whole image is good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "world/world.h"

inline constexpr uint32_t kMapFileVersion = 14;
// No real map comes near this; it bounds what a bad size can make the loader allocate.
inline constexpr size_t kMapFileMaxBytes = 8u * 1024 * 1024;

enum class MapFileStatus : uint8_t {
    Ok,
    NotFound,     // the file does not open
    TooShort,     // fewer than 4 bytes: no version word
    TooLarge,     // above kMapFileMaxBytes
    BadVersion,   // version word is not 14
    ReadFailed,   // fewer bytes read than the file's size
    BadImage,     // the zlib stream is garbled or truncated
    WrongSize,    // the image inflates to other than 1,835,008 bytes
};

const char* mapFileStatusText(MapFileStatus status);

// Parses a whole map file held in memory. On Ok, `tiles` (kMapTileCount records) holds the image;
// on any other status its contents are unspecified, so pass scratch space, never the live grid.
MapFileStatus parseMapFile(const uint8_t* bytes, size_t size, MapTile* tiles);

struct MapReadResult {
    MapFileStatus status = MapFileStatus::Ok;
    std::string message;  // "<path>: <what failed>" when status is not Ok
    bool ok() const { return status == MapFileStatus::Ok; }
};

extern char gCurrentMapPath[256];  // the last map file that opened

// Opens the map (waiting for a pulled card), records its path in gCurrentMapPath, reads and
// inflates it and, only when all of it is good, replaces world's tiles and re-points rows. The
// file is closed on every path; a failure leaves the tiles as they were and names the file.
MapReadResult readMapFile(World& world, const char* path);
