// Ground decals drawn in the game's projection and read back: they darken the floor they lie on,
// win the depth test against it, write no depth, restore culling, and take the largest mesh shape.
#include "world/decals.h"

#include <GLES/gl.h>

#include <vector>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/texture_cache.h"
#include "engine/vertex_array.h"
#include "tests/support/card_root.h"
#include "tests/critters/critter_draw_gl_state.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/world_fixture.h"
#include "tools/writers/dds_writer.h"
#include "world/world_renderer.h"

namespace {

constexpr Fixed kFloorZ = 8.0_fx;  // floors of height 100
const Vec3 kFocus = {100.0_fx, 100.0_fx, 9.0_fx};

class DecalGlTest : public GlTest {
protected:
    CardRootFixture root;
    TestWorld world;
    uint32_t texture = 0;
    VertexArray square;
    const uint16_t squareIndices[6] = {0, 1, 2, 0, 2, 3};

    void SetUp() override {
        GlTest::SetUp();
        resetGameGlState();
        gCameraFocus = kFocus;
        setGameProjection();
        cameraLookAt(kFocus, false);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        RgbaImage img(16, 16);
        img.fill(255, 255, 255, 255);
        root.card().writeBytes("data/textures/decal_shape.dds", writeDds(img, DdsFormat::Argb4444));
        texture = loadTexture("data/textures/decal_shape", false);
        ASSERT_NE(texture, 0u);
        initVertexArray(square, 4, false, true);
        const Fixed r = 0.6_fx;
        setVertexPosition(square, 0, -r, -r, fixedZero);
        setVertexPosition(square, 1, r, -r, fixedZero);
        setVertexPosition(square, 2, r, r, fixedZero);
        setVertexPosition(square, 3, -r, r, fixedZero);
        setVertexTexcoord(square, 0, fixedZero, fixedZero);
        setVertexTexcoord(square, 1, fixedOne, fixedZero);
        setVertexTexcoord(square, 2, fixedOne, fixedOne);
        setVertexTexcoord(square, 3, fixedZero, fixedOne);
    }
    void TearDown() override {
        freeVertexArray(square);
        releaseTexture(&texture);
        freeDecalVertices(world.world());
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        resetGameGlobals();
    }

    // Where the focus's ground lands on the frame (GL rows bottom-up).
    FramePixel centrePixel() { return readFramePixel(160, 239 - 138); }

    void drawShadow(Fixed alphaScale, Fixed z = kFloorZ) {
        const Vec3 light = {kFocus.x, kFocus.y, 20.0_fx};  // straight above: no sideways push
        const Vec3 at = {kFocus.x, kFocus.y, z};
        drawGroundDecal(world.world(), &light, &at, fixedZero, &square, squareIndices, 4, 6, texture, alphaScale,
                        1.5_fx);
    }

    // An opaque quad of one colour over the ground around the focus at height z.
    static void drawFloorQuad(Fixed z, uint8_t r, uint8_t g, uint8_t b) {
        VertexArray floor;
        initVertexArray(floor, 4, true, false);
        setVertexPosition(floor, 0, kFocus.x - 2.0_fx, kFocus.y - 2.0_fx, z);
        setVertexPosition(floor, 1, kFocus.x + 2.0_fx, kFocus.y - 2.0_fx, z);
        setVertexPosition(floor, 2, kFocus.x + 2.0_fx, kFocus.y + 2.0_fx, z);
        setVertexPosition(floor, 3, kFocus.x - 2.0_fx, kFocus.y + 2.0_fx, z);
        for (uint32_t i = 0; i < 4; ++i) setVertexColor(floor, i, rgbaSet(r, g, b, 255));
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        drawVertexArray(&floor, 0, indices, 6, 0, 4, kColourWhite);
        glEnable(GL_CULL_FACE);
        freeVertexArray(floor);
    }
};

TEST_F(DecalGlTest, ShadowDarkensTheFloorItLiesOn) {
    clearGameFrame(0, 0, 0);
    drawFloorQuad(kFloorZ, 255, 255, 255);
    drawShadow(0.5_fx);
    // Half darkness over white; with depth func LESS only the offset lets it through.
    EXPECT_TRUE(pixelNear(centrePixel(), {127, 127, 127, 255}, 8));

    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
}

TEST_F(DecalGlTest, WritesNoDepth) {
    clearGameFrame(0, 0, 0);
    drawShadow(fixedOne);
    // A quad a little below the decal still draws: the decal left the depth buffer alone.
    drawFloorQuad(kFloorZ - 0.05_fx, 255, 0, 0);
    EXPECT_TRUE(pixelNear(centrePixel(), {255, 0, 0, 255}, 8));
}

TEST_F(DecalGlTest, TakesTheLargestMeshShape) {
    // 15 x 17 = 255 vertices on the ground, 85 triangles over them.
    VertexArray mesh;
    initVertexArray(mesh, kMeshMaxVertices, false, true);
    std::vector<uint16_t> indices;
    for (uint32_t i = 0; i < kMeshMaxVertices; ++i) {
        const int col = static_cast<int>(i % 15), row = static_cast<int>(i / 15);
        setVertexPosition(mesh, i, fixedFromInt(col - 7) * 0.1_fx, fixedFromInt(row - 8) * 0.1_fx, fixedZero);
        setVertexTexcoord(mesh, i, fixedZero, fixedZero);
    }
    for (int t = 0; t < 85; ++t) {
        const int row = t / 14 % 16, col = t % 14;
        const auto v = static_cast<uint16_t>(row * 15 + col);
        indices.insert(indices.end(), {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 15)});
    }
    ASSERT_EQ(indices.size(), kMeshMaxIndices);

    clearGameFrame(1, 1, 1);
    const Vec3 light = {kFocus.x, kFocus.y, 20.0_fx};
    const Vec3 at = {kFocus.x, kFocus.y, kFloorZ};
    drawGroundDecal(world.world(), &light, &at, fixedZero, &mesh, indices.data(), kMeshMaxVertices,
                    static_cast<uint16_t>(indices.size()), texture, fixedOne, 1.5_fx);
    const VertexArray& decal = *world.world().decalVertices;
    ASSERT_GE(decal.count, kMeshMaxVertices);
    Vec3 last, want;
    getVertexPosition(last, decal, kMeshMaxVertices - 1);
    getVertexPosition(want, mesh, kMeshMaxVertices - 1);
    EXPECT_NEAR(fixedToFloat(last.x), fixedToFloat(want.x + at.x), 1e-3);
    EXPECT_NEAR(fixedToFloat(last.y), fixedToFloat(want.y + at.y), 1e-3);
    EXPECT_GT(decal.colours[kMeshMaxVertices - 1].a, 250);
    // The triangles cover the rows 0.8 to 0.2 tiles above the focus.
    int sx = 0, sy = 0;
    worldToScreen(world.world(), kFocus.x, kFocus.y - 0.5_fx, kFloorZ, &sx, &sy);
    EXPECT_LT(readFramePixel(sx, 239 - sy).r, 60) << "the mesh's shadow is drawn";
    freeVertexArray(mesh);
}

}  // namespace
