/*
 * Feeds notices to the device shell and checks the state they leave: button notices become paired
 * key callbacks, activation or repaint ends a stay in the shell, and text messages set a pending
 * flag. The fixture puts in a manual clock and a recording window, so handing over to the shell
 * runs through simulated event passes and takes no real time. Callbacks append to gKeys, which
 * outlives a test like the engine's own globals and is therefore cleared before use.
 */
#include "engine/device_shell.h"

#include "platform/clock.h"
#include "platform/shell_notices.h"
#include "tests/support/recording_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gKeys;

class DeviceShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceShell();
        resetShellNotices();
        setPowerSource([] { return PowerReading{}; });
        setCardProbe([] { return true; });
        installDeviceShell();
        registerPlatformMessages();
        setAppButtonKeys([](int k, int, int) { gKeys.push_back("s " + std::to_string(k)); },
                         [](int k, int, int) { gKeys.push_back("su " + std::to_string(k)); });
        gKeys.clear();
        setClockSource(&clock);
        // The event pass runs the notice pass, and that is what lets handOverToShell find its way
        // back within a single pass in the tests that keep this hook.
        window.duringEvents = [] { runShellNoticePass(); };
        setWindowLayer(&window);
    }
    // The clock and window are members of the fixture, so the engine's pointers to them are
    // dropped before they are destroyed.
    void TearDown() override {
        setWindowLayer(nullptr);
        setClockSource(nullptr);
        resetShellNotices();
        resetDeviceShell();
        gSmsPending = 0;
    }
    ManualClock clock;
    RecordingWindowLayer window;
};

TEST_F(DeviceShellTest, ApplicationButtonNoticesPairOnePressWithOneRelease) {
    struct Notice {
        int button;
        bool released;
    };
    struct Case {
        const char* what;
        std::vector<Notice> notices;
        std::vector<std::string> keys;
        // Mask of buttons still held, bit n for button n. A dropped release of button 1 followed
        // by its press leaves 0b10, while the key code sent is the button plus one.
        int32_t outstanding;
    };
    const std::vector<Case> cases = {
        {"press and release", {{0, false}, {0, true}}, {"s 1", "su 1"}, 0},
        {"the shell repeats the press notice", {{0, false}, {0, false}, {0, false}, {0, true}}, {"s 1", "su 1"}, 0},
        {"the fourth button comes as F4", {{3, false}, {3, true}}, {"s 4", "su 4"}, 0},
        {"a release with no press outstanding is dropped", {{1, true}, {1, false}}, {"s 2"}, 0b10},
        {"overlapping buttons keep their own pairing",
         {{0, false}, {1, false}, {0, true}, {1, true}},
         {"s 1", "s 2", "su 1", "su 2"},
         0},
        {"a button out of range is ignored", {{4, false}, {-1, false}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gKeys.clear();
        // One case ends with a button held, and its bit would swallow the first press of a later
        // case.
        gAppButtonDown = 0;
        for (const Notice& n : c.notices) deliverShellNotice({ShellNotice::AppButton, n.button, n.released});
        EXPECT_EQ(gKeys, c.keys);
        EXPECT_EQ(gAppButtonDown, c.outstanding);
    }
}

TEST_F(DeviceShellTest, ActivationOrRepaintEndsTheStayInTheShell) {
    for (ShellNotice n : {ShellNotice::WindowActivated, ShellNotice::WindowRepainted}) {
        gInShell = 1;
        EXPECT_TRUE(deliverShellNotice({n}));
        EXPECT_EQ(gInShell, 0);
    }
}

TEST_F(DeviceShellTest, HandOverToTheShellReturnsAtOnce) {
    clock.now = 1000;
    handOverToShell(0);
    EXPECT_EQ(gInShell, 0);
    EXPECT_EQ(window.eventPasses, 1);
    EXPECT_EQ(clock.now, 1000u) << "waited for a shell that is not there";
    // The menu's "read the message" hands over the same way.
    handOverToShell(1);
    EXPECT_EQ(window.eventPasses, 2);
}

TEST_F(DeviceShellTest, HandOverWaitsInStepsUntilTheWindowIsBack) {
    // A desktop that takes three passes to give the window back.
    window.duringEvents = [this] {
        // Passes one and two leave gInShell set, so the hand-over has to sleep and try again.
        if (window.eventPasses == 3) deliverShellNotice({ShellNotice::WindowActivated});
    };
    clock.now = 0;
    handOverToShell(0);
    EXPECT_EQ(gInShell, 0);
    EXPECT_EQ(window.eventPasses, 3);
    // The wait falls between passes: three passes have two gaps, and nothing is added once the
    // window is back.
    EXPECT_EQ(clock.now, 2 * kShellWaitStepMs);
}

TEST_F(DeviceShellTest, TwoTextMessagesLeaveOneNotice) {
    deliverShellNotice({ShellNotice::TextMessage});
    deliverShellNotice({ShellNotice::TextMessage});
    EXPECT_EQ(gSmsPending, 1);
}

}  // namespace
