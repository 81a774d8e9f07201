/*
 * Exercises the main loop with every service it calls replaced by a lambda that writes a line to
 * one log. The recording window writes to the same log, so a test can compare the exact order of
 * event, service and swap calls. Most tests run single passes through the fixture's helper, while
 * others call the loop, the initialisation or the present step directly. A requested exit arrives
 * as an exception and leaves the test process running. The pending flags and installed hooks are
 * process-wide, so the fixture sets them afresh before each test.
 */
#include "engine/file_layer.h"
#include "engine/device_shell.h"
#include "engine/globals.h"
#include "engine/overlay.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "platform/clock.h"
#include "platform/exit_hook.h"
#include "platform/random.h"
#include "tests/support/recording_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Runs first, before any test below has touched a global.
TEST(MainLoopStart, GlobalsStartAsTheLoopExpects) {
    EXPECT_EQ(gCardRemoved, 0);
    EXPECT_EQ(gBatteryLowPending, 0);
    EXPECT_EQ(gBatteryCriticalPending, 0);
    EXPECT_EQ(gSmsPending, 0);
    EXPECT_EQ(gSmsNotice, 0);
    EXPECT_EQ(gHeartbeat, 1);
    EXPECT_EQ(gQuitRequested, 0);
    EXPECT_EQ(gTextRenderer, nullptr);
}

// The bodies are empty because only the addresses matter: the start-up test checks which function
// reached which window callback.
void keyA(unsigned char, int, int) {}
void keyB(unsigned char, int, int) {}
void specialA(int, int, int) {}
void specialB(int, int, int) {}

class MainLoopTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    // The window holds a pointer to the log above, so its lines interleave with those of the
    // services in call order.
    RecordingWindowLayer window{&log};
    ManualClock clock;
    std::function<void()> duringFrame;  // what the frame function does besides being logged

    void SetUp() override {
        // These globals outlive a test, so a flag left raised by one would add calls to the next
        // one's first pass.
        gCardRemoved = gBatteryLowPending = gBatteryCriticalPending = gSmsPending = 0;
        gSmsNotice = 0;
        gQuitRequested = 0;
        setWindowLayer(&window);
        setClockSource(&clock);
        setExitThrowsForTests(true);
        // Drops a limit set by an earlier test. With 0 a pass does not end the program by itself,
        // which the tests expecting -1 from pass() rely on.
        setMainLoopPassLimit(0);
        // The reset has to come before the assignments below, or it would throw the recording
        // lambdas away again.
        resetMainLoopServices();
        MainLoopServices& s = mainLoopServices();
        s.runFrame = [this] {
            log.push_back("runFrame");
            if (duringFrame) duringFrame();
        };
        s.setUIState = [this](int state, int a, int b) {
            log.push_back("setUIState " + std::to_string(state) + " " + std::to_string(a) + " " + std::to_string(b));
        };
        s.pollStorageCard = [this] { log.push_back("pollStorageCard"); };
        s.findDataRoot = [this](const char* root, const char* marker) {
            log.push_back(std::string("findDataRoot ") + root + " " + marker);
        };
        s.createTextRenderer = [this]() -> TextRenderer* {
            log.push_back("createTextRenderer");
            // The address of a plain int stands in for a renderer. The tests only compare this
            // pointer, and nothing may use it as a real object.
            return reinterpret_cast<TextRenderer*>(&renderer);
        };
        s.clearDefinitionRegistry = [this] { log.push_back("clearDefinitionRegistry"); };
    }
    void TearDown() override {
        // The lambdas capture this fixture, so they must be gone before it is destroyed.
        resetMainLoopServices();
        setWindowLayer(nullptr);
        setClockSource(nullptr);
        setExitThrowsForTests(false);
        // Start-up may have left this pointing at the fixture's own int, which dies with the
        // fixture.
        gTextRenderer = nullptr;
    }

    // One pass; returns the exit status when it ended the program, else -1.
    int pass() {
        try {
            mainLoopPass();
        } catch (const ExitRequested& e) {
            return e.status;
        }
        // -1 cannot be confused with the statuses expected in these tests, 0 for a normal end and
        // 1 for a failed start.
        return -1;
    }
    // Empties the log in place, so the window's pointer to it stays valid and the next pass starts
    // from a blank record.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    int renderer = 0;
};

