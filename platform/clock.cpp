/*
 * Supplies time and sleep through a replaceable clock pointer that starts at the system's
 * monotonic clock, so wall-clock changes do not move it.
 */
#include "platform/clock.h"

#include <time.h>

namespace {
struct MonotonicClock : Clock {
    uint32_t nowMs() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }
    void sleepMs(uint32_t ms) override {
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        // An interrupted nanosleep writes the time left back into ts, so the loop resumes with the
        // remainder.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};
MonotonicClock gMonotonic;
Clock* gActiveClock = &gMonotonic;
}  // namespace

Clock& gameClockSource() { return *gActiveClock; }
void setClockSource(Clock* clock) { gActiveClock = clock ? clock : &gMonotonic; }
