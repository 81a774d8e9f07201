// Sprites drawn in one open batch against the same sprites drawn one by one: the same picture to the
// pixel and the same GL state afterwards, in fewer draws. The scene mixes what breaks a batch:
// textures shared by sprites that are not neighbours in the order, half-transparent sprites over one
// another (their order shows in the blend), a texture loaded while sprites wait, an additive sprite, a lighted sprite of four directions,
// a double-sided one, turned, tilted and scaled ones, and a wall drawn between sprites. And the
// running game: a frame of many monsters of one kind goes to GL in a few draws.
#include "engine/sprite_batch.h"

#include <GLES/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/overlay.h"
#include "engine/sound_listener.h"
#include "engine/sprite_def.h"
#include "engine/sprite_draw.h"
#include "engine/texture_cache.h"
#include "engine/vertex_array.h"
#include "tests/critters/critter_draw_gl_state.h"
#include "tests/support/card_root.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/live_game.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "tools/writers/dds_writer.h"

namespace {

const Vec3 kFocus = {100.0_fx, 100.0_fx, 9.0_fx};

RgbaImage squareOf(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    RgbaImage img(16, 16);
    img.fill(0, 0, 0, 0);
    img.fillRect(1, 1, 15, 15, r, g, b, a);
    return img;
}

// The GL state the sprite code sets or leaves, read back.
std::vector<GLint> drawingState() {
    std::vector<GLint> s;
    for (GLenum cap : {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL})
        s.push_back(glIsEnabled(cap));
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
        s.push_back(glIsEnabled(array));
    for (GLenum name : {GL_TEXTURE_BINDING_2D, GL_BLEND_SRC, GL_BLEND_DST, GL_ALPHA_TEST_FUNC, GL_SHADE_MODEL,
                        GL_MATRIX_MODE, GL_ACTIVE_TEXTURE, GL_CLIENT_ACTIVE_TEXTURE}) {
        GLint v = 0;
        glGetIntegerv(name, &v);
        s.push_back(v);
    }
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.push_back(mask);
    GLfloat f[4] = {};
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, f);
    s.push_back(static_cast<GLint>(f[0]));
    glGetFloatv(GL_CURRENT_COLOR, f);
    for (float c : f) s.push_back(static_cast<GLint>(c * 65536.0f));
    return s;
}

class SpriteBatchGlTest : public GlTest {
protected:
    CardRootFixture root;
    std::vector<std::unique_ptr<SpriteDef>> sprites;
    VertexArray wall;

