// Texture records inside a packed library, read through the game's library file on a card: the
// harness packs the input as the library's inflated body, so every input reaches the records and
// the pixels behind them. Each record is taken either straight from the library or through the
// texture upload, as a cache miss takes it; a broken record must stop with a fatal error, never
// with a read past its entry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/dds.h"
#include "engine/texture_library.h"
#include "fuzz/fuzz_card.h"
#include "tools/writers/library_writer.h"

namespace {
constexpr const char* kLibrary = "data/libraries/fuzz.ruxlib";
constexpr int kMaxImages = 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzCard();
    // The first byte: bit n set takes image n through the upload.
    const uint8_t routes = data[0];
    const std::vector<uint8_t> file = packLibrary(std::vector<uint8_t>(data + 1, data + size));
    writeCardFile(kLibrary, file.data(), file.size());
    try {
        if (openLibraryForReading(kLibrary)) {
            for (int n = 0; n < kMaxImages; ++n) {
                if (routes & (1u << n)) {
                    uint32_t width = 0, height = 0;
                    const uint32_t texture = loadDdsTexture("data/textures/fuzz.dds", &width, &height);
                    if (texture == 0) break;
                } else {
                    DdsImage* image = readDdsFromLibrary();
                    if (!image) break;
                    const TexturePixels px = texturePixelsFor(*image);
                    volatile uint8_t sink = px.data && image->levelSize[0] ? px.data[0] : 0;
                    (void)sink;
                    freeLibraryDdsImage(image);
                }
            }
        }
    } catch (const ExitRequested&) {
    }
    if (isLibraryOpenForReading()) closeLibraryForReading();
    return 0;
}
