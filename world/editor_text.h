// The status line the frame draws in the top left corner: in play, only a warning when the device
// was short of memory when the game started.
#pragma once

// This frame's text (at most 255 characters, one static buffer); empty: nothing is drawn.
const char* buildEditorStatusText();

// Below this many kilobytes free at the first frame the warning shows for the whole run.
inline constexpr int kLowMemoryKilobytes = 1536;

// Tests: forget the measured memory so that the next call measures again.
void resetEditorStatusText();
