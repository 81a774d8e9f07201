// The HUD drawn into the game frame from real textures: both bars under the frame's windows, the
// endless-ammo picture, and the boss bar.
#include <gtest/gtest.h>

#include <string>

#include "critters/critter.h"
#include "engine/overlay.h"
#include "engine/texture_cache.h"
#include "tests/support/card_root.h"
#include "tests/support/gl_fixture.h"
#include "tools/writers/dds_writer.h"
#include "ui/hud.h"
#include "ui/screen_services.h"
#include "ui/spell_input.h"

namespace {

const FramePixel kRed{255, 0, 0, 255};
const FramePixel kBlue{0, 0, 255, 255};
const FramePixel kGreen{0, 255, 0, 255};
const FramePixel kYellow{255, 255, 0, 255};
const FramePixel kBlack{0, 0, 0, 255};
const FramePixel kGrey{64, 64, 64, 255};

// The real drawing and textures; the player and the critter list are the test's.
struct SceneServices : UiScreenServices {
    // Null means there is no boss: the critter list then is empty, and otherwise it holds this one
    // critter.
    Critter* avatar = nullptr;
    Critter* boss = nullptr;
    Critter* player() override { return avatar; }
    Critter* firstLiveCritter() override { return boss; }
    Critter* nextLiveCritter(Critter*) override { return nullptr; }
    // No popup and no notice, so neither can cover the pixels the tests read.
    bool takeSpellPopup(int&) override { return false; }
    bool smsNotice() override { return false; }
};

class HudGlTest : public GlTest {
protected:
    CardRootFixture root;
    SceneServices services;
    CritterDef def;
    Critter player{};

    // The default format has no alpha. A picture with clear parts needs another, as the frame does
    // with Argb4444.
    void writeTexture(const char* name, const RgbaImage& img, DdsFormat format = DdsFormat::Rgb565) {
        root.card().writeBytes(normaliseTextureName(name) + ".dds", writeDds(img, format));
    }
    static RgbaImage solid(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
        RgbaImage img(w, h);
        img.fill(r, g, b);
        return img;
    }

    void SetUp() override {
        // First, because loading textures further down needs the GL context.
        GlTest::SetUp();
        // The frame: green, with clear windows where the two bars show through.
        RgbaImage frame = solid(256, 32, 0, 255, 0);
        frame.fillRect(48, 13, 114, 24, 0, 0, 0, 0);
        frame.fillRect(144, 13, 210, 24, 0, 0, 0, 0);
        writeTexture(kHudFrameTextureName, frame, DdsFormat::Argb4444);
        writeTexture(kHealthBarTextureName, solid(64, 8, 255, 0, 0));
        writeTexture(kManaBarTextureName, solid(64, 8, 0, 0, 255));
        writeTexture(kInfiniteAmmoTextureName, solid(32, 16, 255, 255, 0));
        writeTexture(kBossBarTextureName, solid(64, 8, 255, 0, 0));
        writeTexture(kBossFrameTextureName, solid(128, 4, 64, 64, 64));
        setUiScreenServices(&services);
        // Only after all the files are written, as this is where they are read.
        loadHudTextures();
        // The full values of both bars: 50 hitpoints make half a bar, 64 mana a whole one.
        def.hitpoints = 100;
        def.mana = 64;
        player.def = &def;
        services.avatar = &player;
        gCastRingRadius = Fixed{};
        gCasting = 0;
    }
    void TearDown() override {
        // The services belong to this fixture, so the global pointer has to go before they are
        // destroyed.
        setUiScreenServices(nullptr);
        for (uint32_t* t : {&gHudFrameTexture, &gHealthBarTexture, &gManaBarTexture, &gInfiniteAmmoTexture,
                            &gBossFrameTexture, &gBossBarTexture, &gSmsMarkerTexture}) {
            releaseTexture(t);
        }
        // Empties what the named handles did not release, so no cached texture passes to the next
        // test. The id is copied out first, since releasing may remove the entry it came from.
        while (gTextureCache) {
            uint32_t id = gTextureCache->textureId;
            releaseTexture(&id);
        }
    }
    static FramePixel at(int x, int y) { return readFramePixel(x, 239 - y); }
    void draw() {
        // Mid-grey is in none of the test pictures, so a pixel nothing was drawn on can be told
        // apart.
        clearGameFrame(0.5f, 0.5f, 0.5f);
        begin2D();
        drawHud(0);
        end2D();
    }
};

TEST_F(HudGlTest, BarsShowThroughTheFrame) {
    // Without the frame texture the colour checks below would all fail with no hint of the cause.
    ASSERT_NE(gHudFrameTexture, 0u);
    player.hitpoints = 50_fx;
    player.mana = 64_fx;
    draw();
    EXPECT_TRUE(pixelNear(at(60, 212), kGreen, 8)) << "the frame";
    EXPECT_TRUE(pixelNear(at(90, 226), kBlack, 8)) << "the emptied half of the health bar, on its left";
    EXPECT_TRUE(pixelNear(at(135, 226), kRed, 8)) << "the filled half, toward the centre";
    EXPECT_TRUE(pixelNear(at(200, 226), kBlue, 8)) << "64 mana is a full bar";
    EXPECT_TRUE(pixelNear(at(161, 222), kYellow, 8)) << "the endless weapon's picture";
    // The clear colour 0.5 at 5, 6 and 5 bits: 16 of 31 gives 132 and 32 of 63 gives 130. The
    // tolerance of 8 takes up such rounding.
    EXPECT_TRUE(pixelNear(at(160, 100), FramePixel{132, 130, 132, 255}, 8)) << "nothing above the HUD";
}

TEST_F(HudGlTest, DeadPlayerHasNoBarsAndABossShowsItsBar) {
    CritterDef bossDef;
    bossDef.isboss = 1;
    // 100 of 200 hitpoints, half a bar. Like the health bar it empties from the left: x 140 is
    // black and x 180 red.
    bossDef.hitpoints = 200;
    Critter boss{};
    boss.def = &bossDef;
    boss.hitpoints = 100_fx;
    boss.lifeTimer = kLifeUnlimited;
    services.boss = &boss;
    player.hitpoints = 0_fx;
    player.mana = 30_fx;
    draw();
    // Same pixel as the filled half in the test above, now showing the clear colour through the
    // window.
    EXPECT_TRUE(pixelNear(at(135, 226), FramePixel{132, 130, 132, 255}, 8))
        << "no bar: the window shows what is under the HUD";
    EXPECT_TRUE(pixelNear(at(140, 5), kBlack, 8)) << "the boss bar's empty half";
    EXPECT_TRUE(pixelNear(at(180, 5), kRed, 8)) << "its filled half";
    EXPECT_TRUE(pixelNear(at(150, 1), kGrey, 8)) << "the boss frame over it";
}

}  // namespace
