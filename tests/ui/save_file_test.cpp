/*
 * Checks the save file end to end in a temporary folder: what is written, what is read back, and
 * what happens when the bytes, the file itself or the write are bad. The state under test is the
 * game's globals, so a test sets them, calls writeSaveFile, resetSaveFile or
 * autosaveAfterLevelLoad, overwrites them and lets readSaveFile bring them back. The saves built
 * here are a four-byte checksum, low byte first, followed by a block of text with one decimal
 * number per line and zeros after it. The save code also remembers an erase or an unreadable save
 * between calls, so the fixture has to clear both before each test.
 */
#include "ui/save_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "platform/user_files.h"
#include "tests/support/card_root.h"
#include "ui/localised_texts.h"
#include "ui/ui_screens.h"
#include "world/map_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SaveFileTest : public ::testing::Test {
protected:
    // The order matters: the folder is redirected before anything touches a save, and the autosave
    // comes before the removal because it may itself write a file. With an empty map path that
    // autosave records no level. The final read finds no file, so it leaves the values set above
    // as they are.
    SaveFileTest() {
        setSaveFolderForTests(saveHome.root() / "MyGames");
        createSaveFolder();
        gHighestLevel = 0;
        gCurrentLevel = 0;
        gLanguage = 0;
        gDifficulty = 2;
        gCurrentMapPath[0] = '\0';
        for (int row = 0; row < 42; ++row) setSpellLearned(row, false);
        autosaveAfterLevelLoad();  // clears what an erase in an earlier test left
        std::filesystem::remove_all(saveFilePath());
        readSaveFile();  // and what an unreadable save left: there is none now
    }
    // Runs before the members are destroyed, so the save folder no longer points into the
    // temporary card by the time that card goes away.
    ~SaveFileTest() override { setSaveFolderForTests({}); }

    // A file that is missing or cannot be opened gives an empty vector, so comparisons with it
    // fail instead of crashing.
    static Bytes fileBytes() {
        std::ifstream in(saveFilePath(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void writeBytes(const Bytes& bytes) {
        std::ofstream out(saveFilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // strncpy fills the rest of the buffer with zeros, so a short path leaves no tail of a longer
    // one set earlier.
    static void setMap(const char* path) { std::strncpy(gCurrentMapPath, path, sizeof gCurrentMapPath - 1); }

    // A save holding text, with a checksum that matches it.
    static Bytes saveWithText(const std::string& text, size_t blockBytes = kSaveBlockBytes) {
        // Text longer than the block is cut to fit. Text of exactly the block's size leaves no
        // terminating zero, which one of the damaged cases relies on.
        Bytes bytes(4 + blockBytes, 0);
        std::memcpy(bytes.data() + 4, text.data(), std::min(text.size(), blockBytes));
        int32_t sum = 0;
        // The sum runs over the whole block as signed bytes, so the zeros after the text add
        // nothing to it.
        for (size_t i = 4; i < bytes.size(); ++i) sum += static_cast<int8_t>(bytes[i]);
        // Low byte first: a sum of 1604, 0x0644, is stored as 44 06 00 00. The cast to unsigned
        // keeps the shifts well defined for a negative sum.
        for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(sum) >> (8 * i));
        return bytes;
    }

    CardRootFixture card;  // the language texts are looked for on it
    TempCard saveHome{false};
};

// Twenty-five lines: the leading 3000, highest level 0, current level 0, language 1, difficulty 2,
// then twenty spell flags for rows 3 to 22. The first four flags are set, so rows 3 to 6 are the
// spells a fresh save knows. The length is 5 characters for the first line and 2 for each of the
// other 24, 53 in all.
const std::string kFreshFrenchText = "3000\n0\n0\n1\n2\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n";

TEST_F(SaveFileTest, FreshFrenchSaveIsByteExact) {
    gLanguage = 1;
    // Not a default, so the zero expected later shows that the reset changed the global as well as
    // the file.
    gHighestLevel = 5;
    EXPECT_EQ(resetSaveFile(), kSaveItemsWritten);
    const Bytes bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 260u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x44, 0x06, 0x00, 0x00}));  // 1604
    EXPECT_EQ(kFreshFrenchText.size(), 53u);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 57), kFreshFrenchText);
    EXPECT_EQ(Bytes(bytes.begin() + 57, bytes.end()), Bytes(203, 0));
    EXPECT_EQ(gHighestLevel, 0);
    EXPECT_EQ(gLanguage, 1);
}

