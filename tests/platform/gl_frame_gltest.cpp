#include "platform/gl_frame.h"
#include "platform/window.h"
#include "tests/support/gl_fixture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

namespace {

using GlFrameTest = GlTest;

TEST_F(GlFrameTest, ContextIsGles11AndFrameIs565WithDepth16) {
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_EQ(version.rfind("OpenGL ES-CM 1.1", 0), 0u) << version;
    const FrameFormat f = queryGameFrameFormat();
    EXPECT_TRUE(f.complete);
    EXPECT_EQ(f.red, 5);
    EXPECT_EQ(f.green, 6);
    EXPECT_EQ(f.blue, 5);
    EXPECT_EQ(f.depth, 16);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kFrameWidth);
    EXPECT_EQ(viewport[3], kFrameHeight);
}

TEST_F(GlFrameTest, ClearColourReadsBackQuantisedTo565) {
    struct Case {
        float r, g, b;
        FramePixel want;
    };
    // Five bits give 0.5 -> 16 -> 132, six bits 0.5 -> 32 -> 130 (bit replication to 8 bits).
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 0.0f, {0, 0, 0, 255}},
        {1.0f, 1.0f, 1.0f, {255, 255, 255, 255}},
        {0.5f, 0.5f, 0.5f, {132, 130, 132, 255}},
        {1.0f, 0.0f, 0.25f, {255, 0, 66, 255}},
    };
    for (const Case& c : cases) {
        clearGameFrame(c.r, c.g, c.b);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{319, 239}, std::pair{160, 120}})
            EXPECT_TRUE(pixelNear(readFramePixel(x, y), c.want)) << c.r << " " << c.g << " " << c.b << " at " << x
                                                                  << "," << y;
    }
}

// Everything the game sets once and relies on from frame to frame.
struct GlSnapshot {
    std::vector<GLint> ints;
    std::vector<GLfloat> floats;
    bool operator==(const GlSnapshot&) const = default;
};

GlSnapshot snapshotState() {
    GlSnapshot s;
    auto geti = [&](GLenum name, int count) {
        GLint v[16] = {};
        glGetIntegerv(name, v);
        s.ints.insert(s.ints.end(), v, v + count);
    };
    auto getf = [&](GLenum name, int count) {
        GLfloat v[16] = {};
        glGetFloatv(name, v);
        s.floats.insert(s.floats.end(), v, v + count);
    };
    geti(GL_FRAMEBUFFER_BINDING_OES, 1);
    geti(GL_VIEWPORT, 4);
    geti(GL_SCISSOR_BOX, 4);
    geti(GL_MATRIX_MODE, 1);
    geti(GL_TEXTURE_BINDING_2D, 1);
    geti(GL_BLEND_SRC, 1);
    geti(GL_BLEND_DST, 1);
    geti(GL_DEPTH_FUNC, 1);
    geti(GL_DEPTH_WRITEMASK, 1);
    geti(GL_ALPHA_TEST_FUNC, 1);
    geti(GL_CULL_FACE_MODE, 1);
    geti(GL_SHADE_MODEL, 1);
    geti(GL_PACK_ALIGNMENT, 1);
    geti(GL_UNPACK_ALIGNMENT, 1);
    geti(GL_ACTIVE_TEXTURE, 1);
    geti(GL_VERTEX_ARRAY_SIZE, 1);
    geti(GL_VERTEX_ARRAY_TYPE, 1);
    getf(GL_PROJECTION_MATRIX, 16);
    getf(GL_MODELVIEW_MATRIX, 16);
    getf(GL_TEXTURE_MATRIX, 16);
    getf(GL_CURRENT_COLOR, 4);
    getf(GL_COLOR_CLEAR_VALUE, 4);
    getf(GL_POLYGON_OFFSET_FACTOR, 1);
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    s.ints.push_back(envMode);
    for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_SCISSOR_TEST,
                       GL_LIGHTING, GL_FOG, GL_POLYGON_OFFSET_FILL, GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY,
                       GL_COLOR_ARRAY, GL_NORMAL_ARRAY})
        s.ints.push_back(glIsEnabled(cap));
    return s;
}

