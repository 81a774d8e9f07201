// The DDS reader over arbitrary bytes: every header field and size comes from the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DdsImage* image = parseDdsImage(data, size, nullptr);
    if (!image) return 0;
    // What the upload takes, DXT1 decoded and packed words widened: reads exactly level 0.
    TexturePixels px = texturePixelsFor(*image);
    widenPackedTexels(px);
    volatile uint8_t sink = px.data && image->levelSize[0] ? px.data[0] : 0;
    (void)sink;
    freeDdsImage(image);
    return 0;
}
