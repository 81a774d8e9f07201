#include "game/main_loop.h"

#include "engine/device_shell.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/overlay.h"
#include "platform/card_folder.h"
#include "platform/clock.h"
#include "platform/exit_hook.h"
#include "platform/random.h"

#include <GLES/gl.h>

#include <cstring>
#include <new>

namespace {

void keyIgnored(unsigned char, int, int) {}
void specialIgnored(int, int, int) {}

MainLoopServices standInServices() {
    MainLoopServices s;
    s.runFrame = [] {
        // A steady dark teal, so a window of the bare loop shows it is alive.
        glClearColor(0.0f, 0.25f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gHeartbeat = 1;
    };
    s.setUIState = [](int, int, int) {};
    s.pollStorageCard = [] {};
    s.findDataRoot = [](const char*, const char*) {};
    s.createTextRenderer = []() -> TextRenderer* { return nullptr; };
    s.clearDefinitionRegistry = [] {};
    s.keyboard = keyIgnored;
    s.keyboardUp = keyIgnored;
    s.special = specialIgnored;
    s.specialUp = specialIgnored;
    return s;
}

MainLoopServices& services() {
    static MainLoopServices s = standInServices();
    return s;
}
}  // namespace

MainLoopServices& mainLoopServices() { return services(); }
void resetMainLoopServices() { services() = standInServices(); }
void initGame() {
    MainLoopServices& s = services();
    s.clearDefinitionRegistry();
    std::memset(gDataRoot, 0, sizeof gDataRoot);
    // The result is not needed here: an empty data root sends the first file open to the card screens.
    s.findDataRoot(cardFolder().c_str(), kDataRootMarker);
    gameSrand(platformTicksMs());
    // Every screen text goes through this one object: without it there is no game to run.
    try {
        gTextRenderer = s.createTextRenderer();
    } catch (const std::bad_alloc&) {
        fatalError("out of memory creating the text renderer");
    }
}

void mainLoopPass() {
    MainLoopServices& s = services();
    // Notices raised inside the event pass are acted on in this same pass.
    windowLayer().processEvents();
    if (gCardRemoved == 1) {
        s.pollStorageCard();
        gCardRemoved = 0;
    }
    // Low, then critical: when both arrive together the critical message is the one left showing.
    if (gBatteryLowPending == 1) {
        s.setUIState(kUIStateBatteryLow, 0, 0);
        gBatteryLowPending = 0;
    }
    if (gBatteryCriticalPending == 1) {
        s.setUIState(kUIStateBatteryCritical, 0, 0);
        gBatteryCriticalPending = 0;
    }
    if (gSmsPending == 1) {
        gSmsNotice = 1;
        gSmsPending = 0;
    }
    s.runFrame();
    presentFrame();
    if (gQuitRequested == 1) exitGame(0);
}

void openGameWindow() {
    WindowLayer& w = windowLayer();
    w.initWindowSize(kScreenWidth, kScreenHeight);
    static const char* const argv[] = {"Zelqorin"};
    w.initWindowLayer(1, argv);
    w.initDisplayMode(kGameDisplayMode);
    w.createWindow(kWindowTitle);
}

void runMainLoop() {
    MainLoopServices& s = services();
    WindowLayer& w = windowLayer();
    openGameWindow();
    // The visibility, display and idle callbacks of the device build were empty or never called,
    // so the layer offers none.
    w.setKeyboardFunc(s.keyboard);
    w.setKeyboardUpFunc(s.keyboardUp);
    w.setSpecialFunc(s.special);
    w.setSpecialUpFunc(s.specialUp);
    w.ignoreKeyRepeat(1);
    initGame();
    for (;;) {
        mainLoopPass();
        countFrameTowardLimit();
    }
}
