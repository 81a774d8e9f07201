// How many threads Mesa's software rasteriser draws with. Left to itself it starts one per core.
// The game's frame is 320 x 240, twenty of the rasteriser's 64 x 64 tiles, and every frame is two
// scenes (the frame, then its present), each of which wakes every thread and waits for the last:
// on a machine of many cores most of them wake to find no tile left, and the waking is most of
// what a menu or an ordinary frame of play costs. A few threads draw the same pictures for far
// less; the heaviest frames measured (200 monsters around the avatar) still come well inside a
// 60 Hz frame.
#pragma once

inline constexpr int kMostRasteriserThreads = 3;

// The threads for a machine of `cpus` cores: as many as the cores, up to kMostRasteriserThreads;
// one when the count is unknown (0 or less).
int rasteriserThreadsFor(int cpus);
// rasteriserThreadsFor this machine's cores.
int rasteriserThreadsHere();

// Tells the rasteriser (LP_NUM_THREADS) to start rasteriserThreadsHere() threads, unless the environment already
// says: a player or a test run may choose any count, 0 drawing on the calling thread. Must run
// before the first GL context is made; drivers other than the software rasteriser ignore it.
void limitRasteriserThreads();
