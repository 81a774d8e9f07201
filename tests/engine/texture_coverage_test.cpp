/*
 * Checks which part of a texture can show anything, and whether an image fully hides what lies
 * beneath it. Small images are built in memory with chosen alpha values and passed to the two
 * scanning functions. The results can be noted under a texture name and looked up later, and that
 * record outlives a single test, so each test forgets the name it noted. A name without a note
 * counts as wholly covered but not opaque.
 */
#include "engine/texture_coverage.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/dds.h"

namespace {

// A w x h texture of one packed format, clear but for the texels listed.
struct Shown {
    uint32_t x, y;
};
// Builds the image all zero and then gives each listed texel some alpha. The data pointer refers
// to the buffer of decoded, so later edits of those bytes are seen through it as well.
TexturePixels pixels(uint32_t type, uint32_t format, uint32_t w, uint32_t h, std::initializer_list<Shown> shown) {
    TexturePixels px;
    px.width = w;
    px.height = h;
    px.format = format;
    px.type = type;
    const size_t bytes = type == GL_UNSIGNED_BYTE ? 4 : 2;
    px.decoded.assign(static_cast<size_t>(w) * h * bytes, 0);
    for (const Shown& s : shown) {
        // Texel (3, 5) of an 8-wide image with 2 bytes a texel starts at (5 * 8 + 3) * 2 = 86. For
        // packed words t[0] is the low byte, where the alpha bits lie.
        uint8_t* t = &px.decoded[(static_cast<size_t>(s.y) * w + s.x) * bytes];
        if (type == GL_UNSIGNED_BYTE) t[3] = 1;            // the faintest alpha still shows
        else if (type == GL_UNSIGNED_SHORT_4_4_4_4) t[0] = 0x01;  // alpha in the low nibble as uploaded
        else if (type == GL_UNSIGNED_SHORT_5_5_5_1) t[0] = 0x01;
        else t[0] = t[1] = 0xFF;
    }
    px.data = px.decoded.data();
    return px;
}

// 8192 raw units are an eighth of 65536, the raw value of one, so on an 8 x 8 texture n counts
// whole texels.
Fixed eighths(int n) { return Fixed::fromRaw(n * 8192); }

TEST(TextureCoverageTest, TheShownTexelsGrownByOneTexel) {
    struct Case {
        const char* what;
        TexturePixels px;
        TexRect want;
    };
    // Edges are in the order s0, t0, s1, t1. Texel (3, 5) covers 3 to 4 across and 5 to 6 down;
    // one texel more on each side gives 2 to 5 and 4 to 7. In the 3 x 6 case row 2 grows to rows 1
    // to 4, so t runs from 1/6 (10922.67 raw, down to 10922) to 4/6 (43690.67, up to 43691).
    const Case cases[] = {
        {"one texel of 4-4-4-4", pixels(GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, 8, 8, {{3, 5}}),
         {eighths(2), eighths(4), eighths(5), eighths(7)}},
        {"two texels of 5-5-5-1", pixels(GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, 8, 8, {{2, 2}, {5, 3}}),
         {eighths(1), eighths(1), eighths(7), eighths(5)}},
        {"decoded DXT1 bytes", pixels(GL_UNSIGNED_BYTE, GL_RGBA, 8, 8, {{4, 4}}),
         {eighths(3), eighths(3), eighths(6), eighths(6)}},
        {"texels on the edges keep it whole", pixels(GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, 8, 8, {{0, 0}, {7, 7}}),
         kWholeTexture},
        {"5-6-5 has no alpha: whole", pixels(GL_UNSIGNED_SHORT_5_6_5, GL_RGB, 8, 8, {}), kWholeTexture},
        {"all clear: empty", pixels(GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, 8, 8, {}), kNoTexels},
        // 1/3 and 2/3 are not whole raw units: the low edge rounds down, the high edge up.
        {"edges round outward", pixels(GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, 3, 6, {{1, 2}}),
         {fixedZero, Fixed::fromRaw(10922), fixedOne, Fixed::fromRaw(43691)}},
    };
    for (const Case& c : cases) {
        const TexRect got = opaqueTexRect(c.px);
        EXPECT_EQ(got, c.want) << c.what << ": " << got.s0.raw << " " << got.t0.raw << " " << got.s1.raw << " "
                               << got.t1.raw;
    }
}

// Every texel at full alpha, or none of it can show what lies under it.
TexturePixels full(uint32_t type, uint32_t format, uint32_t w, uint32_t h) {
    // Colours stay zero and the alpha bits are filled, so the answer can depend on nothing but
    // alpha. 5-6-5 has no such bits and is left as it is.
    TexturePixels px = pixels(type, format, w, h, {});
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        if (type == GL_UNSIGNED_BYTE) px.decoded[i * 4 + 3] = 0xFF;
        else if (type == GL_UNSIGNED_SHORT_4_4_4_4) px.decoded[i * 2] = 0x0F;
        else if (type == GL_UNSIGNED_SHORT_5_5_5_1) px.decoded[i * 2] = 0x01;
    }
    return px;
}

