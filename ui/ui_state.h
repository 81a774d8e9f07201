// The user interface is one state machine: gUIState picks, every frame, the page drawn over (or
// instead of) the world and the key handler that sees the buttons before the game does.
// setUIState is the only way to change state (initUI sets the first one).
#pragma once

#include <cstdint>

#include "engine/input.h"

enum UIState : int32_t {
    UIStatePlay = 0,
    UIStateSlideshow = 1,
    UIStateConversation = 2,
    UIStateWorldMap = 3,
    UIStateGameMenu = 4,
    UIStateTitleMenu = 5,
    UIStateOptions = 6,
    UIStateSpellBook = 7,
    UIStateCredits = 8,
    UIStateOutroCredits = 9,
    UIStateLevelSelect = 10,
    UIStateQuitConfirm = 11,
    UIStateLeaveGameConfirm = 12,
    // 13 to 15 are never entered: nothing is drawn and every press is swallowed.
    UIStateLanguageSelect = 16,
    UIStateStartScreen = 17,
    UIStateSaveFailed = 18,
    UIStateLowBattery = 19,
    UIStateCriticalBattery = 20,
    UIStateDeathDelay = 21,
    UIStateEraseConfirm = 22,
};
inline constexpr int kUIStateCount = 23;

// "UIStatePlay" ... for 0..22 ("UIStateUnused13" for 13-15); "UIStateInvalid" outside.
const char* uiStateName(int state);

struct MusicPlayer;

extern int32_t gUIState;            // current state
extern int32_t gPreviousUIState;    // state before the last real change: the page that slides out
extern int32_t gMenuCursor;         // selected item of the current page; set by every setUIState
extern uint32_t gUIStateEntryTick;  // tick count at the last setUIState
extern int32_t gPageSlideDirection; // 0 none; 1 old page leaves right; 2 old page leaves left
extern int32_t gPageSlideOffset;    // 0..320 px
extern uint32_t gInputLockUntil;    // presses before this tick are swallowed
extern uint32_t gLastUIPageTick;
extern uint8_t gVolumeButtonDown;
extern uint8_t gVolumeHoldHandled;
extern uint8_t gMuted;
extern uint32_t gVolumeButtonDownTime;
extern int32_t gVolumeBeforeMute;   // device volume level 0..13 kept while muted
extern MusicPlayer* gMusicPlayer;   // the UI's one music player; null around loading screens
extern uint8_t gLevelMusicStarted;  // the level track plays for this stay in play
extern int32_t gTitleThemePlayed;   // the title theme was started once in this run
extern uint32_t gLogoTexture;       // logo of the logo pages; released by every setUIState

// The only state change. slideDirection 0, 1 or 2 (see drawUI); cursor becomes gMenuCursor.
void setUIState(int state, int slideDirection, int cursor);
// Per-frame step: dt, volume hold, music, then the page of state (-1: gUIState).
void updateUIPage(int state);
// True where the frame clears the screen and skips the world.
bool isFullScreenUIState();
bool isFullScreenUIState(int state);
// True for the states whose entry keeps the music playing.
bool keepsMusicOnEntry(int state);
// The frame's UI draw, after the world: the page, or two pages while one slides over the other.
void drawUI();
// Whether drawUI, as things stand, paints every pixel of the frame opaquely, so that nothing drawn
// before it shows: the start screen's logo, still (no page sliding).
bool uiCoversFrame();
// In front of the game's own button handling: true lets the game see the button too.
bool handleUIButtonDown(LogicalButton b);
bool handleUIButtonUp(LogicalButton b);
// First frame: games logo, save probe, UI textures, volumes, music player.
void initUI();

// The page function and key handler of each state. The game's table is filled from the pages'
// own functions; tests swap entries for recorders. key returns true when it handled the press.
// A null key swallows every press (the world map, the death delay, 13-15); a null draw draws
// nothing.
struct UIPage {
    void (*draw)(int32_t dtMs);
    bool (*key)(LogicalButton b);
};
UIPage& uiPage(int state);  // state outside 0..22 gets a shared empty entry
void resetUIPages();        // back to the game's table

// Installs the state machine into the seams that the file layer, the card screens, the input
// layer and the main loop reach it through.
void bindUI();
// Every UI state global back to its start value (gUIState 5); the page table is left alone.
void resetUIStateForTests();
