/*
 * Turns keyboard and game-controller events into short lists of key calls and runs them on the
 * window layer's callbacks. The keyboard path keeps no state: an event is looked up as a device
 * key first, then as a function, page, letter or digit key. The controller path keeps a
 * ControllerPad per SDL instance id in gControllers, because a direction has two sources and
 * repeated reports must be dropped. Both paths take device-key sequences from deviceKeyCalls and
 * end in runKeyCalls. The last part queues controller events or drives a virtual joystick, which
 * feeds the same path.
 */
#include "platform/host_keys.h"

#include "platform/shell_notices.h"

#include <SDL.h>

#include <map>

// The header spells SDL's numbers out so that callers need no SDL header; they must stay SDL's.
static_assert(hostkey::Return == SDLK_RETURN && hostkey::Escape == SDLK_ESCAPE && hostkey::Tab == SDLK_TAB);
static_assert(hostkey::Space == SDLK_SPACE && hostkey::Delete == SDLK_DELETE && hostkey::Backspace == SDLK_BACKSPACE);
// Only the ends of the function-key row are checked. functionKey counts up from F1, so F9 is F1 +
// 8, which relies on SDL numbering the twelve keys without a gap.
static_assert(hostkey::F1 == SDLK_F1 && hostkey::F12 == SDLK_F12 && hostkey::CapsLock == SDLK_CAPSLOCK);
static_assert(hostkey::Insert == SDLK_INSERT && hostkey::Home == SDLK_HOME && hostkey::PageUp == SDLK_PAGEUP);
static_assert(hostkey::End == SDLK_END && hostkey::PageDown == SDLK_PAGEDOWN && hostkey::KeypadEnter == SDLK_KP_ENTER);
static_assert(hostkey::Left == SDLK_LEFT && hostkey::Right == SDLK_RIGHT && hostkey::Up == SDLK_UP &&
              hostkey::Down == SDLK_DOWN);
static_assert(hostkey::LeftCtrl == SDLK_LCTRL && hostkey::RightCtrl == SDLK_RCTRL && hostkey::LeftShift == SDLK_LSHIFT &&
              hostkey::RightShift == SDLK_RSHIFT && hostkey::LeftAlt == SDLK_LALT && hostkey::RightAlt == SDLK_RALT);
static_assert(hostkey::ModLeftShift == KMOD_LSHIFT && hostkey::ModRightShift == KMOD_RSHIFT &&
              hostkey::ModLeftCtrl == KMOD_LCTRL && hostkey::ModRightCtrl == KMOD_RCTRL && hostkey::ModCaps == KMOD_CAPS &&
              hostkey::ModLeftAlt == KMOD_LALT && hostkey::ModRightAlt == KMOD_RALT);
static_assert(static_cast<int>(PadButton::A) == SDL_CONTROLLER_BUTTON_A &&
              static_cast<int>(PadButton::Y) == SDL_CONTROLLER_BUTTON_Y &&
              static_cast<int>(PadButton::Start) == SDL_CONTROLLER_BUTTON_START &&
              static_cast<int>(PadButton::LeftShoulder) == SDL_CONTROLLER_BUTTON_LEFTSHOULDER &&
              static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(PadAxis::LeftX) == SDL_CONTROLLER_AXIS_LEFTX &&
              static_cast<int>(PadAxis::LeftY) == SDL_CONTROLLER_AXIS_LEFTY);

namespace {

using T = KeyCall::Target;

// The window layer's special-key codes of the device.
constexpr int kSpecialLeft = 100, kSpecialUp = 101, kSpecialRight = 102, kSpecialDown = 103;
constexpr int kSpecialPageUp = 104, kSpecialPageDown = 105, kSpecialHome = 106, kSpecialEnd = 107;
constexpr int kSpecialInsert = 108;
constexpr int kSpecialTab = 9, kSpecialShift = 16, kSpecialCtrl = 17;
// Enter delivers a line feed on its key-down and the carriage return of its character after it.
constexpr int kEnterKeyDownChar = 10, kEnterChar = 13;

KeyCalls special(int code, bool down) { return {{down ? T::Special : T::SpecialUp, code}}; }

}  // namespace