TEST_F(MainLoopTest, StartUpOpensTheWindowThenInitialisesThenLoops) {
    MainLoopServices& s = mainLoopServices();
    s.keyboard = keyA;
    s.keyboardUp = keyB;
    s.special = specialA;
    s.specialUp = specialB;
    // The root starts non-empty, and the recording findDataRoot writes nothing to it, so an empty
    // root afterwards can only come from the start-up code.
    std::strcpy(gDataRoot, "left over/");
    // Two passes are enough to show the loop repeating: the expected log ends with events,
    // runFrame and swap twice over.
    setMainLoopPassLimit(2);
    try {
        runMainLoop();
    } catch (const ExitRequested& e) {
        EXPECT_EQ(e.status, 0);
    }
    const std::vector<std::string> want = {
        "windowSize 320x240", "init Zelqorin", "displayMode 18", "createWindow Kestrune Engine: Zelqorin",
        "keyboardFunc", "keyboardUpFunc", "specialFunc", "specialUpFunc", "ignoreKeyRepeat 1",
        "clearDefinitionRegistry", "findDataRoot " + cardFolder().string() + " QLVR583716.txt",
        "createTextRenderer", "events", "runFrame", "swap", "events", "runFrame", "swap"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(window.callbacks().keyboard, &keyA);
    EXPECT_EQ(window.callbacks().keyboardUp, &keyB);
    EXPECT_EQ(window.callbacks().special, &specialA);
    EXPECT_EQ(window.callbacks().specialUp, &specialB);
    EXPECT_EQ(gDataRoot[0], 0) << "the data root is cleared before the search";
    EXPECT_EQ(gTextRenderer, reinterpret_cast<TextRenderer*>(&renderer));
}

TEST_F(MainLoopTest, NoticesFromTheEventPassAreHandledInOrderInTheSamePass) {
    struct Case {
        const char* name;
        // Unused places are null and are skipped when the flags are raised.
        int32_t* flags[4];
        std::vector<std::string> want;
    };
    // Expected calls follow the loop's order, not the order of the flags: "card and low" lists the
    // battery first, yet the card is polled first. "everything" raises four flags but expects
    // three service calls, because a text message only sets a marker and logs nothing.
    const std::vector<Case> cases = {
        {"none", {}, {"events", "runFrame", "swap"}},
        {"low and critical together", {&gBatteryLowPending, &gBatteryCriticalPending},
         {"events", "setUIState 19 0 0", "setUIState 20 0 0", "runFrame", "swap"}},
        {"critical alone", {&gBatteryCriticalPending}, {"events", "setUIState 20 0 0", "runFrame", "swap"}},
        {"card and low", {&gBatteryLowPending, &gCardRemoved},
         {"events", "pollStorageCard", "setUIState 19 0 0", "runFrame", "swap"}},
        {"everything", {&gSmsPending, &gBatteryCriticalPending, &gBatteryLowPending, &gCardRemoved},
         {"events", "pollStorageCard", "setUIState 19 0 0", "setUIState 20 0 0", "runFrame", "swap"}},
    };
    for (const Case& c : cases) {
        // Raising the flags inside the event step shows that the loop looks at them after events
        // and before the frame of the same pass.
        window.duringEvents = [&] {
            for (int32_t* f : c.flags)
                if (f) *f = 1;
        };
        EXPECT_EQ(pass(), -1) << c.name;
        EXPECT_EQ(takeLog(), c.want) << c.name;
        // The OR is 0 only if each of the four flags was cleared.
        EXPECT_EQ(gCardRemoved | gBatteryLowPending | gBatteryCriticalPending | gSmsPending, 0) << c.name;
        // Consumed: the next quiet pass does nothing more.
        window.duringEvents = nullptr;
        pass();
        EXPECT_EQ(takeLog(), (std::vector<std::string>{"events", "runFrame", "swap"})) << c.name;
    }
}

TEST_F(MainLoopTest, CardRemovalDuringAFrameIsHandledBeforeTheNextFrame) {
    // The flag goes up after this pass has already checked for notices, so the poll appears only
    // in the second pass, between its events and its frame.
    duringFrame = [] { gCardRemoved = 1; };
    pass();
    duringFrame = nullptr;
    pass();
    EXPECT_EQ(log, (std::vector<std::string>{"events", "runFrame", "swap", "events", "pollStorageCard", "runFrame",
                                             "swap"}));
}

TEST_F(MainLoopTest, TextMessageSetsTheMarkerOnceAndAClearedMarkerStaysClear) {
    window.duringEvents = [] { gSmsPending = 1; };
    pass();
    EXPECT_EQ(gSmsNotice, 1);
    EXPECT_EQ(gSmsPending, 0);
    window.duringEvents = nullptr;
    // With the pending flag already consumed, two further passes have no reason to raise the
    // marker again.
    gSmsNotice = 0;  // the in-game menu handed over to the shell
    pass();
    pass();
    EXPECT_EQ(gSmsNotice, 0);
}

TEST_F(MainLoopTest, QuitEndsTheProgramOnlyAfterThatFrameWasPresented) {
    // Quit is requested in the middle of the frame, so the swap logged after it proves that the
    // exit waits for the present.
    duringFrame = [this] {
        gQuitRequested = 1;
        log.push_back("quit asked");
    };
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"events", "runFrame", "quit asked", "swap"}));
    EXPECT_EQ(gHeartbeat, 1);
}

TEST_F(MainLoopTest, PresentSetsTheHeartbeat) {
    // Starting from 0 makes the 1 below the work of presentFrame.
    gHeartbeat = 0;
    presentFrame();
    EXPECT_EQ(gHeartbeat, 1);
    EXPECT_EQ(window.swaps, 1);
}

TEST_F(MainLoopTest, PassLimitEndsWithStatusZeroAfterExactlyThatManyFrames) {
    setMainLoopPassLimit(3);
    try {
        runMainLoop();
        FAIL() << "the loop returned";
    } catch (const ExitRequested& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(window.swaps, 3);
    EXPECT_EQ(window.eventPasses, 3);
}

TEST_F(MainLoopTest, InitGameSeedsTheGeneratorFromTheClock) {
    clock.now = 987654;
    initGame();
    // The draws are kept before reseeding, because gameSrand restarts the sequence they are
    // compared with.
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i) drawn.push_back(gameRand());
    gameSrand(987654);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(drawn[i], gameRand()) << i;
}

TEST_F(MainLoopTest, NoMemoryForTheTextRendererIsAnOrderlyStop) {
    // The exception must not escape initGame as bad_alloc: it has to become an exit request with
    // status 1 and a message naming the text renderer.
    mainLoopServices().createTextRenderer = []() -> TextRenderer* { throw std::bad_alloc(); };
    try {
        initGame();
        FAIL() << "initGame went on without a text renderer";
    } catch (const ExitRequested& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_NE(std::string(e.what()).find("text renderer"), std::string::npos);
    }
}

}  // namespace
