// The camera's projection read back from the headless frame: a one-pixel marker at points around the
// focus lands where the reference look-at puts them, and where the software projection (the one
// the renderer and the interface use for screen points) says.
#include <GLES/gl.h>

#include <cmath>
#include <vector>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/overlay.h"
#include "tests/support/gl_fixture.h"

namespace {

struct ScreenPoint {
    double x = -1, y = -1;  // top-down pixels; -1 when nothing was drawn
};

const Vec3 kFocus = {128.0_fx, 135.0_fx, 0.0_fx};

class CameraGlTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        resetGameGlobals();
    }
    void TearDown() override { resetGameGlobals(); }

    // Draws a red point at the world point and returns the centre of the pixels it lit.
    ScreenPoint drawMarker(const Vec3& p) {
        clearGameFrame(0, 0, 0);
        // Everything this pass depends on, set here rather than inherited.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glPointSize(1.0f);
        glColor4x(0x10000, 0, 0, 0x10000);
        const GLfixed v[3] = {p.x.raw, p.y.raw, p.z.raw};
        glVertexPointer(3, GL_FIXED, 0, v);
        glDrawArrays(GL_POINTS, 0, 1);
        glFinish();
        const std::vector<uint8_t> frame = readWholeFrame();
        double sx = 0, sy = 0;
        int n = 0;
        for (int row = 0; row < 240; ++row) {
            for (int x = 0; x < 320; ++x) {
                const uint8_t* px = &frame[(static_cast<size_t>(row) * 320 + x) * 4];
                if (px[0] > 128 && px[1] < 64) {
                    sx += x + 0.5;
                    sy += (239 - row) + 0.5;  // rows come bottom-up
                    ++n;
                }
            }
        }
        if (n == 0) return {};
        return {sx / n, sy / n};
    }
};

// The same point through the projection and model-view the game holds in software.
ScreenPoint softwareProjection(const Vec3& p) {
    Mat4 projection, modelView;
    getProjectionMatrix(projection);
    getModelViewMatrix(modelView);
    const Vec3 ndc = mat4ProjectPoint(projection, mat4TransformPoint(modelView, p));
    return {320.0 * (fixedToFloat(ndc.x) + 1.0) / 2.0, 240.0 * (1.0 - fixedToFloat(ndc.y)) / 2.0};
}

struct Reference {
    const char* name;
    Vec3 offset;  // from the focus
    double sx, sy;
};

// Evaluated independently in double precision from the look-at with tilt 1.0 and no roll.
const std::vector<Reference> kReferences = {
    {"focus", {0_fx, 0_fx, 0_fx}, 160.0, 120.0},
    {"one tile right", {1_fx, 0_fx, 0_fx}, 205.6, 120.0},
    {"one tile down", {0_fx, 1_fx, 0_fx}, 160.0, 163.2},
    {"one up", {0_fx, 0_fx, 1_fx}, 160.0, 100.9},
    {"the floor under the focus", {0_fx, 0_fx, -1.09_fx}, 160.0, 138.1},
    {"a floor corner", {-0.5_fx, -0.5_fx, -1.09_fx}, 139.1, 118.6},
    {"left edge of the window", {-3.5_fx, 0_fx, -1.09_fx}, 11.7, 138.1},
    {"right edge of the window", {3.5_fx, 0_fx, -1.09_fx}, 308.3, 138.1},
    {"top row of the window", {0_fx, -3.2_fx, -1.09_fx}, 160.0, 21.9},
};

TEST_F(CameraGlTest, ProjectionMatchesTheReferencePoints) {
    setGameProjection();
    cameraLookAt(kFocus, true);
    for (const Reference& r : kReferences) {
        const Vec3 p = vec3Add(kFocus, r.offset);
        const ScreenPoint gl = drawMarker(p);
        const ScreenPoint sw = softwareProjection(p);
        // A point lands in the pixel that holds it: its centre is within a pixel of the reference.
        EXPECT_NEAR(gl.x, r.sx, 1.0) << r.name;
        EXPECT_NEAR(gl.y, r.sy, 1.0) << r.name;
        EXPECT_NEAR(sw.x, r.sx, 0.2) << r.name;
        EXPECT_NEAR(sw.y, r.sy, 0.2) << r.name;
    }
}

TEST_F(CameraGlTest, ScreenFlipTurnsThePictureAboutTheCentre) {
    struct Case {
        Fixed flip;
        double scale;  // picture scale about the centre
    };
    for (const Case& c : {Case{1.0_fx, -1.0}, Case{0.75_fx, -0.5}, Case{0.25_fx, 0.5}}) {
        gScreenFlip = c.flip;
        setGameProjection();
        cameraLookAt(kFocus, true);
        for (const Reference& r : kReferences) {
            const ScreenPoint gl = drawMarker(vec3Add(kFocus, r.offset));
            EXPECT_NEAR(gl.x, 160.0 + c.scale * (r.sx - 160.0), 1.0) << r.name << " flip " << fixedToFloat(c.flip);
            EXPECT_NEAR(gl.y, 120.0 + c.scale * (r.sy - 120.0), 1.0) << r.name << " flip " << fixedToFloat(c.flip);
        }
    }
    // Half a turn collapses the picture to its centre.
    gScreenFlip = 0.5_fx;
    setGameProjection();
    cameraLookAt(kFocus, true);
    const ScreenPoint gl = drawMarker(vec3Add(kFocus, {1_fx, 1_fx, 0_fx}));
    EXPECT_NEAR(gl.x, 160.0, 1.0);
    EXPECT_NEAR(gl.y, 120.0, 1.0);
}

TEST_F(CameraGlTest, TiltAndRollKeepTheFocusAtTheCentre) {
    gCameraTilt = 1.5_fx;
    gCameraRoll = 0.03_fx;
    setGameProjection();
    cameraLookAt(kFocus, true);
    const ScreenPoint focus = drawMarker(kFocus);
    EXPECT_NEAR(focus.x, 160.0, 1.0);
    EXPECT_NEAR(focus.y, 120.0, 1.0);
    // A steeper eye sees the tile below the focus closer to the centre than the untilted one does.
    const ScreenPoint below = drawMarker(vec3Add(kFocus, {0_fx, 1_fx, 0_fx}));
    cameraLookAt(kFocus, false);
    const ScreenPoint untilted = drawMarker(vec3Add(kFocus, {0_fx, 1_fx, 0_fx}));
    EXPECT_LT(below.y - 120.0, untilted.y - 120.0);
    EXPECT_NEAR(untilted.y, 163.2, 1.0);
}

TEST_F(CameraGlTest, LeavesTheModelViewMatrixCurrent) {
    GLint mode = 0;
    glMatrixMode(GL_TEXTURE);
    setGameProjection();
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glMatrixMode(GL_PROJECTION);
    cameraLookAt(kFocus, true);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
}

}  // namespace