TEST_F(SaveFileTest, EveryValueComesBack) {
    // 16, 4 and 3 are the largest highest level, language and difficulty a save may hold; the
    // damaged cases show 17, 5 and 4 refused. The map path is empty, so the write keeps the
    // current level given here.
    gHighestLevel = 16;
    gCurrentLevel = 9;
    gLanguage = 4;
    gDifficulty = 3;
    // Rows 3 and 22 are the two ends of the saved range, so a flag list shifted by one row would
    // show.
    const std::vector<int> learned = {3, 7, 12, 21, 22};
    for (int row : learned) setSpellLearned(row, true);
    ASSERT_EQ(writeSaveFile(), kSaveItemsWritten);

    // Each value is moved away from what was saved, since a read that restored nothing would
    // otherwise pass.
    gHighestLevel = gCurrentLevel = gLanguage = 0;
    gDifficulty = 1;
    for (int row = 0; row < 42; ++row) setSpellLearned(row, false);
    EXPECT_TRUE(readSaveFile());
    EXPECT_EQ(gHighestLevel, 16);
    EXPECT_EQ(gCurrentLevel, 9);
    EXPECT_EQ(gLanguage, 4);
    EXPECT_EQ(gDifficulty, 3);
    for (int row = kFirstSavedSpellRow; row <= kLastSavedSpellRow; ++row)
        EXPECT_EQ(isSpellLearned(row), std::find(learned.begin(), learned.end(), row) != learned.end()) << row;
}

// An absent save counts as success: the read returns true, leaves the globals alone and creates no
// file.
TEST_F(SaveFileTest, NoSaveFileReadsAsNothingToRestore) {
    gHighestLevel = 4;
    EXPECT_FALSE(saveFileExists());
    EXPECT_TRUE(readSaveFile());
    EXPECT_EQ(gHighestLevel, 4);
    EXPECT_FALSE(saveFileExists());
}

