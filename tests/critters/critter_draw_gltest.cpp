// Critter drawing read back from the frame: which critters cast a shadow and how dark, and golden
// frames of the first sample level with its critters (billboards, the four-sided lighted present,
// the mesh crate, their shadows, a monster standing against a wall).
//
// Golden frames live in tests/critters/golden/ as binary PPM. ZELQORIN_UPDATE_GOLDEN=1 writes them
// anew; a mismatch writes the frame drawn and a difference image beside the test binary.
#include "critters/critter_draw.h"

#include <GLES/gl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "critters/animation.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/camera.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/texture_cache.h"
#include "engine/texture_coverage.h"
#include "tests/critters/critter_draw_scene.h"
#include "engine/definition_registry.h"
#include "tests/support/card_root.h"
#include "tests/critters/critter_draw_gl_state.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/world_fixture.h"
#include "tools/writers/dds_writer.h"
#include "world/decals.h"
#include "world/level_services.h"
#include "world/world_renderer.h"

namespace fs = std::filesystem;

namespace {

// ---- Binary PPM images, rows top first ----

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Image frameImage() {
    const std::vector<uint8_t> rgba = readWholeFrame();  // rows bottom-up
    Image img{320, 240, std::vector<uint8_t>(320 * 240 * 3)};
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 3; ++c)
                img.rgb[(static_cast<size_t>(y) * 320 + x) * 3 + c] =
                    rgba[(static_cast<size_t>(239 - y) * 320 + x) * 4 + c];
    return img;
}

void writePpm(const fs::path& path, const Image& img) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << img.width << " " << img.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
}

bool readPpm(const fs::path& path, Image& img) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> img.width >> img.height >> maxValue) || magic != "P6" || maxValue != 255) return false;
    in.get();
    img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    return static_cast<size_t>(in.gcount()) == img.rgb.size();
}

const fs::path kGoldenDir = fs::path(ZELQORIN_SOURCE_DIR) / "tests/critters/golden";

// A channel may differ by this much (rasteriser rounding); this share of the pixels may differ more.
constexpr int kChannelTolerance = 24;
constexpr double kPixelShareTolerance = 0.002;

::testing::AssertionResult matchesGolden(const std::string& name, const Image& got) {
    const fs::path golden = kGoldenDir / (name + ".ppm");
    const char* update = std::getenv("ZELQORIN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::create_directories(kGoldenDir);
        writePpm(golden, got);
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    const fs::path actual = fs::current_path() / (name + "_actual.ppm");
    Image want;
    if (!readPpm(golden, want)) {
        writePpm(actual, got);
        return ::testing::AssertionFailure()
               << "no golden " << golden << " (ZELQORIN_UPDATE_GOLDEN=1 writes it); drawn: " << actual;
    }
    if (want.width != got.width || want.height != got.height)
        return ::testing::AssertionFailure() << golden << " is " << want.width << " x " << want.height;
    Image diff{got.width, got.height, std::vector<uint8_t>(got.rgb.size())};
    int differing = 0;
    for (size_t p = 0; p < got.rgb.size(); p += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got.rgb[p + c] - want.rgb[p + c]));
        const bool bad = worst > kChannelTolerance;
        differing += bad;
        // Differences in red over a dimmed copy of the golden.
        diff.rgb[p] = bad ? 255 : static_cast<uint8_t>(want.rgb[p] / 3);
        diff.rgb[p + 1] = bad ? 0 : static_cast<uint8_t>(want.rgb[p + 1] / 3);
        diff.rgb[p + 2] = bad ? 0 : static_cast<uint8_t>(want.rgb[p + 2] / 3);
    }
    const int allowed = static_cast<int>(kPixelShareTolerance * got.width * got.height);
    if (differing <= allowed) return ::testing::AssertionSuccess();
    const fs::path diffPath = fs::current_path() / (name + "_diff.ppm");
    writePpm(actual, got);
    writePpm(diffPath, diff);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << " (" << allowed
                                         << " allowed); drawn: " << actual << ", differences: " << diffPath;
}

// ---- Shadows of single critters over a white floor ----

const AnimationLoader kNoAnimations = [](const char*, const char*, SpriteDef*, CritterDef*) -> SpriteDef* {
    return nullptr;
};

const Vec3 kFocus = {100.0_fx, 100.0_fx, 9.0_fx};

class CritterShadowGlTest : public GlTest {
protected:
    CardRootFixture root;
    TestWorld world;
    std::vector<Critter*> made;

