// Sprites drawn in the game's projection and read back: the four-direction pass shows only the
// side the light falls on, darkness draws nothing, additive sprites add, the view window cuts at
// its edge, and the polygon offset keeps a sprite in front of the wall it stands against.
#include "engine/sprite_draw.h"

#include <GLES/gl.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "critters/critter.h"
#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/sound_listener.h"
#include "engine/sprite_def.h"
#include "engine/vertex_array.h"
#include "tests/support/card_root.h"
#include "tests/critters/critter_draw_gl_state.h"
#include "tests/support/gl_fixture.h"
#include "tools/writers/dds_writer.h"

namespace {

constexpr Fixed kGround = 9.0_fx;  // critter z on floors of height 100; the drawn floor is 1.0 lower
const Vec3 kFocus = {100.0_fx, 100.0_fx, kGround};
// A billboard's triangle lies 1.0 below its draw point.
const Vec3 kOneDown = {fixedZero, fixedZero, fixedOne};

// A square of one colour with a transparent rim, so that the clamped edge of a billboard's
// triangle shows nothing.
RgbaImage solidSquare(uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage img(16, 16);
    img.fill(0, 0, 0, 0);
    img.fillRect(1, 1, 15, 15, r, g, b);
    return img;
}

struct ScreenPoint {
    int x = -1, y = -1;  // GL frame coordinates, row 0 at the bottom
};

// Where a world point lands with the matrices GL holds now.
ScreenPoint project(const Vec3& p) {
    float mv[16], pr[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    const double in[4] = {fixedToFloat(p.x), fixedToFloat(p.y), fixedToFloat(p.z), 1.0};
    double eye[4] = {}, clip[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) eye[r] += mv[c * 4 + r] * in[c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) clip[r] += pr[c * 4 + r] * eye[c];
    return {static_cast<int>(std::lround((clip[0] / clip[3] + 1.0) * 160.0)),
            static_cast<int>(std::lround((clip[1] / clip[3] + 1.0) * 120.0))};
}

int litPixelCount(const std::vector<uint8_t>& rgba) {
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] + rgba[i + 1] + rgba[i + 2] > 30;
    return n;
}

class SpriteDrawGlTest : public GlTest {
protected:
    CardRootFixture root;
    std::vector<std::unique_ptr<SpriteDef>> sprites;

    void SetUp() override {
        GlTest::SetUp();
        resetGameGlState();
        resetGameGlobals();
        gGameClock = 0;
        gCameraFocus = kFocus;
        gLightCount = 0;
        setGameProjection();
        cameraLookAt(kFocus, false);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        clearGameFrame(0, 0, 0);
    }
    void TearDown() override {
        for (auto& s : sprites) freeSpriteDef(s.get());
        gLightCount = 0;
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        resetGameGlobals();
    }

    void texture(const std::string& name, const RgbaImage& img) {
        root.card().writeBytes("data/textures/" + name + ".dds", writeDds(img, DdsFormat::Argb4444));
    }

    SpriteDef* sprite(const std::string& text) {
        sprites.push_back(std::make_unique<SpriteDef>());
        parseSpriteDef(sprites.back().get(), "default", text, nullptr, nullptr);
        return sprites.back().get();
    }

    static SpriteLayer layerAt(Vec3 p) {
        SpriteLayer l{};
        l.position = p;
        l.scale = {fixedOne, fixedOne, fixedOne};
        l.tint = fixedOne;
        l.alpha = fixedOne;
        return l;
    }

