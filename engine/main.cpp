// The program's entry: the command line, one game at a time, then the loop, which never returns.
#include "engine/main_loop.h"
#include "platform/card_folder.h"
#include "platform/instance_lock.h"
#include "platform/options.h"
#include "engine/overlay.h"
#include "ui/data_root.h"
#include "world/tile_sets.h"

// The game's own functions take the place of the loop's stand-ins as they arrive.
static void bindGameServices() {
    MainLoopServices& s = mainLoopServices();
    // The device searched "\SD Card"; here the card is the folder chosen on the command line.
    s.createTextRenderer = [] { return ::createTextRenderer(); };
    s.findDataRoot = [](const char*, const char* marker) { findDataRoot(cardFolder(), marker); };
    // Tile sets and static objects from the card.
    setWorldServices(&gameWorldServices());
}

int main(int argc, char** argv) {
    applyCommandLine(argc, argv);
    ensureSingleInstance();
    setMainLoopPassLimit(gameOptions().frames);
    bindGameServices();
    runMainLoop();
}
