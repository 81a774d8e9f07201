#include "platform/exit_hook.h"
#include "platform/gl_frame.h"
#include "platform/host_keys.h"
#include "platform/window.h"
#include "tests/support/gl_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
void onKey(unsigned char k, int, int) { gCalls.push_back("k " + std::to_string(k)); }
void onKeyUp(unsigned char k, int, int) { gCalls.push_back("ku " + std::to_string(k)); }
void onSpecial(int k, int, int) { gCalls.push_back("s " + std::to_string(k)); }
void onSpecialUp(int k, int, int) { gCalls.push_back("su " + std::to_string(k)); }

class WindowEventsTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        gCalls.clear();
        WindowLayer& w = windowLayer();
        w.setKeyboardFunc(onKey);
        w.setKeyboardUpFunc(onKeyUp);
        w.setSpecialFunc(onSpecial);
        w.setSpecialUpFunc(onSpecialUp);
        w.processEvents();  // whatever the desktop queued before the test
    }
    void TearDown() override {
        setHostKeyTranslator(nullptr);
        setExitThrowsForTests(false);
    }
    static HostKeyEvent key(HostKeyEvent::Kind kind, int keycode, bool repeat = false) {
        HostKeyEvent e;
        e.kind = kind;
        e.keycode = keycode;
        e.repeat = repeat;
        return e;
    }
};

TEST_F(WindowEventsTest, KeysReachTheTranslatorWithRepeatsStillDelivered) {
    windowLayer().ignoreKeyRepeat(1);
    std::vector<HostKeyEvent> seen;
    setHostKeyTranslator([&](const HostKeyEvent& e, const KeyCallbacks& cb) {
        seen.push_back(e);
        if (e.kind == HostKeyEvent::Kind::Down) cb.special(7, 0, 0);
    });
    postHostKey(key(HostKeyEvent::Kind::Down, 'x'));
    postHostKey(key(HostKeyEvent::Kind::Down, 'x', true));
    postHostKey(key(HostKeyEvent::Kind::Up, 'x'));
    windowLayer().processEvents();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, HostKeyEvent::Kind::Down);
    EXPECT_FALSE(seen[0].repeat);
    EXPECT_EQ(seen[1].kind, HostKeyEvent::Kind::Down);
    EXPECT_TRUE(seen[1].repeat);
    EXPECT_EQ(seen[2].kind, HostKeyEvent::Kind::Up);
    for (const HostKeyEvent& e : seen) EXPECT_EQ(e.keycode, 'x');
    EXPECT_EQ(gCalls, (std::vector<std::string>{"s 7", "s 7"}));
}

TEST_F(WindowEventsTest, LettersReachTheKeyboardCallbacksAsTypedAndReleaseAsUpperCase) {
    postHostKey(key(HostKeyEvent::Kind::Down, 'a'));
    postHostKey(key(HostKeyEvent::Kind::Down, 'a', true));
    postHostKey(key(HostKeyEvent::Kind::Up, 'a'));
    windowLayer().processEvents();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"k 97", "k 97", "ku 65"}));
}

TEST_F(WindowEventsTest, ClosingTheWindowEndsWithStatusZeroAfterEarlierEvents) {
    setExitThrowsForTests(true);
    postHostKey(key(HostKeyEvent::Kind::Down, 'q'));
    postWindowClose();
    try {
        windowLayer().processEvents();
        FAIL() << "the close request did not end the program";
    } catch (const ExitRequested& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(gCalls, (std::vector<std::string>{"k 113"}));
}

TEST_F(WindowEventsTest, EventPassReturnsAtOnceWhenNothingIsPending) {
    windowLayer().processEvents();
    windowLayer().processEvents();
    EXPECT_TRUE(gCalls.empty());
}

}  // namespace

namespace {

// The presses belong to the card screen; the releases still reach the game, so that a key held
// when the card went and let go during the wait is not held for ever.
TEST_F(WindowEventsTest, CardScreenDrainTakesThePressesAwayFromTheGameButNotTheReleases) {
    postHostKey(key(HostKeyEvent::Kind::Down, hostkey::Left));
    postHostKey(key(HostKeyEvent::Kind::Up, hostkey::Left));
    postHostKey(key(HostKeyEvent::Kind::Down, hostkey::Return));
    postHostKey(key(HostKeyEvent::Kind::Down, hostkey::LeftCtrl));
    postHostKey(key(HostKeyEvent::Kind::Down, 'q'));  // means nothing on a card screen
    postHostKey(key(HostKeyEvent::Kind::Up, hostkey::Right));
    postHostKey(key(HostKeyEvent::Kind::Up, 'w'));
    EXPECT_EQ(windowLayer().drainDeviceKeyDowns(), (std::vector<int>{37, 13, 17}));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"su 100", "su 102", "ku 87"}));
    gCalls.clear();
    windowLayer().processEvents();
    EXPECT_TRUE(gCalls.empty());
}