    void SetUp() override {
        GlTest::SetUp();
        resetGameGlState();
        resetGameGlobals();
        gLightCount = 0;
        gCameraFocus = kFocus;
        setGameProjection();
        cameraLookAt(kFocus, false);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        RgbaImage img(16, 16);
        img.fill(0, 0, 0, 0);
        img.fillRect(1, 1, 15, 15, 255, 255, 255);
        root.card().writeBytes("data/textures/shadowcaster.dds", writeDds(img, DdsFormat::Argb4444));
    }
    void TearDown() override {
        for (Critter* c : made) releaseCritter(c);
        gPlayer = nullptr;
        freeDecalVertices(world.world());
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        resetGameGlobals();
    }

    CritterDef* definition(const std::string& extra) {
        return parseCritterDef(new CritterDef, "texture shadowcaster\r\ndiameter 1.5\r\n" + extra,
                               "data/dynamic/caster.txt", kNoAnimations);
    }
    Critter* critter(CritterDef* def) {
        Critter* c = spawnCritterFromDef(def);
        c->myPos = c->debugPos = kFocus;
        c->bSeen = 1;
        made.push_back(c);
        return c;
    }

    // How dark the shadow under the focus is: 255 minus the darkest red over a white frame.
    int shadowDarkness(Critter* c) {
        clearGameFrame(1, 1, 1);
        glDisable(GL_DEPTH_TEST);  // only the shadow is in the frame; no floor to test against
        const Vec3 light = {kFocus.x, kFocus.y, 30.0_fx};
        drawCritterShadow(c, &light);
        glEnable(GL_DEPTH_TEST);
        const std::vector<uint8_t> rgba = readWholeFrame();
        int darkest = 255;
        for (size_t i = 0; i < rgba.size(); i += 4) darkest = std::min<int>(darkest, rgba[i]);
        return 255 - darkest;
    }
};

TEST_F(CritterShadowGlTest, WhoCastsAShadowAndHowDark) {
    CritterDef* plain = definition("");
    CritterDef* door = definition("isdoor 1\r\n");
    CritterDef* boss = definition("isboss 1\r\n");
    CritterDef* unshadowed = definition("noshadow\r\n");
    Critter* player = critter(definition(""));
    gPlayer = player;
    Critter* bossBody = critter(boss);

    struct Case {
        const char* what;
        CritterDef* def;
        bool isPlayer;
        bool seen;
        Fixed life;
        uint32_t offscreen;
        Critter* carrier;
        Fixed detailFade;
        int darkness;  // 0: no shadow
    } cases[] = {
        // Half darkness at alpha 1, less a third: the billboard lies 0.465 above the ground and its
        // corners slide outward from the light above its middle.
        {"a monster", plain, false, true, kLifeUnlimited, 0, nullptr, fixedZero, 82},
        {"not seen yet", plain, false, false, kLifeUnlimited, 0, nullptr, fixedZero, 0},
        {"last frame of life", plain, false, true, kLifeExpireNext, 0, nullptr, fixedZero, 0},
        {"off screen", plain, false, true, kLifeUnlimited, 25, nullptr, fixedZero, 0},
        {"carried by a boss", plain, false, true, kLifeUnlimited, 0, bossBody, fixedZero, 0},
        {"a door", door, false, true, kLifeUnlimited, 0, nullptr, fixedZero, 0},
        {"noshadow", unshadowed, false, true, kLifeUnlimited, 0, nullptr, fixedZero, 0},
        {"half low detail: half as dark", plain, false, true, kLifeUnlimited, 0, nullptr, 0.5_fx, 41},
        {"full low detail", plain, false, true, kLifeUnlimited, 0, nullptr, fixedOne, 0},
        {"the player under full low detail", plain, true, true, kLifeUnlimited, 0, nullptr, fixedOne, 82},
        // x 0.65, but 0.4 lower the shape lies almost on the ground and fades less.
        {"carried by the player", plain, false, true, kLifeUnlimited, 0, player, fixedZero, 79},
    };
    for (const Case& k : cases) {
        Critter* c = k.isPlayer ? player : critter(k.def);
        c->bSeen = k.seen ? 1 : 0;
        c->lifeTimer = k.life;
        c->offscreenTime = k.offscreen;
        c->carrier = k.carrier;
        gDetailFade = k.detailFade;
        const int darkness = shadowDarkness(c);
        if (k.darkness == 0) EXPECT_LE(darkness, 2) << k.what;
        else EXPECT_NEAR(darkness, k.darkness, 10) << k.what;
        c->carrier = nullptr;
    }
}

