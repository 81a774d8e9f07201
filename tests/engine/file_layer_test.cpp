/*
 * Runs the file layer against a temporary card folder and checks opening, counted reads, seeks,
 * the list of open handles, the card screens and the string arena. Card presence can be scripted,
 * time comes from a manual clock, and the painter records frames while its onPresent hook plays
 * the user who presses keys or puts the card back. A wait loop therefore ends through that hook,
 * and a requested exit arrives as an ExitRequested exception. The fixture swaps many process-wide
 * settings, so SetUp and TearDown have to stay in step.
 */
#include "engine/file_layer.h"

#include <cstring>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>

#include "engine/card_screens.h"
#include "engine/ui_seam.h"
#include "platform/card_folder.h"
#include "platform/card_state.h"
#include "platform/clock.h"
#include "platform/exit_hook.h"
#include "platform/path_resolver.h"
#include "tests/support/recording_card_painter.h"
#include "tests/support/unanswered_pipe.h"
#include "tools/writers/card_writer.h"

namespace fs = std::filesystem;

namespace {

// A window with a queue of pending key-downs: the card screens drain it, the game's own event
// pass delivers whatever is left to the game.
std::deque<int> gPendingKeys;
std::vector<int> gGameKeys;
// Copies the keys oldest first and then empties the queue, so a key taken by a card screen cannot
// reach gamePump as well.
std::vector<int> drainForCardScreen() {
    std::vector<int> keys(gPendingKeys.begin(), gPendingKeys.end());
    gPendingKeys.clear();
    return keys;
}
void gamePump() {
    gGameKeys.insert(gGameKeys.end(), gPendingKeys.begin(), gPendingKeys.end());
    gPendingKeys.clear();
}

int gUiState = 0;
std::vector<int> gUiStateRequests;
int currentUiState() { return gUiState; }
// Requests are recorded but not applied: gUiState stays as the test set it, so a repeated check
// sees the same state.
void requestUiState(int state, int, int) { gUiStateRequests.push_back(state); }

// Ten thousand "no card" answers outlast the waits here, so a wait goes on until a hook replaces
// the script.
std::vector<bool> absentForAWhile() { return std::vector<bool>(10000, false); }

class FileLayerTest : public ::testing::Test {
protected:
    // The card folder is saved before it is replaced, and the path cache is dropped once the new
    // root is in place, since cached paths would still point into the old one. An empty presence
    // script means that the answer follows the card folder itself; setting a script also restarts
    // the query count.
    void SetUp() override {
        setExitThrowsForTests(true);
        setClockSource(&clock);
        savedCardFolder = cardFolder();
        setCardFolder(card.root());
        const std::string root = card.writer().dataRoot().string() + "/";
        std::strcpy(gDataRoot, root.c_str());
        dropPathCache();
        scriptCardPresence({});
        gCardPresent = gCardReady = 1;
        resetCardScreensForTests();
        setCardPainter(&painter);
        setCardMessageDrain(drainForCardScreen);
        gPendingKeys.clear();
        gGameKeys.clear();
        gUiState = 0;
        gUiStateRequests.clear();
        uiSeam().uiState = currentUiState;
        uiSeam().setUIState = requestUiState;
        hundred.resize(100);
        // Byte i holds i, so the first byte of a read reveals the offset it came from.
        for (int i = 0; i < 100; ++i) hundred[i] = static_cast<uint8_t>(i);
        card.writer().writeBytes("data/Hundred.bin", hundred);
    }
    // Runs while the members still exist: the painter and clock are unhooked before they are
    // destroyed, and open handles are closed before their files vanish with the card.
    void TearDown() override {
        scriptCardPresence({});
        closeAllFiles();
        setCardPainter(nullptr);
        setCardMessageDrain(nullptr);
        resetUiSeam();
        resetCardTextSeam();
        setClockSource(nullptr);
        setExitThrowsForTests(false);
        setCardFolder(savedCardFolder);  // the temporary card goes away with the fixture
        dropPathCache();
    }

    fs::path dataFile(const char* rel) { return card.writer().dataRoot() / rel; }

