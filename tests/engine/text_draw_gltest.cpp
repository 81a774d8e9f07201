/*
 * Draws text lines, button pictures and screen quads into a GL frame and compares the pixels read
 * back with predicted ones. The predictions for text come from the text layer itself: linePixels
 * lets it collect the points of a line, takes them as a set and rolls the collection back, so that
 * the later drawText call starts clean. expectFrame then walks the whole frame and asks a per-test
 * rule for the colour of each pixel. The fixture's SetUp fixes the GL state, the clock and the
 * glyph table that the tests share. The last two tests check GL state and matrix values instead of
 * pictures.
 */
#include <GLES/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/overlay.h"
#include "engine/truetype_text.h"
#include "platform/clock.h"
#include "tests/support/fake_text_rasterizer.h"
#include "tests/support/gl_fixture.h"

namespace {

using Pixel = std::pair<int, int>;  // GL frame coordinates, (0, 0) bottom left

// Screen rows count down from the top; the frame's rows count up from the bottom.
int frameRow(int screenRow) { return kOverlayHeight - 1 - screenRow; }

// Shades stay in floats so that one blend can feed the next without being rounded to bytes in
// between.
struct FloatColour {
    float r, g, b;
};

FramePixel toPixel(FloatColour c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

class TextDrawTest : public GlTest {
protected:
    // Declared ahead of the renderer, so it is constructed before createTextRenderer runs and
    // destroyed after the renderer is gone.
    ScopedTextRasterizer realFont{nullptr};
    std::unique_ptr<TextRenderer> renderer{createTextRenderer()};
    ManualClock clock;
    // Names created by makeTexture; TearDown deletes them.
    std::vector<GLuint> textures;

    void SetUp() override {
        GlTest::SetUp();
        setClockSource(&clock);
        // The state the game runs with between draws.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        // Model-view is selected last and so is the current matrix mode when a test body starts.
        // The restore test expects to find this mode again after each draw.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, kOverlayWidth, kOverlayHeight);
        // Depth test on and alpha test off are values the restore test looks for after drawing, so
        // changing them here changes what it proves.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_SCISSOR_TEST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        std::fill(std::begin(gButtonGlyphTextures), std::end(gButtonGlyphTextures), 0u);
    }
    void TearDown() override {
        // The clock is a member of the fixture, so the global source must let go of it before the
        // fixture is destroyed.
        setClockSource(nullptr);
        // The glyph table is global and outlives the test; clearing it keeps the names deleted
        // below from reaching the next test.
        std::fill(std::begin(gButtonGlyphTextures), std::end(gButtonGlyphTextures), 0u);
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }

    // The frame pixels the text layer lights for a line at screen (x, y): its collected points.
    std::set<Pixel> linePixels(int x, int screenY, const char16_t* text) {
        // Points are appended to a shared array, so those from this index up to the new count
        // belong to this line alone.
        const int32_t before = gTextPointCount;
        // The y passed here counts upwards: screen row 12 becomes 218. The button test measures
        // widths with the same "Arial", 10, 0, which keeps widths and pixels in step.
        trueTypeString("Arial", 10, 0, x, 230 - screenY, text);
        std::set<Pixel> pixels;
        for (int32_t i = before; i < gTextPointCount; ++i) pixels.insert({gTextPoints[i].x, gTextPoints[i].y});
        // Drops the collected points again. Left in place, they would still be waiting when the
        // test makes its own draw.
        gTextPointCount = before;
        gTextPending = 0;
        return pixels;
    }

    // A solid texture of 2 x 2 texels: rows listed top first as they appear on a screen quad.
    GLuint makeTexture(const std::vector<uint8_t>& rgba2x2) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Nearest filtering keeps texel edges sharp, so a quad shows plain blocks of colour. The
        // default minifying filter also expects mipmaps, and only level 0 is uploaded here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba2x2.data());
        textures.push_back(name);
        return name;
    }
    GLuint makeSolidTexture(uint8_t r, uint8_t g, uint8_t b) {
        return makeTexture({r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255});
    }

    // Every pixel of the frame either holds the colour a rule gives it or is still the background.
    template <class Rule>
    void expectFrame(FramePixel background, Rule colourAt, int tolerance = 1) {
        const std::vector<uint8_t> frame = readWholeFrame();
        int wrong = 0;
        for (int y = 0; y < kOverlayHeight; ++y) {
            for (int x = 0; x < kOverlayWidth; ++x) {
                // Four bytes per pixel, rows from the bottom up, the same order as the coordinates
                // given to the rule.
                const uint8_t* p = &frame[(static_cast<size_t>(y) * kOverlayWidth + x) * 4];
                const FramePixel got{p[0], p[1], p[2], p[3]};
                // A rule returns nullopt where it expects nothing to be drawn.
                const FramePixel want = colourAt(x, y).value_or(background);
                // The increment runs only on a mismatch, so wrong counts all bad pixels while just
                // the first five are printed.
                if (!pixelNear(got, want, tolerance) && wrong++ < 5)
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << pixelNear(got, want, tolerance).message();
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(TextDrawTest, EachStyleLightsTheLinesPixelsInItsColour) {
    const std::set<Pixel> text = linePixels(6, 12, u"Hello");
    // The shadow is the same line one screen row lower.
    const std::set<Pixel> shadow = linePixels(6, 13, u"Hello");
    // Guards against an empty or nearly empty set, with which a blank frame could pass for drawn
    // text.
    ASSERT_GT(text.size(), 40u);
    for (const Pixel& p : text) {
        ASSERT_GE(p.first, 6);
        ASSERT_LE(frameRow(p.second), 20);
        ASSERT_GE(frameRow(p.second), 5);
    }

    // At 2357 ms the pulse is at its lowest: alpha 105 / 256, blended over black.
    const float a = 105.0f / 256.0f;
    // The shadow's red comes to 0.410 * 0.5 = 0.205, byte 52. Where the highlight covers the
    // shadow, red is 0.410 + 0.590 * 0.205 = 0.531, byte 135, against 105 over plain black.
    const FloatColour shadowOnBlack{a * 0.5f, a * 0.5f, a * 0.09375f};
    const FloatColour highlightOnBlack{a * 1.0f, a * 1.0f, a * 0.1875f};
    const FloatColour highlightOnShadow{a * 1.0f + (1 - a) * shadowOnBlack.r, a * 1.0f + (1 - a) * shadowOnBlack.g,
                                        a * 0.1875f + (1 - a) * shadowOnBlack.b};
    struct Case {
        int style;
        FloatColour background;
        // For a style with a shadow, this holds only where the text does not overlap that shadow.
        FloatColour textColour;
        bool withShadow;
    };
    const std::vector<Case> cases = {
        {kTextStylePlain, {0, 0, 0}, {1, 1, 1}, false},
        {kTextStyleBlack, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, false},
        {kTextStyleHighlight, {0, 0, 0}, highlightOnBlack, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        clearGameFrame(c.background.r, c.background.g, c.background.b);
        clock.now = 2357;
        // The pulse blends only where blending is on, as screen quads leave it.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawText(renderer.get(), 6, 12, "Hello", c.style);
        // Read back instead of computed, because the frame may store 0.5 as a slightly different
        // byte. The bottom right corner is clear of the text.
        const FramePixel background = readFramePixel(319, 0);
        // A 5-6-5 frame quantises the blended shades: allow one 5-bit step for them.
        expectFrame(
            background,
            [&](int x, int y) -> std::optional<FramePixel> {
                const bool inText = text.count({x, y}) != 0;
                const bool inShadow = c.withShadow && shadow.count({x, y}) != 0;
                // Text is tested before shadow because it lies on top where the two sets meet.
                if (inText) return toPixel(inShadow ? highlightOnShadow : c.textColour);
                if (inShadow) return toPixel(shadowOnBlack);
                return std::nullopt;
            },
            c.withShadow ? 9 : 1);
    }
}

TEST_F(TextDrawTest, APageSlideDrawsOnlyBlackTextShifted) {
    renderer->offsetX = 12;
    // The expected pixels start at column 18, the requested 6 plus the slide of 12.
    const std::set<Pixel> shifted = linePixels(6 + 12, 12, u"Menu");
    clearGameFrame(0.5f, 0.5f, 0.5f);
    // A plain or highlighted line that did get drawn would leave pixels outside the shifted set,
    // and expectFrame would report them.
    drawText(renderer.get(), 6, 12, "Menu", kTextStylePlain);
    drawText(renderer.get(), 6, 40, "Menu", kTextStyleHighlight);
    drawText(renderer.get(), 6, 12, "Menu", kTextStyleBlack);
    const FramePixel grey = readFramePixel(319, 0);
    expectFrame(grey, [&](int x, int y) -> std::optional<FramePixel> {
        if (shifted.count({x, y})) return FramePixel{0, 0, 0, 255};
        return std::nullopt;
    });
}

TEST_F(TextDrawTest, ButtonPicturesTakeSixteenPixelCellsAfterTheText) {
    gButtonGlyphTextures[kGlyphLeft] = makeSolidTexture(255, 0, 0);
    gButtonGlyphTextures[kGlyphRight] = makeSolidTexture(0, 255, 0);
    gButtonGlyphTextures[kGlyphUp] = makeSolidTexture(0, 0, 255);
    gButtonGlyphTextures[kGlyphDown] = makeSolidTexture(255, 0, 255);
    struct Block {
        int left, top;  // screen pixels
        FramePixel colour;
    };
    struct Case {
        const char* text;
        const char16_t* drawnText;  // the part before the first picture
        int style;
        int x, y;
        // Cells count every character from the first picture on, starting at 0. In "A<x>" the '<'
        // is cell 0, 'x' is cell 1 and '>' is cell 2.
        std::vector<int> cellsAfterText;  // picture blocks, by cell index
        // Runs parallel to cellsAfterText and needs an entry for each cell, since one index reads
        // both.
        std::vector<FramePixel> colours;
    };
    const FramePixel magenta{255, 0, 255, 255}, blue{0, 0, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    const std::vector<Case> cases = {
        // The word after the picture is not drawn; the text keeps its black, untextured.
        {"Press_go", u"Press", kTextStyleBlack, 40, 100, {0}, {magenta}},
        {"^<>", u"", kTextStylePlain, 100, 50, {0, 1, 2}, {blue, red, green}},
        // A character after the first picture leaves its cell empty.
        {"A<x>", u"A", kTextStylePlain, 10, 200, {0, 2}, {red, green}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::set<Pixel> text = *c.drawnText ? linePixels(c.x, c.y, c.drawnText) : std::set<Pixel>{};
        const int textWidth = *c.drawnText ? trueTypeLength("Arial", 10, 0, c.drawnText) : 0;
        std::vector<Block> blocks;
        // For "^<>" at (100, 50) with no text before it, the blocks start at columns 100, 116 and
        // 132 and cover screen rows 44 to 59.
        for (size_t i = 0; i < c.cellsAfterText.size(); ++i)
            blocks.push_back({c.x + textWidth + 16 * c.cellsAfterText[i], c.y - 6, c.colours[i]});
        const FramePixel textColour = c.style == kTextStyleBlack ? FramePixel{0, 0, 0, 255} : FramePixel{255, 255, 255, 255};

        clearGameFrame(0.5f, 0.5f, 0.5f);
        drawText(renderer.get(), c.x, c.y, c.text, c.style);
        const FramePixel grey = readFramePixel(319, 0);
        expectFrame(grey, [&](int x, int y) -> std::optional<FramePixel> {
            const int screenRow = frameRow(y);
            // Blocks are checked before the text, so a picture's colour wins if the two overlap.
            for (const Block& b : blocks)
                if (x >= b.left && x < b.left + 16 && screenRow >= b.top && screenRow < b.top + 16) return b.colour;
            if (text.count({x, y})) return textColour;
            return std::nullopt;
        });
    }
}

TEST_F(TextDrawTest, ScreenQuadsMapTheirTextureAndColour) {
    // Texels top-left red, top-right green, bottom-left blue, bottom-right white.
    const GLuint corners = makeTexture({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    const GLuint white = makeSolidTexture(255, 255, 255);
    struct Case {
        const char* name;
        GLuint texture;
        // Alpha is the highest byte and red the lowest, so 0xFF0000FF is opaque red.
        uint32_t colour;
        bool additive;
        FramePixel topLeft, topRight, bottomLeft, bottomRight;
    };
    // This is 0.5 as a 5-6-5 frame holds it: 16 of 31 gives 132 for red and blue, 32 of 63 gives
    // 130 for green. Over it, half-alpha white gives red 128 + 132 * 127 / 255, about 194, and an
    // added channel of 255 saturates.
    const FramePixel grey{132, 130, 132, 255};
    const std::vector<Case> cases = {
        {"texture 0 draws nothing", 0, kColourOpaqueWhite, false, grey, grey, grey, grey},
        {"opaque white keeps the texels", corners, kColourOpaqueWhite, false,
         {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
        {"a colour word tints: red lowest byte", white, 0xFF0000FFu, false,
         {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"half alpha blends", white, 0x80FFFFFFu, false,
         {194, 192, 194, 255}, {194, 192, 194, 255}, {194, 192, 194, 255}, {194, 192, 194, 255}},
        {"additive adds", corners, kColourOpaqueWhite, true,
         {255, 130, 132, 255}, {132, 255, 132, 255}, {132, 130, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearGameFrame(0.5f, 0.5f, 0.5f);
        begin2D();
        drawScreenQuad(c.texture, 20_fx, 30_fx, 8_fx, 8_fx, c.colour, c.additive);
        end2D();
        // The quad covers screen columns 20..27 and rows 30..37; each texel a 4 x 4 block.
        EXPECT_TRUE(pixelNear(readFramePixel(20, frameRow(30)), c.topLeft, 9));
        EXPECT_TRUE(pixelNear(readFramePixel(27, frameRow(30)), c.topRight, 9));
        EXPECT_TRUE(pixelNear(readFramePixel(20, frameRow(37)), c.bottomLeft, 9));
        EXPECT_TRUE(pixelNear(readFramePixel(27, frameRow(37)), c.bottomRight, 9));
        // One pixel left of the quad and one diagonally past its bottom right corner must still be
        // background, which catches a quad that is too large or shifted.
        EXPECT_TRUE(pixelNear(readFramePixel(19, frameRow(30)), grey));
        EXPECT_TRUE(pixelNear(readFramePixel(28, frameRow(38)), grey));
    }
}

// A snapshot of the GL state that 2D drawing changes, taken before, inside and after it for
// comparison.
struct MatrixState {
    GLint mode = 0, projectionDepth = 0, modelViewDepth = 0;
    GLboolean depthTest = GL_FALSE, alphaTest = GL_FALSE;
};

MatrixState matrixState() {
    MatrixState s;
    glGetIntegerv(GL_MATRIX_MODE, &s.mode);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelViewDepth);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    return s;
}

TEST_F(TextDrawTest, TwoDModeAndTextRestoreWhatTheGameReliesOn) {
    const MatrixState before = matrixState();
    begin2D();
    const MatrixState inside = matrixState();
    EXPECT_EQ(inside.mode, GL_TEXTURE);  // callers select the model-view before transforming
    EXPECT_EQ(inside.projectionDepth, before.projectionDepth + 1);
    EXPECT_EQ(inside.modelViewDepth, before.modelViewDepth + 1);
    EXPECT_FALSE(inside.depthTest);
    end2D();

    // Three snapshots are checked alike: after a bare begin2D and end2D pair, after text alone,
    // and after highlighted text that ends in a picture character.
    std::vector<MatrixState> afterDraws = {matrixState()};
    drawText(renderer.get(), 10, 20, "Restore", kTextStylePlain);
    afterDraws.push_back(matrixState());
    drawText(renderer.get(), 10, 20, "Up^", kTextStyleHighlight);
    afterDraws.push_back(matrixState());
    for (const MatrixState& after : afterDraws) {
        EXPECT_EQ(after.mode, GL_MODELVIEW);
        EXPECT_EQ(after.projectionDepth, before.projectionDepth);
        EXPECT_EQ(after.modelViewDepth, before.modelViewDepth);
        EXPECT_TRUE(after.depthTest);
        EXPECT_FALSE(after.alphaTest);
    }
    // drawText must consume the points it collects; leftovers would show up with a later line.
    EXPECT_EQ(gTextPointCount, 0);
    EXPECT_EQ(gTextPending, 0);
    // Matrix stack overflow and underflow are reported only through the error flag.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextDrawTest, TheModelViewMatrixGoesToGlAndComesBack) {
    Mat4 m;
    // Raw 16.16 values: 0x10000 is 1.0, 0x8000 is 0.5 and 1 is the smallest step, 1/65536. Both
    // signs and magnitudes close to the limit of the format are included.
    const int32_t raws[16] = {0x10000, -0x10000, 0x8000,  1,      123456789, -98765, 0,      0x7FFF0000,
                              -0x7FFF0000, 0x20000, 0x3, -0x3, 0x4000, 0x1234, -0x1234, 0x10000};
    for (int i = 0; i < 16; ++i) m.m[i] = Fixed::fromRaw(raws[i]);
    // Starting from another matrix mode shows that loadModelViewMatrix selects the model-view by
    // itself.
    glMatrixMode(GL_PROJECTION);
    loadModelViewMatrix(m);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat loaded[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
    Mat4 back;
    getModelViewMatrix(back);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(loaded[i], static_cast<float>(raws[i]) / 65536.0f) << i;
        // Floats keep 24 bits: small entries come back exactly, large ones to their precision.
        EXPECT_NEAR(back.m[i].raw, raws[i], std::max(1, std::abs(raws[i]) >> 23)) << i;
        // Below 2^24 a raw value fits a float's 24 bits, and dividing by 65536 changes only the
        // exponent, so the round trip must be exact. 123456789 is above that, where floats lie 8
        // raw steps apart; the check before this one allows it 14.
        if (std::abs(raws[i]) < (1 << 24)) {
            EXPECT_EQ(back.m[i].raw, raws[i]) << i;
        }
    }
    // Acts on the model-view, which loadModelViewMatrix left selected, so the odd test matrix does
    // not stay behind in GL.
    glLoadIdentity();
}

}  // namespace