TEST_F(CritterShadowGlTest, UpperBodyCastsItsOwnShadow) {
    CritterDef* def = definition("");
    def->child = parseCritterDef(new CritterDef, "texture shadowcaster\r\ndiameter 0.6\r\n", "data/dynamic/top.txt",
                                 kNoAnimations);
    Critter* c = critter(def);
    ASSERT_NE(c->upperAnim, nullptr);
    // The upper body's shadow lies over the body's, darker still.
    const int both = shadowDarkness(c);
    c->upperLayer.alpha = fixedZero;
    const int lowerOnly = shadowDarkness(c);
    EXPECT_NEAR(lowerOnly, 82, 10);
    EXPECT_GT(both, lowerOnly + 30);
}

// ---- The first sample level ----

class Level1GoldenTest : public GlTest {
protected:
    std::unique_ptr<TestWorld> world;
    char savedRoot[sizeof gDataRoot] = {};

    void SetUp() override {
        GlTest::SetUp();
        resetGameGlState();
        std::memcpy(savedRoot, gDataRoot, sizeof savedRoot);
        resetGameGlobals();
        critter_draw_scene::useSampleCard(ZELQORIN_SAMPLE_CARD);
        world = std::make_unique<TestWorld>();
        setWorldServices(&gameWorldServices());
        std::string why;
        ASSERT_TRUE(critter_draw_scene::loadLevel1(world->world(), &why)) << why;
        critter_draw_scene::settleScene(world->world());
        critter_draw_scene::aimCamera();
        ASSERT_EQ(critter_draw_scene::spawnItemsInView(world->world()), 2)
            << "the present and the crate near the start; its monsters stand out of sight";
    }
    void TearDown() override {
        removeAllCritters();
        // The level's definitions hold GL names of textures that later tests may release: the
        // next load must read them afresh.
        clearDefinitionRegistry();
        releaseLevelTextures();
        freeDecalVertices(world->world());
        world.reset();
        setWorldServices(nullptr);
        std::memcpy(gDataRoot, savedRoot, sizeof savedRoot);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        resetGameGlobals();
    }

    // Two frames: critters first count as seen when their sprites are placed, so their shadows
    // show from the second frame on.
    Image drawTwoFrames() {
        critter_draw_scene::aimCamera();
        critter_draw_scene::drawFrame(world->world(), true);
        critter_draw_scene::drawFrame(world->world(), false);
        return frameImage();
    }

    Critter* critterNamed(const char* part) {
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c->def && c->def->name && std::strstr(c->def->name, part)) return c;
        return nullptr;
    }

    // The frame pixel (rows top first) of a point on a critter's sprite plane.
    static void screenOf(World& w, Fixed x, Fixed y, Fixed z, int* sx, int* sy) { worldToScreen(w, x, y, z, sx, sy); }

    static bool near(const uint8_t* p, int r, int g, int b, int tolerance) {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
};

TEST_F(Level1GoldenTest, StartViewWithItsCritters) {
    const Image img = drawTwoFrames();
    EXPECT_TRUE(matchesGolden("level1_start", img));

    // The present left of the avatar is lit from +x: only its red side A shows, never the green
    // (B), blue (C) or purple (D) sides.
    Critter* present = critterNamed("present");
    ASSERT_NE(present, nullptr);
    int sx = 0, sy = 0;
    const Fixed plane = present->myPos.z + present->lowerAnim->height - fixedOne;
    screenOf(world->world(), present->myPos.x, present->myPos.y, plane, &sx, &sy);
    int red = 0, otherSides = 0;
    for (int y = sy - 6; y <= sy + 6; ++y) {
        for (int x = sx - 6; x <= sx + 6; ++x) {
            const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * 320 + x) * 3];
            red += p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
            otherSides += (p[1] > 2 * p[0] && p[1] > 90) || (p[2] > 2 * p[0] && p[2] > 90);
        }
    }
    EXPECT_GT(red, 20) << "side A shows";
    EXPECT_EQ(otherSides, 0) << "no other side shows";
    EXPECT_EQ(critterNamed("gingerbread"), nullptr) << "no monster in sight of the start";
    EXPECT_EQ(critterNamed("nutcracker"), nullptr) << "no monster in sight of the start";
}

TEST_F(Level1GoldenTest, AMonsterBeforeTheTopWallDrawsOverItsFace) {
    // A few steps east along the top wall the gingerbread man comes into sight.
    gPlayerStart.x += 3.0_fx;
    critter_draw_scene::settleScene(world->world());
    critter_draw_scene::aimCamera();
    ASSERT_GE(critter_draw_scene::spawnItemsInView(world->world()), 1);
    const Image img = drawTwoFrames();
    int sx = 0, sy = 0;

    // The gingerbread man stands half a tile in front of the top wall; the part of his square
    // that reaches into the wall still draws over the wall's face.
    Critter* ginger = critterNamed("gingerbread");
    ASSERT_NE(ginger, nullptr);
    const Fixed gPlane = ginger->myPos.z + ginger->lowerAnim->height - fixedOne;
    int gingerPixelsInWall = 0;
    for (Fixed dy = 0.55_fx; dy < 0.75_fx; dy += 0.05_fx) {
        for (Fixed dx = -0.3_fx; dx <= 0.3_fx; dx += 0.05_fx) {
            screenOf(world->world(), ginger->myPos.x + dx, ginger->myPos.y - dy, gPlane, &sx, &sy);
            if (sx < 0 || sx >= 320 || sy < 0 || sy >= 240) continue;
            gingerPixelsInWall += near(&img.rgb[(static_cast<size_t>(sy) * 320 + sx) * 3], 176, 104, 48, 40);
        }
    }
    EXPECT_GT(gingerPixelsInWall, 0);
}

