// Keeps the loop to one present per frame period on the game clock (platform/clock.h). Desktop
// frames of 0 to 2 ms would stall the game's whole-millisecond time base, so presents are spaced.
#pragma once

#include <cstdint>

inline constexpr uint32_t kDefaultFrameRateHz = 60;

class FramePacer {
public:
    explicit FramePacer(uint32_t rateHz = kDefaultFrameRateHz) { setRateHz(rateHz); }

    void setRateHz(uint32_t rateHz);  // 0 turns pacing off
    uint32_t periodUs() const { return myPeriodUs; }

    // Called once after every present: sleeps until the next frame is due. A frame that ran late
    // by more than a whole period starts a fresh schedule instead of rushing to catch up.
    void waitForNextFrame();

private:
    uint64_t elapsedUs();

    uint32_t myPeriodUs = 0;
    bool myStarted = false;
    uint32_t myLastMs = 0;      // last clock reading; the clock wraps, so only differences count
    uint64_t myElapsedUs = 0;   // unwrapped time since the first frame
    uint64_t myDeadlineUs = 0;
};
