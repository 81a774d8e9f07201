/*
 * Clamps SDL's core count, so 16 cores give 3 threads and 0 gives 1; setenv's final 0 leaves a
 * value already set alone.
 */
#include "platform/rasteriser_threads.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
constexpr const char* kThreadsVariable = "LP_NUM_THREADS";
}

int rasteriserThreadsFor(int cpus) { return std::clamp(cpus, 1, kMostRasteriserThreads); }

int rasteriserThreadsHere() { return rasteriserThreadsFor(SDL_GetCPUCount()); }

void limitRasteriserThreads() { setenv(kThreadsVariable, std::to_string(rasteriserThreadsHere()).c_str(), 0); }
