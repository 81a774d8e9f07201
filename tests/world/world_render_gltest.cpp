// The world renderer drawn headless: golden frames of the first sample level from three fixed
// camera positions, roofs fading as the camera's roof fade moves, untextured tiles, water over
// the floor, and the draw sequence of a frame.
//
// Golden frames live in tests/world/golden/ as binary PPM. ZELQORIN_UPDATE_GOLDEN=1 rewrites them
// from the frames drawn now; a frame that does not match writes <name>_actual.ppm and
// <name>_diff.ppm into the working directory (the test build folder) for a person to look at.
#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/sound_listener.h"
#include "engine/texture_cache.h"
#include "engine/vertex_array.h"
#include "game/camera_update.h"
#include "platform/path_resolver.h"
#include "tests/support/card_root.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/world_fixture.h"
#include "tools/writers/dds_writer.h"
#include "world/ceilings_water.h"
#include "world/level_load.h"
#include "world/light_list.h"
#include "world/tile_sets.h"
#include "world/world_queries.h"
#include "world/world_renderer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;

// --- Frames and PPM files ---

struct Image {
    int width = kWidth, height = kHeight;
    std::vector<uint8_t> rgb;  // rows top-down
};

// The game frame, top row first, without alpha.
Image grabFrame() {
    const std::vector<uint8_t> rgba = readWholeFrame();
    Image img;
    img.rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* src = &rgba[static_cast<size_t>(kHeight - 1 - y) * kWidth * 4];
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) img.rgb[(static_cast<size_t>(y) * kWidth + x) * 3 + c] = src[x * 4 + c];
    }
    return img;
}

bool writePpm(const fs::path& path, const Image& img) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << img.width << " " << img.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    return static_cast<bool>(out);
}

// Binary PPM with a maximum of 255; false for anything else.
bool readPpm(const fs::path& path, Image& img) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> img.width >> img.height >> maxValue) || magic != "P6" || maxValue != 255) return false;
    if (img.width <= 0 || img.height <= 0 || img.width > 4096 || img.height > 4096) return false;
    in.get();
    img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    return static_cast<bool>(in);
}

// A pixel counts as different beyond this per-channel step (the 5-6-5 frame moves in steps of 4
// and 8; a change of driver may round a step differently along edges).
constexpr int kChannelTolerance = 24;
constexpr double kMaxDifferentShare = 0.005;  // 0.5 % of the frame, 384 pixels

::testing::AssertionResult matchesGolden(const std::string& name, const Image& got) {
    const fs::path golden = fs::path(ZELQORIN_SOURCE_DIR) / "tests/world/golden" / (name + ".ppm");
    const char* update = std::getenv("ZELQORIN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        if (!writePpm(golden, got)) return ::testing::AssertionFailure() << "cannot write " << golden;
        std::printf("golden %s rewritten\n", golden.c_str());
        return ::testing::AssertionSuccess();
    }
    Image want;
    if (!readPpm(golden, want))
        return ::testing::AssertionFailure() << "no golden frame " << golden << " (ZELQORIN_UPDATE_GOLDEN=1 writes it)";
    if (want.width != got.width || want.height != got.height)
        return ::testing::AssertionFailure() << golden << " is " << want.width << " x " << want.height;
    Image diff = got;
    int different = 0, worst = 0;
    for (size_t p = 0; p < got.rgb.size() / 3; ++p) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(got.rgb[p * 3 + c] - want.rgb[p * 3 + c]));
        worst = std::max(worst, d);
        const bool off = d > kChannelTolerance;
        different += off ? 1 : 0;
        // Differences in red over a dimmed copy of the golden frame.
        diff.rgb[p * 3] = off ? 255 : static_cast<uint8_t>(want.rgb[p * 3] / 4);
        diff.rgb[p * 3 + 1] = off ? 0 : static_cast<uint8_t>(want.rgb[p * 3 + 1] / 4);
        diff.rgb[p * 3 + 2] = off ? 0 : static_cast<uint8_t>(want.rgb[p * 3 + 2] / 4);
    }
    if (different <= static_cast<int>(kMaxDifferentShare * kWidth * kHeight)) return ::testing::AssertionSuccess();
    const fs::path actualPath = fs::current_path() / (name + "_actual.ppm");
    const fs::path diffPath = fs::current_path() / (name + "_diff.ppm");
    writePpm(actualPath, got);
    writePpm(diffPath, diff);
    return ::testing::AssertionFailure() << name << ": " << different << " pixels differ from " << golden
                                         << " by more than " << kChannelTolerance << " (worst " << worst
                                         << "); wrote " << actualPath << " and " << diffPath;
}

