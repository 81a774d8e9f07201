// DDS textures of every format the game takes, loaded through the cache and drawn full-screen with
// drawVertexArray into the game frame, then read back texel by texel.
#include <GLES/gl.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/dds.h"
#include "engine/texture_cache.h"
#include "engine/vertex_array.h"
#include "tests/support/card_root.h"
#include "tests/support/gl_fixture.h"
#include "tools/writers/dds_writer.h"

namespace {

constexpr uint32_t kSide = 8;  // texels a side; each covers 40 x 30 frame pixels
using Texel = std::array<int, 4>;

// The texture as GL holds it, in 8 bits a channel.
using Expected = std::array<Texel, kSide * kSide>;

// Maps 0 to 0 and 15 to 255 in even steps of 17, the same as writing the four bits twice.
int expand4(int v) { return v * 17; }
// The top bits are repeated at the bottom so that full scale reaches 255: 31 gives 248 + 7 = 255,
// and 16 gives 128 + 4 = 132.
int expand5(int v) { return (v << 3) | (v >> 2); }
int expand6(int v) { return (v << 2) | (v >> 4); }

// What a 5-6-5 frame can hold of a colour: nearest step.
FramePixel quantise565(double r, double g, double b) {
    // Rounds to the nearest step the channel has, then widens that step to 8 bits as a read-back
    // would show it. For 5 bits, 128 is 15.56 steps, which becomes 16 and comes back as 132. The
    // clamp keeps a blended sum that strays just past the range from giving a step that does not
    // exist.
    const auto q = [](double v, int bits) {
        const int steps = (1 << bits) - 1;
        const int k = static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0) * steps / 255.0));
        return bits == 5 ? expand5(k) : expand6(k);
    };
    return {q(r, 5), q(g, 6), q(b, 5), 255};
}

// Keeps a full-frame quad and a plain GL state for the tests: identity matrices, no depth test or
// culling, and ordinary alpha blending. Tests change the quad or the blending when they need to,
// and TearDown puts the matrices back and empties the cache.
class TextureDrawTest : public GlTest {
protected:
    CardRootFixture root;
    VertexArray quad;
    // Both triangles share the diagonal from the top-left corner to the bottom-right one. The
    // first three indices alone cover the top-right half.
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};

    // Clip-space corners, texture row 0 at the top of the frame; green vertex colours if asked.
    void makeQuad(bool withColours) {
        // SetUp has already built a quad when a test asks for one with colours, so the old arrays
        // are freed before new ones are made.
        freeVertexArray(quad);
        initVertexArray(quad, 4, withColours, true);
        // With identity matrices, positions from -1 to 1 reach exactly to the edges of the frame.
        const Fixed one = fixedOne, minusOne = -fixedOne;
        setVertexPosition(quad, 0, minusOne, one, fixedZero);
        setVertexPosition(quad, 1, one, one, fixedZero);
        setVertexPosition(quad, 2, one, minusOne, fixedZero);
        setVertexPosition(quad, 3, minusOne, minusOne, fixedZero);
        setVertexTexcoord(quad, 0, fixedZero, fixedZero);
        setVertexTexcoord(quad, 1, fixedOne, fixedZero);
        setVertexTexcoord(quad, 2, fixedOne, fixedOne);
        setVertexTexcoord(quad, 3, fixedZero, fixedOne);
        // Runs for both kinds of quad, because setVertexColor does nothing when there is no colour
        // array.
        for (uint32_t i = 0; i < 4; ++i) setVertexColor(quad, i, rgbaSet(0, 255, 0, 255));
    }

    void SetUp() override {
        GlTest::SetUp();
        makeQuad(false);
        // The matrices are pushed before being replaced, and each push has its pop in TearDown.
        // Leaving one out would let the stacks grow or run empty over later tests.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // The expected values in EveryFormatDrawsItsTexels are worked out with this same formula,
        // so the two must change together.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override {
        // Switches off the state that set-up and drawing may leave on, so the next test does not
        // inherit it.
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        freeVertexArray(quad);
        // Not every test releases what it loads, and a failed assertion can leave a test early.
        // Whatever is still in the cache goes here, one reference a pass.
        while (gTextureCache) {
            uint32_t id = gTextureCache->textureId;
            releaseTexture(&id);
        }
    }

    // Loads name through the cache and binds it with nearest filtering, so that every frame pixel
    // inside a texel shows exactly that texel.
    uint32_t bindTexture(const std::string& name) {
        // A failed load gives 0 and the calls below then act on GL's default texture, so callers
        // that need a real one check the returned id.
        const uint32_t id = loadTexture(name.c_str(), false);
        glBindTexture(GL_TEXTURE_2D, id);
        // GL's default minifying filter expects mipmaps, and a texture without them would count as
        // incomplete and not be drawn.
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return id;
    }

    FramePixel texelOnFrame(uint32_t x, uint32_t y) {
        // Aims at the middle of the texel's 40 x 30 pixel cell, well away from its edges. Texel
        // (0, 0) is at x = 20 and 15 rows from the top, which is row 239 - 15 = 224 because frame
        // rows are counted from the bottom.
        const int fx = static_cast<int>(x * (320 / kSide) + 320 / kSide / 2);
        const int fyFromTop = static_cast<int>(y * (240 / kSide) + 240 / kSide / 2);
        return readFramePixel(fx, 239 - fyFromTop);
    }
};

