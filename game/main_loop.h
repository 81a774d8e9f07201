// The program's start and its endless loop: one pass per frame lets the window layer dispatch
// its events once, turns the device notices they raised into work, runs the frame and presents it.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <functional>

struct TextRenderer;

// The device notices' flags are the device shell's (engine/device_shell.h), gQuitRequested is in
// engine/globals.h, gTextRenderer and presentFrame are the overlay's (engine/overlay.h).

inline constexpr int kScreenWidth = 320;   // the device's screen, in pixels
inline constexpr int kScreenHeight = 240;
inline constexpr int kUIStateBatteryLow = 19;
inline constexpr int kUIStateBatteryCritical = 20;
inline constexpr unsigned kGameDisplayMode = kDisplayRgb | kDisplayDouble | kDisplayDepth;  // 18
inline constexpr const char* kWindowTitle = "Kestrune Engine: Zelqorin";
inline constexpr const char* kDataRootMarker = "QLVR583716.txt";

// What the loop and initGame call in the rest of the game. Each starts as a plain default (the
// default frame clears the frame to one colour) until the real function is bound at start-up.
struct MainLoopServices {
    std::function<void()> runFrame;
    std::function<void(int state, int a, int b)> setUIState;
    std::function<void()> pollStorageCard;  // shows the card screens until the card is back
    std::function<void(const char* cardRoot, const char* markerName)> findDataRoot;
    std::function<TextRenderer*()> createTextRenderer;  // a new renderer with horizontal offset 0
    std::function<void()> clearDefinitionRegistry;      // the 256 bucket heads
    KeyboardCallback keyboard = nullptr;
    KeyboardCallback keyboardUp = nullptr;
    SpecialCallback special = nullptr;
    SpecialCallback specialUp = nullptr;
};
MainLoopServices& mainLoopServices();
void resetMainLoopServices();  // every service back to its default

// The window as the game opens it: the screen's size, the layer, the display mode, the title.
void openGameWindow();
// Opens the window, runs initGame, then loops; ends only through exitGame.
[[noreturn]] void runMainLoop();
void initGame();
void mainLoopPass();   // one pass of the loop, in its fixed order

// setMainLoopPassLimit and countFrameTowardLimit (--frames) are the overlay's (engine/overlay.h):
// the card screens count their frames too.