TEST(TextureCoverageTest, OpaqueOnlyWhenEveryTexelIsAtFullAlpha) {
    TexturePixels oneFaint = full(GL_UNSIGNED_BYTE, GL_RGBA, 8, 8);
    // Alpha of texel (6, 5): 254 of 255 is already not opaque.
    oneFaint.decoded[(5 * 8 + 6) * 4 + 3] = 0xFE;
    TexturePixels oneHalf4444 = full(GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, 4, 4);
    // Texel 15 is the last of the 4 x 4 image, so a scan that stops early would miss it. Its alpha
    // is 7 of 15.
    oneHalf4444.decoded[15 * 2] = 0x07;
    TexturePixels oneClear5551 = full(GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, 4, 4);
    // Sets the low byte's other bits and clears the alpha bit, so colour bits cannot pass for
    // alpha.
    oneClear5551.decoded[0] = 0xFE;
    struct Case {
        const char* what;
        TexturePixels px;
        bool opaque;
    };
    const Case cases[] = {
        {"5-6-5 has no alpha", pixels(GL_UNSIGNED_SHORT_5_6_5, GL_RGB, 8, 8, {}), true},
        {"decoded DXT1 bytes, all solid", full(GL_UNSIGNED_BYTE, GL_RGBA, 8, 8), true},
        {"one texel a step short of solid", oneFaint, false},
        {"4-4-4-4, all solid", full(GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, 4, 4), true},
        {"4-4-4-4, the last texel half clear", oneHalf4444, false},
        {"5-5-5-1, all solid", full(GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, 4, 4), true},
        {"5-5-5-1, the first texel clear", oneClear5551, false},
        {"no pixels", TexturePixels{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpaqueImage(c.px), c.opaque) << c.what;

    // The third argument marks the texture as opaque. GL may hand out a deleted name again, so a
    // note left behind would describe the wrong texture.
    noteTextureCoverage(9, kWholeTexture, true);
    EXPECT_TRUE(isTextureOpaque(9));
    EXPECT_FALSE(isTextureOpaque(10)) << "a name never noted";
    forgetTextureCoverage(9);
    EXPECT_FALSE(isTextureOpaque(9)) << "a deleted name reused for another texture";
}

TEST(TextureCoverageTest, NotedPerTextureNameUntilForgotten) {
    const TexRect part{eighths(1), eighths(2), eighths(3), eighths(4)};
    noteTextureCoverage(7, part);
    EXPECT_EQ(textureCoverage(7), part);
    // The whole texture is the cautious answer for an unknown name, since nothing that shows is
    // then left out.
    EXPECT_EQ(textureCoverage(8), kWholeTexture);
    EXPECT_EQ(textureCoverage(100000), kWholeTexture) << "a name never noted";
    forgetTextureCoverage(7);
    EXPECT_EQ(textureCoverage(7), kWholeTexture) << "a deleted name reused for another texture";

    // The empty rectangle adds nothing to a union, on either side.
    EXPECT_EQ(unionTexRect(kNoTexels, part), part);
    EXPECT_EQ(unionTexRect(part, kNoTexels), part);
    // Takes the lower of each low edge and the higher of each high edge: (1, 2, 3, 4) with (0, 3,
    // 2, 6) gives (0, 2, 3, 6) in eighths.
    EXPECT_EQ(unionTexRect(part, TexRect{eighths(0), eighths(3), eighths(2), eighths(6)}),
              (TexRect{eighths(0), eighths(2), eighths(3), eighths(6)}));
}

}  // namespace
