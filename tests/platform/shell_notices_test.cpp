/*
 * Checks the notices a device shell would send: low and critical battery, text message and card
 * removal. runShellNoticePass polls the battery and the card at their own periods and offers
 * notices to a sink or, once the device shell is installed, to the game's window procedure, which
 * sets pending flags for the main loop. The tests drive time with a manual clock and replace the
 * battery, card and window, so no pass depends on the real machine. Sources, flags and clock are
 * shared by the process and must be put back after each test.
 */
#include "platform/shell_notices.h"

#include "engine/device_shell.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "platform/card_state.h"
#include "platform/clock.h"
#include "tests/support/recording_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Source = PowerReading::Source;

// The fixture lends its own clock and power reading to global hooks, so TearDown has to detach
// them before these members are destroyed.
class ShellNoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetShellNotices();
        setClockSource(&clock);
        clock.now = 5000;
        // Neither the machine's battery nor its card folder takes part unless a test says so.
        setPowerSource([this] { return power; });
        setCardProbe([] { return true; });
    }
    void TearDown() override {
        resetShellNotices();
        resetDeviceShell();
        setClockSource(nullptr);
        gCardRemoved = gBatteryLowPending = gBatteryCriticalPending = gSmsPending = 0;
    }
    // A sink that takes everything and lists what it got.
    void recordNotices() {
        setShellNoticeSink([this](const ShellNoticeEvent& n) {
            // Recorded before the answer is given, so a declined notice appears in the list as
            // well.
            seen.push_back(n.kind);
            return accept;
        });
    }
    ManualClock clock;
    PowerReading power;
    std::vector<ShellNotice> seen;
    bool accept = true;
};