// A pad follows the card screen's pass too: a button held before it is let go in the game, a
// press during it only moves the card screen, and its later release is the game's again.
TEST_F(WindowEventsTest, CardScreenDrainLetsGoOfPadButtonsButTakesTheirPresses) {
    constexpr int kPad = 9;  // an instance id no real controller of the test machine has
    postPadButton(kPad, static_cast<int>(PadButton::X), true);
    postPadAxis(kPad, static_cast<int>(PadAxis::LeftX), -30000);
    windowLayer().processEvents();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"s 16", "s 100"}));
    gCalls.clear();

    postPadButton(kPad, static_cast<int>(PadButton::X), false);
    postPadAxis(kPad, static_cast<int>(PadAxis::LeftX), 0);
    postPadButton(kPad, static_cast<int>(PadButton::DpadRight), true);
    postPadButton(kPad, static_cast<int>(PadButton::A), true);
    EXPECT_EQ(windowLayer().drainDeviceKeyDowns(), (std::vector<int>{39, 13}));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"su 16", "su 100"}));
    gCalls.clear();

    postPadButton(kPad, static_cast<int>(PadButton::DpadRight), false);
    postPadButton(kPad, static_cast<int>(PadButton::A), false);
    windowLayer().processEvents();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"su 102", "su 13"}));
}

}  // namespace

namespace {

// The picture as presented, one pixel; (x, y) from the bottom-left as GL counts.
FramePixel shownPixel(const WindowPicture& pic, int x, int y) {
    const uint8_t* p = pic.rgba + (static_cast<size_t>(y) * pic.width + x) * 4;
    return {p[0], p[1], p[2], 255};
}

class WindowShapeTest : public WindowEventsTest {
protected:
    void SetUp() override {
        WindowEventsTest::SetUp();
        const WindowGeometry g = windowGeometry();
        myWidth = g.windowWidth;
        myHeight = g.windowHeight;
        setPresentCapture(true);
    }
    void TearDown() override {
        if (windowGeometry().fullscreen) toggleFullscreen();
        resizeWindow(myWidth, myHeight);
        windowLayer().processEvents();
        setPresentCapture(false);
        setShownBacklight(3);
        WindowEventsTest::TearDown();
    }
    // Presents a frame of one colour and hands back the picture shown.
    static WindowPicture present(float r, float g, float b) {
        bindGameFrame();
        clearGameFrame(r, g, b);
        windowLayer().swapBuffers();
        bindGameFrame();
        return lastPresentedPicture();
    }
    static HostKeyEvent altEnter(HostKeyEvent::Kind kind, uint16_t modifiers = hostkey::ModLeftAlt) {
        HostKeyEvent e = key(kind, hostkey::Return);
        e.modifiers = modifiers;
        return e;
    }
    // The frame fills exactly the blit rectangle, and the rest of the drawable is black. The
    // headless driver keeps the surface the window was made with (the test window's 640 x 480)
    // whatever size the window takes later, so only pixels inside that surface can be read.
    static void expectFrameOnlyInBlit(const WindowPicture& pic, const FrameBlit& b) {
        const int surfaceWidth = kFrameWidth * windowScale(), surfaceHeight = kFrameHeight * windowScale();
        const auto readable = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < std::min(surfaceWidth, pic.width) && y < std::min(surfaceHeight, pic.height);
        };
        const FramePixel red{255, 0, 0, 255}, black{0, 0, 0, 255};
        const int right = b.x + b.width - 1, top = b.y + b.height - 1;
        ASSERT_TRUE(readable(b.x, b.y));
        EXPECT_TRUE(pixelNear(shownPixel(pic, b.x, b.y), red));
        if (b.x > 0) {
            EXPECT_TRUE(pixelNear(shownPixel(pic, b.x - 1, b.y), black));
        }
        if (b.y > 0) {
            EXPECT_TRUE(pixelNear(shownPixel(pic, b.x, b.y - 1), black));
        }
        if (readable(right, top)) {
            EXPECT_TRUE(pixelNear(shownPixel(pic, right, top), red));
        }
        if (readable(right + 1, top + 1)) {
            EXPECT_TRUE(pixelNear(shownPixel(pic, right + 1, top), black));
            EXPECT_TRUE(pixelNear(shownPixel(pic, right, top + 1), black));
        }
    }
    int myWidth = 0, myHeight = 0;
};

