// The millisecond clock (u32, wraps like the device's tick count) and sleeping.
// Tests install a ManualClock so nothing depends on real time.
#pragma once

#include <cstdint>

struct Clock {
    virtual ~Clock() = default;
    virtual uint32_t nowMs() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
};

Clock& gameClockSource();          // the one in use
void setClockSource(Clock* clock);  // nullptr restores the real monotonic clock

inline uint32_t platformTicksMs() { return gameClockSource().nowMs(); }
inline void platformSleepMs(uint32_t ms) { gameClockSource().sleepMs(ms); }

// A clock that only moves when told to; sleeping advances it.
struct ManualClock : Clock {
    uint32_t now = 0;
    uint32_t nowMs() override { return now; }
    void sleepMs(uint32_t ms) override { now += ms; }
};
