// The DDS reader over arbitrary bytes: every header field and size comes from the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DdsImage* image = parseDdsImage(data, size, nullptr);
    if (!image) return 0;
    // What the upload would take, DXT1 decoded: reads exactly level 0.
    const TexturePixels px = texturePixelsFor(*image);
    volatile uint8_t sink = px.data && image->levelSize[0] ? px.data[0] : 0;
    (void)sink;
    freeDdsImage(image);
    return 0;
}