TEST(WindowLayout, TheFrameKeepsItsShapeAtWholeFactorsCentred) {
    struct Case {
        int w, h;
        FrameBlit blit;
    };
    const std::vector<Case> cases = {
        {640, 480, {0, 0, 640, 480}},
        {1000, 700, {180, 110, 640, 480}},    // the height decides: 700 / 240 is 2
        {1920, 1080, {320, 60, 1280, 960}},   // 4, with black on all four sides
        {1024, 768, {32, 24, 960, 720}},
        {3840, 2160, {480, 0, 2880, 2160}},   // 2160 / 240 = 9 though 3840 / 320 = 12
        {319, 239, {0, 0, 320, 240}},         // below one frame: factor 1, never 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const FrameBlit got = frameBlitFor(c.w, c.h);
        EXPECT_EQ(got.x, c.blit.x);
        EXPECT_EQ(got.y, c.blit.y);
        EXPECT_EQ(got.width, c.blit.width);
        EXPECT_EQ(got.height, c.blit.height);
    }
}

TEST(WindowLayout, TheFirstWindowFitsTheDesktop) {
    struct Case {
        int asked, usableW, usableH, scale;
        bool cut;
    };
    const std::vector<Case> cases = {
        {0, 1920, 1040, 3, false},  // fits 4, but three is the most by default
        {0, 1280, 720, 3, false},   // exactly 960 x 720
        {0, 1024, 700, 2, false},   // a small laptop's usable area
        {0, 640, 400, 1, false},    // smaller than twice the frame: one
        {0, 0, 0, 3, false},        // the desktop does not say: the usual three
        {5, 1920, 1200, 5, false},  // asked for and fits
        {6, 1920, 1040, 4, true},   // asked for more than fits: cut, and said so
        {16, 1024, 768, 3, true},
        {2, 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " on " + std::to_string(c.usableW) + "x" + std::to_string(c.usableH));
        bool cut = !c.cut;
        EXPECT_EQ(startingWindowScale(c.asked, c.usableW, c.usableH, cut), c.scale);
        EXPECT_EQ(cut, c.cut);
    }
}

TEST_F(WindowShapeTest, AResizedWindowShowsTheFrameAtAWholeFactorCentredOnBlack) {
    struct Case {
        int w, h;
        FrameBlit blit;
    };
    // Larger than the frame's double, and smaller; never below one frame.
    const std::vector<Case> cases = {
        {1000, 700, {180, 110, 640, 480}},
        {400, 300, {40, 30, 320, 240}},
        {200, 100, {0, 0, 320, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        resizeWindow(c.w, c.h);
        windowLayer().processEvents();
        const WindowPicture pic = present(1, 0, 0);
        const WindowGeometry g = windowGeometry();
        EXPECT_EQ(g.windowWidth, std::max(c.w, kFrameWidth));
        EXPECT_EQ(g.windowHeight, std::max(c.h, kFrameHeight));
        EXPECT_EQ(g.drawableWidth, pic.width);
        EXPECT_EQ(g.drawableHeight, pic.height);
        EXPECT_EQ(g.lastBlit, c.blit);
        expectFrameOnlyInBlit(pic, g.lastBlit);
    }
}

TEST_F(WindowShapeTest, AltEnterTogglesFullscreenAndNeverReachesTheGame) {
    const WindowGeometry before = windowGeometry();
    ASSERT_FALSE(before.fullscreen);
    postHostKey(altEnter(HostKeyEvent::Kind::Down));
    HostKeyEvent repeat = altEnter(HostKeyEvent::Kind::Down);
    repeat.repeat = true;
    postHostKey(repeat);  // held: the repeat toggles nothing
    repeat.modifiers = 0;
    postHostKey(repeat);  // and with Alt let go it is still the window's, as its release is
    // Alt let go first: the Enter's release is still the window's.
    postHostKey(altEnter(HostKeyEvent::Kind::Up, 0));
    windowLayer().processEvents();
    const WindowGeometry full = windowGeometry();
    EXPECT_TRUE(full.fullscreen);
    EXPECT_GT(full.drawableWidth, before.drawableWidth);
    const WindowPicture pic = present(1, 0, 0);
    const WindowGeometry shown = windowGeometry();
    EXPECT_EQ(shown.lastBlit, frameBlitFor(full.drawableWidth, full.drawableHeight));
    EXPECT_EQ(shown.lastBlit.width % kFrameWidth, 0);
    expectFrameOnlyInBlit(pic, shown.lastBlit);

    postHostKey(altEnter(HostKeyEvent::Kind::Down, hostkey::ModRightAlt));
    postHostKey(altEnter(HostKeyEvent::Kind::Up, hostkey::ModRightAlt));
    windowLayer().processEvents();
    const WindowGeometry back = windowGeometry();
    EXPECT_FALSE(back.fullscreen);
    EXPECT_EQ(back.windowWidth, before.windowWidth);
    EXPECT_EQ(back.windowHeight, before.windowHeight);
    EXPECT_TRUE(gCalls.empty()) << "the game saw " << gCalls.size() << " calls, first " << gCalls.front();

    // Enter without Alt is the game's play button again.
    postHostKey(key(HostKeyEvent::Kind::Down, hostkey::Return));
    windowLayer().processEvents();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"k 10", "k 13"}));
}

