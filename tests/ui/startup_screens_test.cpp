/*
 * Checks the bookkeeping of the loading screen without looking at pixels: a recording window layer
 * counts the presented frames, and a clock the test moves shows how long the end waits. A test
 * goes from begin() through drawLoadingProgress() to endLoadingScreen(), then looks at the globals
 * these share with the rest of the UI: the progress flag, the music player and the input lock. The
 * begin has to come first, since it drops the old player and the end makes a new one if none is
 * there.
 */
#include "ui/startup_screens.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/card_root.h"
#include "tests/support/recording_window.h"
#include "tests/ui/ui_state_fixture.h"

namespace {

// A music player whose deletion is seen.
struct DroppedMusicPlayer : RecordingMusicPlayer {
    explicit DroppedMusicPlayer(bool& deleted) : myDeleted(deleted) {}
    ~DroppedMusicPlayer() override { myDeleted = true; }
    bool& myDeleted;
};

// Loading screens on a card without their pictures: each step presents a cleared frame.
class LoadingScreenTest : public UiStateTest {
protected:
    void SetUp() override {
        UiStateTest::SetUp();
        setWindowLayer(&window);
    }
    void TearDown() override {
        // The end of a loading screen can leave a player that nothing else here frees, so it is
        // deleted before the global is cleared.
        delete gMusicPlayer;
        gMusicPlayer = nullptr;
        setWindowLayer(nullptr);
        UiStateTest::TearDown();
    }
    void begin() {
        beginLoadingScreen("data/textures/ui/ss_load", "data/Textures/UI/ss_barbg", "data/Textures/UI/ss_bar",
                           0xFF4040FFu);
    }

    CardRootFixture card;
    RecordingWindowLayer window;
};

TEST_F(LoadingScreenTest, EachPercentageIsDrawnOnceAndTheLastStepsBelongToTheEnd) {
    begin();
    EXPECT_EQ(gLoadingInProgress, 1);
    struct Step {
        int percent;
        bool force;
        int presents;  // after the step
    };
    // A repeated 50 and the unforced 92 and 95 present nothing. Going back to 40 does, and the end
    // then carries on from that 40.
    const std::vector<Step> steps = {
        {0, false, 1}, {50, false, 2}, {50, false, 2}, {92, false, 2}, {95, false, 2}, {40, false, 3},
    };
    for (const Step& s : steps) {
        drawLoadingProgress(s.percent, s.force);
        EXPECT_EQ(window.swaps, s.presents) << s.percent;
    }
    const uint32_t before = clock.now;
    endLoadingScreen();
    // 45, 50, ... 95, then 100.
    EXPECT_EQ(window.swaps, 3 + 11 + 1);
    // 55 ms for the eleven steps and 52 ms around the final 100: 107 ms in total.
    EXPECT_EQ(clock.now - before, 11u * 5u + 1u + 50u + 1u);
    EXPECT_EQ(gLoadingInProgress, 0);
    EXPECT_EQ(lastLoadingPercent(), -1);
}

TEST_F(LoadingScreenTest, ForcedStepsPastNinetyAreDrawn) {
    begin();
    drawLoadingProgress(95, true);
    drawLoadingProgress(100, true);
    EXPECT_EQ(window.swaps, 2);
    EXPECT_EQ(lastLoadingPercent(), 100);
    endLoadingScreen();  // already past 95: only the 100 again, which is already drawn
    EXPECT_EQ(window.swaps, 2);
}

TEST_F(LoadingScreenTest, TheMusicPlayerIsDroppedForTheLoadAndANewOneComesAfter) {
    bool deleted = false;
    // On the heap, because begin() deletes it.
    auto* old = new DroppedMusicPlayer(deleted);
    gMusicPlayer = old;
    gLevelMusicStarted = 1;
    begin();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(gMusicPlayer, nullptr);
    EXPECT_EQ(gLevelMusicStarted, 0);
    drawLoadingProgress(10, false);
    endLoadingScreen();
    ASSERT_NE(gMusicPlayer, nullptr);
    // A player made while the screen is up is kept.
    begin();
    EXPECT_EQ(gMusicPlayer, nullptr);
    MusicPlayer* fresh = createMusicPlayer();
    gMusicPlayer = fresh;
    endLoadingScreen();
    EXPECT_EQ(gMusicPlayer, fresh);
}

TEST_F(LoadingScreenTest, PressesRightAfterALoadingScreenAreSwallowed) {
    recordAllPages();
    enter(UIStateTitleMenu);
    begin();
    endLoadingScreen();
    const uint32_t end = clock.now;
    EXPECT_EQ(gInputLockUntil, end + kInputLockAfterLoadMs);
    // Swallowed, this press moves the lock on to end + 199; the next one comes at end + 299.
    clock.now = end + 99;
    handleUIButtonDown(ButtonDown);
    EXPECT_TRUE(gPageLog.keys.empty());
    clock.now += 200;
    handleUIButtonDown(ButtonDown);
    EXPECT_EQ(gPageLog.keys.size(), 1u);
}

}  // namespace
