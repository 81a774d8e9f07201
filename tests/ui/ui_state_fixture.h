// A UI state machine on an empty card, on a clock the test moves, a sound kit that records, a music player that
// records, and every page swapped for a recorder, so dispatch is seen without drawing anything.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device_shell.h"
#include "engine/globals.h"
#include "engine/overlay.h"
#include "game/main_loop.h"
#include "platform/clock.h"
#include "platform/sound_kit.h"
#include "tests/support/card_root.h"
#include "tests/support/recording_sound_kit.h"
#include "ui/localised_texts.h"
#include "ui/menu_cache.h"
#include "ui/menu_pages.h"
#include "ui/ui_screens.h"
#include "ui/ui_state.h"

struct RecordingMusicPlayer : MusicPlayer {
    std::vector<std::string> calls;  // "open <path>", "play 1", "stop", "close", "volume 52", "update"
    bool openFile(const char* path) override {
        calls.push_back(std::string("open ") + path);
        return true;
    }
    void play(bool loop) override { calls.push_back(loop ? "play 1" : "play 0"); }
    void update() override {}
    void stop() override { calls.push_back("stop"); }
    bool close() override {
        calls.push_back("close");
        return true;
    }
    void setVolume(int v) override { calls.push_back("volume " + std::to_string(v)); }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

// What the recorder pages saw.
struct PageLog {
    struct Draw {
        int state;
        int32_t dt;
    };
    struct Key {
        int state;
        LogicalButton button;
    };
    std::vector<Draw> draws;
    std::vector<Key> keys;
    bool keyResult = true;  // what every recorder key handler answers
};
inline PageLog gPageLog;

template <int S>
void recordDraw(int32_t dt) {
    gPageLog.draws.push_back({S, dt});
}
template <int S>
bool recordKey(LogicalButton b) {
    gPageLog.keys.push_back({S, b});
    return gPageLog.keyResult;
}

template <int... S>
void installRecorders(std::integer_sequence<int, S...>) {
    ((uiPage(S) = UIPage{recordDraw<S>, recordKey<S>}), ...);
}

class UiStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetUIStateForTests();
        resetMenuPagesForTests();
        resetUIPages();
        gPageLog = PageLog{};
        clock.now = 100000;
        setClockSource(&clock);
        setSoundKit(&kit);
        gQuitRequested = 0;
        gMapButtonHeld = 0;
    }
    void TearDown() override {
        resetMenuPageServices();
        resetUIPages();
        resetUIStateForTests();
        resetMenuPagesForTests();
        releaseMenuPages();
        setSoundKit(nullptr);
        setClockSource(nullptr);
        gQuitRequested = 0;
    }
    // Every page draws and keys into gPageLog.
    void recordAllPages() { installRecorders(std::make_integer_sequence<int, kUIStateCount>{}); }
    // Straight into a state with no previous history.
    void enter(int state) {
        gUIState = state;
        gPreviousUIState = state;
    }

    CardRootFixture card;  // an empty card: a texture or text that is not there fails at once
    ManualClock clock;
    RecordingSoundKit kit;
};
