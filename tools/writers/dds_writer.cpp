/*
 * Builds DDS files in memory, from an RGBA image or from pixel data that is already encoded.
 * writeDds splits the work by format: DXT1 images become 8-byte blocks in encodeDxt1, the 16-bit
 * formats become one word per texel in encodeWords. Both paths take their header fields from
 * ddsHeaderFor and end in ddsFileBytes, which puts the 128 header bytes before the data. The raw
 * entry points put width and height into the header as given.
 */
#include "tools/writers/dds_writer.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Writes the low byte first on any host; the four bytes from the offset on must exist already.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// 'D' sits in the lowest byte, so putU32 writes the letters in reading order.
constexpr uint32_t kFourCcDxt1 = 'D' | 'X' << 8 | 'T' << 16 | '1' << 24;

struct Rgb {
    int r, g, b;
};
// The top bits are repeated in the low ones so that the range keeps its ends: 31 gives 248 | 7 =
// 255, and 0 stays 0.
Rgb unpack565(uint16_t c) {
    const int r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}
// No root is taken, as the results are just compared with one another.
int distance2(const Rgb& a, const uint8_t* t) {
    const int dr = a.r - t[0], dg = a.g - t[1], db = a.b - t[2];
    return dr * dr + dg * dg + db * db;
}
}  // namespace

void RgbaImage::set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = at(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}
void RgbaImage::fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { fillRect(0, 0, width, height, r, g, b, a); }
void RgbaImage::fillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t r, uint8_t g, uint8_t b,
                         uint8_t a) {
    // x1 and y1 are exclusive and clipped to the image, so a rectangle that starts past an edge
    // draws nothing.
    for (uint32_t y = y0; y < std::min(y1, height); ++y)
        for (uint32_t x = x0; x < std::min(x1, width); ++x) set(x, y, r, g, b, a);
}

// Low bits are cut off, not rounded: (255, 128, 0) gives 31, 32 and 0, so 0xFC00.
uint16_t packRgb565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The masks must agree with the shifts in encodeWords and packRgb565, or the channels come out
// swapped. Rgb565 has no alpha bits, so its alphaMask stays 0.
DdsHeaderFields ddsHeaderFor(DdsFormat format, uint32_t width, uint32_t height) {
    DdsHeaderFields h;
    h.width = width;
    h.height = height;
    switch (format) {
        case DdsFormat::Dxt1:
            h.flags = 0x81007;
            h.pixelFlags = 0x4;
            h.fourCc = kFourCcDxt1;
            break;
        case DdsFormat::Argb4444:
            h.flags = 0x100F;
            h.pixelFlags = 0x41;
            h.bitCount = 16;
            h.alphaMask = 0xF000, h.redMask = 0x0F00, h.greenMask = 0x00F0, h.blueMask = 0x000F;
            break;
        case DdsFormat::Argb1555:
            h.flags = 0x100F;
            h.pixelFlags = 0x41;
            h.bitCount = 16;
            h.alphaMask = 0x8000, h.redMask = 0x7C00, h.greenMask = 0x03E0, h.blueMask = 0x001F;
            break;
        case DdsFormat::Rgb565:
            h.flags = 0x100F;
            h.pixelFlags = 0x40;
            h.bitCount = 16;
            h.redMask = 0xF800, h.greenMask = 0x07E0, h.blueMask = 0x001F;
            break;
    }
    return h;
}

std::vector<uint8_t> ddsFileBytes(const DdsHeaderFields& h, const std::vector<uint8_t>& level0) {
    // Sized once: growing it by insert trips a false -Warray-bounds in GCC 12.
    std::vector<uint8_t> out(128 + level0.size(), 0);
    std::copy(level0.begin(), level0.end(), out.begin() + 128);
    out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
    // Offsets count from the start of the file, 4 more than within the description. Bytes not
    // written here keep the zero they were created with.
    putU32(out, 4, 124);
    putU32(out, 8, h.flags);
    putU32(out, 12, h.height);
    putU32(out, 16, h.width);
    putU32(out, 20, static_cast<uint32_t>(level0.size()));  // pitch or linear size: not read
    putU32(out, 24, h.depth);
    putU32(out, 76, 32);
    putU32(out, 80, h.pixelFlags);
    putU32(out, 84, h.fourCc);
    putU32(out, 88, h.bitCount);
    putU32(out, 92, h.redMask);
    putU32(out, 96, h.greenMask);
    putU32(out, 100, h.blueMask);
    putU32(out, 104, h.alphaMask);
    putU32(out, 108, 0x1000);
    putU32(out, 112, h.caps2);
    return out;
}

std::vector<uint8_t> ddsFromWords(DdsFormat format, uint32_t width, uint32_t height, const std::vector<uint16_t>& words) {
    if (format == DdsFormat::Dxt1) throw std::invalid_argument("ddsFromWords: DXT1 has blocks, not words");
    std::vector<uint8_t> level;
    level.reserve(words.size() * 2);
    for (uint16_t w : words) {
        level.push_back(static_cast<uint8_t>(w));
        level.push_back(static_cast<uint8_t>(w >> 8));
    }
    return ddsFileBytes(ddsHeaderFor(format, width, height), level);
}

std::vector<uint8_t> ddsFromDxt1Blocks(uint32_t width, uint32_t height, const std::vector<uint8_t>& blocks) {
    return ddsFileBytes(ddsHeaderFor(DdsFormat::Dxt1, width, height), blocks);
}

