// The two card screens drawn by the game's own painter from the sample card's pictures, as the
// game binds them at start-up, read back from the frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/card_screens.h"
#include "game/main_loop.h"
#include "platform/clock.h"
#include "tests/support/game_session.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/recording_sound_kit.h"
#include "tools/writers/card_writer.h"

namespace {

struct Spot {
    const char* what;
    int x, y;
    FramePixel colour;
};

class CardScreensGlTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        clock.now = 50000;
        attachGameTestDoubles(&clock, &kit, home.root());
        resetAndBindGame();
        resetCardScreensForTests();
        connectKeysAndStartGame();
        // The first pass finds the card and holds the card screens' pictures.
        clock.now += 20;
        mainLoopPass();
    }
    void TearDown() override {
        resetCardScreensForTests();
        detachGame();
    }
    // A pixel of the last frame in screen coordinates, y down.
    FramePixel at(int x, int y) const {
        const uint8_t* p = &frame[(static_cast<size_t>(239 - y) * 320 + x) * 4];
        return {p[0], p[1], p[2], 255};
    }

    void expectSpots(const std::vector<Spot>& spots) const;

    ManualClock clock;
    RecordingSoundKit kit;
    TempCard home{false};
    std::vector<uint8_t> frame;
};

const FramePixel kBackdrop{16, 24, 64, 255};
const FramePixel kFrameEdge{200, 200, 220, 255};
const FramePixel kDeviceScreen{60, 160, 80, 255};
const FramePixel kCardBody{150, 150, 160, 255};

void CardScreensGlTest::expectSpots(const std::vector<Spot>& spots) const {
    for (const Spot& s : spots) EXPECT_TRUE(pixelNear(at(s.x, s.y), s.colour, 12)) << s.what;
}

TEST_F(CardScreensGlTest, BothScreensShowTheirPictures) {
    const std::vector<Spot> backdrop = {
        {"left backdrop", 40, 110, kBackdrop},        {"left frame edge", 2, 110, kFrameEdge},
        {"right backdrop", 290, 110, kBackdrop},      {"right frame edge", 318, 110, kFrameEdge},
        {"the device's screen", 160, 50, kDeviceScreen},
        // The card has risen one pixel: it spans rows 127 to 158.
        {"the card", 193, 143, kCardBody},
    };
    drawCardWaitScreen();
    frame = readWholeFrame();
    expectSpots(backdrop);

    resetCardScreensForTests();
    gCardChoice = 1;
    drawCardChoiceScreen();
    frame = readWholeFrame();
    expectSpots(backdrop);
    // The chosen button (left, "keep waiting") in b1's green, the other in b2's red; away from the
    // labels centred on them.
    EXPECT_TRUE(pixelNear(at(100, 188), FramePixel{40, 160, 60, 255}, 12));
    EXPECT_TRUE(pixelNear(at(220, 188), FramePixel{180, 50, 40, 255}, 12));
}

}  // namespace