KeyCalls deviceKeyCalls(DeviceKey key, bool down) {
    switch (key) {
        case DeviceKey::PadUp: return special(kSpecialUp, down);
        case DeviceKey::PadDown: return special(kSpecialDown, down);
        case DeviceKey::PadLeft: return special(kSpecialLeft, down);
        case DeviceKey::PadRight: return special(kSpecialRight, down);
        case DeviceKey::Play:
            // A press is two keyboard calls, 10 and then 13, while the release is one special-up
            // call with 13. List order is delivery order, so the pair must not be swapped.
            if (down) return {{T::Keyboard, kEnterKeyDownChar}, {T::Keyboard, kEnterChar}};
            return {{T::SpecialUp, kEnterChar}};
        case DeviceKey::Stop: return special(kSpecialCtrl, down);
        case DeviceKey::Rewind: return special(kSpecialShift, down);
        // Escape and space have no key-down translation: their press is the character.
        case DeviceKey::FastForward: return {{down ? T::Keyboard : T::SpecialUp, ' '}};
        case DeviceKey::ShoulderLeft: return special(kSpecialTab, down);
        case DeviceKey::ShoulderRight: return {{down ? T::Keyboard : T::SpecialUp, 27}};
        case DeviceKey::App1: return special(1, down);
        case DeviceKey::App2: return special(2, down);
        case DeviceKey::App3: return special(3, down);
        case DeviceKey::App4: return special(4, down);
        case DeviceKey::Power: return special(11, down);
        // With no default here, a compiler that warns about unhandled enumerators points at a
        // device key added without a sequence.
        case DeviceKey::None: break;
    }
    return {};
}

// SDL key codes for letters are the lower-case ones whatever Shift or Caps Lock say, so one 'm'
// label covers both cases.
DeviceKey hostKeyDeviceKey(int32_t keycode) {
    using namespace hostkey;
    switch (keycode) {
        case Up: return DeviceKey::PadUp;
        case Down: return DeviceKey::PadDown;
        case Left: return DeviceKey::PadLeft;
        case Right: return DeviceKey::PadRight;
        case Return:
        case KeypadEnter: return DeviceKey::Play;
        case LeftCtrl:
        case RightCtrl: return DeviceKey::Stop;
        case LeftShift:
        case RightShift: return DeviceKey::Rewind;
        case Space: return DeviceKey::FastForward;
        case Tab:
        case functionKey(9): return DeviceKey::ShoulderLeft;
        // M sits beside the game's own E. The device's Esc code is its right shoulder, but a
        // desktop player's Esc means "pause": it is the first application button, the game menu.
        case 'm': return DeviceKey::ShoulderRight;
        case Escape:
        case functionKey(1): return DeviceKey::App1;
        case functionKey(2): return DeviceKey::App2;
        case functionKey(3): return DeviceKey::App3;
        case functionKey(4): return DeviceKey::App4;
        case functionKey(11): return DeviceKey::Power;
        default: return DeviceKey::None;
    }
}

bool isWindowKey(const HostKeyEvent& e) {
    using namespace hostkey;
    // The kind is tested only against Text, so the Enter release is held back as well as the press
    // while Alt is down.
    return e.kind != HostKeyEvent::Kind::Text && (e.keycode == Return || e.keycode == KeypadEnter) &&
           (e.modifiers & (ModLeftAlt | ModRightAlt)) != 0;
}

KeyCalls translateHostKey(const HostKeyEvent& e) {
    using namespace hostkey;
    if (e.kind == HostKeyEvent::Kind::Text || isWindowKey(e)) return {};
    const bool down = e.kind == HostKeyEvent::Kind::Down;
    const int32_t k = e.keycode;

    // Device keys must be tried before the ranges below: 'm' would otherwise be typed as a letter
    // and Space as a character. For function keys both routes agree, as F9 gives special code 9
    // and F11 gives 11 either way.
    if (const DeviceKey device = hostKeyDeviceKey(k); device != DeviceKey::None) return deviceKeyCalls(device, down);
    // The function keys that are no device key still reach the special callbacks, as do the page
    // keys and Insert.
    if (k >= F1 && k <= F12) return special(k - F1 + 1, down);
    switch (k) {
        case PageUp: return special(kSpecialPageUp, down);
        case PageDown: return special(kSpecialPageDown, down);
        case Home: return special(kSpecialHome, down);
        case End: return special(kSpecialEnd, down);
        case Insert: return special(kSpecialInsert, down);
        // Delete uses the plain keyboard callbacks in both directions, unlike the page keys above,
        // which use the special ones.
        case Delete: return {{down ? T::Keyboard : T::KeyboardUp, 127}};
        default: break;
    }
    // Letters as typed (Shift or Caps Lock give capitals; Ctrl does not turn them into control
    // codes, so holding the stop button while steering with the letters still steers). Their
    // release, like a digit's, reports the key's upper-case code.
    if (k >= 'a' && k <= 'z') {
        const bool shifted = (e.modifiers & (ModLeftShift | ModRightShift)) != 0;
        const bool caps = (e.modifiers & ModCaps) != 0;
        const int upper = k - 'a' + 'A';
        if (!down) return {{T::KeyboardUp, upper}};
        // Shift and Caps Lock cancel each other. For 'a' (97), Shift alone gives 65, and Shift
        // with Caps Lock gives 97 again. The release is 65 in each case, so a press and its
        // release can carry different codes.
        return {{T::Keyboard, shifted != caps ? upper : k}};
    }
    // The code is the key's own, not the shifted character: Shift+1 still gives 49 on press and
    // release.
    if (k >= '0' && k <= '9') return {{down ? T::Keyboard : T::KeyboardUp, k}};
    // Any other key: its character on press, if it types one; a release with code 0.
    if (!down) return {{T::KeyboardUp, 0}};
    // Keys built from a scancode have bit 30 set and fall outside this range. A press of Alt or
    // Caps Lock therefore gives no call, though its release still gives the code 0 above.
    if (k == Backspace || (k > ' ' && k < 127)) return {{T::Keyboard, k}};
    return {};
}