TEST_F(SaveFileTest, DamagedFilesAreRefusedAndReplacedByTheDefaults) {
    Bytes flippedDigit = saveWithText(kFreshFrenchText);
    // Offset 4 skips the checksum and 5 skips "3000" and its newline. The text now adds up to 1609
    // while the stored sum is still 1604.
    flippedDigit[4 + 5] = '5';  // highest level 5, checksum left as it was
    Bytes noTerminator = saveWithText(std::string(256, '7'));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Apart from the flipped digit and the truncated files, each case carries a matching checksum,
    // so it is the content that has to be refused. A lone zero checksum also matches an all-zero
    // block, and fails because the text is empty.
    const std::vector<Case> cases = {
        {"a digit changed without its checksum", flippedDigit},
        {"empty file", {}},
        {"only part of the checksum", {0x44, 0x06}},
        {"checksum alone", {0, 0, 0, 0}},
        {"wrong magic", saveWithText("2999\n0\n0\n1\n2\n")},
        {"not numbers", saveWithText("hello\n")},
        {"cut after twelve values", saveWithText(kFreshFrenchText.substr(0, 24))},
        {"highest level past the table", saveWithText("3000\n17\n0\n1\n2\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n")},
        {"negative current level", saveWithText("3000\n0\n-1\n1\n2\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n")},
        {"language past the table", saveWithText("3000\n0\n0\n5\n2\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n")},
        {"difficulty 0", saveWithText("3000\n0\n0\n1\n0\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n")},
        {"difficulty 4", saveWithText("3000\n0\n0\n1\n4\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n")},
        {"huge number", saveWithText("3000\n99999999999999999999\n0\n1\n2\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n")},
        {"a block with no zero byte", noTerminator},
        {"current level above the highest reached",
         saveWithText("3000\n2\n3\n1\n2\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(c.bytes);
        // Language 1 is what makes the rewritten file equal the French text. The other values and
        // spell 15 differ from the defaults, so each one shows whether the reset reached it.
        gLanguage = 1;
        gHighestLevel = 7;
        gCurrentLevel = 7;
        gDifficulty = 3;
        setSpellLearned(15, true);
        EXPECT_FALSE(readSaveFile());
        EXPECT_EQ(gHighestLevel, 0);
        EXPECT_EQ(gCurrentLevel, 0);
        EXPECT_EQ(gDifficulty, 2);
        EXPECT_EQ(gLanguage, 1);  // the language is kept
        EXPECT_FALSE(isSpellLearned(15));
        EXPECT_TRUE(isSpellLearned(6));
        // The file now holds the defaults, and they read back.
        const Bytes rewritten = fileBytes();
        ASSERT_EQ(rewritten.size(), 260u);
        EXPECT_EQ(std::string(rewritten.begin() + 4, rewritten.begin() + 57), kFreshFrenchText);
        EXPECT_TRUE(readSaveFile());
    }
}

TEST_F(SaveFileTest, ShortFileReadsItsMissingBytesAsZeros) {
    // The checksum and the text alone: the 203 zeros that would follow add nothing to the sum.
    writeBytes(saveWithText("3000\n3\n2\n1\n2\n1\n1\n1\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n", 53));
    EXPECT_TRUE(readSaveFile());
    EXPECT_EQ(gHighestLevel, 3);
    EXPECT_EQ(gCurrentLevel, 2);
    EXPECT_TRUE(isSpellLearned(7));
}

TEST_F(SaveFileTest, LevelLoadsRecordTheLevelReached) {
    struct Case {
        const char* map;
        int highestBefore;
        int currentBefore;
        int highestAfter;
        int currentAfter;
    };
    // The table's numbers follow from the results: 2_1_PX is level 3, and 1_2_SS is level 1.
    const std::vector<Case> cases = {
        {"data/maps/2_1_PX.rux", 1, 1, 3, 3},   // a new level raises both
        {"data/maps/1_2_SS.rux", 8, 8, 8, 1},   // an earlier level keeps the highest
        {"data/maps/test_map.rux", 4, 2, 4, 2}, // not in the table: neither changes
        {"DATA/MAPS/2_1_PX.RUX", 4, 2, 4, 2},   // the table's spelling only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        setMap(c.map);
        gHighestLevel = c.highestBefore;
        gCurrentLevel = c.currentBefore;
        autosaveAfterLevelLoad();
        EXPECT_EQ(gHighestLevel, c.highestAfter);
        EXPECT_EQ(gCurrentLevel, c.currentAfter);
        // A read also returns true when there is no file, so -1 makes sure the values below came
        // from the save.
        gHighestLevel = gCurrentLevel = -1;
        ASSERT_TRUE(readSaveFile());
        EXPECT_EQ(gHighestLevel, c.highestAfter);
        EXPECT_EQ(gCurrentLevel, c.currentAfter);
    }
}

// A write also records the level of the loaded map. After a reset that has to be held back, or the
// next write would put level 6 straight back; the next level load lifts the hold.
TEST_F(SaveFileTest, ErasedProgressStaysErasedUntilTheNextLevelLoad) {
    setMap("data/maps/3_1_CH.rux");
    autosaveAfterLevelLoad();
    ASSERT_EQ(gHighestLevel, 6);
    EXPECT_EQ(resetSaveFile(), kSaveItemsWritten);
    EXPECT_EQ(gHighestLevel, 0);
    // A language change or quitting writes again while the old map is still the last one loaded.
    EXPECT_EQ(writeSaveFile(), kSaveItemsWritten);
    EXPECT_EQ(gHighestLevel, 0);
    EXPECT_EQ(gCurrentLevel, 0);
    setMap("data/maps/1_2_SS.rux");
    autosaveAfterLevelLoad();
    EXPECT_EQ(gHighestLevel, 1);
}

TEST_F(SaveFileTest, FailedWriteLeavesThePreviousSaveWhole) {
    gLanguage = 2;
    // This map is level 2, so the successful write raises both levels to 2, the values each failed
    // write below must leave in place.
    setMap("data/maps/1_3_SS.rux");
    ASSERT_EQ(writeSaveFile(), kSaveItemsWritten);
    const Bytes before = fileBytes();
    for (WholeWriteFailure step : {WholeWriteFailure::Open, WholeWriteFailure::Write, WholeWriteFailure::Sync,
                                   WholeWriteFailure::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        setMap("data/maps/2_2_PX.rux");
        // Arms a single failure, so it is set again for each step.
        failNextWholeWriteForTests(step);
        EXPECT_EQ(writeSaveFile(), 0);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_FALSE(std::filesystem::exists(saveFilePath().string() + ".tmp"));
        // A write that fails changes nothing: the level is not recorded as reached.
        EXPECT_EQ(gHighestLevel, 2);
        EXPECT_EQ(gCurrentLevel, 2);
    }
}

TEST_F(SaveFileTest, UnwritableFolderGivesNothingWritten) {
    // A folder that cannot be made: its parent is a file.
    saveHome.writer().writeText("blocked", "a file");
    setSaveFolderForTests(saveHome.writer().dataRoot() / "blocked" / "folder");
    EXPECT_EQ(resetSaveFile(), 0);
    EXPECT_EQ(writeSaveFile(), 0);
}

TEST_F(SaveFileTest, ASaveThatIsThereButCannotBeReadIsLeftAsItIsAndNothingIsWrittenOverIt) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        // Opened as a plain file would be, a pipe with no writer blocks the game for good.
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The read after the removal clears the refusal left by the previous case, so each case
        // starts able to write.
        fs::remove_all(saveFilePath());
        ASSERT_TRUE(readSaveFile());
        c.make(saveFilePath());
        // Taken without following links and compared again at the end, to show that the same kind
        // of object is still in place.
        const fs::file_type type = fs::symlink_status(saveFilePath()).type();
        EXPECT_TRUE(saveFileExists()) << "the player is not taken for a new one";
        gHighestLevel = 6;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readSaveFile());
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string line = saveFilePath().string() + ": save file cannot be read";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        // The first and last match being at the same position means the message appears exactly
        // once.
        EXPECT_EQ(said.find(line), said.rfind(line)) << "said once: " << said;
        EXPECT_EQ(gHighestLevel, 6) << "nothing read, nothing reset";
        // The language choice's reset, an autosave and quitting all leave it alone.
        EXPECT_EQ(resetSaveFile(), 0);
        setMap("data/maps/1_2_SS.rux");
        autosaveAfterLevelLoad();
        EXPECT_EQ(writeSaveFile(), 0);
        EXPECT_EQ(fs::symlink_status(saveFilePath()).type(), type);
        EXPECT_FALSE(fs::exists(saveFilePath().string() + ".tmp"));
    }
    // Once the way is clear again (the player moved it aside), the save is written as before.
    fs::remove_all(saveFilePath());
    EXPECT_TRUE(readSaveFile());
    EXPECT_EQ(writeSaveFile(), kSaveItemsWritten);
    EXPECT_TRUE(readSaveFile());
}

