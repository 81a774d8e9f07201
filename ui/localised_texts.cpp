/*
 * Loads the game's translated texts into fixed tables of equal-sized entries, where the rest of
 * the program reads them by index. loadLocalisedTexts takes each file in turn, from the folder
 * gLanguage selects or from the data root, and hands its text to applyLocalisedText, which splits
 * it through forEachLine and stores the lines with copyEntry. gLanguage therefore has to be set
 * before the load; changing it alone leaves the old texts in place.
 */
#include "ui/localised_texts.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/card_screens.h"
#include "engine/file_layer.h"
#include "ui/menu_cache.h"
#include "platform/report.h"

int32_t gLanguage = 0;
char gMenuText[kMenuTextCount][kTextEntrySize] = {};
char gLocalisedCreditLines[kCreditLineCount][kTextEntrySize] = {};
uint8_t gLocalisedCreditHeaderFlags[kCreditLineCount] = {};
int32_t gLocalisedCreditCount = 1;
char gSpellTexts[kSpellTextCount][kTextEntrySize] = {};
char gLevelNames[kLevelNameCount][kTextEntrySize] = {};
char gSdCardTexts[kCardTextCount][kCardTextEntrySize] = {};
char gQuitTexts[kCardTextCount][kCardTextEntrySize] = {};

namespace {

const char* const kLanguageFolders[kLanguageCount] = {
    "data/Localized/English/", "data/Localized/French/", "data/Localized/Italian/",
    "data/Localized/German/",  "data/Localized/Spanish/",
};

// Bytes past these limits are not read, so a longer file loses its tail without a report.
constexpr size_t kMenuTextLimit = 1024;
constexpr size_t kTextFileLimit = 4095;
constexpr size_t kSdCardLimit = 2048;
constexpr size_t kQuitLimit = 1024;

// Reads at most limit bytes of name (below the data root) and terminates them. False when the
// file does not open.
bool readTextFile(const char* name, size_t limit, std::vector<char>& out) {
    FileHandle* h = openFile(name, "rt", true);
    if (!h) {
        reportFileProblem(name, "does not open; its texts stay as they were");
        return false;
    }
    // One byte more than the limit, so that the terminator still fits when the file fills the
    // whole limit.
    out.assign(limit + 1, '\0');
    const size_t got = readFile(h, out.data(), 1, limit);
    closeFile(h);
    out[got < limit ? got : limit] = '\0';
    return true;
}

bool readLocalisedFile(const char* file, size_t limit, std::vector<char>& out) {
    char path[128];
    std::snprintf(path, sizeof path, "%s%s", languageFolder(gLanguage), file);
    return readTextFile(path, limit, out);
}

// The line splitting shared by every file: calls take(line, length) for each line after the
// separator rules, with the carriage return already dropped.
template <typename Take>
int forEachLine(const char* text, int maxLines, Take take) {
    int n = 0;
    const char* p = text;
    while (n < maxLines) {
        while (*p == '\n') ++p;  // a run of line feeds is one separator
        // Past this check p stands on a character that is neither a line feed nor the end, so each
        // line has at least one character and the length minus one cannot wrap below zero.
        if (!*p) break;
        const char* end = std::strchr(p, '\n');
        if (!end) end = p + std::strlen(p);
        // Every line loses its last character, meant to be the carriage return of CR LF.
        take(n, p, static_cast<size_t>(end - p) - 1);
        ++n;
        p = end;
    }
    return n;
}

// Text that is too long is cut to entrySize - 1 characters, so the entry is terminated in every
// case; entrySize must be at least 1.
void copyEntry(char* entry, size_t entrySize, const char* text, size_t length) {
    const size_t n = length < entrySize - 1 ? length : entrySize - 1;
    std::memcpy(entry, text, n);
    entry[n] = '\0';
}

void fillCredits(const char* text) {
    gLocalisedCreditCount = forEachLine(text, kCreditLineCount, [](int i, const char* line, size_t length) {
        uint8_t header = 0;
        // "<H>Team" sets the header flag and stores "Team". Any other line that starts with '<'
        // loses its first three characters too, but its flag stays 0.
        if (length > 0 && line[0] == '<') {
            header = length > 1 && line[1] == 'H';
            // A tag is three characters (<H>); a line shorter than that has nothing after it.
            const size_t skip = length < 3 ? length : 3;
            line += skip;
            length -= skip;
        }
        gLocalisedCreditHeaderFlags[i] = header;
        copyEntry(gLocalisedCreditLines[i], kTextEntrySize, line, length);
    });
}

// The card-screen files: the first line is a title, the next fifteen fill the table.
void fillCardTexts(const char* text, char (*table)[kCardTextEntrySize]) {
    forEachLine(text, kCardTextCount + 1, [table](int i, const char* line, size_t length) {
        if (i > 0) copyEntry(table[i - 1], kCardTextEntrySize, line, length);
    });
}

}  // namespace