// Calls run in list order, and a callback that is not set is skipped without stopping the rest.
// The two zeros fill the callbacks' remaining arguments.
void runKeyCalls(const KeyCalls& calls, const KeyCallbacks& cb) {
    for (const KeyCall& c : calls) {
        switch (c.target) {
            case T::Keyboard:
                if (cb.keyboard) cb.keyboard(static_cast<unsigned char>(c.code), 0, 0);
                break;
            case T::KeyboardUp:
                if (cb.keyboardUp) cb.keyboardUp(static_cast<unsigned char>(c.code), 0, 0);
                break;
            case T::Special:
                if (cb.special) cb.special(c.code, 0, 0);
                break;
            case T::SpecialUp:
                if (cb.specialUp) cb.specialUp(c.code, 0, 0);
                break;
        }
    }
}

void hostKeyTranslator(const HostKeyEvent& event, const KeyCallbacks& callbacks) {
    runKeyCalls(translateHostKey(event), callbacks);
}

// ---- Game controllers ----

DeviceKey padButtonDeviceKey(int button) {
    // PadButton's underlying type is int, so a number outside the enumerators can be cast too and
    // ends in the default case, as Guide and the stick buttons do.
    switch (static_cast<PadButton>(button)) {
        case PadButton::A: return DeviceKey::Play;
        case PadButton::Y: return DeviceKey::Stop;
        case PadButton::X: return DeviceKey::Rewind;
        case PadButton::B: return DeviceKey::FastForward;
        case PadButton::LeftShoulder: return DeviceKey::ShoulderLeft;
        case PadButton::RightShoulder: return DeviceKey::ShoulderRight;
        case PadButton::Start: return DeviceKey::App1;
        case PadButton::Back: return DeviceKey::App2;
        case PadButton::DpadUp: return DeviceKey::PadUp;
        case PadButton::DpadDown: return DeviceKey::PadDown;
        case PadButton::DpadLeft: return DeviceKey::PadLeft;
        case PadButton::DpadRight: return DeviceKey::PadRight;
        default: return DeviceKey::None;
    }
}

namespace {
// The order must match the kDir constants below and the first index of myHeld, since setSource
// uses one direction number for both.
constexpr DeviceKey kDirectionKeys[4] = {DeviceKey::PadUp, DeviceKey::PadDown, DeviceKey::PadLeft, DeviceKey::PadRight};
constexpr int kDirUp = 0, kDirDown = 1, kDirLeft = 2, kDirRight = 3;
constexpr int kFromDpad = 0, kFromStick = 1;
// Must equal the length of myButtons: button numbers 0 to 14.
constexpr int kButtonCount = 15;

int dpadDirection(int button) {
    switch (static_cast<PadButton>(button)) {
        case PadButton::DpadUp: return kDirUp;
        case PadButton::DpadDown: return kDirDown;
        case PadButton::DpadLeft: return kDirLeft;
        case PadButton::DpadRight: return kDirRight;
        default: return -1;
    }
}

void append(KeyCalls& to, const KeyCalls& more) { to.insert(to.end(), more.begin(), more.end()); }
}  // namespace