    TempCard card;
    fs::path savedCardFolder;
    ManualClock clock;
    RecordingCardPainter painter;
    std::vector<uint8_t> hundred;
};

TEST_F(FileLayerTest, ReadFileCountsItemsAndLeavesThePosition) {
    struct Case {
        const char* what;
        long seekTo;
        size_t size, count;
        size_t want;
        int32_t wantPosition;
        int wantCardChecks;  // each failed attempt asks whether the card is still in
    };
    const size_t huge = std::numeric_limits<size_t>::max();
    // The position moves by bytes consumed, not by items returned. With size 3 the 100 bytes give
    // 33 whole items, yet the position ends at 100; one item of 8 bytes asked for at 96 uses up
    // the last 4 and counts as 0. In the last case the product does not fit in size_t, and the
    // answer must still be 50 items of 2 bytes.
    const std::vector<Case> cases = {
        {"whole text file in one call", 0, 1, 4095, 100, 100, 0},
        {"at the end: three quick checks", 100, 1, 4095, 0, 100, 3},
        {"one item", 0, 4, 1, 1, 4, 0},
        {"several items", 8, 4, 10, 10, 48, 0},
        {"items cut to what is left, whole items counted", 0, 3, 4095, 33, 100, 0},
        {"count 0 reads nothing and still retries", 0, 1, 0, 0, 0, 3},
        {"one item longer than the rest", 96, 8, 1, 0, 100, 3},
        {"size x count overflowing", 0, 2, huge, 50, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileHandle* h = openFile("data/hundred.bin", "r", true);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(seekFile(h, c.seekTo, SEEK_SET), 0);
        // The file holds no byte above 99, so 0xEE marks places that were not written. Some cases
        // ask for more than 4096 bytes, but the file ends at 100.
        std::vector<uint8_t> buffer(4096, 0xEE);
        // Restarts the count so that checks made while opening or seeking are not charged to the
        // read.
        scriptCardPresence({});
        EXPECT_EQ(readFile(h, buffer.data(), c.size, c.count), c.want);
        EXPECT_EQ(h->position, c.wantPosition);
        EXPECT_EQ(cardPresenceQueries(), c.wantCardChecks);
        if (c.want > 0) {
            EXPECT_EQ(buffer[0], hundred[c.seekTo]);
        }
        closeFile(h);
    }
    EXPECT_TRUE(painter.frames.empty());  // the card was in all along
    // Even the cases with three failed attempts took no time: retrying with the card in does not
    // sleep.
    EXPECT_EQ(clock.now, 0u);
    EXPECT_EQ(readFile(nullptr, hundred.data(), 1, 10), 0u);
}

TEST_F(FileLayerTest, ReadsLittleEndianWords) {
    card.writer().writeBytes("data/words.bin", {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
    FileHandle* h = openFile("data/words.bin", "rb", true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(readFileInt32(h), 0x12345678);
    EXPECT_EQ(readFileInt32(h), -1);
    // A short read gives 0, which a caller cannot tell from a stored zero word.
    EXPECT_EQ(readFileInt32(h), 0);  // one byte left: nothing could be read
    closeFile(h);
}

TEST_F(FileLayerTest, OpensThroughTheResolverAndKeepsTheList) {
    FileHandle* a = openFile("DATA\\hundred.BIN", "rt", true);
    // The name carries a leading slash, a doubled slash and a trailing space, while the one before
    // has a backslash and the wrong case; both must resolve to the same file.
    FileHandle* b = openFile("/data//Hundred.bin ", "r", false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->mode, "rb");  // always binary: CRLF reaches the parsers
    // The handle keeps the name as it was asked for, not the path it resolved to.
    EXPECT_STREQ(a->name, "DATA\\hundred.BIN");
    EXPECT_EQ(gOpenFiles, b);  // newest first
    EXPECT_EQ(b->next, a);

    closeFile(b);
    EXPECT_EQ(gOpenFiles, a);
    EXPECT_EQ(a->next, nullptr);
    closeAllFiles();  // also takes handles their owners never closed
    EXPECT_EQ(gOpenFiles, nullptr);

    EXPECT_TRUE(isFilePresent("data/HUNDRED.bin"));
    EXPECT_EQ(getFileSize("data\\hundred.bin"), 100u);
    EXPECT_FALSE(isFilePresent("data"));  // a folder is not a file
    // On Linux fopen can succeed on a folder in read mode, so this null depends on a check of what
    // kind of file it is.
    EXPECT_EQ(openFile("data", "r", false), nullptr);
    EXPECT_EQ(getFileSize("data/none.bin"), 0u);
    EXPECT_EQ(openFile(std::string(256, 'a').c_str(), "r", false), nullptr);
}

TEST_F(FileLayerTest, MissingFileWaitsOnceAndNameOutsideTheRootNever) {
    scriptCardPresence({});
    EXPECT_EQ(openFile("data/none.txt", "r", true), nullptr);
    // A missing file costs one presence check, against three for a read that gets nothing.
    EXPECT_EQ(cardPresenceQueries(), 1);

    // Even with the card out, a name that leaves the root fails at once, without a card screen.
    std::ofstream(card.root() / "outside.txt") << "x";
    // outside.txt does exist one level above the data root, so the failures below come from the
    // name and not from a missing file. The second name starts inside the root: data/.. is the
    // root itself, and the next .. leaves it.
    scriptCardPresence(absentForAWhile());
    EXPECT_EQ(openFile("../outside.txt", "r", true), nullptr);
    EXPECT_EQ(openFileWithRetry("data/../../outside.txt", "r"), nullptr);
    EXPECT_FALSE(isFilePresent("..\\outside.txt"));
    // A single query would have answered "absent" and started the wait, so zero shows that the
    // name is refused before the card is considered.
    EXPECT_EQ(cardPresenceQueries(), 0);
    EXPECT_TRUE(painter.frames.empty());
    EXPECT_EQ(gOpenFiles, nullptr);
}

TEST_F(FileLayerTest, LinksAreFollowedOnlyWhileTheyStayOnTheCard) {
    TempCard elsewhere(false);  // another folder of the same disk, off the card
    const fs::path outside = elsewhere.root() / "secret";
    fs::create_directories(outside);
    std::ofstream(outside / "key.bin") << "not the card's";
    const fs::path data = card.writer().dataRoot() / "data";
    fs::create_symlink(outside / "key.bin", data / "OutAbsolute.bin");
    fs::create_symlink(fs::relative(outside / "key.bin", data), data / "OutRelative.bin");
    fs::create_directory_symlink(outside, data / "OutFolder");
    fs::create_symlink(outside / "none.bin", data / "Dangling.bin");
    fs::create_symlink("Hundred.bin", data / "Alias.bin");
    fs::create_directories(data / "Maps");
    // Up leads back to the data folder, so data/maps/up/hundred.bin ends at Hundred.bin without
    // leaving the card.
    fs::create_directory_symlink("..", data / "Maps" / "Up");
    // The links were made behind the resolver's back, and folder contents it had cached would not
    // include them.
    dropPathCache();
    struct Case {
        const char* name;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"data/OutAbsolute.bin", false},
        {"data/OutRelative.bin", false},
        {"data/OutFolder/key.bin", false},
        {"data/Dangling.bin", false},
        {"data/Alias.bin", true},          // a link to a file on the card
        {"data/maps/up/hundred.bin", true},  // through a link to a folder on the card
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileHandle* h = openFile(c.name, "r", true);
        EXPECT_EQ(h != nullptr, c.opens);
        EXPECT_EQ(isFilePresent(c.name), c.opens);
        // Both names that open lead to Hundred.bin, hence the 100; a refused link reports the same
        // 0 as a missing file.
        EXPECT_EQ(getFileSize(c.name), c.opens ? 100u : 0u);
        if (h) {
            uint8_t bytes[100] = {};
            EXPECT_EQ(readFile(h, bytes, 1, 100), 100u);
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 100), hundred);
            closeFile(h);
        }
    }
    // A link out is never waited for, and nothing is written through one.
    scriptCardPresence(absentForAWhile());
    EXPECT_EQ(openFile("data/OutFolder/new.bin", "w", true), nullptr);
    // Mode "w" truncates on opening, so a refusal that came after the open would already have
    // emptied the target. The content check at the end covers that.
    EXPECT_EQ(openFile("data/OutAbsolute.bin", "w", true), nullptr);
    EXPECT_EQ(cardPresenceQueries(), 0);
    EXPECT_FALSE(fs::exists(outside / "new.bin"));
    std::ifstream in(outside / "key.bin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the card's");
}

TEST_F(FileLayerTest, PipesAndFoldersAreTakenAsMissingWithoutBlockingAndNamed) {
    const fs::path pipe = dataFile("data/Textures/Pipe.dds");
    // Opening a named pipe normally blocks until someone opens the other end, and here nobody
    // does, which is why the calls below are wrapped in runWithoutBlocking.
    ASSERT_TRUE(makeUnansweredPipe(pipe));
    fs::create_directories(dataFile("data/Maps/Folder.map"));
    dropPathCache();
    for (const char* name : {"data/Textures/Pipe.dds", "data/Maps/Folder.map"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(runWithoutBlocking(pipe, [&] {
            EXPECT_EQ(openFile(name, "r", true), nullptr);
            EXPECT_EQ(openFile(name, "w", false), nullptr);
            EXPECT_FALSE(isFilePresent(name));
            EXPECT_EQ(getFileSize(name), 0u);
        }));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(dataFile(name).string() + ": not a plain file"), std::string::npos) << said;
        EXPECT_EQ(gOpenFiles, nullptr);
    }
    // The attempt to open for writing must not have replaced the pipe with a plain file.
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(FileLayerTest, CardPulledDuringAReadResumesWhenItIsBack) {
    card.writer().writeBytes("data/stream.bin", {1, 0, 0, 0});
    FileHandle* h = openFile("data/stream.bin", "r", true);
    ASSERT_NE(h, nullptr);
    // The file is four bytes long, so this read leaves the handle at its end and the next one has
    // to find more data or wait.
    ASSERT_EQ(readFileInt32(h), 1);

    const fs::path pulled = card.root().string() + "-pulled";
    fs::rename(card.root(), pulled);
    // Frames are numbered from 1 here, so two go by with the card gone and the third brings it
    // back.
    painter.onPresent = [&](int frame) {
        if (frame < 3) return;
        // Put back with more written to the file: the read must pick up where it stopped.
        std::ofstream(pulled / "QLVR583716/data/stream.bin", std::ios::binary | std::ios::app)
            .write("\x02\x00\x00\x00", 4);
        fs::rename(pulled, card.root());
        painter.onPresent = nullptr;
    };

    // The position stayed at 4 while the card was away, so the resumed read starts at the first
    // appended byte.
    EXPECT_EQ(readFileInt32(h), 2);
    EXPECT_EQ(h->position, 8);
    EXPECT_EQ(painter.screenKinds(), "WWW");
    // Three rounds of 30 ms and 1500 ms of settling make 1590.
    EXPECT_EQ(clock.now, 3 * 30u + 1500u);  // a round is 30 ms, then the card settles
    EXPECT_EQ(gUiStateRequests, std::vector<int>{4});  // back in play: the in-game menu is up
    EXPECT_EQ(gCardReady, 1);
    closeFile(h);
}

TEST_F(FileLayerTest, CardWithoutItsMarkerShowsTheInsertScreen) {
    // The folder is still there, but without its marker file it does not count as a card.
    ASSERT_TRUE(fs::remove(dataFile("data/QLVR583716.txt")));
    dropPathCache();
    painter.onPresent = [&](int frame) {
        if (frame == 2) card.writer().writeText("data/QLVR583716.txt", "");
    };
    // The result is 0 after a real wait and 1 when the card was ready on entry, so 0 is not a
    // failure.
    EXPECT_EQ(waitForStorageCard(), 0);
    EXPECT_EQ(painter.screenKinds(), "WW");
    // The painter indexes recorded frames from 0, while onPresent counts them from 1.
    ASSERT_NE(painter.find(0, "sdcard"), nullptr);
    EXPECT_EQ(clock.now, 2 * 30u + 1500u);
    EXPECT_EQ(waitForStorageCard(), 1);  // nothing left to wait for
}

TEST_F(FileLayerTest, CardScreenKeys) {
    struct Case {
        const char* what;
        // Keys are queued while frame n is being presented and handled after it, so a change of
        // screen shows from frame n + 1.
        std::vector<std::vector<int>> keysPerFrame;  // the card comes back after the last frame
        bool exits;
        std::string screens;
        int32_t mode;
        uint8_t choice;
    };
    // Mode 0 is the insert screen and 1 the choice; choice 1 keeps waiting and 0 quits. In the
    // second case Ctrl opens the choice at its default 1, Right flips it to 0 and Enter then exits
    // with the mode still 1. Left and Right both toggle, so pressing one after the other restores
    // 1.
    const std::vector<Case> cases = {
        {"Enter right after the choice opens keeps waiting", {{kKeyCtrl}, {kKeyEnter}}, false, "WC", 0, 1},
        {"right then Enter quits", {{kKeyCtrl}, {kKeyRight, kKeyEnter}}, true, "WC", 1, 0},
        {"left on a later frame then Enter quits", {{kKeyCtrl}, {kKeyLeft}, {kKeyEnter}}, true, "WCC", 1, 0},
        {"two toggles are none", {{kKeyCtrl}, {kKeyRight, kKeyLeft, kKeyEnter}}, false, "WC", 0, 1},
        {"Ctrl goes back and the choice is kept", {{kKeyCtrl}, {kKeyRight}, {kKeyCtrl}, {}}, false, "WCCW", 0, 0},
        {"the insert screen only knows Ctrl", {{kKeyEnter, kKeyRight}, {kKeyLeft}}, false, "WW", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode and choice outlast a wait, as the Ctrl case shows, and would otherwise leak into
        // the next case.
        resetCardScreensForTests();
        painter.frames.clear();
        scriptCardPresence(absentForAWhile());
        painter.onPresent = [&](int frame) {
            for (int key : c.keysPerFrame[frame - 1]) gPendingKeys.push_back(key);
            // The card is back in the same frame that queues the last keys, yet the quitting cases
            // still exit: those keys are handled before the wait can end.
            if (frame == static_cast<int>(c.keysPerFrame.size())) scriptCardPresence({});
        };
        bool exited = false;
        try {
            waitForStorageCard();
        } catch (const ExitRequested& e) {
            exited = true;
            EXPECT_EQ(e.status, 0);
        }
        EXPECT_EQ(exited, c.exits);
        EXPECT_EQ(painter.screenKinds(), c.screens);
        EXPECT_EQ(gCardScreenMode, c.mode);
        EXPECT_EQ(gCardChoice, c.choice);
    }
    // The hook refers to the loop's case, which is gone by now, so it must not run on a later
    // frame.
    painter.onPresent = nullptr;
}

TEST_F(FileLayerTest, PressesDuringTheWaitNeverReachTheGame) {
    scriptCardPresence(absentForAWhile());
    painter.onPresent = [&](int frame) {
        // Frame 1 queues Ctrl and Enter together. Ctrl opens the choice, and the Enter behind it
        // does not close it again, so frame 2 shows C; its own Enter then returns to the insert
        // screen for frames 3 and 4.
        gPendingKeys.push_back(frame == 1 ? kKeyCtrl : 'A');
        gPendingKeys.push_back(kKeyEnter);
        if (frame == 4) scriptCardPresence({});
    };
    EXPECT_EQ(waitForStorageCard(), 0);
    // Delivers whatever the card screen left in the queue; the keys of the final frame must have
    // been drained too.
    gamePump();
    EXPECT_TRUE(gGameKeys.empty());
    EXPECT_EQ(painter.screenKinds(), "WCWW");  // the card screen did see them
}

TEST_F(FileLayerTest, CardCheckOpensTheMenuOnlyInPlay) {
    struct Case {
        int uiState;
        std::vector<int> requests;
    };
    // State 0 is play and asks for state 4, the menu. In states 4 and 16 nothing is requested, so
    // an open menu is not opened again.
    for (const Case& c : std::vector<Case>{{0, {4}}, {4, {}}, {16, {}}}) {
        SCOPED_TRACE(c.uiState);
        gUiState = c.uiState;
        gUiStateRequests.clear();
        pollStorageCard();  // with the card in: no screen, yet play still pauses
        EXPECT_EQ(gUiStateRequests, c.requests);
    }
    EXPECT_TRUE(painter.frames.empty());
}

TEST_F(FileLayerTest, InsertScreenLayout) {
    // The screen takes its lines from entries 3 to 5. The array is static so that the lambda can
    // use it without a capture.
    static const char* const kTexts[] = {"", "", "", "abc", "de", "f"};
    cardTextSeam().language = [] { return 1; };
    cardTextSeam().sdCardText = [](int i) { return std::string(kTexts[i]); };
    for (int i = 0; i < 33; ++i) drawCardWaitScreen();
    // The card picture rises a pixel a frame through 32 pixels, then starts again.
    EXPECT_EQ(painter.find(0, "sdcard")->y, 127);
    // The height is 127 minus the frame index modulo 32: 127 - 31 = 96 here, and index 32 starts
    // over at 127.
    EXPECT_EQ(painter.find(31, "sdcard")->y, 96);
    EXPECT_EQ(painter.find(32, "sdcard")->y, 127);
    // Centred on x = 160, the half width rounded toward zero (widths 15, 10, 5).
    EXPECT_EQ(painter.find(0, "abc")->x, 153);
    // Half of 10 is 5, giving 155. For width 15 the half is cut to 7, giving 153, and for width 5
    // it is cut to 2, giving 158.
    EXPECT_EQ(painter.find(0, "de")->x, 155);
    EXPECT_EQ(painter.find(0, "f")->y, 188);
    EXPECT_EQ(painter.find(0, "f")->x, 158);

    gCardChoice = 0;
    drawCardChoiceScreen();
    // The 33 wait frames took indexes 0 to 32, so the choice screen is frame 33.
    EXPECT_EQ(painter.find(33, "b1")->x, 160);  // the quit button is the selected one
    EXPECT_EQ(painter.find(33, "b2")->x, 96);
}

TEST_F(FileLayerTest, SeekRetriesTwiceThenReports) {
    FileHandle* h = openFile("data/hundred.bin", "r", true);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(seekFile(h, 10, SEEK_SET), 0);
    scriptCardPresence({});
    // A target before the start of the file cannot succeed, so the retries run out, and the failed
    // seek must leave the old position alone.
    EXPECT_NE(seekFile(h, -5, SEEK_SET), 0);
    EXPECT_EQ(cardPresenceQueries(), 2);
    EXPECT_EQ(h->position, 10);
    closeFile(h);
}

TEST(StringArena, AlignsGuardsAndStopsWhenBroken) {
    // The arena tests do not use the fixture, so they switch the exit hook to throwing themselves.
    setExitThrowsForTests(true);
    resetStringArenaForTests();
    EXPECT_EQ(static_cast<char*>(allocFromArena(5)) - gStringArena, 0);
    char* second = static_cast<char*>(allocFromArena(5));
    EXPECT_EQ(second - gStringArena, 8);
    // The second block starts at the aligned offset 8, and its 5 bytes plus one guard byte bring
    // the total to 14.
    EXPECT_EQ(gStringArenaUsed, 14);

    second[5] = 'x';  // one byte too many over the guard
    EXPECT_THROW(allocFromArena(1), ExitRequested);

    // A broken guard makes any further allocation exit, so without this reset the size checks
    // below would pass for the wrong reason.
    resetStringArenaForTests();
    // Adding the guard byte to the largest size_t wraps to 0, so a plain sum would look as if it
    // fitted.
    EXPECT_THROW(allocFromArena(std::numeric_limits<size_t>::max()), ExitRequested);
    EXPECT_THROW(allocFromArena(kStringArenaSize - 1), ExitRequested);
    EXPECT_NE(allocFromArena(kStringArenaSize - 2), nullptr);  // exactly fills it, guard included
    // Even a block of 0 bytes needs room for its guard, and there is none left.
    EXPECT_THROW(allocFromArena(0), ExitRequested);
    resetStringArenaForTests();
    setExitThrowsForTests(false);
}

}  // namespace
