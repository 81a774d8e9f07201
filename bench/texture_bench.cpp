// Texture loading cost: the software DXT1 decode every DXT1 upload pays, and a whole cache miss
// (file read, header checks, pixels prepared for GL) for a 256 x 256 texture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/support/preparing_uploader.h"
#include "engine/dds.h"
#include "engine/file_layer.h"
#include "engine/texture_cache.h"
#include "tools/writers/card_writer.h"
#include "tools/writers/dds_writer.h"

namespace {

// Times the three costs of a texture: the bare decode, a load from a card file, and a lookup that
// finds its entry. The picture behind the first two has alpha in 16-pixel squares, 0 at 0, 0 and
// 255 at 16, 0, so each 4 x 4 block is wholly clear or wholly solid. The loads go through the
// global uploader and texture cache, which the benchmarks set up and clear themselves.
RgbaImage testPicture() {
    RgbaImage img(256, 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            img.set(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y),
                    ((x / 16 + y / 16) & 1) ? 255 : 0);
    return img;
}

void BM_DecodeDxt1_256(benchmark::State& state) {
    const std::vector<uint8_t> blocks = encodeDxt1(testPicture());
    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (auto _ : state) {
        decodeDxt1(blocks.data(), 256, 256, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
    // Counts the RGBA bytes written, 262144 a pass, not the 32768 bytes of DXT1 blocks read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK(BM_DecodeDxt1_256);

void BM_LoadTexture_256(benchmark::State& state, DdsFormat format) {
    TempCard card;
    card.writer().writeBytes("data/textures/bench.dds", writeDds(testPicture(), format));
    const std::string root = card.writer().dataRoot().string() + "/";
    std::strncpy(gDataRoot, root.c_str(), sizeof gDataRoot - 1);
    PreparingUploader uploader;
    setTextureUploader(&uploader);
    for (auto _ : state) {
        uint32_t id = loadTexture("data/textures/bench", false);
        benchmark::DoNotOptimize(id);
        // Gives back the pass's only reference, so that the next load has to go to the file again.
        releaseTexture(&id);
    }
    // The uploader is a local, so the global pointer to it must go before the function returns.
    setTextureUploader(nullptr);
    gDataRoot[0] = 0;
}
BENCHMARK_CAPTURE(BM_LoadTexture_256, dxt1, DdsFormat::Dxt1);
BENCHMARK_CAPTURE(BM_LoadTexture_256, rgb565, DdsFormat::Rgb565);

// A hit: the walk of a cache holding 200 textures with one compare each.
void BM_CacheHit(benchmark::State& state) {
    PreparingUploader uploader;
    setTextureUploader(&uploader);
    std::vector<TextureCacheEntry*> made;
    for (int i = 0; i < 200; ++i) {
        auto* e = new TextureCacheEntry{};
        std::snprintf(e->name, sizeof e->name, "textures/sprite_%04d", i);
        // This reference is the benchmark's own, so the entry outlasts the release at the end of
        // each pass.
        e->refCount = 1;
        e->textureId = static_cast<uint32_t>(1000 + i);
        e->next = gTextureCache;
        gTextureCache = e;
    }
    for (auto _ : state) {
        // The oldest entry is last in the list.
        uint32_t id = loadTexture("data/textures/sprite_0000", true);
        benchmark::DoNotOptimize(id);
        releaseTexture(&id);
    }
    while (gTextureCache) {
        TextureCacheEntry* e = gTextureCache;
        // The head moves on before the delete, so the cache ends empty and does not point at a
        // freed entry.
        gTextureCache = e->next;
        delete e;
    }
    setTextureUploader(nullptr);
}
BENCHMARK(BM_CacheHit);

}  // namespace