    static void addWhiteLight(const Vec3& at) {
        Light& l = gLights[gLightCount++];
        l = Light{};
        l.position = at;
        l.colour[0] = l.colour[1] = l.colour[2] = fixedOne;
        l.falloff = fixedOne;
    }
};

// The facing of direction d of a sprite drawn at angle a, as the lit pass turns it.
Vec3 directionFacing(int d, Fixed a) {
    const double theta = (d - 0.5) * 1.5707963 + fixedToFloat(a);
    return {fixedFromDouble(-std::cos(theta)), fixedFromDouble(-std::sin(theta)), fixedZero};
}

TEST_F(SpriteDrawGlTest, LitFromOneSideShowsOnlyThatDirection) {
    const std::array<std::array<uint8_t, 3>, 4> colours = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}};
    const char letters[] = "abcd";
    for (int d = 0; d < 4; ++d)
        texture(std::string("litbox") + letters[d], solidSquare(colours[d][0], colours[d][1], colours[d][2]));
    SpriteDef* def = sprite("texture litbox\r\nlighted\r\ndiameter 1.5\r\n");
    ASSERT_EQ(def->directions, 4);
    const SpriteLayer layer = layerAt(kFocus);
    const Fixed angle = spriteDrawnHeading(*def, layer);
    const ScreenPoint centre = project(vec3Sub(spriteDrawPoint(*def, layer, angle), kOneDown));

    for (int d = 0; d < 4; ++d) {
        clearGameFrame(0, 0, 0);
        gLightCount = 0;
        addWhiteLight(vec3Add(kFocus, vec3Scale(directionFacing(d, angle), 0.5_fx)));
        drawSpriteDef(def, layer);
        const FramePixel want = {colours[d][0], colours[d][1], colours[d][2], 255};
        EXPECT_TRUE(pixelNear(readFramePixel(centre.x, centre.y), want, 8))
            << "light on the side of direction " << d;
    }

    // Halfway between two sides, both add up at half strength.
    clearGameFrame(0, 0, 0);
    gLightCount = 0;
    Vec3 between = vec3Add(directionFacing(0, angle), directionFacing(1, angle));
    vec3Normalize(between);
    addWhiteLight(vec3Add(kFocus, vec3Scale(between, 0.5_fx)));
    drawSpriteDef(def, layer);
    EXPECT_TRUE(pixelNear(readFramePixel(centre.x, centre.y), {127, 127, 0, 255}, 10));
}

TEST_F(SpriteDrawGlTest, LitSpriteInDarknessDrawsNothing) {
    const char letters[] = "abcd";
    for (int d = 0; d < 4; ++d) texture(std::string("darkbox") + letters[d], solidSquare(255, 255, 255));
    SpriteDef* def = sprite("texture darkbox\r\nlighted\r\ndiameter 1.5\r\n");
    drawSpriteDef(def, layerAt(kFocus));
    EXPECT_EQ(litPixelCount(readWholeFrame()), 0);
}

TEST_F(SpriteDrawGlTest, AdditiveSpriteAddsItsGreyToTheFrame) {
    texture("glow", solidSquare(255, 255, 255));
    SpriteDef* def = sprite("texture glow\r\nadditive 0.5\r\ndiameter 1.5\r\n");
    const SpriteLayer layer = layerAt(kFocus);
    const ScreenPoint centre =
        project(vec3Sub(spriteDrawPoint(*def, layer, spriteDrawnHeading(*def, layer)), kOneDown));
    clearGameFrame(0.25f, 0.25f, 0.25f);
    const FramePixel before = readFramePixel(centre.x, centre.y);
    drawSpriteDef(def, layer);
    const FramePixel after = readFramePixel(centre.x, centre.y);
    EXPECT_NEAR(after.r - before.r, 127, 8);
    EXPECT_NEAR(after.g - before.g, 127, 8);
    // Additive sprites write no depth: an opaque sprite drawn later at the same depth is not held back.
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE) << "depth writes are back on afterwards";
}

