// The spell-casting state back to how a game starts: not casting, an empty armed combo, no cast
// ring, the map button up, and no timed events (the ring's shrink steps among them).
#pragma once

#include <cstring>

#include "engine/globals.h"
#include "engine/timed_events.h"
#include "ui/spell_input.h"
#include "world/level_services.h"

inline void resetCastingState() {
    gCasting = 0;
    std::memcpy(gComboBuffer, "   ", 4);
    gComboLength = 0;
    gComboArmed = 1;
    gComboStreak = 0;
    gCastRingRadius = Fixed{};
    gCastRingEffect = nullptr;
    gMapButtonHeld = 0;
    clearTimedEvents();
}
