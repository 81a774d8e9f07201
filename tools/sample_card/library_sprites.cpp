// A sprite whose frames live only in a packed library: "packed_orb", four frames of which the
// library keeps every second one (frame step 2), so frames 0-1 and 2-3 share a picture. A
// definition with "texture packed_orb" and "framecount 4" precaches it from
// data/libraries/packed_orb.ruxlib; there are no loose DDS files for it.
#include <cmath>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/library_writer.h"

namespace {

// A glowing disc on transparent ground; the phase shifts the colour from amber to red.
RgbaImage orb(int phase) {
    RgbaImage img(16, 16);
    img.fill(0, 0, 0, 0);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const double d = std::hypot(static_cast<double>(x) - 7.5, static_cast<double>(y) - 7.5);
            if (d > 7.0) continue;
            const auto glow = static_cast<uint8_t>(255.0 - d * 20.0);
            img.set(x, y, 255, static_cast<uint8_t>(phase == 0 ? glow : glow / 3), 32, 255);
        }
    }
    return img;
}

}  // namespace

SAMPLE_CARD_PART("packed sprite library", 12) {
    ctx.card.writeBytes("data/libraries/packed_orb.ruxlib",
                        writeSpriteLibrary(2, {writeDds(orb(0), DdsFormat::Argb4444),
                                               writeDds(orb(1), DdsFormat::Argb4444)}));
}