// An Enter held for the game before Alt goes down stays the game's: its repeats (which come with
// Alt held) and its release reach the game as the plain key, which otherwise would shoot on after
// the key was let go.
TEST_F(WindowShapeTest, AnEnterHeldBeforeAltStaysTheGamesToItsRelease) {
    struct Case {
        int32_t keycode;
        uint16_t alt;
        bool repeats;
    };
    const std::vector<std::string> pressed = {"k 10", "k 13"};
    const std::vector<Case> cases = {
        {hostkey::Return, hostkey::ModLeftAlt, false},
        {hostkey::Return, hostkey::ModLeftAlt, true},
        {hostkey::KeypadEnter, hostkey::ModRightAlt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keycode) + (c.repeats ? ", repeating" : ""));
        gCalls.clear();
        postHostKey(key(HostKeyEvent::Kind::Down, c.keycode));
        std::vector<std::string> expected = pressed;
        if (c.repeats) {
            HostKeyEvent repeat = key(HostKeyEvent::Kind::Down, c.keycode, true);
            repeat.modifiers = c.alt;
            postHostKey(repeat);
            expected.insert(expected.end(), pressed.begin(), pressed.end());
        }
        HostKeyEvent up = key(HostKeyEvent::Kind::Up, c.keycode);
        up.modifiers = c.alt;
        postHostKey(up);
        expected.push_back("su 13");
        windowLayer().processEvents();
        EXPECT_EQ(gCalls, expected);
        EXPECT_FALSE(windowGeometry().fullscreen);

        // Alt+Enter pressed afresh is still the window's.
        HostKeyEvent toggle = key(HostKeyEvent::Kind::Down, c.keycode);
        toggle.modifiers = c.alt;
        postHostKey(toggle);
        postHostKey(up);
        windowLayer().processEvents();
        EXPECT_TRUE(windowGeometry().fullscreen);
        EXPECT_EQ(gCalls, expected);
        toggleFullscreen();
    }
}

TEST_F(WindowShapeTest, TheBacklightDimsTheShownPictureAndNotTheFrame) {
    for (int level = 3; level >= 0; --level) {
        SCOPED_TRACE(level);
        setShownBacklight(level);
        const WindowPicture pic = present(1, 1, 1);
        const FrameBlit b = windowGeometry().lastBlit;
        const int want = static_cast<int>(255 * backlightBrightness(level) + 0.5f);
        const FramePixel shown = shownPixel(pic, b.x + b.width / 2, b.y + b.height / 2);
        EXPECT_TRUE(pixelNear(shown, {want, want, want, 255}, 2)) << shown.r;
        EXPECT_TRUE(pixelNear(readFramePixel(160, 120), {255, 255, 255, 255})) << "the frame itself is as drawn";
    }
    EXPECT_EQ(backlightBrightness(3), 1.0f);
    EXPECT_LT(backlightBrightness(0), backlightBrightness(1));
    EXPECT_GT(backlightBrightness(0), 0.0f) << "the dimmest backlight still shows the picture";
}

}  // namespace