TEST_F(GlFrameTest, PresentLeavesTheGameStateAsItWas) {
    // A state as unlike the present's own needs as possible.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(10, 20, 100, 50);
    glScissor(1, 2, 3, 4);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-3, 7, -2, 5, -1, 9);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(2, 3, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NOTEQUAL, 0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2, -1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glShadeModel(GL_FLAT);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    static const GLshort points[] = {0, 0, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_SHORT, 0, points);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glMatrixMode(GL_TEXTURE);  // left in an unusual matrix mode on purpose

    const GlSnapshot before = snapshotState();
    windowLayer().swapBuffers();
    const GlSnapshot after = snapshotState();
    EXPECT_TRUE(before == after) << "a GL state changed across the present";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Back to a plain state for the other tests in this process.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, kFrameWidth, kFrameHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

TEST_F(GlFrameTest, PresentShowsTheFrameScaledWithNearestFiltering) {
    // Blue frame with a red bottom-left pixel and a green top-right pixel.
    clearGameFrame(0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    clearGameFrame(1, 0, 0);
    glScissor(kFrameWidth - 1, kFrameHeight - 1, 1, 1);
    clearGameFrame(0, 1, 0);
    glDisable(GL_SCISSOR_TEST);

    setPresentCapture(true);
    windowLayer().swapBuffers();
    setPresentCapture(false);
    const WindowPicture pic = lastPresentedPicture();
    const int scale = windowScale();
    ASSERT_NE(pic.rgba, nullptr);
    ASSERT_EQ(pic.width, kFrameWidth * scale);
    ASSERT_EQ(pic.height, kFrameHeight * scale);
    auto at = [&](int x, int y) {
        const uint8_t* p = pic.rgba + (static_cast<size_t>(y) * pic.width + x) * 4;
        return FramePixel{p[0], p[1], p[2], 255};
    };
    const FramePixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    for (int d = 0; d < scale; ++d) {
        EXPECT_TRUE(pixelNear(at(d, d), red));
        EXPECT_TRUE(pixelNear(at(pic.width - 1 - d, pic.height - 1 - d), green));
    }
    // Nearest filtering: the next window pixel is already the neighbour's colour, unblended.
    EXPECT_TRUE(pixelNear(at(scale, 0), blue));
    EXPECT_TRUE(pixelNear(at(0, scale), blue));
    EXPECT_TRUE(pixelNear(at(pic.width - 1 - scale, pic.height - 1), blue));

    // The frame itself is untouched by the present, and drawing goes on into it.
    EXPECT_TRUE(pixelNear(readFramePixel(0, 0), red));
    clearGameFrame(1, 1, 1);
    EXPECT_TRUE(pixelNear(readFramePixel(0, 0), {255, 255, 255, 255}));
}

}  // namespace

namespace {

// A frame the same as the one on screen is not sent to the desktop again; any changed pixel is,
// at once, and so is every frame while the picture is captured.
TEST_F(GlFrameTest, AnUnchangedFrameIsNotPresentedAgain) {
    struct Step {
        const char* what;
        std::function<void()> draw;
        bool capture;
        bool shown;
    };
    auto clearTo = [](float r) { return [r] { clearGameFrame(r, 0, 0.5f); }; };
    const std::vector<Step> steps = {
        {"a new picture", clearTo(0.77f), false, true},
        {"the same again", clearTo(0.77f), false, false},
        {"and again", clearTo(0.77f), false, false},
        {"one pixel changed", [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(160, 120, 1, 1);
             clearGameFrame(0, 1, 0);
             glDisable(GL_SCISSOR_TEST);
         }, false, true},
        // Blue is the lowest five bits of a 5-6-5 pixel: one step of it is its lowest bit.
        {"blue at step 14", [] { clearGameFrame(0.77f, 0, 14.0f / 31); }, false, true},
        {"one pixel a single step bluer", [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(7, 3, 1, 1);
             clearGameFrame(0.77f, 0, 15.0f / 31);
             glDisable(GL_SCISSOR_TEST);
         }, false, true},
        {"unchanged while captured", [] {}, true, true},
        {"back to the first picture", clearTo(0.77f), false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.draw();
        setPresentCapture(s.capture);
        const long before = presentsShown();
        windowLayer().swapBuffers();
        setPresentCapture(false);
        EXPECT_EQ(presentsShown() - before, s.shown ? 1 : 0);
    }
}

// Scaling the whole frame up costs as much as drawing it: where only part of the frame changed,
// only that part is drawn into the window again, and the window shows the whole new frame, dimmed
// once where the backlight is low.
TEST_F(GlFrameTest, APresentDrawsOnlyWhatChangedAndTheWindowShowsTheWholeFrame) {
    auto block = [](int x, int y, int w, int h, float r, float g, float b) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        clearGameFrame(r, g, b);
        glDisable(GL_SCISSOR_TEST);
    };
    auto present = [] {
        setPresentCapture(true);
        windowLayer().swapBuffers();
        setPresentCapture(false);
    };
    for (const int backlight : {3, 1}) {
        SCOPED_TRACE(backlight);
        setShownBacklight(backlight);
        clearGameFrame(0.2f, 0.4f, 0.6f);
        block(0, 0, 40, 30, 1, 0, 0);
        block(280, 200, 40, 40, 0, 1, 0);
        present();  // a new dimming: drawn whole
        EXPECT_EQ(lastPresentedFrameRect(), (FrameRect{0, 0, kFrameWidth, kFrameHeight}));

        // Every pixel of the window shows the frame's, scaled and dimmed once.
        auto expectWindowShowsTheFrame = [&] {
            const std::vector<uint8_t> frame = readWholeFrame();
            const WindowPicture pic = lastPresentedPicture();
            const FrameBlit b = windowGeometry().lastBlit;
            const int scale = b.width / kFrameWidth;
            ASSERT_NE(pic.rgba, nullptr);
            const float brightness = backlightBrightness(backlight);
            int wrong = 0;
            for (int y = 0; y < b.height; ++y) {
                for (int x = 0; x < b.width; ++x) {
                    const uint8_t* shown = pic.rgba + (static_cast<size_t>(b.y + y) * pic.width + b.x + x) * 4;
                    const uint8_t* drawn = &frame[(static_cast<size_t>(y / scale) * kFrameWidth + x / scale) * 4];
                    for (int c = 0; c < 3; ++c)
                        wrong += std::abs(shown[c] - static_cast<int>(drawn[c] * brightness + 0.5f)) > 2;
                }
            }
            EXPECT_EQ(wrong, 0);
        };

        block(150, 100, 12, 7, 1, 1, 0);
        block(155, 104, 2, 9, 0, 0, 1);  // the changed part: x 150..161, y 100..112
        present();
        EXPECT_EQ(lastPresentedFrameRect(), (FrameRect{150, 100, 162, 113}));
        EXPECT_EQ(lastPresentedFrameArea(), 12 * 12 + 2 * 1) << "rows 100..111, then the blue bar alone in row 112";
        expectWindowShowsTheFrame();

        // Two small changes in opposite corners: the two are drawn again, not the screen between.
        block(5, 5, 6, 4, 0, 1, 1);
        block(300, 220, 8, 8, 1, 0, 1);
        present();
        EXPECT_EQ(lastPresentedFrameRect(), (FrameRect{5, 5, 308, 228}));
        EXPECT_EQ(lastPresentedFrameArea(), 6 * 4 + 8 * 8);
        expectWindowShowsTheFrame();
    }
    setShownBacklight(3);
}

}  // namespace