// --- Drawing a frame of the world as the frame function does ---

void resetCameraState() {
    gCameraTiltBase = fixedOne;
    gCameraAimX = gCameraAimY = fixedZero;
    gCameraPullState = 0;
    gCameraPullVelocity = {};
    gIndoorBlend = fixedZero;
    gRoofFade = fixedOne;
    gCameraTilt = fixedOne;
    gCameraRoll = fixedZero;
    gCameraViewOffsetY = 3.2_fx;
    gMoveDir = {};
    gScreenFlip = fixedZero;
}

// The camera over (x, y) after a few frames of its update, standing on the ground there.
void placeCamera(World& world, Fixed x, Fixed y, int frames) {
    gCameraFocus = {x, y, getGroundHeight(world, nullptr, x, y)};
    for (int i = 0; i < frames; ++i) updateCamera(16);
}

// The world passes of one frame, without critters: light grid, floor batches, items, walls, then
// water and ceilings.
void drawWorldFrame(World& world, bool rebuild) {
    setGameProjection();
    cameraLookAt(gCameraFocus, true);
    glDisable(GL_DITHER);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    clearGameFrame(0.0f, 0.0f, 0.0f);
    computeLightGrid(world, &gSceneCentre, rebuild);
    bool done = drawWorldStep(world, &gSceneCentre, rebuild, true);
    for (int guard = 0; !done && guard < 100; ++guard) done = drawWorldStep(world, &gSceneCentre, rebuild, false);
    drawWater(world, &gSceneCentre, rebuild);
    drawCeilings(world, &gSceneCentre, rebuild);
    glFinish();
}

// A light as a light tile makes it: over the tile, 1.4 above its ground, "Mid" falloff 0.3.
void addTileLight(World& world, int x, int y, Fixed r, Fixed g, Fixed b) {
    Light& l = gLights[gLightCount++];
    l = Light{};
    const Fixed px = fixedFromInt(x) - 0.5_fx, py = fixedFromInt(y) - 0.3_fx;
    l.position = {px, py, getGroundHeight(world, nullptr, px, fixedFromInt(y) - 0.5_fx) + 1.4_fx};
    l.colour[0] = r;
    l.colour[1] = g;
    l.colour[2] = b;
    l.falloff = 0.3_fx;
}

void releaseAllTextures() {
    while (gTextureCache) {
        uint32_t id = gTextureCache->textureId;
        releaseTexture(&id);
    }
    gTextureCount = 0;
}

// The first level of world 1 from the sample card: the yard with its pond, the workshop under its
// roof, the fenced pen.
class SampleLevelRenderTest : public GlTest {
protected:
    std::unique_ptr<TestWorld> tw;

