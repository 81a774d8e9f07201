// What stands in for the device shell's notices on Linux: low and critical battery from the power
// state SDL reports, storage-card removal from polling the card folder, activation of the game
// window, and the controller's application buttons as hot-key notices. The game's window procedure
// takes them through one sink. Each can be injected for tests.
#pragma once

#include <cstdint>
#include <functional>

enum class ShellNotice {
    BatteryLow,
    BatteryCritical,
    TextMessage,      // nothing on a desktop sends one; only injected
    CardRemoved,
    WindowActivated,  // the game window came to the front (focus, shown, restored)
    WindowRepainted,  // the desktop asked for the window to be drawn again
    AppButton,        // a hardware application button: button 0..3, pressed or released
};

struct ShellNoticeEvent {
    ShellNotice kind = ShellNotice::TextMessage;
    int button = 0;
    bool released = false;
};

// The sink returns true when it took the notice. A declined battery notice is offered again by a
// later pass, so a warning raised before the game listens is not lost.
using ShellNoticeSink = std::function<bool(const ShellNoticeEvent&)>;
void setShellNoticeSink(ShellNoticeSink sink);  // nullptr: nobody listens
bool deliverShellNotice(const ShellNoticeEvent& notice);  // to the sink at once

// Queued; delivered by the next notice pass, as a real notice would arrive inside the event pass.
void injectShellNotice(ShellNotice kind);

// Run once by every event pass: queued notices, then the card poll and the battery poll, each at
// most at its own rate on the game's millisecond clock.
void runShellNoticePass();
inline constexpr uint32_t kCardPollMs = 250;
inline constexpr uint32_t kBatteryPollMs = 5000;

// ---- Battery ----
struct PowerReading {
    enum class Source { Unknown, OnBattery, NoBattery, Charging, Charged };
    Source source = Source::Unknown;
    int percent = -1;  // -1 when the system does not say
};
inline constexpr int kBatteryLowPercent = 10;      // this and less is low
inline constexpr int kBatteryCriticalPercent = 3;  // this and less is critical

// Which warnings a reading calls for, each once per run: it is due until marked sent.
class BatteryWatch {
public:
    bool lowDue(const PowerReading& r) const { return !myLowSent && onBatteryAtOrBelow(r, kBatteryLowPercent); }
    bool criticalDue(const PowerReading& r) const {
        return !myCriticalSent && onBatteryAtOrBelow(r, kBatteryCriticalPercent);
    }
    void markLowSent() { myLowSent = true; }
    void markCriticalSent() { myCriticalSent = true; }

private:
    static bool onBatteryAtOrBelow(const PowerReading& r, int percent) {
        return r.source == PowerReading::Source::OnBattery && r.percent >= 0 && r.percent <= percent;
    }
    bool myLowSent = false;
    bool myCriticalSent = false;
};

using PowerSource = std::function<PowerReading()>;
void setPowerSource(PowerSource source);  // nullptr: SDL_GetPowerInfo

// ---- Storage card ----
// "Present" as the file layer means it (card_state.h); a present-to-absent change between two
// polls is the removal notice. A card that was never seen present raises nothing.
using CardProbe = std::function<bool()>;
void setCardProbe(CardProbe probe);  // nullptr: isCardPresent

// ---- Registered messages, the shell hand-over, keep-awake ----
// A stable non-zero identifier for each of the shell's message names.
uint32_t registerShellMessage(const char* name);
// There is no shell to hand over to: the game window is handed straight back, so the next notice
// pass reports it activated and the game's wait ends at once.
void broadcastSwitchToShell(int wParam);
// Keeps the desktop from blanking while the game runs; the first call with video up does it.
void signalUserActivity();

// Everything back to the start: no queue, no poll history, the real sources, nobody listening.
void resetShellNotices();

// For tests of the real event pass: queue the desktop's "the game window has the focus again".
void postWindowFocusGained();
