// What the file layer and the card screens need from units that come later: the UI state machine
// (gUIState, setUIState) and the game clock. Until they are bound the game counts as "in play"
// with a clock that stands still, and state changes go nowhere.
#pragma once

#include <cstdint>

struct UiSeam {
    int (*uiState)();                          // gUIState: 0 is play
    void (*setUIState)(int state, int a, int b);
    int32_t (*gameClock)();                    // gGameClock, game milliseconds
};

// The hooks in use; the lead binds the real ones at start-up, tests their own.
UiSeam& uiSeam();
// Back to the defaults above.
void resetUiSeam();