// One word per texel in the file's ARGB order and what GL makes of it.
struct WordTexture {
    std::vector<uint16_t> words;
    Expected expected;
};

WordTexture wordTexture(DdsFormat format) {
    WordTexture t;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            // Each channel changes at its own rate along x and y, so swapped channels, rows or
            // columns would show. The masks keep values inside 5, 6 and 5 bits; the narrower
            // formats drop the low bits.
            const int r = static_cast<int>(x * 4 + y) & 31, g = static_cast<int>(y * 8 + x) & 63,
                      b = static_cast<int>(31 - x * 3) & 31;
            const size_t i = y * kSide + x;
            switch (format) {
                // Texel (1, 1) has r 5, g 9 and b 28, cut to 2, 2 and 14, with alpha 3. The file
                // word is 0x322E and the expected texel is 34, 34, 238, 51.
                case DdsFormat::Argb4444: {
                    const int a = static_cast<int>((x + 2 * y) & 15), r4 = r >> 1, g4 = g >> 2, b4 = b >> 1;
                    t.words.push_back(static_cast<uint16_t>(a << 12 | r4 << 8 | g4 << 4 | b4));
                    t.expected[i] = {expand4(r4), expand4(g4), expand4(b4), expand4(a)};
                    break;
                }
                // One bit of alpha makes a checkerboard of clear and solid texels. Texel (1, 1)
                // has alpha 0 and the word 0x149C, so just the background should show there.
                case DdsFormat::Argb1555: {
                    const int a = static_cast<int>((x + y) & 1), g5 = g >> 1;
                    t.words.push_back(static_cast<uint16_t>(a << 15 | r << 10 | g5 << 5 | b));
                    t.expected[i] = {expand5(r), expand5(g5), expand5(b), a * 255};
                    break;
                }
                // Handles Rgb565, which has no alpha, so its texels are expected to be solid.
                default:
                    t.words.push_back(static_cast<uint16_t>(r << 11 | g << 5 | b));
                    t.expected[i] = {expand5(r), expand6(g), expand5(b), 255};
                    break;
            }
        }
    }
    return t;
}

