// The sound targets' mixer: SDL2_mixer opened as the game opens it, on SDL's disk driver writing
// to /dev/null with no delay, so that the audio thread pulls samples and decoded music as fast as
// it can instead of in real time.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "engine/sound.h"
#include "platform/sound_kit.h"

inline void openFuzzMixer() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    initSound();
    // Already open after initSound: a second init only reports whether it is.
    if (!soundKit().init(kSoundMixRate, kSoundChannelCount)) {
        std::fprintf(stderr, "sound: the mixer does not open: %s\n", soundKit().lastError().c_str());
        std::abort();
    }
}