    void SetUp() override {
        GlTest::SetUp();
        resetGameGlState();
        resetGameGlobals();
        gGameClock = 0;
        gCameraFocus = kFocus;
        gLightCount = 0;
        setGameProjection();
        cameraLookAt(kFocus, false);
        initVertexArray(wall, 4, true, false);
        const Fixed floorZ = kFocus.z - fixedOne;
        setVertexPosition(wall, 0, 98.0_fx, 99.5_fx, floorZ);
        setVertexPosition(wall, 1, 102.0_fx, 99.5_fx, floorZ);
        setVertexPosition(wall, 2, 102.0_fx, 99.5_fx, floorZ + 0.6_fx);
        setVertexPosition(wall, 3, 98.0_fx, 99.5_fx, floorZ + 0.6_fx);
        for (uint32_t i = 0; i < 4; ++i) setVertexColor(wall, i, rgbaSet(90, 90, 90, 255));
    }
    void TearDown() override {
        freeVertexArray(wall);
        for (auto& s : sprites) freeSpriteDef(s.get());
        gLightCount = 0;
        resetGameGlState();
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
    static SpriteLayer layerAt(Fixed dx, Fixed dy) {
        SpriteLayer l{};
        l.position = {kFocus.x + dx, kFocus.y + dy, kFocus.z};
        l.scale = {fixedOne, fixedOne, fixedOne};
        l.tint = fixedOne;
        l.alpha = fixedOne;
        return l;
    }

    struct Drawn {
        SpriteDef* def;
        SpriteLayer layer;
    };
    std::vector<Drawn> scene;

    void buildScene() {
        texture("b_red", squareOf(255, 0, 0));
        texture("b_blue", squareOf(0, 0, 255));
        texture("b_glass", squareOf(40, 200, 120, 128));
        texture("b_glow", squareOf(255, 255, 255));
        const char letters[] = "abcd";
        for (int d = 0; d < 4; ++d) texture(std::string("b_lit") + letters[d], squareOf(250, 60 * d, 30));
        SpriteDef* red = sprite("texture b_red\r\ndiameter 1\r\n");
        SpriteDef* blue = sprite("texture b_blue\r\ndiameter 1\r\nnorotate\r\n");
        SpriteDef* glass = sprite("texture b_glass\r\ndiameter 1.2\r\n");
        SpriteDef* glow = sprite("texture b_glow\r\nadditive 0.4\r\ndiameter 1.4\r\n");
        SpriteDef* lit = sprite("texture b_lit\r\nlighted\r\ndiameter 1.5\r\n");
        SpriteDef* twoSided = sprite("texture b_blue\r\ndiameter 0.8\r\ndoublesided\r\n");
        SpriteDef* redGlow = sprite("texture b_red\r\nadditive 0.3\r\ndiameter 0.6\r\n");
        texture("b_late", squareOf(240, 240, 0));
        SpriteDef* late = sprite("texture b_late\r\ndiameter 0.7\r\n");

        SpriteLayer turned = layerAt(-1.5_fx, 0.5_fx);
        turned.heading = 0.7_fx;
        SpriteLayer tilted = layerAt(1.5_fx, -0.5_fx);
        tilted.tiltX = 0.4_fx;
        tilted.tiltY = -0.3_fx;
        tilted.scale = {1.5_fx, 0.8_fx, fixedOne};
        SpriteLayer faint = layerAt(0.2_fx, 0.1_fx);
        faint.alpha = 0.5_fx;
        SpriteLayer mirrored = layerAt(-0.5_fx, -1.0_fx);
        mirrored.scale = {-fixedOne, fixedOne, fixedOne};

        // A texture loaded while red sprites wait, after red was drawn already.
        scene = {{red, layerAt(-2.0_fx, -1.5_fx)}, {redGlow, layerAt(-1.5_fx, -1.5_fx)},
                 {red, layerAt(-1.0_fx, -1.5_fx)}, {late, layerAt(-0.5_fx, -1.5_fx)},
                 {red, layerAt(fixedZero, fixedZero)},       {blue, layerAt(0.4_fx, fixedZero)},     {red, faint},
                 {glass, layerAt(0.1_fx, fixedZero)}, {glass, layerAt(0.3_fx, 0.1_fx)}, {red, turned},
                 {red, tilted},              {nullptr, {}},                 {glow, layerAt(-0.3_fx, 0.2_fx)},
                 {lit, layerAt(1.0_fx, 1.0_fx)}, {twoSided, mirrored},       {blue, layerAt(-1.0_fx, -0.5_fx)},
                 {red, layerAt(0.6_fx, 0.6_fx)}};
        Light& l = gLights[gLightCount++];
        l = Light{};
        l.position = {kFocus.x + 1.6_fx, kFocus.y + 1.0_fx, kFocus.z};
        l.colour[0] = l.colour[1] = l.colour[2] = fixedOne;
        l.falloff = fixedOne;
    }

    // The scene into a cleared frame; the null entry is the wall, drawn the way the world draws.
    void drawScene() {
        clearGameFrame(0.2f, 0.2f, 0.2f);
        static const uint16_t kWallIndices[6] = {0, 1, 2, 0, 2, 3};
        for (const Drawn& d : scene) {
            if (d.def) {
                drawSpriteDef(d.def, d.layer);
                continue;
            }
            // As everything that sets GL state of its own: the sprites waiting go first.
            flushSpriteBatch();
            glBindTexture(GL_TEXTURE_2D, 0);
            drawVertexArray(&wall, 0, kWallIndices, 6, 0, 4, kColourWhite);
        }
    }
};

TEST_F(SpriteBatchGlTest, OneBatchDrawsWhatSingleDrawsDrawInFewerDraws) {
    buildScene();
    clearGameFrame(0.2f, 0.2f, 0.2f);
    const std::vector<uint8_t> background = readWholeFrame();
    // Batched first: the textures load while sprites wait in the batch.
    takeSpriteBatchDrawCount();
    {
        const SpriteBatchScope batch;
        drawScene();
        EXPECT_TRUE(isSpriteBatchOpen());
    }
    const uint64_t batchedDraws = takeSpriteBatchDrawCount();
    const std::vector<GLint> batchedState = drawingState();
    const std::vector<uint8_t> batched = readWholeFrame();

    resetGameGlState();
    drawScene();
    const uint64_t singleDraws = takeSpriteBatchDrawCount();
    const std::vector<GLint> singleState = drawingState();
    const std::vector<uint8_t> single = readWholeFrame();

    int differing = 0, lit = 0;
    for (size_t i = 0; i < single.size(); i += 4) {
        differing += single[i] != batched[i] || single[i + 1] != batched[i + 1] || single[i + 2] != batched[i + 2];
        lit += single[i] != background[i] || single[i + 1] != background[i + 1] || single[i + 2] != background[i + 2];
    }
    EXPECT_GT(lit, 2000) << "the scene draws";
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(batchedState, singleState);
    // Each sprite alone is a draw (a lit one a draw a side it shows); in the batch, neighbours of one
    // texture and state share one.
    EXPECT_GE(singleDraws, 12u);
    EXPECT_LT(batchedDraws, singleDraws);
}

TEST_F(SpriteBatchGlTest, SpritesOfOneTextureShareADrawAndAnOtherTextureBetweenThemSplitsIt) {
    texture("b_red", squareOf(255, 0, 0));
    texture("b_blue", squareOf(0, 0, 255));
    SpriteDef* red = sprite("texture b_red\r\ndiameter 0.5\r\n");
    SpriteDef* blue = sprite("texture b_blue\r\ndiameter 0.5\r\n");
    drawSpriteDef(red, layerAt(fixedZero, fixedZero));  // loads the textures
    drawSpriteDef(blue, layerAt(fixedZero, fixedZero));
    takeSpriteBatchDrawCount();
    struct Case {
        const char* order;
        uint64_t draws;
    } cases[] = {{"rrrrrr", 1}, {"rrrbbb", 2}, {"rbrbrb", 6}, {"rrbrr", 3}};
    for (const Case& c : cases) {
        {
            const SpriteBatchScope batch;
            int i = 0;
            for (const char* p = c.order; *p; ++p, ++i)
                drawSpriteDef(*p == 'r' ? red : blue, layerAt(fixedFromInt(i % 3) - fixedOne, fixedFromInt(i / 3)));
            EXPECT_EQ(takeSpriteBatchDrawCount(), c.draws - 1) << c.order << ": the last run waits for the end";
        }
        EXPECT_EQ(takeSpriteBatchDrawCount(), 1u) << c.order;
    }
}

TEST_F(SpriteBatchGlTest, AScreenQuadDrawnWhileABatchWaitsLandsOverItsSprites) {
    texture("b_red", squareOf(255, 0, 0));
    texture("b_blue", squareOf(0, 0, 255));
    SpriteDef* red = sprite("texture b_red\r\ndiameter 3\r\nnorotate\r\n");
    const uint32_t blue = loadTexture("data/textures/b_blue", false);
    ASSERT_NE(blue, 0u);
    drawSpriteDef(red, layerAt(fixedZero, fixedZero));  // loads the texture
    clearGameFrame(0, 0, 0);
    {
        const SpriteBatchScope batch;
        drawSpriteDef(red, layerAt(fixedZero, fixedZero));
        begin2D();
        drawScreenQuad(blue, fixedZero, fixedZero, fixedFromInt(kOverlayWidth), fixedFromInt(kOverlayHeight), kColourOpaqueWhite,
                       false);
        end2D();
    }
    EXPECT_TRUE(pixelNear(readFramePixel(160, 120), {0, 0, 255, 255}, 8)) << "the quad covers the sprite";
}

}  // namespace

