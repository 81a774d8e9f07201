// Screen text as GL points. A string is rasterised into a frame-sized 8-bit bitmap, every lit
// pixel of its rectangle becomes a point, and the flush draws the collected points in the
// current GL colour. The font is made on the first call and kept, whatever later calls ask for.
#pragma once

#include <cstdint>

// Style bits: 1 italic, 2 bold, 4 underline.
void trueTypeCreateFont(const char* face, int pointSize, int style);
// Width in pixels of the whole text; 0 for a null face or a null or empty text.
int32_t trueTypeLength(const char* face, int pointSize, int style, const char16_t* text);
// x, y: the text rectangle's left and top in bitmap rows, y down (the overlay passes 230 - screen y).
// Collects the text's points; nothing happens for a null face or a null or empty text.
void trueTypeString(const char* face, int pointSize, int style, int x, int y, const char16_t* text);
// Draws the collected points and empties the list.
void trueTypeFlush();

struct TextPoint {
    int16_t x, y;  // window pixels, origin bottom left
};
inline constexpr int32_t kMaxTextPoints = 16000;
inline constexpr int kTextSurfaceWidth = 320;   // the game's frame
inline constexpr int kTextSurfaceHeight = 240;
inline constexpr int kScreenDpi = 96;

extern TextPoint gTextPoints[kMaxTextPoints];
extern int32_t gTextPointCount;
extern int32_t gTextPending;

// Drops the font and bitmap so the next call builds them again with the rasteriser now installed.
void resetTrueTypeText();
