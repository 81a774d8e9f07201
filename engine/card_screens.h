// The two full-screen card screens shown while a file operation waits for the storage card: the
// insert-card screen with its rising card picture, and the keep-waiting / quit choice. Each call
// draws one whole frame, presents it, then drains the window's pending messages itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern int32_t gCardScreenMode;  // 0 the insert-card screen, 1 the choice screen; kept between waits
extern uint8_t gCardChoice;      // 1 the left button (keep waiting), 0 the right one (quit)
extern int32_t gCardAnimStep;    // pixels the card picture has risen, 0..31
extern int32_t gCardAnimClock;   // game clock of the last step

void drawCardWaitScreen();
void drawCardChoiceScreen();
void resetCardScreensForTests();

// Device virtual keys as the window layer delivers them.
constexpr int kKeyEnter = 13;
constexpr int kKeyCtrl = 17;  // the stop button
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;

// The 2D overlay as the card screens use it, in screen pixels with y down. The default draws
// nothing; the lead binds it to the real overlay (begin2D, drawScreenQuad in opaque white without
// additive blending, drawText, measureTextWidth, presentFrame, end2D).
struct CardPainter {
    virtual ~CardPainter() = default;
    virtual void begin2D() {}
    // textureName is one of "cardscreena", "cardscreenb", "sdcard", "pvldevice", "b1", "b2".
    virtual void quad(const char* textureName, int x, int y, int w, int h) {
        (void)textureName, (void)x, (void)y, (void)w, (void)h;
    }
    virtual void text(int x, int y, const std::string& s, int style) { (void)x, (void)y, (void)s, (void)style; }
    virtual int measureTextWidth(const std::string& s) { return (void)s, 0; }
    virtual void present() {}
    virtual void end2D() {}
};
CardPainter& cardPainter();
void setCardPainter(CardPainter* painter);  // nullptr restores the one that draws nothing

// The localised card-screen texts: three lines a language each, entry 3 x language + line.
// Until the localisation is bound every text is empty.
struct CardTextSeam {
    int (*language)();                    // gLanguage, 0..4
    std::string (*sdCardText)(int index);  // gSdCardTexts
    std::string (*quitText)(int index);    // gQuitTexts
};
CardTextSeam& cardTextSeam();
void resetCardTextSeam();

// The window layer's drain for the card screens: takes every pending window message without
// waiting, dispatches the ones that are not input, and returns the key-down codes in order. Those
// presses belong to the card screen alone and must never reach the game's key handling.
using CardMessageDrain = std::vector<int> (*)();
void setCardMessageDrain(CardMessageDrain drain);  // nullptr: no window, nothing pending
