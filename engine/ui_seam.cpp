/*
 * Keeps one shared hook table, which callers rebind through the returned reference and a reset
 * overwrites whole.
 */
#include "engine/ui_seam.h"

namespace {
int playState() { return 0; }
void ignoreState(int, int, int) {}
int32_t stillClock() { return 0; }
constexpr UiSeam kDefaults{playState, ignoreState, stillClock};
UiSeam gSeam = kDefaults;
}  // namespace

UiSeam& uiSeam() { return gSeam; }
void resetUiSeam() { gSeam = kDefaults; }
