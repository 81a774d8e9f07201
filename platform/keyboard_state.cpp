/*
 * Answers whether a host key is down from the installed override, if there is one, and otherwise
 * from SDL's keyboard state.
 */
#include "platform/keyboard_state.h"

#include <SDL.h>

namespace {
std::function<bool(int32_t)>& heldOverride() {
    static std::function<bool(int32_t)> held;
    return held;
}
}  // namespace

bool isHostKeyHeld(int32_t keycode) {
    if (heldOverride()) return heldOverride()(keycode);
    // Before the window layer starts there is no keyboard to ask.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // The state array is indexed by scancode, so the key code is mapped first; an unmapped key
    // reads as not held.
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(keycode));
    return state && scancode > SDL_SCANCODE_UNKNOWN && scancode < count && state[scancode] != 0;
}

void setHostKeyHeldOverride(std::function<bool(int32_t keycode)> held) { heldOverride() = std::move(held); }
