#include "engine/device_shell.h"

#include "platform/clock.h"
#include "platform/shell_notices.h"
#include "platform/window.h"

#include <GLES/gl.h>

#include <cstring>

uint32_t gPlatformMessageIds[kPlatformMessageCount] = {};
int32_t gInShell = 0;
int32_t gAppButtonDown = 0;
int32_t gCardRemoved = 0;
int32_t gBatteryLowPending = 0;
int32_t gBatteryCriticalPending = 0;
int32_t gSmsPending = 0;
uint8_t gSmsNotice = 0;

namespace {

constexpr const char* kPlatformMessageNames[kPlatformMessageCount] = {
    "LOWBATERY_MSG", "CRITICALBATERY_MSG", "CHARGERFAULT_MSG", "SWITCHTOSHELL_MSG", "GPRS_CONNECT",
    "GPRS_STATUS",   "GT_GETSTATUS",       "GT_STATUS",        "SMS_MSG",
};

// The application buttons' key codes turn into F1 to F4, which the window layer delivers as
// special keys 1 to 4.
constexpr int kFirstAppButtonSpecial = 1;

SpecialCallback gAppButtonKeyDown = nullptr;
SpecialCallback gAppButtonKeyUp = nullptr;

bool registered(PlatformMessage m) { return gPlatformMessageIds[m] != 0; }

// The game window is in front again: whatever shell had the device gave it back. (The device
// also re-registered its application buttons here, since the shell takes them while in front; a
// desktop keeps no hold on them.)
void onGameWindowActivated() { gInShell = 0; }

}  // namespace

void registerPlatformMessages() {
    for (int i = 0; i < kPlatformMessageCount; ++i) gPlatformMessageIds[i] = registerShellMessage(kPlatformMessageNames[i]);
}

bool handleShellNotice(const ShellNoticeEvent& notice) {
    switch (notice.kind) {
        case ShellNotice::TextMessage:
            if (!registered(kMsgSms)) return false;
            gSmsPending = 1;
            return true;
        case ShellNotice::BatteryLow:
            if (!registered(kMsgLowBattery)) return false;
            gBatteryLowPending = 1;
            return true;
        case ShellNotice::BatteryCritical:
            if (!registered(kMsgCriticalBattery)) return false;
            gBatteryCriticalPending = 1;
            return true;
        case ShellNotice::CardRemoved:
            gCardRemoved = 1;
            return true;
        case ShellNotice::WindowActivated:
        case ShellNotice::WindowRepainted:
            onGameWindowActivated();
            return true;
        case ShellNotice::AppButton:
            if (notice.button < 0 || notice.button >= kAppButtonCount) return false;
            onAppButtonHotKey(notice.button, notice.released);
            return true;
    }
    return false;
}

void onAppButtonHotKey(int button, bool released) {
    if (button < 0 || button >= kAppButtonCount) return;
    // Each button keeps its own pairing: with one flag for all four, overlapping presses lost a
    // release, and a stray release notice became a press that then stuck.
    const int32_t bit = 1 << button;
    const int special = kFirstAppButtonSpecial + button;
    if (!(gAppButtonDown & bit)) {
        if (released) return;
        gAppButtonDown |= bit;
        if (gAppButtonKeyDown) gAppButtonKeyDown(special, 0, 0);
        return;
    }
    if (!released) return;
    gAppButtonDown &= ~bit;
    if (gAppButtonKeyUp) gAppButtonKeyUp(special, 0, 0);
}

void setAppButtonKeys(SpecialCallback down, SpecialCallback up) {
    gAppButtonKeyDown = down;
    gAppButtonKeyUp = up;
}

void handOverToShell(int wParam) {
    glFinish();
    broadcastSwitchToShell(wParam);
    gInShell = 1;
    // The shell hands back by bringing the game window to the front; its activation clears the flag
    // inside the event pass.
    while (gInShell == 1) {
        windowLayer().processEvents();
        if (gInShell == 1) platformSleepMs(kShellWaitStepMs);
    }
}

void installDeviceShell() { setShellNoticeSink(handleShellNotice); }

void resetDeviceShell() {
    std::memset(gPlatformMessageIds, 0, sizeof gPlatformMessageIds);
    gInShell = 0;
    gAppButtonDown = 0;
    setAppButtonKeys(nullptr, nullptr);
    setShellNoticeSink(nullptr);
}
