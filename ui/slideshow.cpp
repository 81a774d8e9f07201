/*
 * Plays a text script as a run of crossfading images, captions and sounds. startSlideshow reads
 * the script into gSlideshowScript; each drawSlideshow call then runs at most one command, once
 * the wait has run out, counts the timers down by dt and draws the previous image, the current one
 * over it and the captions. When no token is left, endOfScript clears the state and goes on to the
 * credits or the first level. The tokeniser's place stays in globals between calls, and
 * forgetScript rewinds it.
 */
#include "ui/slideshow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/level_table.h"
#include "ui/menu_pages.h"
#include "ui/screen_services.h"

char gSlideshowScript[kSlideshowScriptLimit + 1];
const char* gSlideshowScriptStarted = nullptr;
int32_t gSlideshowScriptPos = 0;
// Drops below zero when a frame overshoots; the next wait command takes that debt off its own
// time.
int32_t gSlideshowWaitMs = 0;
int32_t gSlideshowFadeMs = 0;
int32_t gSlideshowFadeTotalMs = 0;
uint32_t gSlideshowImage = 0;
uint32_t gSlideshowPrevImage = 0;
char gSlideshowCaptions[3][kSlideshowCaptionSize] = {"NULL", "NULL", "NULL"};
uint8_t gSlideshowIsOutro = 0;