const char* languageFolder(int language) {
    return kLanguageFolders[language >= 0 && language < kLanguageCount ? language : 0];
}

// The table is one flat block of at least maxLines * entrySize bytes, with line i at offset i *
// entrySize. The result is the number of lines stored; entries after them are left untouched.
int splitTextLines(const char* text, char* table, int maxLines, size_t entrySize) {
    return forEachLine(text, maxLines, [table, entrySize](int i, const char* line, size_t length) {
        copyEntry(table + static_cast<size_t>(i) * entrySize, entrySize, line, length);
    });
}

const char* menuText(int index) { return index >= 0 && index < kMenuTextCount ? gMenuText[index] : ""; }

void applyLocalisedText(LocalisedFile file, const char* text) {
    switch (file) {
    case LocalisedFile::MenuText: splitTextLines(text, &gMenuText[0][0], kMenuTextCount, kTextEntrySize); break;
    case LocalisedFile::Credits: fillCredits(text); break;
    case LocalisedFile::Spells: splitTextLines(text, &gSpellTexts[0][0], kSpellTextCount, kTextEntrySize); break;
    case LocalisedFile::Levels: splitTextLines(text, &gLevelNames[0][0], kLevelNameCount, kTextEntrySize); break;
    case LocalisedFile::SdCard: fillCardTexts(text, gSdCardTexts); break;
    case LocalisedFile::Quit: fillCardTexts(text, gQuitTexts); break;
    }
}

int loadLocalisedTexts() {
    struct Source {
        LocalisedFile file;
        const char* name;
        bool localised;  // in the language's folder, else below the data root
        size_t limit;
    };
    static const Source kSources[] = {
        {LocalisedFile::MenuText, "MenuText.txt", true, kMenuTextLimit},
        {LocalisedFile::Credits, "credits.txt", true, kTextFileLimit},
        {LocalisedFile::Spells, "spells.txt", true, kTextFileLimit},
        {LocalisedFile::Levels, "levels.txt", true, kTextFileLimit},
        {LocalisedFile::SdCard, "data/LNT/sdcard.loc", false, kSdCardLimit},
        {LocalisedFile::Quit, "data/LNT/quit.loc", false, kQuitLimit},
    };
    int read = 0;
    std::vector<char> text;
    for (const Source& src : kSources) {
        const bool opened = src.localised ? readLocalisedFile(src.name, src.limit, text)
                                          : readTextFile(src.name, src.limit, text);
        if (opened) {
            applyLocalisedText(src.file, text.data());
            ++read;
        } else if (src.file == LocalisedFile::Credits) {
            // The old credit lines stay in the table, but only the first still counts.
            gLocalisedCreditCount = 1;
        }
    }
    // Comes after the tables are refilled, and happens even when no file opened.
    releaseMenuPages();
    return read;
}

void clearLocalisedTexts() {
    // The language goes back to 0 as well, so a load after this reads the English folder unless
    // gLanguage is set again first.
    gLanguage = 0;
    std::memset(gMenuText, 0, sizeof gMenuText);
    std::memset(gLocalisedCreditLines, 0, sizeof gLocalisedCreditLines);
    std::memset(gLocalisedCreditHeaderFlags, 0, sizeof gLocalisedCreditHeaderFlags);
    gLocalisedCreditCount = 1;
    std::memset(gSpellTexts, 0, sizeof gSpellTexts);
    std::memset(gLevelNames, 0, sizeof gLevelNames);
    std::memset(gSdCardTexts, 0, sizeof gSdCardTexts);
    std::memset(gQuitTexts, 0, sizeof gQuitTexts);
}

void bindLocalisedTexts() {
    CardTextSeam& s = cardTextSeam();
    // The three functions capture nothing and read the globals when called, so one binding also
    // serves texts loaded later. The texts are returned as copies, which a reload does not change.
    s.language = [] { return static_cast<int>(gLanguage); };
    s.sdCardText = [](int i) { return i >= 0 && i < kCardTextCount ? std::string(gSdCardTexts[i]) : std::string(); };
    s.quitText = [](int i) { return i >= 0 && i < kCardTextCount ? std::string(gQuitTexts[i]) : std::string(); };
}
