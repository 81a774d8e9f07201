// Host keyboard and game controller -> the device's keys -> the window layer's four key callbacks.
// The device delivered its keys as fixed sequences of keyboard / special-key callbacks; the tables
// here give each host key and controller input the sequence of the device key it stands for.
// Everything but the SDL glue at the bottom is pure, so the tables are testable without events.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <vector>

// The device's own keys.
enum class DeviceKey {
    None,
    PadUp, PadDown, PadLeft, PadRight,
    Play, Stop, Rewind, FastForward,
    ShoulderLeft, ShoulderRight,
    App1, App2, App3, App4,
    Power,
};

struct KeyCall {
    enum class Target { Keyboard, KeyboardUp, Special, SpecialUp };
    Target target = Target::Keyboard;
    int code = 0;
    friend bool operator==(const KeyCall&, const KeyCall&) = default;
};
using KeyCalls = std::vector<KeyCall>;

// Host key codes and modifier bits as the event pass reports them (SDL's values, checked against
// SDL where the translation is built), so callers need no SDL header.
namespace hostkey {
inline constexpr int32_t kScancodeBit = 1 << 30;
constexpr int32_t fromScancode(int32_t scancode) { return scancode | kScancodeBit; }
inline constexpr int32_t Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, Delete = 127;
inline constexpr int32_t CapsLock = fromScancode(57);
inline constexpr int32_t F1 = fromScancode(58);  // F1..F12 follow on
inline constexpr int32_t F12 = fromScancode(69);
inline constexpr int32_t Insert = fromScancode(73), Home = fromScancode(74), PageUp = fromScancode(75);
inline constexpr int32_t End = fromScancode(77), PageDown = fromScancode(78);
inline constexpr int32_t Right = fromScancode(79), Left = fromScancode(80);
inline constexpr int32_t Down = fromScancode(81), Up = fromScancode(82);
inline constexpr int32_t KeypadEnter = fromScancode(88);
inline constexpr int32_t LeftCtrl = fromScancode(224), LeftShift = fromScancode(225), LeftAlt = fromScancode(226);
inline constexpr int32_t RightCtrl = fromScancode(228), RightShift = fromScancode(229), RightAlt = fromScancode(230);
constexpr int32_t functionKey(int n) { return F1 + (n - 1); }  // n = 1..12

inline constexpr uint16_t ModLeftShift = 0x0001, ModRightShift = 0x0002;
inline constexpr uint16_t ModLeftCtrl = 0x0040, ModRightCtrl = 0x0080;
inline constexpr uint16_t ModLeftAlt = 0x0100, ModRightAlt = 0x0200;
inline constexpr uint16_t ModCaps = 0x2000;
}  // namespace hostkey

// The sequence one press (down) or release of a device key produces.
KeyCalls deviceKeyCalls(DeviceKey key, bool down);
// What a host key stands for on the device (None for the letters, digits and other keys).
DeviceKey hostKeyDeviceKey(int32_t keycode);
// The whole sequence one host key event produces: the device keys' own sequences, letters and
// digits as typed on press and as the upper-case code on release, other keys by their character.
// Auto-repeated presses give the same sequence as a first press. Text events produce nothing, and
// neither does Alt+Enter, which belongs to the window (isWindowKey).
KeyCalls translateHostKey(const HostKeyEvent& event);
// Alt with either Enter: the window's fullscreen toggle, never a key of the game.
bool isWindowKey(const HostKeyEvent& event);

void runKeyCalls(const KeyCalls& calls, const KeyCallbacks& callbacks);
// The translator the window layer uses: translateHostKey, then the calls.
void hostKeyTranslator(const HostKeyEvent& event, const KeyCallbacks& callbacks);

// ---- Game controllers ----
// SDL's game-controller button and axis numbers.
enum class PadButton {
    A = 0, B = 1, X = 2, Y = 3, Back = 4, Guide = 5, Start = 6, LeftStick = 7, RightStick = 8,
    LeftShoulder = 9, RightShoulder = 10, DpadUp = 11, DpadDown = 12, DpadLeft = 13, DpadRight = 14,
};
enum class PadAxis { LeftX = 0, LeftY = 1 };

// The device key a controller button drives: the face buttons shoot toward their own side as the
// media buttons do, Start and Back are the first two application buttons.
DeviceKey padButtonDeviceKey(int button);

// Stick positions in SDL's range -32768..32767. A direction engages beyond kStickEngage and lets go
// inside kStickRelease, so a stick resting near the edge of the dead zone does not chatter.
inline constexpr int kStickEngage = 12000;
inline constexpr int kStickRelease = 8000;

// One controller's direction pad, fed by both its d-pad and its left stick: a direction is held
// while either holds it, and only the first hold and the last let-go reach the game.
class ControllerPad {
public:
    // Direction buttons of the d-pad, the face buttons and shoulders; app buttons come out as
    // their device key's sequence too.
    KeyCalls onButton(int button, bool down);
    KeyCalls onAxis(int axis, int value);
    KeyCalls releaseAll();  // the controller went away: let go of everything it held

private:
    KeyCalls setSource(int direction, int source, bool held);
    bool myHeld[4][2] = {};  // [up, down, left, right][d-pad, stick]
    int myStick[2] = {};     // -1, 0, +1 per axis
    bool myButtons[15] = {};
};

// ---- The SDL glue, called by the window layer's event pass ----
union SDL_Event;
// Every SDL_CONTROLLER* event. The application buttons of a controller are the device's hardware
// application buttons: they go to the shell layer's hot-key path when it takes them
// (shell_notices.h), else they arrive as plain keys.
void handleControllerEvent(const SDL_Event& event, const KeyCallbacks& callbacks);
// The same for the card screens' own pass: the pads follow every event, but only what a pad lets
// go of reaches the game, and the application buttons do not go to the shell.
void handleControllerReleases(const SDL_Event& event, const KeyCallbacks& callbacks);
void initControllers();  // starts SDL's controller support; a failure leaves the keyboard alone

// For tests of the real event pass: queue controller events as if a controller sent them.
void postPadButton(int controller, int button, bool down);
void postPadAxis(int controller, int axis, int value);

// For tests of the whole game: one virtual game controller (SDL's virtual joystick with the
// standard controller layout) plugged in, driven and pulled out. Its events come through the
// event pass exactly as a real controller's do, from its arrival on.
bool attachVirtualController();
void setVirtualControllerButton(PadButton button, bool down);
void setVirtualControllerAxis(PadAxis axis, int value);
void detachVirtualController();