// Reports a change only when the two sources together change. With d-pad right held, pushing the
// stick right gives nothing, letting go of the d-pad gives nothing, and centring the stick then
// gives special-up 102.
KeyCalls ControllerPad::setSource(int direction, int source, bool held) {
    bool* h = myHeld[direction];
    // Read before the write below; afterwards the old state is gone and no change could be seen.
    const bool before = h[kFromDpad] || h[kFromStick];
    h[source] = held;
    const bool after = h[kFromDpad] || h[kFromStick];
    if (before == after) return {};
    return deviceKeyCalls(kDirectionKeys[direction], after);
}

KeyCalls ControllerPad::onButton(int button, bool down) {
    // Directions leave here and are not recorded in myButtons. A repeated report is absorbed by
    // setSource, which sees no change.
    if (const int d = dpadDirection(button); d >= 0) return setSource(d, kFromDpad, down);
    const DeviceKey key = padButtonDeviceKey(button);
    // The range test guards the myButtons index below, whatever the button table returns.
    if (key == DeviceKey::None || button < 0 || button >= kButtonCount) return {};
    // A second report of the same state would otherwise press or release twice.
    if (myButtons[button] == down) return {};
    myButtons[button] = down;
    return deviceKeyCalls(key, down);
}

// Turns an analogue position into -1, 0 or +1 with hysteresis and reports only changes of that
// value. The first test also keeps axis within myStick's two entries.
KeyCalls ControllerPad::onAxis(int axis, int value) {
    if (axis != static_cast<int>(PadAxis::LeftX) && axis != static_cast<int>(PadAxis::LeftY)) return {};
    const int before = myStick[axis];
    int after = before;
    // before * value is the deflection toward the held side. Held at +1, a value of 9000 keeps the
    // hold, 7000 lets go, and -13000 gives a negative product and flips straight to -1. From rest,
    // 9000 does not engage.
    if (before == 0 || before * value < kStickRelease) {
        after = value > kStickEngage ? 1 : value < -kStickEngage ? -1 : 0;
    }
    if (after == before) return {};
    myStick[axis] = after;
    const bool horizontal = axis == static_cast<int>(PadAxis::LeftX);
    // SDL's vertical axis grows downward, so a negative value means up.
    const auto direction = [horizontal](int sign) {
        return horizontal ? (sign < 0 ? kDirLeft : kDirRight) : (sign < 0 ? kDirUp : kDirDown);
    };
    KeyCalls calls;
    // The old direction is let go before the new one is pressed. A flip from left to right gives
    // special-up 100 and then special 102, unless the d-pad still holds left or already held
    // right.
    if (before != 0) append(calls, setSource(direction(before), kFromStick, false));
    if (after != 0) append(calls, setSource(direction(after), kFromStick, true));
    return calls;
}

// Goes through onButton and setSource so that the stored state is cleared along with the releases.
// For a direction held by both sources only the second setSource call yields a release.
KeyCalls ControllerPad::releaseAll() {
    KeyCalls calls;
    for (int b = 0; b < kButtonCount; ++b)
        if (myButtons[b]) append(calls, onButton(b, false));
    for (int d = 0; d < 4; ++d) {
        append(calls, setSource(d, kFromDpad, false));
        append(calls, setSource(d, kFromStick, false));
    }
    // The stick's holds are already dropped above; a stale sign here would make the next motion
    // toward the same side look like no change.
    myStick[0] = myStick[1] = 0;
    return calls;
}

namespace {
// The handle stays null when an entry was made by a button or axis event whose id had no entry
// yet.
struct OpenController {
    SDL_GameController* handle = nullptr;
    ControllerPad pad;
};
// Keyed by instance id, which is what button, axis and removal events carry, not by the device
// index of an arrival.
std::map<SDL_JoystickID, OpenController> gControllers;

// Start is passed as application button 0 and Back as 1. A true result means the press or release
// must not also go to the game.
bool offerAppButtonToShell(int button, bool down) {
    const DeviceKey key = padButtonDeviceKey(button);
    if (key != DeviceKey::App1 && key != DeviceKey::App2) return false;
    return deliverShellNotice({ShellNotice::AppButton, key == DeviceKey::App1 ? 0 : 1, !down});
}
}  // namespace

