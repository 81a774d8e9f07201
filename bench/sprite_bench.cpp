// Precaching one animation of many frames: one DDS file a frame against one packed library holding
// them all. Both end in the same uploads (stood in for by preparing the pixels GL would take), so
// the difference is the card traffic: file opens and reads against one read and one inflate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/preparing_uploader.h"
#include "engine/dds.h"
#include "engine/file_layer.h"
#include "engine/sprite_def.h"
#include "engine/globals.h"
#include "engine/texture_cache.h"
#include "tools/writers/card_writer.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/library_writer.h"

namespace {

constexpr int kFrames = 64;
constexpr uint32_t kSize = 64;

RgbaImage framePicture(int frame) {
    RgbaImage img(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            img.set(x, y, static_cast<uint8_t>(x * 4 + frame), static_cast<uint8_t>(y * 4), static_cast<uint8_t>(frame * 3));
    return img;
}

// A card with the animation "loose" as numbered files and "packed" as one library.
struct BenchCard {
    TempCard card;
    BenchCard() {
        std::vector<std::vector<uint8_t>> frames;
        for (int f = 0; f < kFrames; ++f) {
            frames.push_back(writeDds(framePicture(f), DdsFormat::Rgb565));
            char name[64];
            std::snprintf(name, sizeof name, "data/animations/loose/loose_%04d.dds", f + 1);
            card.writer().writeBytes(name, frames.back());
        }
        card.writer().writeBytes("data/libraries/packed.ruxlib", writeSpriteLibrary(0, frames));
        const std::string root = card.writer().dataRoot().string() + "/";
        std::strncpy(gDataRoot, root.c_str(), sizeof gDataRoot - 1);
    }
};

void BM_PrecacheSprite(benchmark::State& state, const char* texture) {
    BenchCard card;
    PreparingUploader uploader;
    setTextureUploader(&uploader);
    gLoadingInProgress = 1;
    const std::string text = std::string("texture ") + texture + "\nframecount " + std::to_string(kFrames);
    SpriteDef def;
    parseSpriteDef(&def, "default", text, nullptr, nullptr);
    for (auto _ : state) {
        precacheSprite(&def);
        if (def.flags & kSpriteLoadFailed) {
            state.SkipWithError("frames missing");
            break;
        }
        releaseSpriteTextures(&def, false);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
    freeSpriteDef(&def);
    gLoadingInProgress = 0;
    setTextureUploader(nullptr);
}
BENCHMARK_CAPTURE(BM_PrecacheSprite, numbered_files, "loose");
BENCHMARK_CAPTURE(BM_PrecacheSprite, packed_library, "packed");

}  // namespace
