// The game's input through the real SDL event pass: host keys, controller events and the desktop's
// window events arrive as the device's keys and notices.
#include "engine/device_shell.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "platform/host_keys.h"
#include "platform/shell_notices.h"
#include "platform/window.h"
#include "tests/support/gl_fixture.h"

#include <vector>

namespace {

// These outlive a single test, so SetUp empties them once its own event pass is over.
std::vector<int> gDowns;
std::vector<int> gUps;
bool recordDown(LogicalButton b) {
    gDowns.push_back(b);
    return true;
}
bool recordUp(LogicalButton b) {
    gUps.push_back(b);
    return true;
}

class DeviceKeysTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        resetGameGlobals();
        resetInputState();
        resetShellNotices();
        resetDeviceShell();
        // Fixed answers take the place of the machine's real power state and card, so neither can
        // disturb a test with notices of its own.
        setPowerSource([] { return PowerReading{}; });
        setCardProbe([] { return true; });
        installDeviceShell();
        setAppButtonKeys(specialCallback, specialUpCallback);
        WindowLayer& w = windowLayer();
        w.setKeyboardFunc(keyboardCallback);
        w.setKeyboardUpFunc(keyboardUpCallback);
        w.setSpecialFunc(specialCallback);
        w.setSpecialUpFunc(specialUpCallback);
        w.processEvents();  // whatever the desktop queued before the test
        inputUiHooks() = {recordDown, recordUp};
        // Cleared last, so that anything recorded during the setup steps is not counted as input
        // of the test.
        gDowns.clear();
        gUps.clear();
    }
    void TearDown() override {
        // The window layer lives on after the test, so the callbacks are taken out before the
        // state behind them is reset.
        WindowLayer& w = windowLayer();
        w.setKeyboardFunc(nullptr);
        w.setKeyboardUpFunc(nullptr);
        w.setSpecialFunc(nullptr);
        w.setSpecialUpFunc(nullptr);
        resetInputUiHooks();
        resetDeviceShell();
        resetShellNotices();
        resetInputState();
    }
    // Posting only queues the event. The game sees nothing until processEvents runs, so a test can
    // line up several keys for one pass.
    static void postKey(HostKeyEvent::Kind kind, int32_t keycode, bool repeat = false) {
        HostKeyEvent e;
        e.kind = kind;
        e.keycode = keycode;
        e.repeat = repeat;
        postHostKey(e);
    }
};

TEST_F(DeviceKeysTest, HostKeysDriveTheGameWithRepeatsAsPresses) {
    using Kind = HostKeyEvent::Kind;
    postKey(Kind::Down, hostkey::Return);
    postKey(Kind::Down, 'a');
    postKey(Kind::Down, 'a', true);
    windowLayer().processEvents();
    EXPECT_EQ(gShootDown, 1);
    EXPECT_EQ(gMoveAxes.x, -1.0_fx);
    // Return counts as two buttons on the way down, ButtonPlayAlt and then ButtonPlay, but only
    // ButtonPlay comes back on release. The repeat of 'a' adds a second ButtonLeft.
    EXPECT_EQ(gDowns, (std::vector<int>{ButtonPlayAlt, ButtonPlay, ButtonLeft, ButtonLeft}));

    postKey(Kind::Up, hostkey::Return);
    postKey(Kind::Up, 'a');
    postKey(Kind::Down, hostkey::functionKey(4));
    windowLayer().processEvents();
    EXPECT_EQ(gShootDown, 0);
    EXPECT_EQ(gMoveAxes.x, 0.0_fx);
    EXPECT_EQ(gUps, (std::vector<int>{ButtonPlay, ButtonLeft}));
    EXPECT_EQ(gDowns.back(), ButtonNone) << "F4 is no button";
}

TEST_F(DeviceKeysTest, AControllerDrivesTheSameKeys) {
    constexpr int kPad = 7;  // an instance id no real controller of the test machine has
    postPadButton(kPad, static_cast<int>(PadButton::X), true);
    // SDL axes reach -32768, so -30000 is not quite full travel, yet the axis below reads exactly
    // -1: the stick acts like a pressed key and not in proportion.
    postPadAxis(kPad, static_cast<int>(PadAxis::LeftY), -30000);
    windowLayer().processEvents();
    EXPECT_EQ(gShootLeft, 1);
    EXPECT_EQ(gMoveAxes.y, -1.0_fx);

    postPadButton(kPad, static_cast<int>(PadButton::X), false);
    postPadAxis(kPad, static_cast<int>(PadAxis::LeftY), 0);
    windowLayer().processEvents();
    EXPECT_EQ(gShootLeft, 0);
    EXPECT_EQ(gMoveAxes.y, 0.0_fx);

    // Start is the first application button, paired through the shell's hot-key path.
    gDowns.clear();
    gUps.clear();
    postPadButton(kPad, static_cast<int>(PadButton::Start), true);
    // Start is held across a pass of its own, so the pressed state can be seen before the release.
    // Back goes down and up within one pass and must still arrive as a full pair.
    windowLayer().processEvents();
    EXPECT_EQ(gAppButtonDown, 1);
    postPadButton(kPad, static_cast<int>(PadButton::Start), false);
    postPadButton(kPad, static_cast<int>(PadButton::Back), true);
    postPadButton(kPad, static_cast<int>(PadButton::Back), false);
    windowLayer().processEvents();
    EXPECT_EQ(gDowns, (std::vector<int>{ButtonMenu, ButtonVolume}));
    EXPECT_EQ(gUps, (std::vector<int>{ButtonMenu, ButtonVolume}));
    EXPECT_EQ(gAppButtonDown, 0);
}

TEST_F(DeviceKeysTest, TheHandOverToTheShellReturnsThroughTheRealEventPass) {
    // The hand-over has already come back when the call returns, with gInShell at 0.
    handOverToShell(0);
    EXPECT_EQ(gInShell, 0);

    // Set by hand to stand for a game still in the shell, so that the focus event below is the
    // only thing that can clear it.
    gInShell = 1;
    postWindowFocusGained();
    windowLayer().processEvents();
    EXPECT_EQ(gInShell, 0);
}

}  // namespace