    void SetUp() override {
        GlTest::SetUp();
        resetGameGlobals();
        resetTileSets();
        useDataRoot(fs::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716");
        dropPathCache();
        tw = std::make_unique<TestWorld>();
        setWorldServices(&gameWorldServices());
        initWorld(tw->world());  // the reflection textures, now that the card is there
        const MapReadResult r = loadLevel(tw->world(), "data/maps/1_1_SS.rux");
        ASSERT_TRUE(r.ok()) << r.message;
        resetCameraState();
        gLightCount = 0;
        gGameClock = 4000;
        gLastRoofHeight = kFirstRoofHeight;
    }
    void TearDown() override {
        tw.reset();
        resetTileSets();
        // The level's item definitions hold GL names of the textures released here.
        clearDefinitionRegistry();
        releaseAllTextures();
        gIndoorReflectionTexture = gOutdoorReflectionTexture = 0;
        setWorldServices(nullptr);
        resetGameGlobals();
        resetTileSets();
        resetCameraState();  // the camera's smoothed aim and tilt too
        gGameClock = 0;
        gLightCount = 0;
    }
    World& world() { return tw->world(); }

    // The screen point of a world point under the camera last loaded.
    void screenOf(Fixed x, Fixed y, Fixed z, int& sx, int& sy) { worldToScreen(world(), x, y, z, &sx, &sy); }
    FramePixel pixelAt(int sx, int sy) { return readFramePixel(sx, kHeight - 1 - sy); }
};

TEST_F(SampleLevelRenderTest, GoldenOpenFloorWithATileLightAndThePond) {
    placeCamera(world(), 121_fx, 127_fx, 3);
    addTileLight(world(), 124, 125, 1_fx, 0.6_fx, 0.2_fx);
    drawWorldFrame(world(), true);
    EXPECT_TRUE(matchesGolden("sample_1_1_yard", grabFrame()));
}

TEST_F(SampleLevelRenderTest, GoldenWallsAndTheFence) {
    placeCamera(world(), 142.5_fx, 132.5_fx, 3);
    drawWorldFrame(world(), true);
    EXPECT_TRUE(matchesGolden("sample_1_1_pen", grabFrame()));
}

TEST_F(SampleLevelRenderTest, GoldenUnderTheRoofWhileItFades) {
    placeCamera(world(), 127_fx, 133_fx, 3);
    ASSERT_EQ(gSceneUnderRoof, fixedOne);
    ASSERT_GT(gRoofFade, 0.3_fx);  // on its way out, not gone
    ASSERT_LT(gRoofFade, 0.7_fx);
    drawWorldFrame(world(), true);
    EXPECT_TRUE(matchesGolden("sample_1_1_workshop", grabFrame()));
}

TEST_F(SampleLevelRenderTest, RoofsFadeOutUnderTheBuildingAndBackOutside) {
    // A roof tile over the workshop floor in view: its pixel is the roof blended over what lies
    // below by the camera's roof fade. From the yard the front row of the roof is seen, from
    // inside the row over the focus.
    auto roofPixelFollowsTheFade = [&](const char* when, int tileX, int tileY) {
        const Fixed fade = gRoofFade;
        int sx = 0, sy = 0;
        drawWorldFrame(world(), true);
        screenOf(fixedFromInt(tileX) - 0.5_fx, fixedFromInt(tileY) - 0.5_fx,
                 heightToZ(tileAt(world(), tileX, tileY).floorHeight + 20), sx, sy);
        EXPECT_TRUE(sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight) << when;
        const FramePixel seen = pixelAt(sx, sy);
        gRoofFade = fixedOne;
        drawWorldFrame(world(), true);
        const FramePixel roof = pixelAt(sx, sy);
        gRoofFade = fixedZero;
        drawWorldFrame(world(), true);
        const FramePixel floor = pixelAt(sx, sy);
        gRoofFade = fade;
        const double a = std::floor(255.0 * fixedToFloat(fade)) / 255.0;
        EXPECT_GT(std::abs(roof.r - floor.r) + std::abs(roof.g - floor.g) + std::abs(roof.b - floor.b), 30) << when;
        EXPECT_NEAR(seen.r, floor.r + (roof.r - floor.r) * a, 9) << when << " fade " << fixedToFloat(fade);
        EXPECT_NEAR(seen.g, floor.g + (roof.g - floor.g) * a, 9) << when << " fade " << fixedToFloat(fade);
        EXPECT_NEAR(seen.b, floor.b + (roof.b - floor.b) * a, 9) << when << " fade " << fixedToFloat(fade);
    };
    placeCamera(world(), 127_fx, 129_fx, 1);  // in the yard, looking at the workshop's roof
    EXPECT_EQ(gRoofFade, fixedOne);
    roofPixelFollowsTheFade("outside", 127, 131);

    std::vector<Fixed> fades;
    placeCamera(world(), 127_fx, 133_fx, 0);
    for (int i = 0; i < 30; ++i) {
        placeCamera(world(), 127_fx, 133_fx, 1);
        fades.push_back(gRoofFade);
        if (i == 2) roofPixelFollowsTheFade("going in", 127, 133);
    }
    EXPECT_TRUE(std::is_sorted(fades.rbegin(), fades.rend()));
    EXPECT_EQ(fades.back(), fixedZero);
    roofPixelFollowsTheFade("inside", 127, 133);

    fades.clear();
    for (int i = 0; i < 40; ++i) {
        placeCamera(world(), 127_fx, 129_fx, 1);
        fades.push_back(gRoofFade);
        if (i == 3) roofPixelFollowsTheFade("coming out", 127, 131);
    }
    EXPECT_TRUE(std::is_sorted(fades.begin(), fades.end()));
    EXPECT_EQ(fades.back(), fixedOne);
    roofPixelFollowsTheFade("outside again", 127, 131);
}

TEST_F(SampleLevelRenderTest, WaterBobsOverTime) {
    placeCamera(world(), 121_fx, 127_fx, 3);
    gGameClock = 4000;
    drawWorldFrame(world(), true);
    const Image first = grabFrame();
    gGameClock = 5500;
    drawWorldFrame(world(), false);
    const Image later = grabFrame();
    // Only the pond moves: pixels change over it and nowhere left of it.
    int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    screenOf(117_fx, 125_fx, gWaterZ, sx0, sy0);
    screenOf(123_fx, 127_fx, gWaterZ, sx1, sy1);
    int changedOver = 0, changedElsewhere = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t p = (static_cast<size_t>(y) * kWidth + x) * 3;
            const bool changed = first.rgb[p] != later.rgb[p] || first.rgb[p + 1] != later.rgb[p + 1] ||
                                 first.rgb[p + 2] != later.rgb[p + 2];
            const bool overPond = x >= sx0 - 4 && x <= sx1 + 4 && y >= sy0 - 4 && y <= sy1 + 4;
            (overPond ? changedOver : changedElsewhere) += changed ? 1 : 0;
        }
    }
    EXPECT_GT(changedOver, 200);
    EXPECT_EQ(changedElsewhere, 0);
}