namespace {
// A stick flip from left to right keeps only its special-up 100.
KeyCalls releasesOf(const KeyCalls& calls) {
    KeyCalls ups;
    for (const KeyCall& c : calls)
        if (c.target == T::KeyboardUp || c.target == T::SpecialUp) ups.push_back(c);
    return ups;
}

void passControllerEvent(const SDL_Event& e, const KeyCallbacks& callbacks, bool releasesOnly) {
    // The pad has already updated itself when its calls get here, so filtering hides a press from
    // the game without losing it from the pad. The later release still comes out.
    const auto run = [&](const KeyCalls& calls) { runKeyCalls(releasesOnly ? releasesOf(calls) : calls, callbacks); };
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);  // which: a device index here
            if (!c) return;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            OpenController& slot = gControllers[id];
            if (slot.handle && slot.handle != c) SDL_GameControllerClose(slot.handle);
            slot.handle = c;
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto it = gControllers.find(e.cdevice.which);
            if (it == gControllers.end()) return;
            // Must come before the erase, which destroys the record of what was held.
            run(it->second.pad.releaseAll());
            // Presses the shell took did not reach the pad, so releaseAll cannot know about them;
            // both buttons are reported as let go whether or not they were down.
            for (int app = 0; app < 2; ++app) deliverShellNotice({ShellNotice::AppButton, app, true});
            if (it->second.handle) SDL_GameControllerClose(it->second.handle);
            gControllers.erase(it);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // Returning here leaves myButtons untouched for a button the shell took.
            if (!releasesOnly && offerAppButtonToShell(e.cbutton.button, down)) return;
            run(gControllers[e.cbutton.which].pad.onButton(e.cbutton.button, down));
            return;
        }
        case SDL_CONTROLLERAXISMOTION:
            run(gControllers[e.caxis.which].pad.onAxis(e.caxis.axis, e.caxis.value));
            return;
        default: return;
    }
}
}  // namespace

void handleControllerEvent(const SDL_Event& e, const KeyCallbacks& callbacks) { passControllerEvent(e, callbacks, false); }

void handleControllerReleases(const SDL_Event& e, const KeyCallbacks& callbacks) {
    passControllerEvent(e, callbacks, true);
}

void initControllers() {
    // SDL counts subsystem starts, so a repeated call must not add another.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void postPadButton(int controller, int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    // Used as an instance id. No real controller is needed, because the event pass makes an entry
    // for an id it has not met.
    e.cbutton.which = controller;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void postPadAxis(int controller, int axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = controller;
    e.caxis.axis = static_cast<Uint8>(axis);
    // Keep value within -32768..32767: 32768 would wrap to -32768 and point the stick the other
    // way.
    e.caxis.value = static_cast<Sint16>(value);
    SDL_PushEvent(&e);
}

namespace {
// Non-null exactly while the virtual controller is attached; the functions below test it.
SDL_Joystick* gVirtualJoystick = nullptr;
int gVirtualIndex = -1;
constexpr int kVirtualAxes = 6;     // both sticks and both triggers
constexpr int kVirtualButtons = 15; // SDL's controller buttons A .. d-pad right
}  // namespace

bool attachVirtualController() {
    if (gVirtualJoystick) return true;
    // SDL drops controller input while no window of the program has the keyboard focus, and a
    // headless window never gets it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    initControllers();
    gVirtualIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kVirtualAxes, kVirtualButtons, 0);
    if (gVirtualIndex < 0) return false;
    // This handle is for setting the inputs; the event pass opens the same device as a game
    // controller when its arrival event comes.
    gVirtualJoystick = SDL_JoystickOpen(gVirtualIndex);
    if (!gVirtualJoystick) {
        // Undoes the attach, so that a failed call leaves no device behind and a later one can
        // start afresh.
        SDL_JoystickDetachVirtual(gVirtualIndex);
        gVirtualIndex = -1;
        return false;
    }
    return true;
}

// Does nothing while no virtual controller is attached. SDL applies the new state at its next
// joystick update, not during this call.
void setVirtualControllerButton(PadButton button, bool down) {
    if (gVirtualJoystick) SDL_JoystickSetVirtualButton(gVirtualJoystick, static_cast<int>(button), down ? 1 : 0);
}

void setVirtualControllerAxis(PadAxis axis, int value) {
    if (gVirtualJoystick)
        SDL_JoystickSetVirtualAxis(gVirtualJoystick, static_cast<int>(axis), static_cast<Sint16>(value));
}

void detachVirtualController() {
    if (!gVirtualJoystick) return;
    // Closed before the device is detached; the index is still needed for that and is reset last.
    SDL_JoystickClose(gVirtualJoystick);
    gVirtualJoystick = nullptr;
    SDL_JoystickDetachVirtual(gVirtualIndex);
    gVirtualIndex = -1;
}
