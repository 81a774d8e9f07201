// The game's side of the device shell: the window procedure's handling of the shell's notices
// (battery, text message, card removal), the game window's activation, the hardware application
// buttons with their press/release pairing, and the hand-over of the device to its shell.
#pragma once

#include <cstdint>

#include "platform/window.h"

struct ShellNoticeEvent;

// The shell's registered messages, in this order; 0 until registerPlatformMessages has run.
enum PlatformMessage {
    kMsgLowBattery,
    kMsgCriticalBattery,
    kMsgChargerFault,
    kMsgSwitchToShell,
    kMsgGprsConnect,
    kMsgGprsStatus,
    kMsgGtGetStatus,
    kMsgGtStatus,
    kMsgSms,
    kPlatformMessageCount
};
extern uint32_t gPlatformMessageIds[kPlatformMessageCount];
// Raised by handleShellNotice inside the window layer's event pass; the main loop acts on them and
// clears them in the same pass.
extern int32_t gCardRemoved;
extern int32_t gBatteryLowPending;
extern int32_t gBatteryCriticalPending;
extern int32_t gSmsPending;
extern uint8_t gSmsNotice;  // the HUD's text-message marker; the main loop sets it, the in-game menu clears it
extern int32_t gInShell;        // 1 while the device is handed over to its shell
// One bit per application button (bit 0 the first) whose press reached the game and whose release
// has not: 0 when none is outstanding.
extern int32_t gAppButtonDown;

inline constexpr int kAppButtonCount = 4;
inline constexpr uint32_t kShellWaitStepMs = 50;

// Registers the nine message names; until then no battery or text-message notice is recognised.
void registerPlatformMessages();

// The window procedure's part: records a notice in the main loop's flags, ends a hand-over when
// the game window is activated or repainted, pairs application-button notices. False when the
// notice is not recognised (yet).
bool handleShellNotice(const ShellNoticeEvent& notice);

// An application button's hot-key notice (button 0..3). The first press notice reaches the game
// as that button's key-down (F1..F4), its release notice as the key-up; repeated press notices
// while it is down, and a release with no press outstanding, are dropped.
void onAppButtonHotKey(int button, bool released);
// The game's special-key handlers that the application buttons' presses and releases reach; none
// until the game binds them (resetDeviceShell drops them again).
void setAppButtonKeys(SpecialCallback down, SpecialCallback up);

// Hands the device to its shell (wParam 0: the power button; 1: open the pending text message)
// and waits, pumping the window's events, until the game window is back in front.
void handOverToShell(int wParam);

// Makes handleShellNotice the receiver of the platform's shell notices.
void installDeviceShell();
// Flags, ids and pairing back to the start; the platform's notices go nowhere.
void resetDeviceShell();
