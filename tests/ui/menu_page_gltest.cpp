// Menu pages and the 2D helpers drawn into the 320 x 240 game frame and read back: texture
// coordinates of screen quads, the common page frame with its mirrored corner, item texts, the
// page cache's texture lifetimes, the frame particles and the page slide.
#include <GLES/gl.h>

#include <memory>
#include <string>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/overlay.h"
#include "engine/texture_cache.h"
#include "engine/device_shell.h"
#include "engine/globals.h"
#include "game/main_loop.h"
#include "tests/support/card_root.h"
#include "tests/support/fake_text_rasterizer.h"
#include "tests/support/gl_fixture.h"
#include "tests/ui/ui_state_fixture.h"
#include "tools/writers/dds_writer.h"

namespace {

// Screen rows count down from the top; the frame's rows count up from the bottom.
FramePixel screenPixel(int x, int y) { return readFramePixel(x, kOverlayHeight - 1 - y); }

const FramePixel kRed{255, 0, 0, 255};
const FramePixel kGreen{0, 255, 0, 255};
const FramePixel kBlue{0, 0, 255, 255};
const FramePixel kWhite{255, 255, 255, 255};
const FramePixel kBlack{0, 0, 0, 255};

// Adds a GL window, a cleared game frame and a text renderer to the UI state fixture. Tests write
// small textures to the temporary card, draw with the real page and quad functions, and read
// single pixels back. Expected colours are compared with a tolerance, since the textures are
// stored as 5-6-5.
class MenuPageGlTest : public UiStateTest {
protected:
    void SetUp() override {
        UiStateTest::SetUp();
        // The GL calls below need a current context, so the window comes first. Identity matrices
        // and disabled depth test and blending keep state left by another test from changing the
        // colours read back.
        ensureGlWindow();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        clearGameFrame(0, 0, 0);
        // The global only borrows the renderer, which the fixture owns; TearDown clears it before
        // the fixture destroys the object.
        gTextRenderer = renderer.get();
        // No time passes for the frame particles unless a test sets a delta itself.
        gMenuPageCache.frameDelta = 0;
    }
    void TearDown() override {
        // Pages give back their textures first, while the rest of the UI state is still in place.
        releaseMenuPages();
        releaseTexture(&twoByTwo);
        gTextRenderer = nullptr;
        UiStateTest::TearDown();
    }
    // Takes the name without its extension, the same form that loadTexture and setMenuPageTexture
    // are given.
    void texture(const std::string& name, const RgbaImage& img) {
        card.card().writeBytes(name + ".dds", writeDds(img, DdsFormat::Rgb565));
    }
    void solid(const std::string& name, uint8_t r, uint8_t g, uint8_t b, uint32_t w = 64, uint32_t h = 32) {
        RgbaImage img(w, h);
        img.fill(r, g, b);
        texture(name, img);
    }
    // A corner whose left half is red and right half green, a blue top bar, a white bottom bar.
    void writeFrameTextures() {
        // The two halves differ so that a mirrored corner can be told from a plain one by a single
        // pixel on each side.
        RgbaImage corner(64, 32);
        corner.fillRect(0, 0, 32, 32, 255, 0, 0);
        corner.fillRect(32, 0, 64, 32, 0, 255, 0);
        texture("data/textures/ui/ver2/menu_corner", corner);
        solid("data/textures/ui/ver2/menu_top", 0, 0, 255, 256, 32);
        solid("data/textures/ui/ver2/menu_bottom", 255, 255, 255, 256, 16);
        solid("data/textures/ui/ver2/menu_corner_flash", 255, 255, 0);
    }