namespace {

constexpr int kUIStatePlay = 0;
constexpr int kUIStateSlideshow = 1;
constexpr int kUIStateGameMenu = 4;
constexpr int kUIStateOutroCredits = 9;
constexpr int kSlideshowMp3Volume = 52;  // full volume of the music player
// Every time in the script runs a little short, as it did on the device.
constexpr double kTimeFactor = 0.987;
constexpr const char* kSeparators = " ,\t\n";
constexpr const char* kMp3Separators = ",\t\n";  // file names may hold blanks
constexpr const char* kLineSeparators = "\n";
constexpr const char* kCreditTheme = "data/Sounds/Music/Campy_credit_theme.mp3";

// Converting a double outside the int32_t range is undefined in C++, so values are pinned to the
// limits first, and NaN, which is unequal to itself, becomes 0.
int32_t clampToInt(double v) {
    if (!(v == v)) return 0;  // not a number
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The number at the start of a token as the script's decimal floats are read, truncated.
int32_t scriptNumber(const std::string& token) { return clampToInt(std::trunc(std::atof(token.c_str()))); }

// The next token of the script: leading separators skipped, then up to the next separator, which
// is consumed with it. False at the end of the script.
bool nextToken(const char* separators, std::string& token) {
    const char* s = gSlideshowScriptStarted;
    int32_t p = gSlideshowScriptPos;
    while (s[p] && std::strchr(separators, s[p])) ++p;
    if (!s[p]) {
        gSlideshowScriptPos = p;
        return false;
    }
    const int32_t start = p;
    while (s[p] && !std::strchr(separators, s[p])) ++p;
    token.assign(s + start, static_cast<size_t>(p - start));
    // Stepping over the separator keeps a caption from starting with the blank after its command.
    // At the terminator the place stays put, so later calls keep returning false.
    gSlideshowScriptPos = s[p] ? p + 1 : p;
    return true;
}

// Arguments end in the line's carriage return, which is not a separator.
std::string dropLast(std::string s) {
    // The numbers of image and wait do not pass through here, because atof stops at the carriage
    // return by itself.
    if (!s.empty()) s.pop_back();
    return s;
}

void setCaption(int i, const std::string& text) {
    // At most 255 bytes are copied, leaving room for the terminator; a longer caption is cut.
    const size_t n = std::min(text.size(), static_cast<size_t>(kSlideshowCaptionSize - 1));
    std::memcpy(gSlideshowCaptions[i], text.data(), n);
    gSlideshowCaptions[i][n] = 0;
}

void clearCaptions() {
    for (int i = 0; i < 3; ++i) std::strcpy(gSlideshowCaptions[i], "NULL");
}

void releaseImages() {
    UiScreenServices& ui = uiScreenServices();
    ui.releaseTexture(&gSlideshowImage);
    ui.releaseTexture(&gSlideshowPrevImage);
    gSlideshowImage = gSlideshowPrevImage = 0;
}

void forgetScript() {
    gSlideshowScriptStarted = nullptr;
    gSlideshowScriptPos = 0;
}

// Runs inside drawSlideshow, which then finishes its frame without images or captions. The credits
// theme loops at the volume already set.
void endOfScript() {
    UiScreenServices& ui = uiScreenServices();
    gSlideshowWaitMs = gSlideshowFadeMs = gSlideshowFadeTotalMs = 0;
    clearCaptions();
    forgetScript();
    releaseImages();
    ui.stopMusic();
    if (gSlideshowIsOutro) {
        ui.setUIState(kUIStateOutroCredits, 0, 0);
        if (ui.hasMusicPlayer()) ui.playMusic(kCreditTheme, true, -1);
        ui.releaseMenuPages();
    } else {
        ui.setUIState(kUIStatePlay, 0, 0);
        ui.releaseMenuPages();
        ui.loadLevel(gLevelTable[0].path);
    }
}

bool isCaptionSet(int i) { return std::strcmp(gSlideshowCaptions[i], "NULL") != 0; }

}  // namespace

bool startSlideshow(const char* file) {
    gMenuFromSlideshow = 0;
    UiScreenServices& ui = uiScreenServices();
    if (file == nullptr || !isSafeDataName(file)) return false;
    const std::string path = std::string(ui.languageFolder()) + file;
    // With at most 8191 bytes read, the terminator fits the 8192-byte buffer; a longer script is
    // cut there.
    const int got = ui.readDataFile(path.c_str(), gSlideshowScript, kSlideshowScriptLimit);
    if (got < 0) return false;
    gSlideshowScript[got] = 0;
    // Scripts share one buffer, so its address cannot tell a new one from the old. Without this
    // the tokeniser would go on from its old place in the new text.
    forgetScript();
    ui.stopMusic();
    clearCaptions();
    ui.setUIState(kUIStateSlideshow, 0, 0);
    return true;
}

void releaseSlideshow() {
    releaseImages();
    forgetScript();
    gSlideshowWaitMs = gSlideshowFadeMs = gSlideshowFadeTotalMs = 0;
}

void runSlideshowCommand(const char* script) {
    if (script == nullptr) return;
    if (gSlideshowScriptStarted != script) {
        gSlideshowScriptStarted = script;
        gSlideshowScriptPos = 0;
    }
    UiScreenServices& ui = uiScreenServices();
    std::string command;
    if (!nextToken(kSeparators, command)) {
        endOfScript();
        return;
    }
    std::string arg;
    if (command == "image") {
        std::string name, ms;
        if (!nextToken(kSeparators, name)) return;
        nextToken(kSeparators, ms);
        // The current image moves to the back slot and stays opaque while the new one fades in
        // over it. A refused name gives texture 0, and the fade still runs.
        const uint32_t image = isSafeDataName(name.c_str()) ? ui.loadTexture(name.c_str()) : 0;
        ui.releaseTexture(&gSlideshowPrevImage);
        gSlideshowPrevImage = gSlideshowImage;
        gSlideshowImage = image;
        int32_t t = scriptNumber(ms);
        if (t < 1) t = 0;
        if (t > kSlideshowMaxFadeMs) t = kSlideshowMaxFadeMs;
        // A time of 1000 gives a fade of 987 ms. A missing, zero or negative time becomes 1 ms,
        // which keeps the divisor in slideshowImageAlpha above zero.
        gSlideshowFadeMs = gSlideshowFadeTotalMs = std::max(1, static_cast<int32_t>(t * kTimeFactor));
    } else if (command == "text1" || command == "text2" || command == "text3") {
        if (!nextToken(kLineSeparators, arg)) return;
        // The digit picks the slot: text2 gives '2' - '1' = 1. The argument NULL switches a
        // caption off, since that text marks an empty slot.
        setCaption(command[4] - '1', dropLast(arg));
    } else if (command == "sound") {
        if (!nextToken(kSeparators, arg)) return;
        const std::string name = dropLast(arg);
        if (isSafeDataName(name.c_str())) ui.playSound(name.c_str(), false);
        gSlideshowWaitMs = 0;
        // Keeps the time spent starting the sound out of the next dt.
        ui.restartPageClock();
    } else if (command == "mp3") {
        if (!nextToken(kMp3Separators, arg)) return;
        const std::string name = dropLast(arg);
        if (ui.hasMusicPlayer() && isSafeDataName(name.c_str())) {
            ui.playMusic(("data/Slideshow/media/" + name).c_str(), false, kSlideshowMp3Volume);
        }
        gSlideshowWaitMs = 0;
        ui.restartPageClock();
    } else if (command == "wait") {
        if (!nextToken(kSeparators, arg)) return;
        // Debt from earlier frames is made up here: wait 2000 with 10 ms owed gives (2000 - 10) *
        // 0.987 = 1964.13, stored as 1964.
        gSlideshowWaitMs = clampToInt((static_cast<double>(scriptNumber(arg)) + gSlideshowWaitMs) * kTimeFactor);
    }
}

int slideshowImageAlpha() {
    // Before the first image and after the end there is no fade to measure.
    if (gSlideshowFadeTotalMs <= 0) return 255;
    // With 250 of 1000 ms left this is 255 - 63.75 = 191.25, so alpha 191.
    const float f = 255.0f - static_cast<float>(gSlideshowFadeMs) / static_cast<float>(gSlideshowFadeTotalMs) * 255.0f;
    const int a = static_cast<int>(f);
    return a < 0 ? 0 : (a > 255 ? 255 : a);
}

void drawSlideshow(int dt) {
    UiScreenServices& ui = uiScreenServices();
    // A command other than wait leaves the wait below 1, so the next frame runs the next command.
    if (gSlideshowWaitMs < 1) runSlideshowCommand(gSlideshowScript);
    gSlideshowWaitMs = clampToInt(static_cast<double>(gSlideshowWaitMs) - dt);
    // Unlike the wait, the fade carries no debt: it stops at 0, where the current image is opaque.
    gSlideshowFadeMs = std::max(0, clampToInt(static_cast<double>(gSlideshowFadeMs) - dt));
    ui.drawQuad(gSlideshowPrevImage, 0.0f, 0.0f, 320.0f, 256.0f, 0xFFFFFFFFu);
    const int alpha = slideshowImageAlpha();
    if (alpha > 0) {
        ui.drawQuad(gSlideshowImage, 0.0f, 0.0f, 320.0f, 256.0f, (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu);
    }
    const bool c1 = isCaptionSet(0), c2 = isCaptionSet(1), c3 = isCaptionSet(2);
    if (!c1 && !c2 && !c3) return;
    auto centred = [&](int i, int y) {
        const char* text = gSlideshowCaptions[i];
        ui.drawText(160 - ui.measureText(text) / 2, y, text, 0);
    };
    // One caption sits at 214 and the first two together at 209 and 224. Other sets keep fixed
    // rows 15 pixels apart, so a lone second caption is at 214 too.
    if (c1 && !c2 && !c3) {
        centred(0, 214);
    } else if (c1 && c2 && !c3) {
        centred(0, 209);
        centred(1, 224);
    } else {
        if (c1) centred(0, 199);
        if (c2) centred(1, 214);
        if (c3) centred(2, 229);
    }
}

bool handleSlideshowButton(LogicalButton b) {
    UiScreenServices& ui = uiScreenServices();
    // Only the intro can be skipped; during the outro the play button is taken and does nothing.
    if (b == ButtonPlay && !gSlideshowIsOutro) {
        releaseImages();
        forgetScript();
        gSlideshowWaitMs = gSlideshowFadeMs = gSlideshowFadeTotalMs = 0;
        ui.releaseMenuPages();
        ui.stopMusic();
        ui.loadLevel(gLevelTable[0].path);
        ui.setUIState(kUIStatePlay, 0, 0);
    } else if (b == ButtonMenu) {
        gMenuFromSlideshow = 1;
        ui.setUIState(kUIStateGameMenu, 0, 0);
    }
    return true;
}
