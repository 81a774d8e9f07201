// The pictures of the storage-card screens (data/lnt, the folder of their texts): the background in two parts (256 x 256 and
// the 64 x 256 strip to its right), the handheld with its card slot, the card that slides into
// it, and the two looks of a choice button (b1 chosen, b2 not).
#include <cstdint>
#include <string>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

void writePicture(const CardWriter& card, const std::string& name, const RgbaImage& img, DdsFormat format) {
    card.writeBytes("data/lnt/" + name + ".dds", writeDds(img, format));
}

// A calm vertical blend, dark blue at the top to violet at the bottom, with faint scan lines; x0
// is where this part starts in the 320-wide whole, so the two parts meet without a seam.
RgbaImage background(uint32_t width, uint32_t x0) {
    RgbaImage img(width, 256);
    for (uint32_t y = 0; y < 256; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const int t = static_cast<int>(y);
            uint8_t r = static_cast<uint8_t>(20 + t / 6), g = static_cast<uint8_t>(24 + t / 12),
                    b = static_cast<uint8_t>(60 + t / 4);
            if (y % 4 == 0) r = static_cast<uint8_t>(r * 7 / 8), g = static_cast<uint8_t>(g * 7 / 8);
            if ((x + x0) % 64 == 0 && y % 8 < 4) b = static_cast<uint8_t>(b + 20);
            img.set(x, y, r, g, b);
        }
    }
    return img;
}

// The handheld: a rounded grey body, its dark screen, a d-pad on the left, two buttons on the
// right and the card slot at the bottom edge (where the card picture slides in, x 81 to 113).
RgbaImage device() {
    RgbaImage img(128, 128);
    img.fill(0, 0, 0, 0);
    img.fillRect(8, 16, 120, 112, 170, 170, 180);
    img.fillRect(12, 20, 116, 108, 200, 200, 210);
    img.fillRect(34, 28, 94, 72, 30, 40, 50);       // screen
    img.fillRect(36, 30, 92, 70, 60, 110, 90);
    img.fillRect(18, 46, 30, 52, 60, 60, 70);       // d-pad
    img.fillRect(21, 43, 27, 55, 60, 60, 70);
    img.fillRect(100, 42, 108, 50, 200, 50, 60);    // buttons
    img.fillRect(104, 54, 112, 62, 50, 80, 200);
    img.fillRect(78, 104, 116, 112, 40, 40, 45);    // the card slot
    return img;
}

// The storage card: a blue card with a cut corner, its label and its gold contacts.
RgbaImage card() {
    RgbaImage img(32, 32);
    img.fill(0, 0, 0, 0);
    img.fillRect(6, 2, 26, 30, 40, 80, 200);
    for (uint32_t y = 2; y < 8; ++y)
        for (uint32_t x = 20 + (y - 2); x < 26; ++x) img.set(x, y, 0, 0, 0, 0);
    img.fillRect(9, 12, 23, 22, 240, 240, 250);
    for (uint32_t x = 9; x < 23; x += 3) img.fillRect(x, 25, x + 2, 29, 230, 190, 60);
    return img;
}

RgbaImage button(bool chosen) {
    RgbaImage img(64, 16);
    const Rgb edge = chosen ? Rgb{255, 220, 90} : Rgb{90, 90, 110};
    const Rgb face = chosen ? Rgb{180, 120, 30} : Rgb{50, 50, 70};
    img.fill(edge.r, edge.g, edge.b);
    img.fillRect(2, 2, 62, 14, face.r, face.g, face.b);
    return img;
}

}  // namespace

SAMPLE_CARD_PART("storage-card screen pictures", 16) {
    writePicture(ctx.card, "cardscreena", background(256, 0), DdsFormat::Rgb565);
    writePicture(ctx.card, "cardscreenb", background(64, 256), DdsFormat::Rgb565);
    writePicture(ctx.card, "pvldevice", device(), DdsFormat::Argb4444);
    writePicture(ctx.card, "sdcard", card(), DdsFormat::Argb4444);
    writePicture(ctx.card, "b1", button(true), DdsFormat::Rgb565);
    writePicture(ctx.card, "b2", button(false), DdsFormat::Rgb565);
}
