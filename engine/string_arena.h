// The permanent string arena: parsed definitions take their strings from it and nothing is ever
// freed. Blocks are 4-byte aligned and each is followed by a '*' guard byte, so a block written
// past its end is caught by the next allocation.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kStringArenaSize = 3000000;

extern char gStringArena[kStringArenaSize];
extern int32_t gStringArenaUsed;  // bytes handed out, padding and guard bytes included

// Running out and a broken guard byte are fatal.
void* allocFromArena(size_t size);

// Empties the arena; only tests start again from nothing.
void resetStringArenaForTests();
