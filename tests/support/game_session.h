// The real game in-process for end-to-end tests: the program's own bindings and start-up, the
// headless window's key callbacks, host keys posted as the desktop sends them, and a clean hand-back
// of everything afterwards. The fixtures keep their own clock, sound kit and folders.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/host_keys.h"

struct Clock;
struct SoundKit;

// Clock, sound kit, the sample card, no battery, and the save and settings under home.
void attachGameTestDoubles(Clock* clock, SoundKit* kit, const std::filesystem::path& home);
// What a start of the program does before the window's callbacks: every subsystem back to its
// start values, then the game's bindings.
void resetAndBindGame();
// The window's key callbacks to the main loop's, key repeat ignored, and the game's start-up.
void connectKeysAndStartGame();
// Ends the session and gives back everything the three calls above changed.
void detachGame();
void postTestKey(HostKeyEvent::Kind kind, int32_t keycode);
