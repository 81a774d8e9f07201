// The window layer: the one game window with its OpenGL ES 1.1 context, the four key callbacks,
// the event pass and the present. The game reaches it only through windowLayer(); tests install
// a recording double. The real layer runs on SDL2 and shows the 320 x 240 frame scaled.
#pragma once

#include <vector>

#include <cstdint>
#include <functional>

#include "platform/gl_frame.h"

using KeyboardCallback = void (*)(unsigned char key, int x, int y);  // an ASCII key
using SpecialCallback = void (*)(int key, int x, int y);             // a special-key code

// Display-mode bits the game asks for (it passes 18: RGB, double-buffered, depth).
inline constexpr unsigned kDisplayRgb = 0;
inline constexpr unsigned kDisplayDouble = 2;
inline constexpr unsigned kDisplayDepth = 16;

struct KeyCallbacks {
    KeyboardCallback keyboard = nullptr;
    KeyboardCallback keyboardUp = nullptr;
    SpecialCallback special = nullptr;
    SpecialCallback specialUp = nullptr;
};

struct WindowLayer {
    virtual ~WindowLayer() = default;
    virtual void initWindowSize(int width, int height) = 0;
    virtual void initWindowLayer(int argc, const char* const* argv) = 0;
    virtual void initDisplayMode(unsigned mode) = 0;
    virtual void createWindow(const char* title) = 0;
    virtual void setKeyboardFunc(KeyboardCallback callback) = 0;
    virtual void setKeyboardUpFunc(KeyboardCallback callback) = 0;
    virtual void setSpecialFunc(SpecialCallback callback) = 0;
    virtual void setSpecialUpFunc(SpecialCallback callback) = 0;
    // The game asks for this, yet auto-repeated presses must still reach it as further presses:
    // the layer accepts the call and keeps delivering repeats.
    virtual void ignoreKeyRepeat(int ignore) = 0;
    // Dispatches every event pending now and returns; never blocks. Closing the window ends the
    // program here, through exitGame(0).
    virtual void processEvents() = 0;
    // Shows the finished frame and waits for the next frame's turn.
    virtual void swapBuffers() = 0;
    // The same present without waiting for the next frame slot: screens drawn outside the main
    // loop (loading bars, logos) show their picture as soon as it is ready.
    virtual void swapBuffersUnpaced() { swapBuffers(); }
    // For the card screens, which pump messages themselves: every pending event is taken without
    // waiting, the ones that are not input are handled as usual, and the presses come back as the
    // device's virtual keys (13 play, 17 stop, 37 left, 39 right) instead of reaching the game.
    virtual std::vector<int> drainDeviceKeyDowns() { return {}; }
};

WindowLayer& windowLayer();                // the one in use: SDL2 in the game, a recorder in tests
void setWindowLayer(WindowLayer* layer);   // nullptr restores the SDL2 layer

// ---- Settings of the SDL2 layer, made before createWindow ----
// The window's first size: scale x the 320 x 240 frame. 0 (the default) picks the largest whole
// factor whose window fits the desktop's usable area, at most kDefaultScaleCap; a scale asked for
// that does not fit is cut to what fits, with one line on standard error.
inline constexpr int kDefaultScaleCap = 3;
void setWindowScale(int scale);
int windowScale();   // as asked for; 0 = automatic
void setFrameRateHz(unsigned rateHz);  // present pacing; default 60, 0 = unpaced

// The largest whole factor (at least 1) by which a 320 x 240 frame fits in width x height.
int wholeFrameFactor(int width, int height);
// The first window's scale for a desktop whose usable area is usableWidth x usableHeight (0 x 0
// when unknown): asked 0 gives wholeFrameFactor capped at kDefaultScaleCap, any other is cut to
// the fitting factor. cut tells whether an asked scale had to be made smaller.
int startingWindowScale(int asked, int usableWidth, int usableHeight, bool& cut);

// Where the present puts the frame in a drawable (FrameBlit, platform/gl_frame.h): at
// wholeFrameFactor.
FrameBlit frameBlitFor(int drawableWidth, int drawableHeight);

// The window as it stands: its size, its drawable, whether it is fullscreen, and the frame's
// rectangle at the last present.
struct WindowGeometry {
    int windowWidth = 0, windowHeight = 0;
    int drawableWidth = 0, drawableHeight = 0;
    bool fullscreen = false;
    FrameBlit lastBlit;
};
WindowGeometry windowGeometry();
// What Alt+Enter does: desktop fullscreen on, or back to the window it was.
void toggleFullscreen();
void resizeWindow(int width, int height);  // as the desktop's resize does

// The device's backlight, 0 (dimmest) to 3 (brightest, the picture as drawn): the present dims the
// shown picture by it, as the device's screen did. The frame itself is never touched.
void setShownBacklight(int level);
float backlightBrightness(int level);  // the factor the picture is shown at

// ---- The seam for turning host keys into the device's key sequences ----
// One keyboard event of the host as the event pass saw it. keycode, scancode and modifiers are
// SDL's values (SDL_Keycode, SDL_Scancode, SDL_Keymod); text holds UTF-8 for Kind::Text.
struct HostKeyEvent {
    enum class Kind { Down, Up, Text };
    Kind kind = Kind::Down;
    int32_t keycode = 0;
    int32_t scancode = 0;
    uint16_t modifiers = 0;
    bool repeat = false;
    char text[32] = {};
};
// Called from inside the event pass for each host key event, with the callbacks the game set.
using HostKeyTranslator = std::function<void(const HostKeyEvent& event, const KeyCallbacks& callbacks)>;
// nullptr restores the host-key table of platform/host_keys.h.
void setHostKeyTranslator(HostKeyTranslator translator);
void setTextInputEnabled(bool on);  // whether Kind::Text events arrive at all

// ---- For tests of the real layer ----
// When on, every present copies the window's picture (RGBA, rows bottom-up) just before the swap
// (and every present reaches the desktop, changed or not).
void setPresentCapture(bool on);
// Presents that reached the desktop: a frame the same as the one shown is not sent again.
long presentsShown();
// The part of the frame the last present drew into the window again (all of it, unless the window
// still held the picture before and only part of the frame had changed): the rectangle round it,
// and the frame pixels it covers (the changed parts are drawn as a few rectangles).
FrameRect lastPresentedFrameRect();
long lastPresentedFrameArea();
struct WindowPicture {
    int width = 0, height = 0;
    const uint8_t* rgba = nullptr;
};
WindowPicture lastPresentedPicture();
// Queue host events as if they came from the desktop; the next processEvents handles them.
void postWindowClose();
void postHostKey(const HostKeyEvent& event);  // Kind::Down or Kind::Up
