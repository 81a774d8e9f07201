// The card-screen textures (insert-card picture, the card, the device and the two buttons), the
// water's two reflections and a small test mesh. Written under the lower-case names the texture cache asks for.
#include <cmath>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/mesh3ds_writer.h"

namespace {

// A dark blue backdrop with a lighter frame and horizontal bands: the left 256 pixels of the screen.
RgbaImage cardScreenLeft() {
    RgbaImage img(256, 256);
    img.fill(16, 24, 64);
    for (uint32_t y = 0; y < 256; y += 32) img.fillRect(0, y, 256, y + 4, 32, 48, 112);
    img.fillRect(0, 0, 256, 6, 200, 200, 220);
    img.fillRect(0, 0, 6, 256, 200, 200, 220);
    return img;
}

// The right 64 pixels: same backdrop, frame on the right edge.
RgbaImage cardScreenRight() {
    RgbaImage img(64, 256);
    img.fill(16, 24, 64);
    for (uint32_t y = 0; y < 256; y += 32) img.fillRect(0, y, 64, y + 4, 32, 48, 112);
    img.fillRect(0, 0, 64, 6, 200, 200, 220);
    img.fillRect(58, 0, 64, 256, 200, 200, 220);
    return img;
}

// A storage card: a grey body with a cut corner (transparent) and gold contacts.
RgbaImage sdCard() {
    RgbaImage img(32, 32);
    img.fill(0, 0, 0, 0);
    img.fillRect(6, 2, 26, 30, 150, 150, 160);
    for (uint32_t y = 2; y < 8; ++y)
        for (uint32_t x = 20 + (y - 2); x < 26; ++x) img.set(x, y, 0, 0, 0, 0);
    for (uint32_t x = 8; x < 20; x += 3) img.fillRect(x, 4, x + 2, 9, 230, 190, 40);
    return img;
}

// The handheld: a rounded dark body, a green screen and a round pad.
RgbaImage device() {
    RgbaImage img(128, 128);
    img.fill(0, 0, 0, 0);
    img.fillRect(8, 4, 120, 124, 40, 40, 48);
    img.fillRect(20, 14, 108, 80, 60, 160, 80);
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x)
            if (std::hypot(static_cast<double>(x) - 44.0, static_cast<double>(y) - 102.0) < 12.0)
                img.set(x, y, 180, 180, 190);
    return img;
}

RgbaImage button(uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage img(64, 16);
    img.fill(0, 0, 0, 0);
    img.fillRect(2, 1, 62, 15, r, g, b);
    img.fillRect(4, 3, 60, 5, 255, 255, 255, 160);
    return img;
}

// What the water mirrors: the open sky with a few clouds outdoors, a dim ceiling with warm lamp
// light under a roof. Both tile across the water, so their edges meet; the water's own alpha makes
// them translucent.
RgbaImage reflection(bool outdoor) {
    constexpr uint32_t kSize = 64;
    constexpr double kPi = 3.14159265358979323846;
    RgbaImage img(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const double u = 2.0 * kPi * x / kSize, v = 2.0 * kPi * y / kSize;
            const double wave = 0.5 + 0.25 * std::sin(u + 2.0 * std::sin(v)) + 0.25 * std::sin(2.0 * v - u);
            if (outdoor) {
                const double cloud = wave > 0.78 ? (wave - 0.78) / 0.22 : 0.0;
                img.set(x, y, static_cast<uint8_t>(110 + 140 * cloud), static_cast<uint8_t>(160 + 90 * cloud),
                        static_cast<uint8_t>(220 + 35 * cloud));
            } else {
                const double lamp = wave > 0.8 ? (wave - 0.8) / 0.2 : 0.0;
                img.set(x, y, static_cast<uint8_t>(50 + 200 * lamp), static_cast<uint8_t>(45 + 150 * lamp),
                        static_cast<uint8_t>(60 + 60 * lamp));
            }
        }
    }
    return img;
}

}  // namespace

SAMPLE_CARD_PART("water reflections", 10) {
    ctx.card.writeBytes("data/textures/misc/indoorreflection.dds", writeDds(reflection(false), DdsFormat::Rgb565));
    ctx.card.writeBytes("data/textures/misc/outdoorreflection.dds", writeDds(reflection(true), DdsFormat::Rgb565));
}

SAMPLE_CARD_PART("card-screen textures", 10) {
    CardWriter& card = ctx.card;
    card.writeBytes("data/lnt/cardscreena.dds", writeDds(cardScreenLeft(), DdsFormat::Dxt1));
    card.writeBytes("data/lnt/cardscreenb.dds", writeDds(cardScreenRight(), DdsFormat::Rgb565));
    card.writeBytes("data/lnt/sdcard.dds", writeDds(sdCard(), DdsFormat::Argb1555));
    card.writeBytes("data/lnt/pvldevice.dds", writeDds(device(), DdsFormat::Argb4444));
    card.writeBytes("data/lnt/b1.dds", writeDds(button(40, 160, 60), DdsFormat::Argb4444));
    card.writeBytes("data/lnt/b2.dds", writeDds(button(180, 50, 40), DdsFormat::Argb4444));
}

SAMPLE_CARD_PART("test mesh", 10) {
    // A unit quad standing on the floor, textured once across.
    MeshSpec quad;
    quad.objectName = "quad";
    quad.vertices = {{-50, 0, 0}, {50, 0, 0}, {50, 0, 100}, {-50, 0, 100}};
    quad.texcoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad.faces = {{0, 1, 2}, {0, 2, 3}};
    ctx.card.writeBytes("data/meshes/quad.3ds", write3ds(quad));
}
