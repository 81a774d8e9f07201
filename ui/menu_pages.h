// The full-screen pages of the UI state machine: title menu, in-game menu with its options and
// spell book tabs, credits, level select, the yes/no confirmations, the first-run language choice,
// the save-failed box, the battery boxes, and the death delay. Every key handler here consumes
// every button (returns true).
#pragma once

#include <cstdint>

#include "engine/input.h"

extern int32_t gSelectedLevel;     // level select: 0..gHighestLevel
extern int32_t gSpellBookScroll;   // 0 or a negative multiple of 60
extern int32_t gDeathDelayMs;
extern int32_t gBatteryCriticalMs;
extern uint8_t gGameInProgress;
extern uint8_t gMenuFromSlideshow;  // the in-game menu was opened over the slideshow

inline constexpr const char* kBuildVersionText = "v0.3.00013";
inline constexpr int32_t kDeathDelayMs = 1300;
inline constexpr int32_t kBatteryCriticalQuitMs = 8000;

void drawTitleMenuPage(int32_t dtMs);
bool handleTitleMenuButton(LogicalButton b);
void drawGameMenuPage(int32_t dtMs);
bool handleGameMenuButton(LogicalButton b);
void drawOptionsPage(int32_t dtMs);
bool handleOptionsButton(LogicalButton b);
void drawSpellBookPage(int32_t dtMs);
bool handleSpellBookButton(LogicalButton b);
void drawCreditsPage(int32_t dtMs);
void drawLevelSelectPage(int32_t dtMs);
bool handleLevelSelectButton(LogicalButton b);
void drawQuitConfirmPage(int32_t dtMs);
bool handleQuitConfirmButton(LogicalButton b);
void drawLeaveGameConfirmPage(int32_t dtMs);
bool handleLeaveGameConfirmButton(LogicalButton b);
void drawEraseConfirmPage(int32_t dtMs);
bool handleEraseConfirmButton(LogicalButton b);
void drawLanguageSelectPage(int32_t dtMs);
bool handleLanguageSelectButton(LogicalButton b);
void drawSaveFailedPage(int32_t dtMs);
bool handleSaveFailedButton(LogicalButton b);
void drawLowBatteryPage(int32_t dtMs);
void drawCriticalBatteryPage(int32_t dtMs);
void updateDeathDelay(int32_t dtMs);

// Page builders: fill the page's cache entry when it is not cached.
void buildGameMenuPage();
// inPlay: as a tab page of the in-game menus; a cached page of the other kind is built again.
void buildOptionsPage(bool inPlay);
void buildSpellBookPage();
void buildLeaveGameConfirmPage();
void buildEraseConfirmPage();
// Builds the in-game pages 4, 6, 7 and 12 that are missing, so the tabs slide between cached pages.
void ensureGameMenuPages();

// The options page counts as opened in play (six rows, tabs) when it was entered from play, a
// conversation, the world map, the in-game menu or the spell book, and not over the slideshow.
bool optionsOpenedInPlay();

// What the pages call in the rest of the game, swappable so a test sees every choice's effect.
struct MenuPageServices {
    void (*loadLevel)(const char* path);  // null: the current map again, from its start or checkpoint
    bool (*startSlideshow)(const char* file);  // false: the script could not be opened
    void (*precacheWorld1Critters)();
    bool (*isSpellLearned)(int row);
    const char* (*spellCombo)(int row);
    int (*writeSaveFile)();
    int (*resetSaveFile)();
    bool (*readSaveFile)();
    void (*handOverToShell)(int wParam);
};
MenuPageServices& menuPageServices();
void resetMenuPageServices();  // the game's own

// Every page-local value back to its start (tests).
void resetMenuPagesForTests();
