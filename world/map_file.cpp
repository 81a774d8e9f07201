#include "world/map_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <zlib.h>

#include "engine/file_layer.h"

char gCurrentMapPath[256] = {};

namespace {
constexpr size_t kVersionBytes = 4;
}

const char* mapFileStatusText(MapFileStatus status) {
    switch (status) {
        case MapFileStatus::Ok: return "ok";
        case MapFileStatus::NotFound: return "does not open";
        case MapFileStatus::TooShort: return "too short for a version word";
        case MapFileStatus::TooLarge: return "larger than any map";
        case MapFileStatus::BadVersion: return "version is not 14";
        case MapFileStatus::ReadFailed: return "could not be read whole";
        case MapFileStatus::BadImage: return "tile image does not inflate";
        case MapFileStatus::WrongSize: return "tile image does not inflate to 1835008 bytes";
    }
    return "unknown failure";
}

MapFileStatus parseMapFile(const uint8_t* bytes, size_t size, MapTile* tiles) {
    if (size < kVersionBytes) return MapFileStatus::TooShort;
    if (size > kMapFileMaxBytes) return MapFileStatus::TooLarge;
    const uint32_t version = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    if (version != kMapFileVersion) return MapFileStatus::BadVersion;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return MapFileStatus::BadImage;
    // zlib's lengths are 32-bit; the size bound above keeps the input well inside them.
    stream.next_in = const_cast<Bytef*>(bytes + kVersionBytes);
    stream.avail_in = static_cast<uInt>(size - kVersionBytes);
    stream.next_out = reinterpret_cast<Bytef*>(tiles);
    stream.avail_out = static_cast<uInt>(kMapImageBytes);
    int rc = inflate(&stream, Z_FINISH);
    bool tooLong = false;
    if ((rc == Z_OK || rc == Z_BUF_ERROR) && stream.avail_out == 0) {
        // The grid is full but the stream has not ended: one more byte of output means the image
        // is too long; a clean end without output means it was exactly the grid.
        Bytef extra[1];
        stream.next_out = extra;
        stream.avail_out = 1;
        rc = inflate(&stream, Z_FINISH);
        tooLong = stream.avail_out == 0;
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (tooLong) return MapFileStatus::WrongSize;
    if (rc != Z_STREAM_END) return MapFileStatus::BadImage;  // garbled, or cut off before its end
    if (produced != kMapImageBytes) return MapFileStatus::WrongSize;
    return MapFileStatus::Ok;
}

MapReadResult readMapFile(World& world, const char* path) {
    auto fail = [path](MapFileStatus status) {
        MapReadResult r;
        r.status = status;
        r.message = std::string(path) + ": " + mapFileStatusText(status);
        return r;
    };
    FileHandle* file = openFile(path, "rb", true);
    if (!file) return fail(MapFileStatus::NotFound);
    // A reload passes gCurrentMapPath itself; copying it onto itself would overlap.
    if (path != gCurrentMapPath) {
        std::strncpy(gCurrentMapPath, path, sizeof gCurrentMapPath - 1);
        gCurrentMapPath[sizeof gCurrentMapPath - 1] = '\0';
    }

    const size_t size = getFileSize(path);
    MapFileStatus status = MapFileStatus::Ok;
    std::unique_ptr<uint8_t[]> bytes;
    if (size < kVersionBytes) status = MapFileStatus::TooShort;
    else if (size > kMapFileMaxBytes) status = MapFileStatus::TooLarge;
    else {
        bytes.reset(new uint8_t[size]);
        if (readFile(file, bytes.get(), 1, size) != size) status = MapFileStatus::ReadFailed;
    }
    closeFile(file);
    if (status != MapFileStatus::Ok) return fail(status);

    // Inflate beside the live grid: a bad image must not leave half a level behind.
    std::unique_ptr<MapTile[]> image(new MapTile[kMapTileCount]);
    status = parseMapFile(bytes.get(), size, image.get());
    bytes.reset();
    if (status != MapFileStatus::Ok) return fail(status);

    if (!world.tileStorage) {
        world.tileStorage = std::move(image);
        world.tiles = world.tileStorage.get();
    } else {
        std::memcpy(world.tiles, image.get(), kMapImageBytes);
    }
    for (int x = 0; x < kMapSize; ++x) world.rows[x] = world.tiles + x * kMapSize;
    return {};
}
