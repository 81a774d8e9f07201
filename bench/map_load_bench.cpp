// Loading the first level: the game's reader (open, read, inflate beside the grid, copy in) next
// to reading and inflating the same file with zlib alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/file_layer.h"
#include "world/map_file.h"

namespace {

// Sets the cost of the game's map reader against the bare file and zlib work under it. One
// benchmark goes through gDataRoot and readMapFile into a World kept for the whole process, the
// other joins the same root and map name itself and inflates into a plain buffer. The root ends in
// a slash because the map name is appended as it stands.
const std::string kDataRoot = std::string(ZELQORIN_SAMPLE_CARD) + "/QLVR583716/";
const char* const kMap = "data/maps/1_1_SS.rux";

World& benchWorld() {
    static std::unique_ptr<World> world = [] {
        auto w = std::make_unique<World>();
        constructWorld(*w);
        initWorld(*w);
        return w;
    }();
    return *world;
}

void BM_ReadMapFile(benchmark::State& state) {
    std::strncpy(gDataRoot, kDataRoot.c_str(), sizeof gDataRoot - 1);
    World& world = benchWorld();
    for (auto _ : state) {
        const MapReadResult r = readMapFile(world, kMap);
        if (!r.ok()) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(world.tiles[1000]);
    }
}
BENCHMARK(BM_ReadMapFile)->Unit(benchmark::kMillisecond);

void BM_ZlibAlone(benchmark::State& state) {
    const std::string path = kDataRoot + kMap;
    std::vector<uint8_t> out(kMapImageBytes);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("sample card missing");
            break;
        }
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // uncompress takes the room in the buffer through len and leaves the bytes written there,
        // so it is set anew each pass.
        uLongf len = kMapImageBytes;
        // The zlib stream starts after the first four bytes. The size test comes first because got
        // - 4 is unsigned and would wrap round for a shorter read.
        if (got < 4 || uncompress(out.data(), &len, bytes.data() + 4, got - 4) != Z_OK) state.SkipWithError("inflate");
        benchmark::DoNotOptimize(out[1000]);
    }
}
BENCHMARK(BM_ZlibAlone)->Unit(benchmark::kMillisecond);

}  // namespace
