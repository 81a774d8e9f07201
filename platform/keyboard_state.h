// Whether a host key is held at this moment, read from the keyboard's own state rather than from
// key events (what the device's GetAsyncKeyState gave). Tests hold keys through an override.
#pragma once

#include <cstdint>
#include <functional>

// keycode: a host key code of platform/host_keys.h (hostkey::Space and so on).
bool isHostKeyHeld(int32_t keycode);

// nullptr restores the keyboard.
void setHostKeyHeldOverride(std::function<bool(int32_t keycode)> held);
