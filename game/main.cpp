// The program's entry: the command line, one game at a time, then the loop, which never returns.
#include "engine/overlay.h"
#include "game/game_bindings.h"
#include "game/main_loop.h"
#include "platform/instance_lock.h"
#include "platform/options.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
    installStopSignals();
    applyCommandLine(argc, argv);
    ensureSingleInstance();
    setMainLoopPassLimit(gameOptions().frames);
    bindGameServices();
    runMainLoop();
}
