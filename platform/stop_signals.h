// SIGINT and SIGTERM end the program as closing the window does: the next event pass (or the
// data-root search, which runs before there is one) ends it in order through exitGame. Should the
// game be busy elsewhere, a watchdog ends the process anyway a moment later, so a stop asked for
// always ends the program within a second.
#pragma once

// Installs the handlers and the watchdog; called once, by the program's entry.
void installStopSignals();
// Ends the program, with status 128 + the signal's number, once a stop signal has arrived.
void endIfStopSignalled();