TEST_F(Level1GoldenTest, QuadsCutToTheirTexelsDrawTheWholeQuadsPicture) {
    // A crowd of monsters and snowmen around the avatar, overlapping one another and the present,
    // some on their "run" frames: each sprite and shadow is drawn over the part of its texture
    // that shows, and the picture is the one the whole quads drew.
    const char* kinds[] = {"data/dynamic/toysoldier.txt", "data/dynamic/snowman.txt"};
    for (int i = 0; i < 24; ++i) {
        Critter* c = spawnCritter(kinds[i % 2]);
        ASSERT_NE(c, nullptr) << kinds[i % 2];
        const Fixed x = gPlayerStart.x + fixedFromInt(i % 6 - 3) * 0.6_fx;
        const Fixed y = gPlayerStart.y + fixedFromInt(i / 6 - 2) * 0.7_fx;
        placeCritter(c, {x, y, gPlayerStart.z});
    }
    critter_draw_scene::settleScene(world->world());
    int running = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) {
        if (c == gPlayer || !c->def || std::strstr(c->def->name, "present")) continue;
        if (++running % 2) playLowerAnimation(c, "run", true, 1);
        c->lowerLayer.animTime = fixedFromInt(running % 5) * 0.07_fx;
    }
    const Image cut = drawTwoFrames();

    // The toy soldier's frames are a round body in a larger square: they were noted as cut.
    Critter* soldier = critterNamed("toysoldier");
    ASSERT_NE(soldier, nullptr);
    const uint32_t soldierTexture = getFrameTexture(soldier->lowerAnim, 0, 0, false);
    const TexRect part = textureCoverage(soldierTexture);
    EXPECT_GT(part.s0, fixedZero);
    EXPECT_LT(part.s1, fixedOne);

    for (uint32_t id = 1; id < 65536; ++id) forgetTextureCoverage(id);
    ASSERT_EQ(textureCoverage(soldierTexture), kWholeTexture) << "the second frames would be cut as well";
    const Image whole = drawTwoFrames();
    int differing = 0, worst = 0;
    for (size_t p = 0; p < cut.rgb.size(); ++p) {
        const int d = std::abs(cut.rgb[p] - whole.rgb[p]);
        differing += d != 0;
        worst = std::max(worst, d);
    }
    // Attributes interpolated from other corners round differently here and there: a few values
    // move by one step of the 5-6-5 frame. Cutting into what shows moves thousands, by far more.
    EXPECT_LE(differing, static_cast<int>(cut.rgb.size() / 1000)) << "channel values differ, by at most " << worst;
    EXPECT_LE(worst, 9);
}

TEST_F(Level1GoldenTest, PresentLitFromBelowShowsItsGreenSide) {
    // The avatar steps below the present: its light now falls on side B.
    Critter* present = critterNamed("present");
    ASSERT_NE(present, nullptr);
    critter_draw_scene::standAt(world->world(), gPlayer, present->myPos.x, present->myPos.y + 2.0_fx);
    const Image img = drawTwoFrames();
    EXPECT_TRUE(matchesGolden("level1_present_lit_from_below", img));

    int sx = 0, sy = 0;
    const Fixed plane = present->myPos.z + present->lowerAnim->height - fixedOne;
    screenOf(world->world(), present->myPos.x, present->myPos.y, plane, &sx, &sy);
    int green = 0, otherSides = 0;
    for (int y = sy - 6; y <= sy + 6; ++y) {
        for (int x = sx - 6; x <= sx + 6; ++x) {
            const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * 320 + x) * 3];
            green += p[1] > 90 && p[1] > 2 * p[0] && p[1] > 2 * p[2];
            otherSides += (p[0] > 2 * p[1] && p[0] > 90) || (p[2] > 2 * p[1] && p[2] > 90);
        }
    }
    EXPECT_GT(green, 20) << "side B shows";
    EXPECT_EQ(otherSides, 0) << "no other side shows";
}

}  // namespace