TEST_F(ShellNoticesTest, BatteryWarningsComeOncePerThresholdOnBatteryOnly) {
    struct Reading {
        Source source;
        int percent;
        std::vector<ShellNotice> expected;
    };
    using N = ShellNotice;
    struct Case {
        const char* what;
        std::vector<Reading> readings;
    };
    // The thresholds include their own value: 11 percent is quiet and 10 warns, 4 is quiet and 3
    // is critical. A first reading of 2 crosses both and gives two notices in a single pass. A
    // level of -1 stands for unknown and must not pass for a very low one.
    const std::vector<Case> cases = {
        {"running down",
         {{Source::OnBattery, 50, {}}, {Source::OnBattery, 11, {}}, {Source::OnBattery, 10, {N::BatteryLow}},
          {Source::OnBattery, 9, {}}, {Source::OnBattery, 4, {}}, {Source::OnBattery, 3, {N::BatteryCritical}},
          {Source::OnBattery, 1, {}}, {Source::OnBattery, 0, {}}}},
        {"both at once: low first, so critical is left showing", {{Source::OnBattery, 2, {N::BatteryLow, N::BatteryCritical}}}},
        {"once per run, even after charging in between",
         {{Source::OnBattery, 8, {N::BatteryLow}}, {Source::Charging, 40, {}}, {Source::OnBattery, 8, {}}}},
        {"charging, charged and mains power never warn",
         {{Source::Charging, 1, {}}, {Source::Charged, 2, {}}, {Source::NoBattery, 0, {}}}},
        {"an unknown level never warns", {{Source::OnBattery, -1, {}}, {Source::Unknown, 2, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Warnings come once per run, so each case needs a reset to count as a new run. The power
        // source, card probe and sink are then installed afresh for it.
        resetShellNotices();
        setPowerSource([this] { return power; });
        setCardProbe([] { return true; });
        recordNotices();
        for (const Reading& r : c.readings) {
            power = {r.source, r.percent};
            seen.clear();
            runShellNoticePass();
            // Moves on by a full period, so the next row's reading is really fetched instead of
            // being skipped as too early.
            clock.now += kBatteryPollMs;
            EXPECT_EQ(seen, r.expected) << r.percent << "%";
        }
    }
}

TEST_F(ShellNoticesTest, BatteryIsReadAtItsOwnPaceAndADeclinedWarningComesAgain) {
    int reads = 0;
    setPowerSource([&] {
        ++reads;
        return PowerReading{Source::OnBattery, 5};
    });
    // A sink that answers false has not shown the warning, so it must be offered again at the next
    // battery reading.
    accept = false;
    recordNotices();
    runShellNoticePass();
    EXPECT_EQ(reads, 1);
    // One millisecond short of the period: no second read, and no second offer of the declined
    // warning either. The single millisecond added further down completes the period.
    clock.now += kBatteryPollMs - 1;
    runShellNoticePass();
    EXPECT_EQ(reads, 1) << "read again before its period";
    EXPECT_EQ(seen, std::vector<ShellNotice>{ShellNotice::BatteryLow});

    accept = true;
    clock.now += 1;
    runShellNoticePass();
    EXPECT_EQ(reads, 2);
    clock.now += kBatteryPollMs;
    runShellNoticePass();
    // Two entries for three readings: the declined offer and the accepted one. The third reading
    // is just as low but stays silent, because the warning has now been taken.
    EXPECT_EQ(seen, (std::vector<ShellNotice>{ShellNotice::BatteryLow, ShellNotice::BatteryLow}));
}

// The whole path: the notice arrives inside the main loop's event pass, the window procedure
// records it, and the same pass acts on it.
TEST_F(ShellNoticesTest, InjectedNoticesReachTheMainLoopInTheSamePass) {
    installDeviceShell();
    registerPlatformMessages();
    RecordingWindowLayer window;
    // Runs the notice pass from inside the window layer's event handling, which is where the main
    // loop would receive such messages.
    window.duringEvents = [] { runShellNoticePass(); };
    setWindowLayer(&window);
    resetMainLoopServices();
    std::vector<std::string> calls;
    MainLoopServices& s = mainLoopServices();
    s.setUIState = [&](int state, int, int) { calls.push_back("state " + std::to_string(state)); };
    s.pollStorageCard = [&] { calls.push_back("poll card"); };
    s.runFrame = [&] { calls.push_back("frame"); };
    gSmsNotice = 0;

    // Injected in a different order from the one expected below: the loop acts on the flags in its
    // own fixed order, with the card first and the frame last. Two text messages are sent, yet
    // gSmsNotice ends at 1.
    for (ShellNotice n : {ShellNotice::BatteryCritical, ShellNotice::BatteryLow, ShellNotice::TextMessage,
                          ShellNotice::TextMessage, ShellNotice::CardRemoved})
        injectShellNotice(n);
    mainLoopPass();
    EXPECT_EQ(calls, (std::vector<std::string>{"poll card", "state 19", "state 20", "frame"}));
    EXPECT_EQ(gSmsNotice, 1);
    EXPECT_EQ(gSmsPending + gBatteryLowPending + gBatteryCriticalPending + gCardRemoved, 0);

    calls.clear();
    mainLoopPass();
    EXPECT_EQ(calls, std::vector<std::string>{"frame"}) << "a notice was handled twice";

    // The window layer and the service callbacks refer to locals of this test, so both must be
    // detached before it returns.
    setWindowLayer(nullptr);
    resetMainLoopServices();
}

TEST_F(ShellNoticesTest, BeforeTheMessagesAreRegisteredOnlyCardRemovalIsRecognised) {
    installDeviceShell();
    // The battery and text notices travel under registered message ids and are lost while those do
    // not exist. Card removal gets through without registration.
    for (ShellNotice n : {ShellNotice::BatteryLow, ShellNotice::BatteryCritical, ShellNotice::TextMessage,
                          ShellNotice::CardRemoved})
        injectShellNotice(n);
    runShellNoticePass();
    EXPECT_EQ(gBatteryLowPending + gBatteryCriticalPending + gSmsPending, 0);
    EXPECT_EQ(gCardRemoved, 1);

    // The battery watch keeps offering its warning, so registering later still shows it once.
    power = {Source::OnBattery, 7};
    runShellNoticePass();
    EXPECT_EQ(gBatteryLowPending, 0);
    registerPlatformMessages();
    clock.now += kBatteryPollMs;
    runShellNoticePass();
    EXPECT_EQ(gBatteryLowPending, 1);
    // Clears the flag as the main loop would after handling it, so a repeated warning in the next
    // pass would show as 1 again.
    gBatteryLowPending = 0;
    clock.now += kBatteryPollMs;
    runShellNoticePass();
    EXPECT_EQ(gBatteryLowPending, 0);
}

TEST_F(ShellNoticesTest, RegisteredMessageIdsAreDistinctAndStable) {
    registerPlatformMessages();
    // Compares each id with those before it, which covers every pair once. Zero is ruled out
    // because it could not be told from an id that was never registered.
    for (int i = 0; i < kPlatformMessageCount; ++i) {
        EXPECT_NE(gPlatformMessageIds[i], 0u);
        for (int j = 0; j < i; ++j) EXPECT_NE(gPlatformMessageIds[i], gPlatformMessageIds[j]);
    }
    // Registering a name a second time must give back the same id, so sender and receiver can each
    // look it up by name.
    EXPECT_EQ(registerShellMessage("SMS_MSG"), gPlatformMessageIds[kMsgSms]);
}

// Lets a real temporary folder stand for the card. The base set-up runs first because it installs
// a probe that always reports a card, which is then removed here.
class CardFolderTest : public ShellNoticesTest {
protected:
    void SetUp() override {
        ShellNoticesTest::SetUp();
        setCardProbe(nullptr);  // the real folder decides
        scriptCardPresence({});
        previous = cardFolder();
        folder = fs::temp_directory_path() / ("zelqorin-card-poll-" + std::to_string(::getpid()));
        // Starts without the folder, so a test that wants a card in place has to create it.
        fs::remove_all(folder);
        setCardFolder(folder);
        installDeviceShell();
    }
    void TearDown() override {
        fs::remove_all(folder);
        setCardFolder(previous);
        ShellNoticesTest::TearDown();
    }
    fs::path previous;
    fs::path folder;
};

TEST_F(CardFolderTest, AFolderThatVanishesRaisesCardRemovalOnce) {
    fs::create_directories(folder);
    // This first pass has to see the folder, since a removal is the change from present to absent.
    runShellNoticePass();
    EXPECT_EQ(gCardRemoved, 0);

    fs::remove_all(folder);
    clock.now += kCardPollMs - 1;
    runShellNoticePass();
    EXPECT_EQ(gCardRemoved, 0) << "polled faster than its period";
    clock.now += 1;
    runShellNoticePass();
    EXPECT_EQ(gCardRemoved, 1);

    // Cleared by hand, as no main loop runs here; a repeated report would set it again.
    gCardRemoved = 0;
    clock.now += kCardPollMs;
    runShellNoticePass();
    EXPECT_EQ(gCardRemoved, 0) << "a card still out is no new removal";

    // Back in, then out again: a second removal.
    fs::create_directories(folder);
    clock.now += kCardPollMs;
    runShellNoticePass();
    EXPECT_EQ(gCardRemoved, 0);
    fs::remove_all(folder);
    clock.now += kCardPollMs;
    runShellNoticePass();
    EXPECT_EQ(gCardRemoved, 1);
}

TEST_F(CardFolderTest, ACardNeverSeenRaisesNothing) {
    // The folder was never created, so both passes find no card and there is no change to report.
    runShellNoticePass();
    clock.now += kCardPollMs;
    runShellNoticePass();
    EXPECT_EQ(gCardRemoved, 0);
}

TEST_F(CardFolderTest, ScriptedRemovalIsNoticedToo) {
    // Two scripted answers, one for each poll: present, then absent. The folder itself does not
    // exist in this test, so the removal can come from the script alone.
    scriptCardPresence({true, false});
    runShellNoticePass();
    clock.now += kCardPollMs;
    runShellNoticePass();
    EXPECT_EQ(gCardRemoved, 1);
    // An empty script hands the decision back to the real folder for later tests.
    scriptCardPresence({});
}

}  // namespace
