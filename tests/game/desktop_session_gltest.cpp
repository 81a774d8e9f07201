// The game on a desktop as a player meets it, in-process through the program's own bindings and
// the real (headless) window: the options page's backlight dims the picture shown, the backlight
// and the master volume are still there at the next run, and a card folder without the game is
// named on standard error and on the screen until the game's data arrives.
#include "engine/card_notice.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "platform/clock.h"
#include "platform/exit_hook.h"
#include "platform/gl_frame.h"
#include "platform/host_keys.h"
#include "platform/window.h"
#include "tests/support/game_session.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/recording_sound_kit.h"
#include "tools/writers/card_writer.h"
#include "ui/device_settings.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPassMs = 20;
constexpr uint32_t kDeviceVolumeStep = 5041;

// A clock that can act while the game sleeps, as the card screens do between their rounds.
struct SleepHookClock : ManualClock {
    std::function<void()> onSleep;
    void sleepMs(uint32_t ms) override {
        ManualClock::sleepMs(ms);
        if (onSleep) onSleep();
    }
};

class DesktopSessionTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        clock.now = 50000;
        setExitThrowsForTests(true);
        setPresentCapture(true);
    }
    void TearDown() override {
        detachGame();
        setExitThrowsForTests(false);
        setPresentCapture(false);
        setShownBacklight(kBacklightLevelMax);
    }
    // A start of the program by a player with a save, on the given sound kit.
    void boot(RecordingSoundKit& kit) {
        attachGameTestDoubles(&clock, &kit, home.root());
        resetAndBindGame();
        createSaveFolder();
        resetSaveFile();
        connectKeysAndStartGame();
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            clock.now += kPassMs;
            mainLoopPass();
        }
    }
    // A press and its release, a pass each, after the lock a loading screen leaves has run out.
    void press(int32_t keycode) {
        passes(8);
        postTestKey(HostKeyEvent::Kind::Down, keycode);
        passes(1);
        postTestKey(HostKeyEvent::Kind::Up, keycode);
        passes(1);
    }
    // How bright the shown picture is against the frame it shows, over the frame's bright pixels.
    static float shownBrightness() {
        const std::vector<uint8_t> frame = readWholeFrame();
        const WindowPicture pic = lastPresentedPicture();
        const FrameBlit b = windowGeometry().lastBlit;
        const int factor = b.width / kFrameWidth;
        long frameSum = 0, shownSum = 0;
        for (int y = 0; y < kFrameHeight; y += 3) {
            for (int x = 0; x < kFrameWidth; x += 3) {
                const uint8_t* f = &frame[(static_cast<size_t>(y) * kFrameWidth + x) * 4];
                if (f[0] + f[1] + f[2] < 150) continue;
                const uint8_t* s = pic.rgba + (static_cast<size_t>(b.y + y * factor) * pic.width + b.x + x * factor) * 4;
                frameSum += f[0] + f[1] + f[2];
                shownSum += s[0] + s[1] + s[2];
            }
        }
        EXPECT_GT(frameSum, 0) << "nothing bright on the screen to compare";
        return frameSum ? static_cast<float>(shownSum) / static_cast<float>(frameSum) : 0.0f;
    }

    SleepHookClock clock;
    TempCard home{false};
    RecordingSoundKit first, second;  // one each run; the fixture's end still reaches the last
};