std::vector<uint16_t> encodeWords(const RgbaImage& image, DdsFormat format) {
    std::vector<uint16_t> words;
    words.reserve(static_cast<size_t>(image.width) * image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* t = image.at(x, y);
            switch (format) {
                case DdsFormat::Argb4444:
                    // The top four bits of each channel: r 255, g 128, b 0, a 255 gives 0xFF80.
                    words.push_back(static_cast<uint16_t>((t[3] >> 4) << 12 | (t[0] >> 4) << 8 | (t[1] >> 4) << 4 | (t[2] >> 4)));
                    break;
                case DdsFormat::Argb1555:
                    // Alpha has one bit here: 127 clears it, 128 sets it.
                    words.push_back(static_cast<uint16_t>((t[3] >= 128 ? 0x8000 : 0) | (t[0] >> 3) << 10 | (t[1] >> 3) << 5 | (t[2] >> 3)));
                    break;
                case DdsFormat::Rgb565: words.push_back(packRgb565(t[0], t[1], t[2])); break;
                case DdsFormat::Dxt1: throw std::invalid_argument("encodeWords: DXT1 has blocks, not words");
            }
        }
    }
    return words;
}

// Per block: the two end colours are the darkest and brightest opaque texels, every texel takes
// the nearest palette entry. Good enough for drawn shapes; not a quality encoder.
std::vector<uint8_t> encodeDxt1(const RgbaImage& image) {
    // Rounded up, so a width of 5 takes two blocks.
    const uint32_t bw = (image.width + 3) / 4, bh = (image.height + 3) / 4;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(bw) * bh * 8);
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            bool transparent = false;
            // The start values lie outside the luma range of 0..1785, so the first opaque texel
            // sets both ends.
            int lo = 1 << 30, hi = -1;
            uint16_t cLo = 0, cHi = 0;
            for (uint32_t i = 0; i < 16; ++i) {
                // Positions past the right or bottom edge repeat the last column or row, so a
                // partly filled block gains no foreign colours. At width 5 the second block reads
                // x = 4 four times.
                const uint32_t x = std::min(bx * 4 + (i & 3), image.width - 1);
                const uint32_t y = std::min(by * 4 + (i >> 2), image.height - 1);
                const uint8_t* t = image.at(x, y);
                if (t[3] < 128) {
                    transparent = true;
                    continue;
                }
                // Integer weights are enough, since luma just ranks the texels of one block.
                const int luma = 2 * t[0] + 4 * t[1] + t[2];
                const uint16_t c = packRgb565(t[0], t[1], t[2]);
                if (luma < lo) lo = luma, cLo = c;
                if (luma > hi) hi = luma, cHi = c;
            }
            // The order of the packed numbers tells a decoder the block's mode, and it can differ
            // from the luma order: pure green 0x07E0 is brighter than pure red 0xF800 but the
            // smaller number.
            uint16_t c0 = std::max(cLo, cHi), c1 = std::min(cLo, cHi);
            if (transparent) std::swap(c0, c1);  // c0 <= c1: three colours and transparent
            Rgb palette[4] = {unpack565(c0), unpack565(c1), {}, {}};
            int entries = 4;
            // A block with a single opaque colour has c0 == c1 and takes the other branch too,
            // even without transparent texels.
            if (c0 > c1) {
                palette[2] = {(2 * palette[0].r + palette[1].r) / 3, (2 * palette[0].g + palette[1].g) / 3,
                              (2 * palette[0].b + palette[1].b) / 3};
                palette[3] = {(palette[0].r + 2 * palette[1].r) / 3, (palette[0].g + 2 * palette[1].g) / 3,
                              (palette[0].b + 2 * palette[1].b) / 3};
            } else {
                palette[2] = {(palette[0].r + palette[1].r) / 2, (palette[0].g + palette[1].g) / 2,
                              (palette[0].b + palette[1].b) / 2};
                // Index 3 means transparent in this mode, so the search for opaque texels must
                // stop before it.
                entries = 3;
            }
            uint32_t indices = 0;
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t x = std::min(bx * 4 + (i & 3), image.width - 1);
                const uint32_t y = std::min(by * 4 + (i >> 2), image.height - 1);
                const uint8_t* t = image.at(x, y);
                // Stays 3 for a transparent texel. A four-colour block holds none, because one
                // such texel forces c0 <= c1 above.
                uint32_t best = 3;
                if (!(entries == 3 && t[3] < 128)) {
                    int bestD = 1 << 30;
                    for (int k = 0; k < entries; ++k) {
                        const int d = distance2(palette[k], t);
                        if (d < bestD) bestD = d, best = static_cast<uint32_t>(k);
                    }
                }
                // Texel 0 takes the lowest two bits, so each index byte holds one row of the
                // block, top row first.
                indices |= best << (2 * i);
            }
            out.push_back(static_cast<uint8_t>(c0));
            out.push_back(static_cast<uint8_t>(c0 >> 8));
            out.push_back(static_cast<uint8_t>(c1));
            out.push_back(static_cast<uint8_t>(c1 >> 8));
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(indices >> (8 * k)));
        }
    }
    return out;
}

std::vector<uint8_t> writeDds(const RgbaImage& image, DdsFormat format) {
    if (format == DdsFormat::Dxt1) return ddsFromDxt1Blocks(image.width, image.height, encodeDxt1(image));
    return ddsFromWords(format, image.width, image.height, encodeWords(image, format));
}
