// The game's random generator as the game code reaches it: gameRand() stands for the C library's
// rand() (0..32767, one generator for the whole game, platform/random.h). Tests script the draws.
#pragma once

#include <vector>

#include "platform/random.h"

// The next draws return these values (masked to 0..32767), then the generator runs on.
void setGameRandScript(const std::vector<int>& values);
void clearGameRandScript();