TEST_F(DesktopSessionTest, TheBacklightDimsThePictureAndItAndTheVolumeAreKeptForTheNextRun) {
    boot(first);
    passes(1);
    ASSERT_EQ(gUIState, UIStateStartScreen);
    EXPECT_EQ(gBacklightLevel, kBacklightLevelMax) << "a first run starts at the brightest backlight";
    press(hostkey::Return);
    ASSERT_EQ(gUIState, UIStateTitleMenu);
    press(hostkey::functionKey(3));
    ASSERT_EQ(gUIState, UIStateOptions);
    passes(1);
    EXPECT_NEAR(shownBrightness(), 1.0f, 0.02f);

    // The backlight row: each step left dims the picture shown, never the frame drawn.
    for (int level = kBacklightLevelMax - 1; level >= 0; --level) {
        SCOPED_TRACE(level);
        press(hostkey::Left);
        ASSERT_EQ(gBacklightLevel, level);
        passes(1);
        EXPECT_NEAR(shownBrightness(), backlightBrightness(level), 0.03f);
    }
    // The volume row, one step down.
    const int volume = gSystemVolume;
    ASSERT_GT(volume, 0);
    press(hostkey::Down);
    press(hostkey::Left);
    ASSERT_EQ(gSystemVolume, volume - 1);
    const uint32_t level = static_cast<uint32_t>(volume - 1) * kDeviceVolumeStep;
    EXPECT_EQ(first.word, level | level << 16);
    detachGame();

    // The next run, with a sound kit that knows nothing of the first: the device's settings are back.
    boot(second);
    passes(1);
    ASSERT_EQ(gUIState, UIStateStartScreen);
    EXPECT_EQ(gBacklightLevel, 0);
    EXPECT_EQ(gSystemVolume, volume - 1);
    EXPECT_EQ(second.word, level | level << 16) << "the mixer runs at the kept volume";
    passes(1);
    EXPECT_NEAR(shownBrightness(), backlightBrightness(0), 0.03f);
}

TEST_F(DesktopSessionTest, ACardWithoutTheGameIsNamedAndShownUntilTheGameArrives) {
    RecordingSoundKit& kit = first;
    TempCard card{false};
    fs::remove_all(card.root() / "QLVR583716");
    attachGameTestDoubles(&clock, &kit, home.root());
    setCardFolder(card.root());

    // While the card screen waits: what it showed, once; then the game's data is copied on.
    int sleeps = 0;
    std::vector<uint8_t> shown;
    int shownWidth = 0;
    clock.onSleep = [&] {
        if (++sleeps == 3) {
            const WindowPicture pic = lastPresentedPicture();
            shown.assign(pic.rgba, pic.rgba + static_cast<size_t>(pic.width) * pic.height * 4);
            shownWidth = pic.width;
            fs::copy(fs::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716", card.root() / "QLVR583716",
                     fs::copy_options::recursive);
        }
    };
    testing::internal::CaptureStderr();
    resetAndBindGame();
    createSaveFolder();
    resetSaveFile();
    connectKeysAndStartGame();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string problem = card.root().string() + ": no game data found: no " + card.root().string() +
                                "/QLVR583716/data/QLVR583716.txt";
    EXPECT_EQ(said.rfind("zelqorin: " + problem, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    passes(1);
    ASSERT_FALSE(shown.empty()) << "no card screen was shown";
    clock.onSleep = nullptr;
    EXPECT_EQ(gUIState, UIStateStartScreen) << "the game goes on once its data is there";
    EXPECT_EQ(cardProblem(), "");

    // The problem in plain text at the top of a black screen: lit pixels only in its lines.
    const int factor = shownWidth / kFrameWidth;
    const auto lit = [&](int frameX, int frameYFromTop) {
        const int y = (kFrameHeight - 1 - frameYFromTop) * factor;
        const uint8_t* p = &shown[(static_cast<size_t>(y) * shownWidth + frameX * factor) * 4];
        return p[0] + p[1] + p[2] > 300;
    };
    // The whole line said, without its prefix and its end.
    const std::string whole = said.substr(10, said.size() - 11);
    const size_t lines = wrapCardProblem(whole, 300).size();
    ASSERT_GE(lines, 2u) << "the card's path is long enough to wrap";
    int litInLines = 0, litBelow = 0;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            if (!lit(x, y)) continue;
            // A line of text is well under 16 pixels high.
            (y < 16 * static_cast<int>(lines) + 8 ? litInLines : litBelow)++;
        }
    }
    EXPECT_GT(litInLines, 100 * static_cast<int>(lines));
    EXPECT_EQ(litBelow, 0);
}

}  // namespace
