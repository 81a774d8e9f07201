// The game's buttons: the window layer's key callbacks become LogicalButton numbers, the user
// interface sees every press and release first, and what it lets through drives the movement
// axes, the four shoot flags and the avatar's movement vector. Also the dash's double tap.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

enum LogicalButton : int32_t {
    ButtonNone = 0,
    ButtonUp = 1,             // move -y
    ButtonDown = 2,           // move +y
    ButtonLeft = 3,           // move -x
    ButtonRight = 4,          // move +x
    ButtonShoulderLeft = 5,   // spell-cast mode
    ButtonShoulderRight = 6,  // world map
    ButtonPlay = 7,           // shoot +y
    ButtonStop = 8,           // shoot -y
    ButtonRewind = 9,         // shoot -x
    ButtonFastForward = 10,   // shoot +x
    ButtonMenu = 11,
    ButtonVolume = 12,
    ButtonOptions = 13,
    ButtonPower = 14,         // hand over to the device shell
    ButtonPlayAlt = 999,      // the line feed Enter delivers on its key-down: shoot +y
};

// Held shoot directions: left -x, right +x, up -y, down +y.
extern uint8_t gShootLeft;
extern uint8_t gShootRight;
extern uint8_t gShootUp;
extern uint8_t gShootDown;

// The character arrives as a signed byte: anything from 128 up is no button.
LogicalButton mapKeyToButton(signed char key);
LogicalButton mapSpecialKeyToButton(int key);

void gameKeyDown(LogicalButton button);
void gameKeyUp(LogicalButton button);

// Once per frame with the integer parts of gMoveAxes: true on the second of two taps of one
// direction, the first held at most gDoubleTapWindow and the second begun within it of the release.
bool detectDoubleTap(int32_t x, int32_t y);

// The window layer's four callbacks (the mouse position is ignored).
void keyboardCallback(unsigned char key, int x, int y);
void keyboardUpCallback(unsigned char key, int x, int y);
void specialCallback(int key, int x, int y);
void specialUpCallback(int key, int x, int y);

// The user interface's button dispatchers, which run before the game sees a button: true lets the
// game's movement and shooting see it too. Until the UI binds its own, every button goes through.
struct InputUiHooks {
    bool (*buttonDown)(LogicalButton button);
    bool (*buttonUp)(LogicalButton button);
};
InputUiHooks& inputUiHooks();
void resetInputUiHooks();

// Axes, shoot flags, movement vector and the double-tap detector back to the start.
void resetInputState();
