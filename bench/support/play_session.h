// The real game in a benchmark process: the program's own bindings and start-up on the sample card,
// a window of the chosen scale, the main loop's passes on a clock moved 20 ms a pass, and host keys
// posted as the desktop sends them. It plays from the start screen into the first level as a player
// would; everything it claims (the UI state, the avatar, the monsters alive and drawn) is checked,
// and the process stops with a message on standard error when it does not hold, so a figure never
// comes from a screen it does not name.
#pragma once

#include <cstdint>

struct Critter;

inline constexpr uint32_t kPlayPassMs = 20;
inline constexpr const char* kBenchMonsterDef = "data/dynamic/toysoldier.txt";

// Stops the benchmark process: a figure measured elsewhere than claimed is worse than none.
[[noreturn]] void benchFail(const char* format, ...);

// Before the start: the desktop's clock and the game's own 60 Hz pacing instead of a clock moved
// 20 ms a pass with no pacing, for figures of a core's share over real time.
void usePacedRealTime();
// The window scale of every benchmark: ZELQORIN_BENCH_SCALE, 3 by default.
int benchWindowScale();
// Opens the window (at benchWindowScale; unpaced unless asked) and
// starts the game on the start screen. Once per process.
void startGameOnStartScreen();
// Return pressed and released, a pass each.
void pressAndRelease(int32_t keycode);
// From the start screen through the title menu's "new game" into play on the first level, the
// avatar kept invulnerable by every pass. Once per process.
void enterPlayOnFirstLevel();
// One pass of the main loop, the present included.
void playPass();
int32_t liveCritterCount();
// Live critters of the given definition (kBenchMonsterDef by default).
int32_t liveCrittersOf(const char* defName = kBenchMonsterDef);
// Monsters of kBenchMonsterDef in a ring around the avatar, inside the drawn window, until `count`
// of them are live.
void topUpMonsters(int32_t count);
// Runs one pass and counts the critters of kBenchMonsterDef the frame drew.
int32_t monstersDrawnInOnePass();
// Fails loudly unless the game is in play with `monsters` monsters alive and at least `drawn` drawn.
void checkInPlay(int32_t monsters, int32_t drawn);
