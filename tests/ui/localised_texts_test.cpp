/*
 * Checks how text files become the tables of menu texts, credits, spell texts, level names and
 * card screen texts. The splitter is tested alone on strings in memory; the loader tests write
 * files to a temporary card, set gLanguage, call loadLocalisedTexts and read the global tables.
 * Loading overwrites only what a file provides, so earlier contents show through unless the tables
 * are cleared first. The last test runs the same loader over the sample card.
 */
#include "ui/localised_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/card_screens.h"
#include "tests/support/card_root.h"
#include "ui/menu_cache.h"

namespace {

class LocalisedTextsTest : public ::testing::Test {
protected:
    void SetUp() override { clearLocalisedTexts(); }
    // The tables and the card text seam are global; without this, texts bound by one test would
    // still be served in the next.
    void TearDown() override {
        clearLocalisedTexts();
        resetCardTextSeam();
    }
    void write(const std::string& rel, const std::string& bytes) {
        card.card().writeBytes(rel, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    CardRootFixture card;
};

// A line ends at a line feed and loses the character before it, which is normally the carriage
// return. That is why "one\ntwo\n" gives "on" and "tw". A blank CR LF line still contains its
// carriage return, so it counts as an entry, while bare line feeds in a row merge into one
// separator.
TEST(SplitTextLines, FollowsTheLineRulesOfTheTextFiles) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string longLine(200, 'x');
    // In the 8-bit case the literal is split after \xE7 because a hex escape takes in as many hex
    // digits as follow, and the "a" of "ais" is one.
    const std::vector<Case> cases = {
        {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
        {"a blank CR LF line is an empty entry", "one\r\n\r\nthree\r\n", {"one", "", "three"}},
        {"runs of line feeds are one separator", "one\r\n\n\ntwo\r\n", {"one", "two"}},
        {"leading line feeds are skipped", "\n\none\r\n", {"one"}},
        {"LF-only lines lose their last character", "one\ntwo\n", {"on", "tw"}},
        {"the last line without a line feed", "one\r\ntwo\r", {"one", "two"}},
        {"a line is cut to the entry size less one", longLine + "\r\n", {std::string(127, 'x')}},
        {"8-bit bytes stay as they are", "Fran\xE7" "ais\r\n", {"Fran\xE7" "ais"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char table[4][kTextEntrySize] = {};
        const int n = splitTextLines(c.text.c_str(), &table[0][0], 4, kTextEntrySize);
        ASSERT_EQ(n, static_cast<int>(c.lines.size()));
        for (int i = 0; i < n; ++i) EXPECT_EQ(table[i], c.lines[i]);
    }
}

TEST(SplitTextLines, StopsAtTheTableSize) {
    char table[2][kTextEntrySize] = {};
    // The return value counts stored entries, not lines in the text: the third line is dropped and
    // the result is 2.
    EXPECT_EQ(splitTextLines("a\r\nb\r\nc\r\n", &table[0][0], 2, kTextEntrySize), 2);
    EXPECT_STREQ(table[1], "b");
}

TEST_F(LocalisedTextsTest, EachLanguageReadsItsOwnFolder) {
    const char* const folders[kLanguageCount] = {"English", "French", "Italian", "German", "Spanish"};
    for (int l = 0; l < kLanguageCount; ++l) {
        write(std::string("data/Localized/") + folders[l] + "/MenuText.txt",
              std::string("Continue ") + folders[l] + "\r\nBack\r\n");
        write(std::string("data/Localized/") + folders[l] + "/levels.txt",
              std::string("Level of ") + folders[l] + "\r\n");
    }
    for (int l = 0; l < kLanguageCount; ++l) {
        gLanguage = l;
        loadLocalisedTexts();
        EXPECT_EQ(std::string(menuText(0)), std::string("Continue ") + folders[l]);
        EXPECT_EQ(std::string(gLevelNames[0]), std::string("Level of ") + folders[l]);
        EXPECT_STREQ(menuText(1), "Back");
    }
    // Indexes outside the menu table give an empty string, and a language number out of range
    // falls back to the English folder.
    EXPECT_STREQ(menuText(36), "");
    EXPECT_STREQ(menuText(-1), "");
    EXPECT_STREQ(languageFolder(7), "data/Localized/English/");
}

TEST_F(LocalisedTextsTest, AShortFileLeavesTheRestAndAMissingFileKeepsTheOldTable) {
    std::string full;
    for (int i = 0; i < kMenuTextCount; ++i) full += "english " + std::to_string(i) + "\r\n";
    write("data/Localized/English/MenuText.txt", full);
    write("data/Localized/French/MenuText.txt", "continuer\r\nretour\r\n");
    write("data/Localized/French/credits.txt", "<H>Equipe\r\nfin\r\n");
    gLanguage = 0;
    // English fills the whole table first, so the two French lines that follow can be seen to
    // replace entries 0 and 1 only.
    loadLocalisedTexts();
    EXPECT_STREQ(menuText(35), "english 35");
    gLanguage = 1;
    EXPECT_EQ(loadLocalisedTexts(), 2);  // MenuText and credits; the rest do not open
    EXPECT_STREQ(menuText(0), "continuer");
    EXPECT_STREQ(menuText(1), "retour");
    EXPECT_STREQ(menuText(2), "english 2") << "lines the file does not have stay";
    gLanguage = 3;  // nothing in German
    // The return value is the number of files that opened. None did, so the French texts stay, but
    // the credit count still drops to 1.
    EXPECT_EQ(loadLocalisedTexts(), 0);
    EXPECT_STREQ(menuText(0), "continuer");
    EXPECT_EQ(gLocalisedCreditCount, 1) << "the credits page then shows nothing";
}

// The first line takes 1002 bytes with its CR LF, which leaves 22 for the second: "second line
// that cross". The splitter then drops the last character as if it were a carriage return.
TEST_F(LocalisedTextsTest, MenuTextReadsAtMost1024Bytes) {
    std::string text = std::string(1000, 'a') + "\r\n" + "second line that crosses the limit\r\n";
    write("data/Localized/English/MenuText.txt", text);
    loadLocalisedTexts();
    EXPECT_EQ(std::string(menuText(0)), std::string(127, 'a'));
    EXPECT_STREQ(menuText(1), "second line that cros") << "cut at the byte limit, less its last byte";
    EXPECT_STREQ(menuText(2), "");
}

// A line starting with "<" loses its first three characters, and only an H in second place makes
// it a header. Lines shorter than a tag become empty entries: "<H" is an empty header, "<" an
// empty plain line.
TEST_F(LocalisedTextsTest, CreditTagsMakeHeadersAndAreSkipped) {
    write("data/Localized/English/credits.txt",
          "<H>Team\r\n<X>Team\r\nplain\r\n<H\r\n<\r\nlast\r\n");
    loadLocalisedTexts();
    struct Row {
        const char* text;
        bool header;
    };
    const std::vector<Row> rows = {{"Team", true}, {"Team", false}, {"plain", false}, {"", true}, {"", false},
                                   {"last", false}};
    ASSERT_EQ(gLocalisedCreditCount, static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(gLocalisedCreditLines[i], rows[i].text);
        EXPECT_EQ(gLocalisedCreditHeaderFlags[i] == 1, rows[i].header);
    }
}

TEST_F(LocalisedTextsTest, CardScreenTextsSkipTheirFirstLineAndReachTheCardScreens) {
    std::string sd = "title\r\n";
    std::string quit = "title\r\n";
    for (int i = 0; i < kCardTextCount; ++i) {
        sd += "sd " + std::to_string(i) + "\r\n";
        quit += "quit " + std::to_string(i) + "\r\n";
    }
    write("data/LNT/sdcard.loc", sd);
    write("data/LNT/quit.loc", quit);
    gLanguage = 2;
    loadLocalisedTexts();
    // Connects the card screens to the loaded tables; the seam calls below go through this
    // binding. The seam takes a flat index, here 3 * 2 + 1 = 7, and answers an index outside the
    // table with an empty string.
    bindLocalisedTexts();
    EXPECT_STREQ(gSdCardTexts[0], "sd 0");
    EXPECT_STREQ(gQuitTexts[14], "quit 14");
    EXPECT_EQ(cardTextSeam().language(), 2);
    EXPECT_EQ(cardTextSeam().sdCardText(3 * 2 + 1), "sd 7");
    EXPECT_EQ(cardTextSeam().quitText(15), "");
    EXPECT_EQ(cardTextSeam().sdCardText(-1), "");
}

TEST_F(LocalisedTextsTest, LoadingReleasesTheMenuPagesSoTheyAreRebuilt) {
    openMenuPage(gMenuPageCache, 5);
    ASSERT_TRUE(isMenuPageCached(gMenuPageCache, 5));
    loadLocalisedTexts();
    EXPECT_FALSE(isMenuPageCached(gMenuPageCache, 5));
}

TEST_F(LocalisedTextsTest, BinaryGarbageIsReadWithoutHarm) {
    std::string junk;
    // 131 is odd, so the sequence runs through all 256 byte values, including zero, CR and LF,
    // before it repeats.
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 131) & 0xFF);
    for (const char* f : {"MenuText.txt", "credits.txt", "spells.txt", "levels.txt"})
        write(std::string("data/Localized/English/") + f, junk);
    write("data/LNT/sdcard.loc", junk);
    // The four files in the English folder and sdcard.loc open; quit.loc was not written.
    EXPECT_EQ(loadLocalisedTexts(), 5);
    for (const auto& line : gMenuText) EXPECT_LT(std::strlen(line), static_cast<size_t>(kTextEntrySize));
    EXPECT_LE(gLocalisedCreditCount, kCreditLineCount);
}

}  // namespace

namespace {

TEST(SampleCardTexts, EveryLanguageHasItsMenuTextsCreditsSpellsAndLevelNames) {
    // The data root is a global shared with other tests, so it is saved here and put back at the
    // end. The checks in between are EXPECTs, which do not leave the test early and skip the
    // restore.
    char saved[sizeof gDataRoot];
    std::memcpy(saved, gDataRoot, sizeof saved);
    std::snprintf(gDataRoot, sizeof gDataRoot, "%s/QLVR583716/", ZELQORIN_SAMPLE_CARD);
    std::vector<std::string> continueTexts;
    for (int l = 0; l < kLanguageCount; ++l) {
        SCOPED_TRACE(languageFolder(l));
        // A missing file keeps the old table, so without clearing, one language's texts could
        // satisfy the checks for the next.
        clearLocalisedTexts();
        gLanguage = l;
        EXPECT_EQ(loadLocalisedTexts(), 6);
        for (int i = 0; i < kMenuTextCount; ++i) {
            if (i != 24) {
                EXPECT_STRNE(menuText(i), "") << "menu text " << i;
            }
        }
        continueTexts.emplace_back(menuText(0));
        EXPECT_GT(gLocalisedCreditCount, 2);
        EXPECT_EQ(gLocalisedCreditHeaderFlags[0], 1);
        EXPECT_STRNE(gSpellTexts[59], "");
        EXPECT_STRNE(gLevelNames[16], "");
        // The card screen tables hold three texts per language in a row; this checks the first of
        // the three, and the quit line below checks the third.
        EXPECT_STRNE(gSdCardTexts[3 * l], "");
        EXPECT_STRNE(gQuitTexts[3 * l + 2], "");
    }
    EXPECT_EQ(std::set<std::string>(continueTexts.begin(), continueTexts.end()).size(), 5u)
        << "each language its own words";
    clearLocalisedTexts();
    std::memcpy(gDataRoot, saved, sizeof saved);
}

}  // namespace
