/*
 * Records a stop signal in a flag that ordinary code turns into an orderly exit, while a pipe byte
 * wakes a thread that forces the end after kGraceMs.
 */
#include "platform/stop_signals.h"

#include "platform/exit_hook.h"

#include <csignal>
#include <thread>

#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
int gWakePipe[2] = {-1, -1};
// The orderly end has this long before the watchdog cuts it short.
constexpr long kGraceMs = 700;

void onStopSignal(int signal) {
    if (gStopSignal != 0) _exit(128 + signal);  // asked twice: no more waiting
    gStopSignal = signal;
    const char byte = 1;
    // write is async-signal-safe, so the handler may wake the thread this way.
    [[maybe_unused]] const ssize_t n = write(gWakePipe[1], &byte, 1);
}

void watchdog() {
    pollfd wake{gWakePipe[0], POLLIN, 0};
    while (poll(&wake, 1, -1) < 0) {
    }
    timespec grace{0, kGraceMs * 1000000L};
    // nanosleep writes back the time left, so an interrupted wait resumes rather than starting
    // over.
    while (nanosleep(&grace, &grace) != 0) {
    }
    _exit(128 + gStopSignal);
}
}  // namespace

void installStopSignals() {
    if (gWakePipe[0] >= 0 || pipe(gWakePipe) != 0) return;
    std::thread(watchdog).detach();
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void endIfStopSignalled() {
    if (gStopSignal != 0) exitGame(128 + gStopSignal);
}