// A plain world without textures on the card.
class PlainWorldRenderTest : public GlTest {
protected:
    TestWorld tw;

    void SetUp() override {
        GlTest::SetUp();
        resetCameraState();
        resetTileSets();
        gFloorTileSetCount = 2;
        gFloorTileSets[1].entryCount = 1;  // an entry without a file: loads nothing
        gLightCount = 0;
        for (Fixed& c : gAmbientColour) c = fixedOne;
        gSceneCentre = {20_fx, 30_fx, fixedOne};
        gCameraFocus = {20_fx, 30_fx, fixedMul(kHeightStep, 100_fx)};
        gDetailFade = fixedOne;  // no occlusion: the grid stays 1.0
    }
    void TearDown() override {
        resetTileSets();
        resetGameGlobals();
        resetCameraState();
        gWaterIndexCount = 0;
    }
    FramePixel centrePixel() { return readFramePixel(160, 239 - 130); }
};

TEST_F(PlainWorldRenderTest, AMissingTextureDrawsTheTileColourUntextured) {
    MapTile t = defaultMapTile();
    t.colour[0] = 200;
    t.colour[1] = 40;
    t.colour[2] = 96;
    tw.fill(t);
    // A texture left bound by an earlier pass must not show through.
    GLuint red = 0;
    glGenTextures(1, &red);
    glBindTexture(GL_TEXTURE_2D, red);
    const uint8_t texel[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glEnable(GL_TEXTURE_2D);
    drawWorldFrame(tw.world(), true);
    glDeleteTextures(1, &red);
    ASSERT_EQ(tw.world().batchCount, 1);
    // Culling is on: a floor drawn at all is front-facing.
    // (llvmpipe rounds 200 up to the next 5-bit step.)
    EXPECT_TRUE(pixelNear(centrePixel(), {200, 40, 99, 255}, 8));
}

TEST_F(PlainWorldRenderTest, WaterHalfCoversTheFloor) {
    MapTile t = defaultMapTile();
    t.colour[0] = 0;
    t.colour[1] = 0;
    t.colour[2] = 255;
    t.floorHeight = 60;
    t.flags = kTileWater;
    tw.fill(t);
    gWaterZ = heightToZ(80);
    drawWorldFrame(tw.world(), true);
    ASSERT_EQ(gWaterIndexCount, kWaterIndexCapacity);
    // Untextured water (no reflection texture) of 0.7 x 255 at alpha 128 over the blue floor.
    const FramePixel p = centrePixel();
    EXPECT_NEAR(p.r, 178 * 128 / 255, 8);
    EXPECT_NEAR(p.g, 178 * 128 / 255, 8);
    EXPECT_NEAR(p.b, (177 * 128 + 254 * 127) / 255, 8);
}

TEST_F(PlainWorldRenderTest, OneFloorBatchPerStepThenTheWalls) {
    gFloorTileSets[1].entryCount = 3;
    setGameProjection();
    cameraLookAt(gCameraFocus, true);
    struct Case {
        int entries;  // distinct floor entries in view
        int wantFalse;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        MapTile t = defaultMapTile();
        tw.fill(t);
        const WindowOrigin o = drawnWindowOrigin();
        if (c.entries == 0)
            for (int x = o.x; x <= o.x + 8; ++x)
                for (int y = o.y; y <= o.y + 7; ++y) tw.tile(x, y).floorSet = 9;  // no such set: nothing to draw
        for (int e = 1; e < c.entries; ++e) tw.tile(o.x + e, o.y + 1).floorVariant = static_cast<uint8_t>(e);
        int falses = 0;
        bool done = drawWorldStep(tw.world(), &gSceneCentre, true, true);
        for (int guard = 0; !done && guard < 50; ++guard) {
            ++falses;
            done = drawWorldStep(tw.world(), &gSceneCentre, true, false);
        }
        if (!done) ++falses;
        EXPECT_EQ(tw.world().batchCount, c.entries);
        EXPECT_EQ(falses, c.wantFalse) << c.entries << " entries";
        EXPECT_EQ(gWorldDrawState.wallsDrawn, 1);
        EXPECT_TRUE(drawWorldStep(tw.world(), &gSceneCentre, true, false));  // and stays done
    }
}

TEST_F(PlainWorldRenderTest, TileBytesPastTheTablesDrawUntextured) {
    // Floor variant, wall sets and variants and the ceiling set all one byte value past their
    // tables: the walls draw their lit colours, the tops black, and nothing reads past a table.
    MapTile t = defaultMapTile();
    t.colour[0] = 0;
    t.colour[1] = 200;
    t.colour[2] = 0;
    tw.fill(t);
    for (int x = 10; x <= 30; ++x) {
        MapTile& w = tw.tile(x, 29);
        w.wallHeight = 20;
        w.ceilingSet = 255;
        for (int k = 0; k < 3; ++k) {
            w.wallSet[k] = 255;
            w.wallVariant[k] = 255;
        }
    }
    tw.tile(20, 31).floorVariant = 255;
    tw.tile(22, 31).floorSet = 255;
    drawWorldFrame(tw.world(), true);
    EXPECT_EQ(tw.world().batchCount, 1);
    int sx = 0, sy = 0;
    // The two floors that name nothing are holes (the black of the clear) in the green floor.
    for (auto [x, want] : {std::pair{19, 200}, {20, 0}, {21, 200}, {22, 0}}) {
        worldToScreen(tw.world(), fixedFromInt(x) - 0.5_fx, 30.5_fx, heightToZ(99), &sx, &sy);
        EXPECT_NEAR(readFramePixel(sx, 239 - sy).g, want, 4) << x;
    }
    worldToScreen(tw.world(), 19.5_fx, 28.5_fx, heightToZ(120), &sx, &sy);
    EXPECT_TRUE(pixelNear(readFramePixel(sx, 239 - sy), {0, 0, 0, 255}, 2));
    // The +y face: white tops and green feet, lit by the ambient.
    worldToScreen(tw.world(), 19.5_fx, 29.02_fx, heightToZ(110), &sx, &sy);
    const FramePixel face = readFramePixel(sx, 239 - sy);
    EXPECT_GT(face.g, 150);
    EXPECT_GT(face.r, 60);
}

TEST_F(PlainWorldRenderTest, FenceGapsShowTheFloorBehind) {
    // A fence texture of opaque red and fully transparent stripes, 8 texels each; one tile of
    // fence shows half of its 64 texels, so four stripes.
    CardRootFixture card;
    RgbaImage img(64, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) img.set(x, y, 255, 0, 0, (x / 8) % 2 ? 0 : 255);
    card.card().writeBytes("data/tiles/wall/01/a.dds", writeDds(img, DdsFormat::Argb1555));
    dropPathCache();
    ASSERT_TRUE(loadTileSet(gWallTileSets[1], 1, false));

    MapTile t = defaultMapTile();
    t.colour[0] = 0;
    t.colour[1] = 200;
    t.colour[2] = 0;
    tw.fill(t);
    for (int x = 10; x <= 30; ++x) {
        MapTile& f = tw.tile(x, 30);
        f.wallHeight = 12;
        f.flags = kTileFence;
    }
    drawWorldFrame(tw.world(), true);
    int sx0 = 0, sy = 0, sx1 = 0;
    worldToScreen(tw.world(), 18_fx, 30.02_fx, heightToZ(106), &sx0, &sy);
    worldToScreen(tw.world(), 22_fx, 30.02_fx, heightToZ(106), &sx1, &sy);
    int red = 0, floor = 0, other = 0;
    for (int x = sx0; x < sx1; ++x) {
        const FramePixel p = readFramePixel(x, 239 - sy);
        if (p.r > 200 && p.g < 40) ++red;
        else if (p.g > 150 && p.r < 40) ++floor;
        else ++other;
    }
    EXPECT_GT(red, (sx1 - sx0) / 3);
    EXPECT_GT(floor, (sx1 - sx0) / 3);
    EXPECT_LT(other, 12);  // a few pixels along the stripes' edges
    releaseTileSet(gWallTileSets[1]);
    releaseAllTextures();
}

}  // namespace