// Four blocks: four colours, three colours with transparent texels, one flat colour, a ramp.
std::vector<uint8_t> dxt1Blocks() {
    // Writes a DXT1 block: two 5-6-5 colours and then 32 bits of indices, low byte first. An index
    // takes two bits, with the first texel of a row in the lowest, so 0xE4 is the row 0, 1, 2, 3
    // and 0x1B is 3, 2, 1, 0.
    const auto block = [](uint16_t c0, uint16_t c1, uint32_t indices) {
        return std::vector<uint8_t>{static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8),
                                    static_cast<uint8_t>(c1), static_cast<uint8_t>(c1 >> 8),
                                    static_cast<uint8_t>(indices), static_cast<uint8_t>(indices >> 8),
                                    static_cast<uint8_t>(indices >> 16), static_cast<uint8_t>(indices >> 24)};
    };
    std::vector<uint8_t> out;
    // The order of a block's two colours picks its mode. 0xF800 is above 0x001F, which gives four
    // colours. 0x07E0 is below 0xFFE0, which gives three colours and makes index 3 transparent:
    // the right column in its upper two rows, the left column in its lower two. The last block has
    // a different index order in each row, so mixed-up rows or columns would show. The blocks fill
    // the 8 x 8 image two across and two down.
    for (const auto& b : {block(0xF800, 0x001F, 0xE4E4E4E4), block(0x07E0, 0xFFE0, 0x1B1BE4E4),
                          block(0x8410, 0x8410, 0x00000000), block(0xFFFF, 0x0000, 0x39C6E41B)})
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace

TEST_F(TextureDrawTest, EveryFormatDrawsItsTexels) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        Expected expected;
    };
    std::vector<Case> cases;
    for (const auto& [format, name] : {std::pair{DdsFormat::Argb4444, "argb4444"}, std::pair{DdsFormat::Argb1555, "argb1555"},
                                       std::pair{DdsFormat::Rgb565, "rgb565"}}) {
        WordTexture t = wordTexture(format);
        cases.push_back({name, ddsFromWords(format, kSide, kSide, t.words), t.expected});
    }
    {
        const std::vector<uint8_t> blocks = dxt1Blocks();
        std::vector<uint8_t> rgba(kSide * kSide * 4);
        // The expected texels come from decodeDxt1, so this case checks that what is drawn agrees
        // with the decoder.
        decodeDxt1(blocks.data(), kSide, kSide, rgba.data());
        Expected e;
        for (size_t i = 0; i < e.size(); ++i) e[i] = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
        cases.push_back({"dxt1", ddsFromDxt1Blocks(kSide, kSide, blocks), e});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root.card().writeBytes(std::string("data/textures/") + c.name + ".dds", c.file);
        const uint32_t id = bindTexture(std::string("data/textures/") + c.name);
        ASSERT_NE(id, 0u);
        // Looked at before drawing so that an error from loading is not put down to the draw.
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        clearGameFrame(0.0f, 0.5f, 1.0f);
        // The background is read back, not worked out from the clear colour, because the blend
        // starts from what the 5-6-5 frame really holds.
        const FramePixel bg = readFramePixel(0, 0);
        // The quad has no colour array here and the colour is white, so texels arrive untinted.
        drawVertexArray(&quad, 0, quadIndices, 6, 0, 4, kColourWhite);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        for (uint32_t y = 0; y < kSide; ++y) {
            for (uint32_t x = 0; x < kSide; ++x) {
                const Texel& t = c.expected[y * kSide + x];
                const double a = t[3] / 255.0;
                // Source-alpha blending by hand, then rounding to the frame's steps. Red 34 at
                // alpha 51 over red 0 is 34 * 0.2 = 6.8, nearest to step 1 of 31, which reads as
                // 8.
                const FramePixel want = quantise565(t[0] * a + bg.r * (1 - a), t[1] * a + bg.g * (1 - a),
                                                    t[2] * a + bg.b * (1 - a));
                // One 5-bit step (8 or 9 in 8 bits): blended values may round or dither either way.
                EXPECT_TRUE(pixelNear(texelOnFrame(x, y), want, 9)) << "texel " << x << "," << y;
            }
        }

        // This is the sole reference, so the release must delete the GL texture as well. The copy
        // keeps id for the glIsTexture check, since the release zeroes its argument.
        uint32_t holder = id;
        EXPECT_TRUE(releaseTexture(&holder));
        EXPECT_FALSE(glIsTexture(id));
    }
}

