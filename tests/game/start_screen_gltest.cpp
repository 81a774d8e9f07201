// The start screen's logo over the world: the scene under it is worked and drawn as ever, but not
// filled, and the picture is the one a filled scene gives.
#include <gtest/gtest.h>

#include <vector>

#include "game/frame_services.h"
#include "game/main_loop.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/play_session_test.h"
#include "ui/ui_state.h"
#include "world/world.h"

namespace {

// The game's own bindings, but for whether the page may hide the scene, a note of each switch of
// the fill, and the frame as the scene left it, just before the page is drawn over it.
struct FillWatch : GameFrameServices {
    bool mayHide = true;
    int worldSteps = 0;
    std::vector<bool> fills;
    std::vector<uint8_t> underPage;
    bool uiCoversFrame() override { return mayHide && GameFrameServices::uiCoversFrame(); }
    void drawUI() override {
        underPage = readWholeFrame();
        GameFrameServices::drawUI();
    }
    void setSceneFilled(bool on) override {
        fills.push_back(on);
        GameFrameServices::setSceneFilled(on);
    }
    bool drawWorldStep(World* world, const Vec3& centre, bool rebuild, bool start) override {
        ++worldSteps;
        return GameFrameServices::drawWorldStep(world, centre, rebuild, start);
    }
};

// Every pixel of an RGBA frame the same: the clear colour alone.
bool isOnePlainColour(const std::vector<uint8_t>& rgba) {
    for (size_t i = 4; i < rgba.size(); ++i)
        if (rgba[i] != rgba[i % 4]) return false;
    return true;
}

class StartScreenTest : public PlaySessionTest {
protected:
    void TearDown() override {
        setFrameServices(nullptr);
        PlaySessionTest::TearDown();
    }
    // One more pass at the moment of the last: the page's pulse and the critters stand as they were.
    std::vector<uint8_t> frameAtTheSameMoment() {
        mainLoopPass();
        return readWholeFrame();
    }
    FillWatch watch;
};

TEST_F(StartScreenTest, TheWorldUnderTheLogoIsDrawnWithoutFillAndThePictureStaysTheSame) {
    setFrameServices(&watch);
    passes(1);
    ASSERT_EQ(gUIState, UIStateStartScreen);
    passes(10);  // the logo is loaded on the page's first frame
    ASSERT_NE(gWorld, nullptr);

    watch.mayHide = false;
    watch.fills.clear();
    const std::vector<uint8_t> filled = frameAtTheSameMoment();
    EXPECT_TRUE(watch.fills.empty());
    EXPECT_FALSE(isOnePlainColour(watch.underPage)) << "the world is drawn under the logo";

    watch.mayHide = true;
    watch.worldSteps = 0;
    const std::vector<uint8_t> hidden = frameAtTheSameMoment();
    EXPECT_EQ(watch.fills, (std::vector<bool>{false, true}));
    EXPECT_GT(watch.worldSteps, 0) << "the world is still drawn, only not filled";
    EXPECT_TRUE(isOnePlainColour(watch.underPage)) << "nothing of the scene reached the frame";
    EXPECT_TRUE(hidden == filled) << "the logo hides the scene: the picture is the same";

    // In play nothing hides the world: it is drawn and filled.
    startNewGame();
    ASSERT_EQ(gUIState, UIStatePlay);
    watch.fills.clear();
    watch.worldSteps = 0;
    passes(3);
    EXPECT_TRUE(watch.fills.empty());
    EXPECT_GT(watch.worldSteps, 0);
}

}  // namespace
