/*
 * Runs the one-time resource load against a recording set of services and checks the text log it
 * leaves. The tests look at that log in different ways: its first and last lines, the lines with a
 * given prefix, or the line just before a certain entry. Each test installs its own recorder
 * before calling the load and removes it when the scope ends.
 */
#include "game/one_time_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes every call down as a line: "precache <path> <pin>", "progress <percent> <force>", ...
struct RecordingLoad : OneTimeLoadServices {
    std::vector<std::string> log;
    // Every random draw returns this value; the default 0 selects the "px" pictures.
    int randValue = 0;

    void initSound() override { log.push_back("initSound"); }
    void setGameProjection() override { log.push_back("projection"); }
    void signalUserActivity() override { log.push_back("activity"); }
    void registerPlatformMessages() override { log.push_back("messages"); }
    void showStartupScreens() override { log.push_back("startupScreens"); }
    void preCacheCritterDef(const char* path, bool pin) override {
        log.push_back(std::string("precache ") + path + (pin ? " pinned" : " unpinned"));
    }
    // The one service that leaves no line in the log, so a draw does not shift the positions the
    // tests count on.
    int gameRand() override { return randValue; }
    void beginLoadingScreen(const char* image, const char* barBg, const char* bar, uint32_t colour) override {
        // Eight hex digits and the terminator need 9 characters, so 16 is enough.
        char c[16];
        std::snprintf(c, sizeof c, "%08X", colour);
        log.push_back(std::string("begin ") + image + " " + barBg + " " + bar + " " + c);
    }
    void drawLoadingProgress(int percent, bool force) override {
        // An unforced call adds no word, so a plain "progress 92" also shows that force was false.
        log.push_back("progress " + std::to_string(percent) + (force ? " forced" : ""));
    }
    void sleepMs(uint32_t ms) override { log.push_back("sleep " + std::to_string(ms)); }
    void closeAllFiles() override { log.push_back("closeAllFiles"); }
    void endLoadingScreen() override { log.push_back("end"); }

    // Returns the matching lines in log order. Searching backwards from position 0 can match only
    // at the start of a line.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// Declare it after the recorder: destruction runs in reverse, so the services pointer is cleared
// before the recorder goes.
struct ScopedLoad {
    explicit ScopedLoad(OneTimeLoadServices& s) { setOneTimeLoadServices(&s); }
    ~ScopedLoad() { setOneTimeLoadServices(nullptr); }
};

TEST(OneTimeLoadTest, RunsItsStepsInOrder) {
    RecordingLoad load;
    ScopedLoad installed(load);
    loadGameResources();
    const std::vector<std::string> head(load.log.begin(), load.log.begin() + 13);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "initSound",
                        "projection",
                        "activity",
                        "messages",
                        "startupScreens",
                        "precache data/dynamic/elemental_fury.txt pinned",
                        "precache data/dynamic/blood_spirit.txt pinned",
                        "precache data/dynamic/metal_aspect_buff_aura.txt pinned",
                        "precache data/dynamic/water_aspect_buff_aura.txt pinned",
                        "begin data/textures/ui/px_load data/Textures/UI/px_barbg data/Textures/UI/px_bar FF4040FF",
                        "sleep 10",
                        "precache data/dynamic/spell_gui_loop.txt pinned",
                        "progress 0",
                    }));
    const std::vector<std::string> tail(load.log.end() - 4, load.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"precache data/dynamic/blood_green_impact.txt pinned", "progress 92",
                                               "closeAllFiles", "end"}));
    // Four files load before the loading screen and 45 under it: 47 steps less the two, at 26 and
    // 44, that have no file.
    EXPECT_EQ(load.starting("precache").size(), 4u + 45u);
    // Every step draws the next 2 %, with or without a file to precache.
    const auto progress = load.starting("progress");
    // From 0 to 92 by twos makes 47 lines, the last at i = 46.
    ASSERT_EQ(progress.size(), 47u);
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], "progress " + std::to_string(2 * i));
}

TEST(OneTimeLoadTest, TheCardSettlesAfterTheSplatSteps) {
    RecordingLoad load;
    ScopedLoad installed(load);
    loadGameResources();
    std::vector<std::string> beforeSleeps;
    // Starts at 1 because each match reads the line before it.
    for (size_t i = 1; i < load.log.size(); ++i)
        if (load.log[i] == "sleep 10") beforeSleeps.push_back(load.log[i - 1]);
    // One pause follows the opening of the loading screen, and the other three each come after
    // their step's progress line.
    EXPECT_EQ(beforeSleeps, (std::vector<std::string>{"begin data/textures/ui/px_load data/Textures/UI/px_barbg "
                                                      "data/Textures/UI/px_bar FF4040FF",
                                                      "progress 20", "progress 22", "progress 24"}));
    // The steps at 26 and 44 precache nothing.
    for (const char* p : {"progress 26", "progress 44"}) {
        auto at = std::find(load.log.begin(), load.log.end(), p);
        ASSERT_NE(at, load.log.end());
        // A step that loads a file logs it directly ahead of its progress line, as at 0 and 92, so
        // the preceding line tells whether this one did. Stepping back is valid because the log
        // opens with other calls.
        EXPECT_EQ((at - 1)->rfind("precache", 0), std::string::npos) << p;
    }
}

TEST(OneTimeLoadTest, OneRandomDrawPicksPictureAndBarTogether) {
    // The expected sets match the draw modulo 4: 5 gives 1, "ch", and 32767 gives 3, "ct".
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "px"}, {1, "ch"}, {2, "ab"}, {3, "ct"}, {32767, "ct"}, {5, "ch"},
    };
    for (const auto& [draw, set] : cases) {
        // A fresh recorder for each draw keeps the count of "begin" lines at one.
        RecordingLoad load;
        load.randValue = draw;
        ScopedLoad installed(load);
        loadGameResources();
        const auto begins = load.starting("begin");
        ASSERT_EQ(begins.size(), 1u);
        // The same set name must appear in all three paths, so a picture paired with another set's
        // bar would fail here.
        EXPECT_EQ(begins[0], "begin data/textures/ui/" + set + "_load data/Textures/UI/" + set +
                                 "_barbg data/Textures/UI/" + set + "_bar FF4040FF")
            << draw;
    }
}

}  // namespace
