// The start-up and loading screens drawn for real from the sample card's pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <GLES/gl.h>

#include "engine/file_layer.h"
#include "engine/texture_cache.h"
#include "platform/clock.h"
#include "tests/support/gl_fixture.h"
#include "ui/startup_screens.h"
#include "ui/ui_screens.h"
#include "ui/ui_state.h"

namespace {

class StartupScreenGlTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        std::memcpy(mySavedRoot, gDataRoot, sizeof mySavedRoot);
        std::snprintf(gDataRoot, sizeof gDataRoot, "%s/QLVR583716/", ZELQORIN_SAMPLE_CARD);
        setClockSource(&clock);
    }
    void TearDown() override {
        endLoadingScreen();
        delete gMusicPlayer;
        gMusicPlayer = nullptr;
        setClockSource(nullptr);
        closeAllFiles();
        std::memcpy(gDataRoot, mySavedRoot, sizeof mySavedRoot);
    }
    // ZELQORIN_UI_DUMP=DIR keeps the frame as a PPM picture to look at.
    static void dump(const char* name) {
        const char* dir = std::getenv("ZELQORIN_UI_DUMP");
        if (!dir) return;
        const auto rgba = readWholeFrame();
        std::FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6\n320 240\n255\n");
        for (int y = 239; y >= 0; --y)
            for (int x = 0; x < 320; ++x) std::fwrite(&rgba[(static_cast<size_t>(y) * 320 + x) * 4], 1, 3, f);
        std::fclose(f);
    }

    ManualClock clock;
    char mySavedRoot[sizeof gDataRoot] = {};
};

TEST_F(StartupScreenGlTest, HalfWayTheBarFillsTheLeftHalfOfItsTrough) {
    beginLoadingScreen("data/textures/ui/ss_load", "data/Textures/UI/ss_barbg", "data/Textures/UI/ss_bar",
                       0xFF4040FFu);
    drawLoadingProgress(50, false);
    dump("loading_50");
    // The bar's middle row, 16 px into its 32: filled from x 32 to 160, the trough after it.
    const int row = 239 - (208 + 16);
    const FramePixel filled = readFramePixel(100, row);
    const FramePixel empty = readFramePixel(220, row);
    EXPECT_GT(filled.r, 200) << filled.r << " " << filled.g << " " << filled.b;
    EXPECT_GT(filled.r, filled.b + 60);
    EXPECT_LT(empty.r, 60);
    EXPECT_LT(empty.g, 60);
    // The edge of the fill lies at x 160.
    EXPECT_GT(readFramePixel(157, row).r, 200);
    EXPECT_LT(readFramePixel(163, row).r, 60);
    // Above the bar the picture shows: not the cleared black.
    const FramePixel picture = readFramePixel(160, 239 - 40);
    EXPECT_GT(picture.r + picture.g + picture.b, 60);
}

// A load begun while the frame draws a scene that a page hides (an empty scissor): the bar shows.
TEST_F(StartupScreenGlTest, TheBarShowsWhenTheLoadBeginsInAHiddenScene) {
    clearGameFrame(0, 0, 0);
    glScissor(0, 0, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    beginLoadingScreen("data/textures/ui/ss_load", "data/Textures/UI/ss_barbg", "data/Textures/UI/ss_bar",
                       0xFF4040FFu);
    drawLoadingProgress(50, false);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_GT(readFramePixel(100, 239 - (208 + 16)).r, 200) << "the bar's fill";
}

TEST_F(StartupScreenGlTest, WithoutItsPicturesTheScreenIsCleared) {
    // The frame is cleared to the clear colour in use, here the fixture's.
    clearGameFrame(0.2f, 0.4f, 0.6f);
    const FramePixel cleared = readFramePixel(0, 0);
    clearGameFrame(1, 1, 1);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    beginLoadingScreen("data/textures/ui/none_load", "data/Textures/UI/none_barbg", "data/Textures/UI/none_bar",
                       0xFF4040FFu);
    drawLoadingProgress(50, false);
    for (int y : {239 - 224, 239 - 40}) EXPECT_TRUE(pixelNear(readFramePixel(100, y), cleared, 2)) << y;
}

TEST_F(StartupScreenGlTest, LogoScreensFillTheFrameAndLetGoOfTheirPictures) {
    struct Case {
        const char* name;
        void (*show)();
    };
    const Case cases[] = {{"games_logo", showGamesLogo}, {"maker_logo", showMakerLogo}, {"eula", showEulaScreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearGameFrame(0, 0, 0);
        const int32_t texturesBefore = gTextureCount;
        c.show();
        dump(c.name);
        // Corners and middle all show the picture; the picture is released once presented.
        for (auto [x, y] : {std::pair{2, 2}, std::pair{317, 237}, std::pair{160, 120}, std::pair{300, 10}}) {
            const FramePixel p = readFramePixel(x, y);
            EXPECT_GT(p.r + p.g + p.b, 12) << x << "," << y;
        }
        EXPECT_EQ(gTextureCount, texturesBefore);
        EXPECT_EQ(gLogoTexture, 0u);
    }
}

}  // namespace
