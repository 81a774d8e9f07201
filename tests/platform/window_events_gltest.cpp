#include "platform/exit_hook.h"
#include "platform/host_keys.h"
#include "platform/window.h"
#include "tests/support/gl_fixture.h"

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
