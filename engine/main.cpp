// The program's entry: the command line, one game at a time, then the loop, which never returns.
#include "engine/main_loop.h"
#include "platform/instance_lock.h"
#include "platform/options.h"

int main(int argc, char** argv) {
    applyCommandLine(argc, argv);
    ensureSingleInstance();
    setMainLoopPassLimit(gameOptions().frames);
    // The game's own functions are bound to mainLoopServices() here as their parts arrive; until
    // then the loop runs on its stand-ins.
    runMainLoop();
}
