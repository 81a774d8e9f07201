// The game's one random generator, with the device's range 0..32767. Tests script its draws.
#pragma once

#include <cstdint>
#include <deque>

inline constexpr int kGameRandMax = 32767;

int gameRand();                 // 0..32767
void gameSrand(uint32_t seed);

// Tests queue the values the next draws return; when the queue is empty the generator runs on.
void scriptGameRand(std::deque<int> values);
