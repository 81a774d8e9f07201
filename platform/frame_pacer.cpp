/*
 * Spaces frames by sleeping up to a microsecond deadline tracked on a millisecond clock.
 */
#include "platform/frame_pacer.h"

#include "platform/clock.h"

void FramePacer::setRateHz(uint32_t rateHz) {
    // Rounds to the nearest microsecond: 60 Hz gives 1000030 / 60 = 16667.
    myPeriodUs = rateHz ? (1000000u + rateHz / 2) / rateHz : 0;
    myStarted = false;
}

uint64_t FramePacer::elapsedUs() {
    const uint32_t now = platformTicksMs();
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    myElapsedUs += static_cast<uint64_t>(static_cast<uint32_t>(now - myLastMs)) * 1000u;
    myLastMs = now;
    return myElapsedUs;
}

void FramePacer::waitForNextFrame() {
    if (myPeriodUs == 0) return;
    if (!myStarted) {
        myStarted = true;
        myLastMs = platformTicksMs();
        myElapsedUs = 0;
        myDeadlineUs = myPeriodUs;
        return;
    }
    const uint64_t now = elapsedUs();
    if (now > myDeadlineUs + myPeriodUs) {
        myDeadlineUs = now + myPeriodUs;
        return;
    }
    if (now < myDeadlineUs) {
        // The clock counts whole milliseconds: round the wait up so a frame is never early.
        platformSleepMs(static_cast<uint32_t>((myDeadlineUs - now + 999u) / 1000u));
        elapsedUs();
    }
    // Advances from the old deadline, not from now, so rounded-up sleeps do not add up to drift.
    myDeadlineUs += myPeriodUs;
}