// ---- In the running game ----

using SpriteBatchInPlayTest = LiveGameTest;

TEST_F(SpriteBatchInPlayTest, MonstersOfOneKindGoToGlInFarFewerDrawsThanTheyHaveSprites) {
    writeRealMonster(card(), "data/dynamic/grunt.txt", "grunt",
                     DefinitionText().set("hitpoints", 1000).set("diameter", 0.8).set("ai_move", "ai_nomove"));
    startNewGame();
    gPlayer->hitpoints = 30000_fx;
    constexpr int kMonsters = 24;
    std::vector<Critter*> grunts;
    const Fixed x0 = fixedFromInt(kFieldStartX) + 0.5_fx, y0 = fixedFromInt(kFieldStartY) + 0.5_fx;
    for (int i = 0; i < kMonsters; ++i) {
        Critter* c = spawnAt("data/dynamic/grunt.txt", x0 + fixedFromInt(i % 6 - 3) * 0.7_fx + 0.3_fx,
                             y0 + fixedFromInt(i / 6 - 2) * 0.7_fx + 0.3_fx);
        ASSERT_NE(c, nullptr);
        grunts.push_back(c);
    }
    passes(5);
    takeSpriteBatchDrawCount();
    passes(1);
    const uint64_t draws = takeSpriteBatchDrawCount();
    for (const Critter* c : grunts) ASSERT_EQ(c->bSeen, 1) << "every monster is drawn";
    // One by one, each monster's sprite and its shadow would each be a draw of its own.
    EXPECT_LT(draws, static_cast<uint64_t>(kMonsters));
    EXPECT_GE(draws, 2u) << "shadows and sprites";
    EXPECT_FALSE(isSpriteBatchOpen()) << "nothing waits after the frame";
}
