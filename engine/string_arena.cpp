/*
 * Hands out blocks by moving a used count forward through one static buffer; that count alone
 * locates the next block and the last guard.
 */
#include "engine/string_arena.h"

#include <cstring>

#include "platform/exit_hook.h"

alignas(8) char gStringArena[kStringArenaSize];
int32_t gStringArenaUsed = 0;

namespace {
constexpr char kGuard = '*';
}

void* allocFromArena(size_t size) {
    const size_t used = static_cast<size_t>(gStringArenaUsed);
    // A first block of 5 bytes leaves used at 6, so the next starts at 8.
    const size_t start = (used + 3) & ~static_cast<size_t>(3);
    // Compared as a subtraction so that an absurd size cannot wrap around.
    if (start >= static_cast<size_t>(kStringArenaSize) || size >= static_cast<size_t>(kStringArenaSize) - start - 1) {
        fatalError("string arena exhausted: %zu bytes asked with %zu of %d used", size, used,
                   static_cast<int>(kStringArenaSize));
    }
    // An empty arena has no guard yet, so the check is skipped.
    if (used > 0 && gStringArena[used - 1] != kGuard) {
        fatalError("string arena guard broken at offset %zu: the previous block was written past its end", used - 1);
    }
    gStringArena[start + size] = kGuard;
    gStringArenaUsed = static_cast<int32_t>(start + size + 1);
    return gStringArena + start;
}

void resetStringArenaForTests() {
    std::memset(gStringArena, 0, sizeof gStringArena);
    // Must go back to zero with the bytes, or the next allocation finds its guard wiped.
    gStringArenaUsed = 0;
}
