#include "engine/input.h"

#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/ui_seam.h"
#include "engine/vec.h"
#include "platform/clock.h"

uint8_t gShootLeft = 0;
uint8_t gShootRight = 0;
uint8_t gShootUp = 0;
uint8_t gShootDown = 0;

namespace {

constexpr Fixed kMoveSpeed = 0.03_fx;  // tiles per frame step along gMoveDir

bool letEverythingThrough(LogicalButton) { return true; }
constexpr InputUiHooks kDefaultHooks{letEverythingThrough, letEverythingThrough};
InputUiHooks gHooks = kDefaultHooks;

// The double tap: 0 waits for the pad to be free, 1 for the first tap, 2 times the first tap's
// hold, 3 the gap after its release.
struct DoubleTapState {
    int state = 0;
    int32_t dx = 0, dy = 0;
    uint32_t since = 0;  // real ms: the first tap's press in state 2, its release in state 3
};
DoubleTapState gTap;

bool inPlay() { return uiSeam().uiState() == 0 && gCardPresent != 0; }

void recomputeMoveDir() {
    Vec3 v = gMoveAxes;
    vec3Normalize(v);
    gMoveDir = vec3Scale(v, kMoveSpeed);
}

// Real milliseconds since `since` against the window (16.16 ms). Widened to 64 bits: taken as
// elapsed x 65536 in 32 bits, a gap of 32.8 s or more (a load, a card wait) wraps round into the
// window and fakes a dash.
bool withinTapWindow(uint32_t now, uint32_t since) {
    const uint64_t elapsed = now - since;  // the tick counter wraps; the difference does not care
    if (gDoubleTapWindow.raw < 0) return false;
    return elapsed * 65536u <= static_cast<uint64_t>(gDoubleTapWindow.raw);
}

}  // namespace

InputUiHooks& inputUiHooks() { return gHooks; }
void resetInputUiHooks() { gHooks = kDefaultHooks; }

LogicalButton mapKeyToButton(signed char key) {
    switch (key) {
        case 'W': case 'w': return ButtonUp;
        case 'S': case 's': return ButtonDown;
        case 'A': case 'a': return ButtonLeft;
        case 'D': case 'd': return ButtonRight;
        case 'Q': case 'q': case 9: return ButtonShoulderLeft;
        case 'E': case 'e': case 27: return ButtonShoulderRight;
        case 13: return ButtonPlay;
        case 17: return ButtonStop;
        case 16: return ButtonRewind;
        case ' ': return ButtonFastForward;
        case 'Z': case 'z': case 1: return ButtonMenu;
        case 10: return ButtonPlayAlt;
        default: return ButtonNone;
    }
}

LogicalButton mapSpecialKeyToButton(int key) {
    switch (key) {
        case 101: return ButtonUp;
        case 103: return ButtonDown;
        case 100: return ButtonLeft;
        case 102: return ButtonRight;
        case 9: case 81: case 113: return ButtonShoulderLeft;
        case 27: return ButtonShoulderRight;
        case 13: return ButtonPlay;
        case 17: return ButtonStop;
        case 16: return ButtonRewind;
        case 32: return ButtonFastForward;
        case 1: case 90: case 122: return ButtonMenu;
        case 2: return ButtonVolume;
        case 3: return ButtonOptions;
        case 11: return ButtonPower;
        default: return ButtonNone;
    }
}

void gameKeyDown(LogicalButton button) {
    if (!gHooks.buttonDown(button)) return;
    if (button <= ButtonPlayAlt) {
        // The shoot flags only take a press in play; the axes take one anywhere.
        const bool play = inPlay();
        switch (button) {
            case ButtonUp: gMoveAxes.y = -1.0_fx; break;
            case ButtonDown: gMoveAxes.y = 1.0_fx; break;
            case ButtonLeft: gMoveAxes.x = -1.0_fx; break;
            case ButtonRight: gMoveAxes.x = 1.0_fx; break;
            case ButtonPlay:
            case ButtonPlayAlt: if (play) gShootDown = 1; break;
            case ButtonStop: if (play) gShootUp = 1; break;
            case ButtonRewind: if (play) gShootLeft = 1; break;
            case ButtonFastForward: if (play) gShootRight = 1; break;
            default: break;
        }
    }
    recomputeMoveDir();
}

void gameKeyUp(LogicalButton button) {
    if (!gHooks.buttonUp(button)) return;
    // Letting go of one of two opposite directions stops that axis, even with the other held.
    switch (button) {
        case ButtonUp:
        case ButtonDown: gMoveAxes.y = 0.0_fx; break;
        case ButtonLeft:
        case ButtonRight: gMoveAxes.x = 0.0_fx; break;
        case ButtonPlay: gShootDown = 0; break;
        case ButtonStop: gShootUp = 0; break;
        case ButtonRewind: gShootLeft = 0; break;
        case ButtonFastForward: gShootRight = 0; break;
        default: break;
    }
    recomputeMoveDir();
}

bool detectDoubleTap(int32_t x, int32_t y) {
    const bool none = x == 0 && y == 0;
    const bool same = !none && x == gTap.dx && y == gTap.dy;
    const uint32_t now = platformTicksMs();
    switch (gTap.state) {
        case 0:
            if (none) gTap.state = 1;
            return false;
        case 1:
            if (!none) {
                gTap = {2, x, y, now};
            }
            return false;
        case 2:
            if (none) {
                gTap.since = now;
                gTap.state = 3;
            } else if (!same || !withinTapWindow(now, gTap.since)) {
                gTap.state = 0;
            }
            return false;
        default:
            // The second tap counts only within the window of the release, even when no frame
            // looked in between (a long frame would otherwise let any later press dash).
            if (same && withinTapWindow(now, gTap.since)) {
                gTap.state = 0;
                return true;
            }
            if (!none || !withinTapWindow(now, gTap.since)) gTap.state = 0;
            return false;
    }
}

void keyboardCallback(unsigned char key, int, int) { gameKeyDown(mapKeyToButton(static_cast<signed char>(key))); }
void keyboardUpCallback(unsigned char key, int, int) { gameKeyUp(mapKeyToButton(static_cast<signed char>(key))); }
void specialCallback(int key, int, int) { gameKeyDown(mapSpecialKeyToButton(key)); }
void specialUpCallback(int key, int, int) { gameKeyUp(mapSpecialKeyToButton(key)); }

void resetInputState() {
    gMoveAxes = Vec3{};
    gMoveDir = Vec3{};
    gShootLeft = gShootRight = gShootUp = gShootDown = 0;
    gTap = DoubleTapState{};
}