TEST_F(TextureDrawTest, DrawingColourAndWrap) {
    RgbaImage white(4, 4);
    white.fill(255, 255, 255);
    root.card().writeBytes("data/textures/white.dds", writeDds(white, DdsFormat::Rgb565));
    bindTexture("data/textures/white");
    // Green vertex colours over a white texture show at once whether a draw used them or its own
    // colour argument.
    makeQuad(true);
    glDisable(GL_BLEND);

    // The first triangle covers the top-right half of the frame, the second the bottom-left half.
    const FramePixel background{0, 0, 132, 255}, blue{0, 0, 255, 255};
    struct Case {
        const char* what;
        uint32_t colour;
        uint32_t indexCount;
        FramePixel topRight, bottomLeft;
        GLint wrap;
    };
    // Colour words hold red in the lowest byte and alpha in the highest, so 0xFF0000FF is red and
    // 0xFFFF0000 is blue. Six indices are expected to leave the wrap mode at repeat, three at
    // clamp.
    const std::vector<Case> cases = {
        {"white uses the vertex colours", kColourWhite, 6, {0, 255, 0, 255}, {0, 255, 0, 255}, GL_REPEAT},
        {"any other colour ignores them", 0xFF0000FF, 6, {255, 0, 0, 255}, {255, 0, 0, 255}, GL_REPEAT},
        {"a single triangle clamps", 0xFFFF0000, 3, blue, background, GL_CLAMP_TO_EDGE},
        {"no indices draw nothing and set nothing", 0xFF0000FF, 0, blue, background, GL_CLAMP_TO_EDGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case without indices keeps the previous picture and wrap mode, so it must stay right
        // after the single triangle. Any drawing would show as red.
        if (c.indexCount != 0) clearGameFrame(0.0f, 0.0f, 0.5f);
        drawVertexArray(&quad, 0, quadIndices, c.indexCount, 0, 4, c.colour);
        // Rows count from the bottom, so (300, 220) lies in the top-right half and (20, 20) in the
        // bottom-left one.
        EXPECT_TRUE(pixelNear(readFramePixel(300, 220), c.topRight));
        EXPECT_TRUE(pixelNear(readFramePixel(20, 20), c.bottomLeft));
        GLint wrapS = 0, wrapT = 0;
        // Reads the wrap mode from the texture still bound, which is the white one from the start
        // of the test.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapS, c.wrap);
        EXPECT_EQ(wrapT, c.wrap);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A 512 x 512 image must load without a GL error and report its full size. The id is left for
// TearDown to release.
TEST_F(TextureDrawTest, BigImagesGetAnEmptyName) {
    root.card().writeBytes("data/textures/big.dds", writeDds(RgbaImage(512, 512), DdsFormat::Rgb565));
    uint32_t id = loadTexture("data/textures/big", false);
    ASSERT_NE(id, 0u);
    // A generated name counts as a texture for GL once it has been bound, so this asks for more
    // than a reserved number.
    EXPECT_TRUE(glIsTexture(id));
    uint32_t w = 0, h = 0;
    getTextureSize(id, w, h);
    EXPECT_EQ(w, 512u);
    EXPECT_EQ(h, 512u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Textures go up with a byte a channel, widened from their packed words on the way. Drawn filtered,
// blended and tinted, every level of every channel must give the frame the packed words give it.
TEST_F(TextureDrawTest, WidenedTexelsDrawWhatThePackedOnesDraw) {
    constexpr uint32_t kWide = 64, kHigh = 8;  // each channel runs through all its levels along a row
    struct Case {
        const char* name;
        DdsFormat format;
        GLenum glFormat, glType;
        // The texel as the file stores it (A first) and as GL takes it (A last).
        std::pair<uint16_t, uint16_t> (*words)(uint32_t x, uint32_t y);
    };
    const Case cases[] = {
        {"argb4444", DdsFormat::Argb4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
         [](uint32_t x, uint32_t y) {
             // Along a row red, green and blue run through their 16 levels four times, while alpha
             // holds each level for four texels; y shifts the pairings from row to row. The
             // subtraction may wrap below zero, but the mask still gives the right level: x = 20,
             // y = 0 is -5, which becomes 11.
             const uint32_t r = x & 15, g = (x + 5 * y) & 15, b = (15 - x + y) & 15, a = (x / 4 + 3 * y) & 15;
             return std::pair{static_cast<uint16_t>(a << 12 | r << 8 | g << 4 | b),
                              static_cast<uint16_t>(r << 12 | g << 8 | b << 4 | a)};
         }},
        {"argb1555", DdsFormat::Argb1555, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1,
         [](uint32_t x, uint32_t y) {
             // Alpha flips every three texels, so filtering meets many edges between clear and
             // solid. Texel (1, 0) has r 1, g 1, b 30 and a 0: 0x043E in the file's order and
             // 0x087C in GL's.
             const uint32_t r = x & 31, g = (x + 7 * y) & 31, b = (31 - x + y) & 31, a = (x / 3 + y) & 1;
             return std::pair{static_cast<uint16_t>(a << 15 | r << 10 | g << 5 | b),
                              static_cast<uint16_t>(r << 11 | g << 6 | b << 1 | a)};
         }},
        {"rgb565", DdsFormat::Rgb565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
         [](uint32_t x, uint32_t y) {
             // Green needs the full 64 texels for its 64 levels, while red and blue go round
             // twice. Without alpha, the file and GL use the same word.
             const uint32_t r = (x + 3 * y) & 31, g = x & 63, b = (31 - x + 5 * y) & 31;
             const auto w = static_cast<uint16_t>(r << 11 | g << 5 | b);
             return std::pair{w, w};
         }},
    };
    makeQuad(true);
    // Replaces the green with an uneven, slightly clear tint, so each channel is scaled by a
    // different amount and blending takes part even for 5-6-5.
    for (uint32_t i = 0; i < 4; ++i) setVertexColor(quad, i, rgbaSet(255, 200, 120, 230));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> fileWords, glWords;
        for (uint32_t y = 0; y < kHigh; ++y) {
            for (uint32_t x = 0; x < kWide; ++x) {
                const auto [file, gl] = c.words(x, y);
                fileWords.push_back(file);
                glWords.push_back(gl);
            }
        }
        // Both textures go through this same path, with the same filter, background and quad, so a
        // difference in the frame can come only from how the texels are stored. It also replaces
        // the nearest filter that bindTexture set.
        const auto drawn = [&](uint32_t texture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            clearGameFrame(0.2f, 0.5f, 0.9f);
            drawVertexArray(&quad, 0, quadIndices, 6, 0, 4, kColourWhite);
            return readWholeFrame();
        };

        root.card().writeBytes(std::string("data/textures/") + c.name + ".dds",
                               ddsFromWords(c.format, kWide, kHigh, fileWords));
        const uint32_t widened = bindTexture(std::string("data/textures/") + c.name);
        ASSERT_NE(widened, 0u);
        GLuint packed = 0;
        glGenTextures(1, &packed);
        glBindTexture(GL_TEXTURE_2D, packed);
        // Rows are 64 words or 128 bytes, which suits an alignment of 2; GL's default of 4 is put
        // back after the upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        // OpenGL ES 1 requires the internal format to equal the pixel format, hence the same value
        // twice.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(c.glFormat), kWide, kHigh, 0, c.glFormat, c.glType,
                     glWords.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // No tolerance is needed: both draws cover the same pixels, so rounding and dithering
        // should fall alike.
        const std::vector<uint8_t> fromWidened = drawn(widened), fromPacked = drawn(packed);
        // Differences are counted so that a mismatch gives one message and not one for each byte
        // of the frame.
        size_t differing = 0;
        for (size_t p = 0; p < fromPacked.size(); ++p) differing += fromWidened[p] != fromPacked[p];
        EXPECT_EQ(differing, 0u) << "bytes of the frame that differ";
        // Not one flat colour: the texture's levels reached the frame.
        EXPECT_NE(readFramePixel(10, 10).r, readFramePixel(300, 10).r);

        // The packed texture was made directly with GL and is deleted the same way; the widened
        // one belongs to the cache and has to go through releaseTexture.
        glDeleteTextures(1, &packed);
        uint32_t holder = widened;
        EXPECT_TRUE(releaseTexture(&holder));
    }
}
