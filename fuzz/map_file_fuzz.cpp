// The map-file parser over arbitrary bytes: it must never read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "world/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<MapTile[]> scratch(new MapTile[kMapTileCount]);
    const MapFileStatus status = parseMapFile(data, size, scratch.get());
    // A good parse filled the whole grid; touch its last record so a short fill would show.
    if (status == MapFileStatus::Ok) {
        volatile uint8_t last = scratch[kMapTileCount - 1].reserved;
        (void)last;
    }
    return 0;
}
