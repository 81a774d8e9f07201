// Screens drawn outside the per-frame UI, each a whole frame presented at once: the games logo,
// the maker logo and the licence agreement shown while the one-time load precaches, and the
// loading screen with its progress bar around level loads. Also the start screen page.
#pragma once

#include <cstdint>

#include "engine/globals.h"

// gLoadingInProgress (engine/globals.h): a loading screen is up (also set around on-demand loads).
extern uint8_t gStartScreenLogoLoaded;  // the start screen has loaded its logo since the last state change

inline constexpr int kStartScreenPromptText = 26;  // menu text of the start screen
inline constexpr uint32_t kInputLockAfterLoadMs = 100;

void showGamesLogo();
void showMakerLogo();
void showEulaScreen();
// The maker logo and the licence screen, each with the definitions precached while it is up.
void showStartupScreens();

// Page of UIStateStartScreen.
void drawStartScreen(int32_t dtMs);
void clearStartScreenLogo();
// The start screen is up with its logo loaded and wholly opaque: the page then hides every pixel
// of the frame, as the logo is drawn over all of it in opaque white.
bool startScreenLogoCoversFrame();

// The music stops for the load (the player is dropped); the image halves are imageBase + "_A" and
// "_B". barColour: red in the low byte, alpha in the high one.
void beginLoadingScreen(const char* imageBase, const char* barBackground, const char* bar, uint32_t barColour);
// Draws and presents the bar at percent, unless it is already drawn there. Above 90 only when
// forced: the last steps belong to endLoadingScreen.
void drawLoadingProgress(int percent, bool force);
// Runs the bar up to 100, swallows presses for the next 100 ms and makes a new music player.
void endLoadingScreen();
// The percentage last drawn; -1 when none.
int32_t lastLoadingPercent();
