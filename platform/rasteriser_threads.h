// How many threads Mesa's software rasteriser draws with. Left to itself it starts one per core.
// The game's frame is 320 x 240, twenty of the rasteriser's 64 x 64 tiles, and every frame is two
// scenes (the frame, then its present), each of which wakes every thread and waits for the last.
// On a machine of many cores most of them wake to find no tile left: with 15 threads that waking
// was a third of what a still menu cost and half of an ordinary frame of play. The pictures are
// the same with any count. Three rather than fewer keeps the heaviest frame measured (200 monsters
// crowded round the avatar) near 11 ms, inside a 60 Hz frame with room for the game's logic.
#pragma once

inline constexpr int kMostRasteriserThreads = 3;

// The threads for a machine of `cpus` cores: as many as the cores, up to kMostRasteriserThreads;
// one when the count is unknown (0 or less).
int rasteriserThreadsFor(int cpus);
// rasteriserThreadsFor this machine's cores.
int rasteriserThreadsHere();

// Tells the rasteriser (LP_NUM_THREADS) to start rasteriserThreadsHere() threads, unless the
// environment already says: a player or a test run may choose any count, 0 drawing on the calling
// thread. Must run before the first GL context is made; other drivers ignore the variable.
void limitRasteriserThreads();
