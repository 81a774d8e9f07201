#include "platform/shell_notices.h"

#include "platform/card_state.h"
#include "platform/clock.h"

#include <SDL.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// Identifiers start where the device's registered messages did, above every fixed message number.
constexpr uint32_t kFirstShellMessageId = 0xC000;

ShellNoticeSink gSink;
std::deque<ShellNoticeEvent> gQueue;
PowerSource gPowerSource;
CardProbe gCardProbe;
BatteryWatch gBattery;
std::vector<std::string> gMessageNames;
bool gScreenSaverHeld = false;

struct PollTimer {
    bool started = false;
    uint32_t last = 0;
    // Due on the first pass, then once every period; the tick counter may wrap.
    bool due(uint32_t now, uint32_t period) {
        if (started && now - last < period) return false;
        started = true;
        last = now;
        return true;
    }
};
PollTimer gCardTimer;
PollTimer gBatteryTimer;
bool gCardSeen = false;  // a poll has seen the card present and nothing since saw it gone

PowerReading sdlPowerReading() {
    int percent = -1;
    const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
    PowerReading r;
    r.percent = percent;
    switch (state) {
        case SDL_POWERSTATE_ON_BATTERY: r.source = PowerReading::Source::OnBattery; break;
        case SDL_POWERSTATE_NO_BATTERY: r.source = PowerReading::Source::NoBattery; break;
        case SDL_POWERSTATE_CHARGING: r.source = PowerReading::Source::Charging; break;
        case SDL_POWERSTATE_CHARGED: r.source = PowerReading::Source::Charged; break;
        default: r.source = PowerReading::Source::Unknown; break;
    }
    return r;
}

void pollCard() {
    const bool present = gCardProbe ? gCardProbe() : isCardPresent();
    if (gCardSeen && !present) deliverShellNotice({ShellNotice::CardRemoved});
    gCardSeen = present;
}

void pollBattery() {
    const PowerReading r = gPowerSource ? gPowerSource() : sdlPowerReading();
    // Low first, then critical: when both fall due together the critical message is the one the
    // main loop leaves showing.
    if (gBattery.lowDue(r) && deliverShellNotice({ShellNotice::BatteryLow})) gBattery.markLowSent();
    if (gBattery.criticalDue(r) && deliverShellNotice({ShellNotice::BatteryCritical})) gBattery.markCriticalSent();
}

}  // namespace

void setShellNoticeSink(ShellNoticeSink sink) { gSink = std::move(sink); }

bool deliverShellNotice(const ShellNoticeEvent& notice) { return gSink ? gSink(notice) : false; }

void injectShellNotice(ShellNotice kind) { gQueue.push_back({kind}); }

void runShellNoticePass() {
    // A sink may inject again (or reset); take the queue as it stands now.
    std::deque<ShellNoticeEvent> pending;
    pending.swap(gQueue);
    for (const ShellNoticeEvent& n : pending) deliverShellNotice(n);

    const uint32_t now = platformTicksMs();
    if (gCardTimer.due(now, kCardPollMs)) pollCard();
    if (gBatteryTimer.due(now, kBatteryPollMs)) pollBattery();
}

void setPowerSource(PowerSource source) { gPowerSource = std::move(source); }
void setCardProbe(CardProbe probe) { gCardProbe = std::move(probe); }

uint32_t registerShellMessage(const char* name) {
    const std::string n = name ? name : "";
    for (size_t i = 0; i < gMessageNames.size(); ++i)
        if (gMessageNames[i] == n) return kFirstShellMessageId + static_cast<uint32_t>(i);
    gMessageNames.push_back(n);
    return kFirstShellMessageId + static_cast<uint32_t>(gMessageNames.size() - 1);
}

void broadcastSwitchToShell(int) { injectShellNotice(ShellNotice::WindowActivated); }

void signalUserActivity() {
    if (gScreenSaverHeld || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_DisableScreenSaver();
    gScreenSaverHeld = true;
}

void resetShellNotices() {
    gSink = nullptr;
    gQueue.clear();
    gPowerSource = nullptr;
    gCardProbe = nullptr;
    gBattery = BatteryWatch{};
    gCardTimer = PollTimer{};
    gBatteryTimer = PollTimer{};
    gCardSeen = false;
}

void postWindowFocusGained() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
}