    ScopedTextRasterizer fakeFont{&font};
    FakeTextRasterizer font;
    std::unique_ptr<TextRenderer> renderer{createTextRenderer()};
    uint32_t twoByTwo = 0;
};

TEST_F(MenuPageGlTest, ScreenQuadTextureCoordinatesPutVTopAtTheTopEdge) {
    RgbaImage img(2, 2);
    img.set(0, 0, 255, 0, 0);      // top left red
    img.set(1, 0, 0, 255, 0);      // top right green
    img.set(0, 1, 0, 0, 255);      // bottom left blue
    img.set(1, 1, 255, 255, 255);  // bottom right white
    texture("data/textures/four", img);
    twoByTwo = loadTexture("data/textures/four", false);
    ASSERT_NE(twoByTwo, 0u);
    glBindTexture(GL_TEXTURE_2D, twoByTwo);
    // Two texels are stretched over 320 pixels. Nearest filtering keeps four flat quadrants of 160
    // x 120, with the sample points well inside them; linear filtering would blend neighbouring
    // colours.
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    struct Case {
        const char* what;
        Fixed uLeft, vBottom, uRight, vTop;
        FramePixel topLeft, topRight, bottomLeft, bottomRight;
    };
    // Swapping the two v values turns the picture upside down, and swapping the two u values
    // mirrors it. In the upright case v runs from 0 at the top to 1 at the bottom, which puts the
    // image's first row on top.
    const std::vector<Case> cases = {
        {"upright", 0_fx, 1_fx, 1_fx, 0_fx, kRed, kGreen, kBlue, kWhite},
        {"upside down", 0_fx, 0_fx, 1_fx, 1_fx, kBlue, kWhite, kRed, kGreen},
        {"mirrored", 1_fx, 1_fx, 0_fx, 0_fx, kGreen, kRed, kWhite, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearGameFrame(0, 0, 0);
        begin2D();
        drawScreenQuadUV(twoByTwo, 0_fx, 0_fx, 320_fx, 240_fx, c.uLeft, c.vBottom, c.uRight, c.vTop,
                         kColourOpaqueWhite, false);
        end2D();
        EXPECT_TRUE(pixelNear(screenPixel(40, 40), c.topLeft, 8));
        EXPECT_TRUE(pixelNear(screenPixel(280, 40), c.topRight, 8));
        EXPECT_TRUE(pixelNear(screenPixel(40, 200), c.bottomLeft, 8));
        EXPECT_TRUE(pixelNear(screenPixel(280, 200), c.bottomRight, 8));
    }
    clearGameFrame(0, 0, 0);
    begin2D();
    drawScreenQuadUV(0, 0_fx, 0_fx, 320_fx, 240_fx, 0_fx, 1_fx, 1_fx, 0_fx, kColourOpaqueWhite, false);
    end2D();
    EXPECT_TRUE(pixelNear(screenPixel(160, 120), kBlack)) << "texture 0 draws nothing";
}

TEST_F(MenuPageGlTest, TheTitleMenuDrawsItsFrameAndItsItems) {
    writeFrameTextures();
    // The same four characters everywhere give items a known width of 16 pixels, whatever the
    // text.
    for (int i = 0; i < kMenuTextCount; ++i) std::snprintf(gMenuText[i], kTextEntrySize, "####");
    enter(UIStateTitleMenu);
    // The cursor sits on item 1, so items 0 and 5, sampled below, are not the selected one.
    gMenuCursor = 1;
    begin2D();
    drawTitleMenuPage(0);
    end2D();
    EXPECT_TRUE(pixelNear(screenPixel(150, 10), kBlue, 8)) << "top bar";
    EXPECT_TRUE(pixelNear(screenPixel(10, 10), kRed, 8)) << "left corner, as drawn";
    EXPECT_TRUE(pixelNear(screenPixel(60, 10), kGreen, 8));
    // The right corner covers x 256 to 319. Mirrored, its green half comes first, so x 262 is
    // green and 316 is red, the reverse of the left corner.
    EXPECT_TRUE(pixelNear(screenPixel(262, 10), kGreen, 8)) << "right corner, mirrored";
    EXPECT_TRUE(pixelNear(screenPixel(316, 10), kRed, 8));
    EXPECT_TRUE(pixelNear(screenPixel(160, 232), kWhite, 8)) << "bottom bar";
    EXPECT_TRUE(pixelNear(screenPixel(16, 232), kBlack)) << "nothing left of the bottom bar";
    // Item 0 in plain white, centred on x 160 somewhere around its row y 70; nothing beside it.
    auto litRows = [](int x, int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y) {
            const FramePixel p = screenPixel(x, y);
            // Needs red and green together, so white text counts while the pure red, green and
            // blue of the frame textures do not.
            n += (p.r > 100 && p.g > 100) ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(litRows(160, 55, 85), 0) << "item 0";
    EXPECT_GT(litRows(160, 180, 210), 0) << "item 5";
    // Centred on 160, the item spans about 152 to 168, so a column at 120 must stay dark.
    EXPECT_EQ(litRows(120, 55, 85), 0) << "a four-character item is 16 px wide";
}

// The cache holds five pages. Pages 100 to 104 fill it, and opening 105 pushes out the oldest,
// 100, together with the one texture it owned. The global texture count shows whether that texture
// was really freed.
TEST_F(MenuPageGlTest, ASixthPageEvictsTheFirstAndReleasesItsTextures) {
    writeFrameTextures();
    const int32_t before = gTextureCount;
    openMenuPage(gMenuPageCache, 100);
    // Opening a page loads no texture by itself; the count rises only with this call.
    setMenuPageTexture(gMenuPageCache, 100, 0, "data/textures/ui/ver2/menu_corner_flash");
    EXPECT_EQ(gTextureCount, before + 1);
    for (int page = 101; page < 105; ++page) openMenuPage(gMenuPageCache, page);
    EXPECT_TRUE(isMenuPageCached(gMenuPageCache, 100));
    EXPECT_EQ(gTextureCount, before + 1);
    openMenuPage(gMenuPageCache, 105);
    EXPECT_FALSE(isMenuPageCached(gMenuPageCache, 100));
    EXPECT_EQ(gTextureCount, before);
}

// Follows the released flag: the first release empties the cache and sets it, a further release
// returns at once, and setting a page texture clears it so that the next release works again.
TEST_F(MenuPageGlTest, ReleasingTwiceDoesTheWorkOnceAndSettingATextureRearms) {
    writeFrameTextures();
    const int32_t before = gTextureCount;
    openMenuPage(gMenuPageCache, 7);
    setMenuPageTexture(gMenuPageCache, 7, 2, "data/textures/ui/ver2/menu_top");
    releaseMenuPages();
    EXPECT_EQ(gTextureCount, before);
    EXPECT_EQ(gMenuPageCache.pageId[1], -1);
    // Planted by hand as a marker. If the second release did its work again, the slot would be
    // back at -1.
    gMenuPageCache.pageId[1] = 7;  // a second release must not touch the cache
    releaseMenuPages();
    EXPECT_EQ(gMenuPageCache.pageId[1], 7);
    // Page 7 counts as cached again through the planted id, so it can take a texture, which has to
    // be released once more below.
    setMenuPageTexture(gMenuPageCache, 7, 2, "data/textures/ui/ver2/menu_top");
    EXPECT_EQ(gMenuPageCache.bReleased, 0);
    releaseMenuPages();
    EXPECT_EQ(gMenuPageCache.pageId[1], -1);
    EXPECT_EQ(gTextureCount, before);
}

TEST_F(MenuPageGlTest, AnUncachedSpriteIsDrawn32By32) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Two 16-bit texels make a row of 4 bytes, which fits GL's default unpack alignment without
    // padding.
    const uint16_t white[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, white);
    // GL's default minification filter expects mipmaps. This texture has only level 0, so without
    // the change it would be incomplete and would not be sampled.
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    begin2D();
    // The id comes straight from GL, so the texture cache has no size for it and 32 x 32 is used.
    // The sprite covers 100 to 131 in both directions: 131 is lit and 133 is dark. The second one,
    // scaled by 2 and 0.5, covers 200 to 263 by 100 to 115.
    drawScreenSprite(id, 100_fx, 100_fx, kColourOpaqueWhite, false, 1_fx, 1_fx);
    drawScreenSprite(id, 200_fx, 100_fx, kColourOpaqueWhite, false, 2_fx, 0.5_fx);
    end2D();
    EXPECT_TRUE(pixelNear(screenPixel(131, 131), kWhite));
    EXPECT_TRUE(pixelNear(screenPixel(133, 120), kBlack));
    EXPECT_TRUE(pixelNear(screenPixel(100, 133), kBlack));
    EXPECT_TRUE(pixelNear(screenPixel(262, 114), kWhite)) << "scaled to 64 x 16";
    EXPECT_TRUE(pixelNear(screenPixel(262, 118), kBlack));
    // The test generated this id itself, so it also deletes it; the texture cache does not know
    // about it.
    glDeleteTextures(1, &id);
}

TEST_F(MenuPageGlTest, ParticlesAdvanceOncePerFrameEvenWhenTwoPagesDrawTheFrame) {
    solid("data/animations/dust_blast/dust_blast_0001", 255, 255, 255, 8, 8);
    setMenuFrameEffect(gMenuPageCache, 1);
    ASSERT_NE(gMenuPageCache.emitterTex[0], 0u);
    // Brings the first particles to life; setting the effect only prepares the emitter and its
    // texture.
    updateMenuFrameEffect(gMenuPageCache);
    // A reference into the cache, so the later reads of p.y see what each draw changed.
    MenuFrameParticle& p = gMenuPageCache.particles[0][0];
    ASSERT_EQ(p.bAlive, 1);
    const Fixed y0 = p.y;
    gMenuPageCache.frameDelta = 1024;
    // Allows one particle step. The first drawMenuFrame uses it up, which is why a second page
    // drawn in the same frame, as during a slide, leaves the particles where they are.
    gMenuPageCache.bFrameStep = 1;
    begin2D();
    drawMenuFrame(gMenuPageCache);
    const Fixed y1 = p.y;
    drawMenuFrame(gMenuPageCache);
    end2D();
    EXPECT_EQ(y1, y0 + p.vy) << "one step of 1024 ms moves a particle by its speed";
    EXPECT_EQ(p.y, y1) << "the second page of the frame does not move it again";
    // The same effect again keeps the living particles.
    setMenuFrameEffect(gMenuPageCache, 1);
    EXPECT_EQ(gMenuPageCache.particles[0][0].bAlive, 1);
    EXPECT_EQ(gMenuPageCache.particles[0][0].y, y1);
}

TEST_F(MenuPageGlTest, APageSlideDrawsBothPagesForTwentyFramesThenRebuildsTheFrameEffect) {
    recordAllPages();
    Critter avatar{};
    // drawUI draws no page without an avatar, so a local one stands in. The global is set back to
    // null at the end because it points at this local.
    gPlayer = &avatar;
    enter(UIStateGameMenu);
    // The second argument is the slide direction and the third the cursor. The direction keeps the
    // old page on screen next to the new one until the slide is over.
    setUIState(UIStateOptions, 1, 0);
    int twoPageFrames = 0;
    // Runs five frames past the expected end, so that both a slide that is too short and one that
    // never stops change the count of 20.
    for (int frame = 0; frame < 25; ++frame) {
        gPageLog.draws.clear();
        clock.now += 20;
        drawUI();
        if (gPageLog.draws.size() == 2) {
            ++twoPageFrames;
            EXPECT_EQ(gPageLog.draws[0].state, UIStateGameMenu) << "the old page first";
            EXPECT_EQ(gPageLog.draws[1].state, UIStateOptions);
            EXPECT_EQ(gPageLog.draws[1].dt, 0) << "the incoming page's time was used by the old one";
        } else {
            ASSERT_EQ(gPageLog.draws.size(), 1u);
            EXPECT_EQ(gPageLog.draws[0].state, UIStateOptions);
        }
    }
    EXPECT_EQ(twoPageFrames, 20);
    EXPECT_EQ(gPageSlideDirection, 0);
    EXPECT_EQ(gMenuPageCache.effectId, 2) << "effect 1 then 2 at the slide's end";
    // The slide moves text through this offset; a value left over would shift whatever is written
    // afterwards.
    EXPECT_EQ(renderer->offsetX, 0);
    gPlayer = nullptr;
}

TEST_F(MenuPageGlTest, NoPageIsDrawnBeforeTheAvatarExists) {
    recordAllPages();
    gPlayer = nullptr;
    enter(UIStateTitleMenu);
    drawUI();
    EXPECT_TRUE(gPageLog.draws.empty());
}

}  // namespace

namespace {

TEST_F(MenuPageGlTest, TheFirstMenuFrameLongAfterTheClocksStartStillSendsParticlesUp) {
    solid("data/animations/dust_blast/dust_blast_0001", 255, 255, 255, 8, 8);
    setMenuFrameEffect(gMenuPageCache, 1);
    updateMenuFrameEffect(gMenuPageCache);
    MenuFrameParticle& p = gMenuPageCache.particles[0][0];
    const Fixed y0 = p.y;
    // At 1024 ms per step of its speed, this delta is worth nearly 49 steps at once.
    gMenuPageCache.frameDelta = 50000;  // the tick count at the first UI frame
    gMenuPageCache.bFrameStep = 1;
    begin2D();
    drawMenuFrame(gMenuPageCache);
    end2D();
    // Screen y grows downwards, so a smaller y means the particle rose. It may also have died on
    // the way, but it must not end up below its start.
    EXPECT_TRUE(p.y < y0 || p.bAlive == 0) << "moved down to " << fixedToFloat(p.y);
}

}  // namespace
