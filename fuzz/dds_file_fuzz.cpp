// DDS files on a card through the game's file reader: the size check against the file's real
// length, the level read, and the upload with its rule for images over 256 pixels. The first byte
// cuts the written file short or pads it, so that stated and real sizes disagree both ways.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/dds.h"
#include "fuzz/fuzz_card.h"

namespace {
constexpr const char* kFile = "data/textures/fuzz.dds";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzCard();
    std::vector<uint8_t> file(data + 1, data + size);
    const uint8_t cut = data[0];
    if (cut >= 0xF0) file.resize(file.size() + (cut & 0x0F) * 16u, 0);
    else if (cut >= 0xE0 && file.size() > (cut & 0x0Fu)) file.resize(file.size() - (cut & 0x0Fu));
    writeCardFile(kFile, file.data(), file.size());
    try {
        if (DdsImage* image = loadDdsImage(kFile)) {
            // The level read is exactly the stated size, and it lies inside what the file holds.
            if (image->levelSize[0] != ddsLevel0Size(*image) || image->levelSize[0] + kDdsFileHeaderBytes > file.size())
                std::abort();
            const TexturePixels px = texturePixelsFor(*image);
            volatile uint8_t sink = px.data && image->levelSize[0] ? px.data[image->levelSize[0] - 1] : 0;
            (void)sink;
            freeDdsImage(image);
        }
        uint32_t width = 0, height = 0;
        loadDdsTexture(kFile, &width, &height);
    } catch (const ExitRequested&) {
    }
    return 0;
}
