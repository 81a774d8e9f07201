// The program's start and its endless loop: one pass per frame lets the window layer dispatch
// its events once, turns the device notices they raised into work, runs the frame and presents it.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <functional>

struct TextRenderer;

// Raised by the window layer's event pass, consumed by the loop in the same pass.
extern int32_t gCardRemoved;
extern int32_t gBatteryLowPending;
extern int32_t gBatteryCriticalPending;
extern int32_t gSmsPending;
extern uint8_t gSmsNotice;       // the HUD's text-message marker; the in-game menu clears it
extern int32_t gHeartbeat;       // 1 at start and after every frame; nothing reads it
extern int32_t gQuitRequested;   // set by the UI; ends the program after the frame is shown
extern TextRenderer* gTextRenderer;

inline constexpr int kScreenWidth = 320;   // the device's screen, in pixels
inline constexpr int kScreenHeight = 240;
inline constexpr int kUIStateBatteryLow = 19;
inline constexpr int kUIStateBatteryCritical = 20;
inline constexpr unsigned kGameDisplayMode = kDisplayRgb | kDisplayDouble | kDisplayDepth;  // 18
inline constexpr const char* kWindowTitle = "Kestrune Engine: Zelqorin";
inline constexpr const char* kDataRootMarker = "QLVR583716.txt";

// What the loop and initGame call in the rest of the game. Each starts as a stand-in (the frame
// stand-in clears the frame to one colour) until the real function is bound at start-up.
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
void resetMainLoopServices();  // every service back to its stand-in

// Opens the window, runs initGame, then loops; ends only through exitGame.
[[noreturn]] void runMainLoop();
void initGame();
void mainLoopPass();   // one pass of the loop, in its fixed order
void presentFrame();   // for screens drawn outside the frame function too
// Loading bars and logos drawn between frames: presented without waiting for a frame slot.
void presentFrameUnpaced();

// --frames N: after N frames the program ends with status 0. 0 runs on. A frame is a pass of
// the loop or a frame of the card screens, so a run waiting for its card ends too.
void setMainLoopPassLimit(long passes);
void countFrameTowardLimit();
