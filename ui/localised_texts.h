// Every player-visible text of the menus, the credits, the spell book, the level names and the
// storage-card screens comes from text files, one folder per language below the data root.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kLanguageCount = 5;
inline constexpr int kMenuTextCount = 36;
inline constexpr int kCreditLineCount = 120;
inline constexpr int kSpellTextCount = 60;
inline constexpr int kLevelNameCount = 17;
inline constexpr int kCardTextCount = 15;
inline constexpr int kTextEntrySize = 128;
inline constexpr int kCardTextEntrySize = 64;

extern int32_t gLanguage;  // 0 English, 1 French, 2 Italian, 3 German, 4 Spanish
// "data/Localized/English/" ... by language; a language outside 0..4 reads English.
const char* languageFolder(int language);

extern char gMenuText[kMenuTextCount][kTextEntrySize];
extern char gLocalisedCreditLines[kCreditLineCount][kTextEntrySize];
extern uint8_t gLocalisedCreditHeaderFlags[kCreditLineCount];
extern int32_t gLocalisedCreditCount;  // lines read from credits.txt; 1 when it did not open
extern char gSpellTexts[kSpellTextCount][kTextEntrySize];
extern char gLevelNames[kLevelNameCount][kTextEntrySize];  // display names of the level table
extern char gSdCardTexts[kCardTextCount][kCardTextEntrySize];
extern char gQuitTexts[kCardTextCount][kCardTextEntrySize];

// Loads MenuText.txt, credits.txt, spells.txt and levels.txt of gLanguage's folder and the
// card-screen texts data/LNT/sdcard.loc and data/LNT/quit.loc, then releases the menu pages so
// they are rebuilt with the new texts. A file that does not open leaves its table as it was.
// Returns the number of the six files that were read.
int loadLocalisedTexts();

// Splits text (terminated) into lines the way the text files are read: runs of line feeds are
// one separator, each line loses its last character (the carriage return), and is cut to
// entrySize - 1. Fills at most maxLines entries of table (entrySize apart); returns the lines.
// The text is not changed.
int splitTextLines(const char* text, char* table, int maxLines, size_t entrySize);

// The six text files; applyLocalisedText fills the file's table from its terminated text.
enum class LocalisedFile { MenuText, Credits, Spells, Levels, SdCard, Quit };
void applyLocalisedText(LocalisedFile file, const char* text);

// Menu text i, or "" outside 0..35.
const char* menuText(int index);

// All tables empty, gLanguage 0 (tests).
void clearLocalisedTexts();
// Hands the card-screen texts and gLanguage to the card screens.
void bindLocalisedTexts();