// Saves are written under a temporary name and then renamed into place, so a leftover there could
// block the open, stall it, or send the data elsewhere.
TEST_F(SaveFileTest, WhatAnEarlierRunLeftUnderTheTemporaryNameIsClearedByTheNextWrite) {
    namespace fs = std::filesystem;
    const fs::path temp = saveFilePath().string() + ".tmp";
    const fs::path elsewhere = saveHome.root() / "elsewhere.txt";
    struct Case {
        const char* name;
        void (*make)(const fs::path& temp, const fs::path& elsewhere);
    };
    const std::vector<Case> cases = {
        {"a half-written file, read-only", [](const fs::path& t, const fs::path&) {
             // Without write permission, simply opening this file for writing would fail for an
             // ordinary user.
             std::ofstream(t) << "30";
             fs::permissions(t, fs::perms::owner_read);
         }},
        {"a link to a file outside the save folder",
         [](const fs::path& t, const fs::path& e) { fs::create_symlink(e, t); }},
        {"a named pipe", [](const fs::path& t, const fs::path&) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); }},
        {"an empty folder", [](const fs::path& t, const fs::path&) { fs::create_directory(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, so the last check always compares against known text.
        std::ofstream(elsewhere, std::ios::trunc) << "not the save";
        fs::remove_all(saveFilePath());
        c.make(temp, elsewhere);
        gHighestLevel = 3;
        gCurrentLevel = 3;
        ASSERT_EQ(writeSaveFile(), kSaveItemsWritten);
        // symlink_status looks at the name itself, so a link left behind is noticed even if its
        // target is gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp))) << "the stale file is gone";
        // Renaming a leftover link into place would make the save a link, which this rules out.
        EXPECT_EQ(fs::symlink_status(saveFilePath()).type(), fs::file_type::regular);
        gHighestLevel = gCurrentLevel = 0;
        EXPECT_TRUE(readSaveFile());
        EXPECT_EQ(gHighestLevel, 3);
        std::ifstream in(elsewhere);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the save") << "written through the link";
    }
}

}  // namespace