TEST_F(SpriteDrawGlTest, ViewWindowEdgeIsNotDrawn) {
    texture("wide", solidSquare(255, 255, 255));
    SpriteDef* def = sprite("texture wide\r\ndiameter 6\r\nnorotate\r\n");
    struct Case {
        Fixed dx;
        bool drawn;
    } cases[] = {{4.99_fx, true}, {5.0_fx, false}, {-4.99_fx, true}, {-5.0_fx, false}};
    for (const Case& c : cases) {
        clearGameFrame(0, 0, 0);
        SpriteLayer layer = layerAt(kFocus);
        // Place the draw point itself at focus + dx.
        const Vec3 offset = vec3Sub(spriteDrawPoint(*def, layer, spriteDrawnHeading(*def, layer)), kFocus);
        layer.position = {kFocus.x + c.dx - offset.x, kFocus.y, kFocus.z};
        drawSpriteDef(def, layer);
        EXPECT_EQ(litPixelCount(readWholeFrame()) > 0, c.drawn) << fixedToFloat(c.dx);
    }
}

// A wall face standing across x at y = faceY, from the floor up by height, in grey.
void drawWallFace(Fixed faceY, Fixed height) {
    VertexArray wall;
    initVertexArray(wall, 4, true, false);
    const Fixed floorZ = kGround - fixedOne, topZ = floorZ + height;
    setVertexPosition(wall, 0, 97.0_fx, faceY, floorZ);
    setVertexPosition(wall, 1, 103.0_fx, faceY, floorZ);
    setVertexPosition(wall, 2, 103.0_fx, faceY, topZ);
    setVertexPosition(wall, 3, 97.0_fx, faceY, topZ);
    for (uint32_t i = 0; i < 4; ++i) setVertexColor(wall, i, rgbaSet(128, 128, 128, 255));
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    drawVertexArray(&wall, 0, indices, 6, 0, 4, kColourWhite);
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    freeVertexArray(wall);
}

TEST_F(SpriteDrawGlTest, PolygonOffsetKeepsASpriteInFrontOfTheWallBehindIt) {
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    ASSERT_EQ(depthBits, 16) << "the offsets are tuned for a 16-bit depth buffer";
    texture("leaner", solidSquare(255, 0, 0));
    SpriteDef* def = sprite("texture leaner\r\ndiameter 1\r\nnorotate\r\n");

    // The wall face (20 steps) is 0.4 behind the sprite's feet: the far part of its square reaches
    // into the wall.
    const Fixed faceY = kFocus.y - 0.4_fx;
    drawWallFace(faceY, 1.8_fx);
    const SpriteLayer layer = layerAt(kFocus);
    const Vec3 drawn = spriteDrawPoint(*def, layer, spriteDrawnHeading(*def, layer));
    const Fixed spriteZ = drawn.z - fixedOne;
    drawSpriteDef(def, layer);
    // A point of the sprite just inside the wall shows the sprite, not the wall.
    const ScreenPoint inside = project({kFocus.x, faceY - 0.15_fx, spriteZ});
    EXPECT_TRUE(pixelNear(readFramePixel(inside.x, inside.y), {255, 0, 0, 255}, 8));

    // Well behind a tall wall the depth test still hides it: the offset is a nudge, not a pass.
    clearGameFrame(0, 0, 0);
    drawWallFace(faceY, 4.0_fx);
    SpriteLayer behind = layerAt({kFocus.x, faceY - 2.0_fx, kFocus.z});
    drawSpriteDef(def, behind);
    const ScreenPoint hidden = project({kFocus.x, faceY - 2.0_fx, spriteZ});
    EXPECT_TRUE(pixelNear(readFramePixel(hidden.x, hidden.y), {128, 128, 128, 255}, 8));
}

TEST_F(SpriteDrawGlTest, FailedSpriteAndZeroAlphaDrawNothing) {
    SpriteDef* missing = sprite("texture not_on_the_card\r\ndiameter 2\r\n");
    drawSpriteDef(missing, layerAt(kFocus));
    texture("faded", solidSquare(255, 255, 255));
    SpriteDef* faded = sprite("texture faded\r\ndiameter 2\r\n");
    SpriteLayer invisible = layerAt(kFocus);
    invisible.alpha = fixedZero;
    drawSpriteDef(faded, invisible);
    EXPECT_EQ(litPixelCount(readWholeFrame()), 0);
}

}  // namespace
