// Writes DDS files of every format the game's reader takes, from an RGBA image (a small DXT1
// encoder included) or from raw blocks and pixel words, for the sample card and test fixtures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class DdsFormat { Dxt1, Argb4444, Argb1555, Rgb565 };

// w x h texels of 4 bytes (r, g, b, a), rows top first.
struct RgbaImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;

    RgbaImage() = default;
    RgbaImage(uint32_t w, uint32_t h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(uint32_t x, uint32_t y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    void set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void fillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
};

// Every field of the surface description the reader looks at; the rest of the 124 bytes are the
// usual values (size 124, caps 0x1000, pixel-format size 32).
struct DdsHeaderFields {
    uint32_t width = 0, height = 0;
    uint32_t flags = 0x1007;
    uint32_t depth = 0;
    uint32_t pixelFlags = 0;
    uint32_t fourCc = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    uint32_t caps2 = 0;
};

// The header fields of a format at a size, as a well-formed file has them.
DdsHeaderFields ddsHeaderFor(DdsFormat format, uint32_t width, uint32_t height);
// "DDS ", the 124-byte description, then level 0 as given.
std::vector<uint8_t> ddsFileBytes(const DdsHeaderFields& header, const std::vector<uint8_t>& level0);

// 16-bit pixel words as the file stores them (ARGB order, little-endian), or DXT1 blocks.
std::vector<uint8_t> ddsFromWords(DdsFormat format, uint32_t width, uint32_t height, const std::vector<uint16_t>& words);
std::vector<uint8_t> ddsFromDxt1Blocks(uint32_t width, uint32_t height, const std::vector<uint8_t>& blocks);

// An RGBA image in a format. Alpha below 128 counts as transparent for 1555 and DXT1 (DXT1 then
// uses three-colour blocks, index 3 transparent).
std::vector<uint16_t> encodeWords(const RgbaImage& image, DdsFormat format);
std::vector<uint8_t> encodeDxt1(const RgbaImage& image);
std::vector<uint8_t> writeDds(const RgbaImage& image, DdsFormat format);

uint16_t packRgb565(uint8_t r, uint8_t g, uint8_t b);
