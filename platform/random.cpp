#include "platform/random.h"

#include <utility>

namespace {
// The classic linear congruential generator of the device's C runtime, 15-bit results.
uint32_t gRandState = 1;
std::deque<int> gScripted;
}  // namespace

int gameRand() {
    if (!gScripted.empty()) {
        const int v = gScripted.front();
        gScripted.pop_front();
        return v & kGameRandMax;
    }
    gRandState = gRandState * 214013u + 2531011u;
    return static_cast<int>((gRandState >> 16) & 0x7FFF);
}

void gameSrand(uint32_t seed) {
    gRandState = seed;
    gScripted.clear();
}

void scriptGameRand(std::deque<int> values) { gScripted = std::move(values); }
