#include "engine/globals.h"
#include "game/game_bindings.h"

#include "engine/card_notice.h"
#include "engine/card_screen_painter.h"
#include "engine/card_screens.h"
#include "engine/definition_registry.h"
#include "engine/device_shell.h"
#include "engine/file_layer.h"
#include "engine/input.h"
#include "engine/overlay.h"
#include "engine/texture_cache.h"
#include "engine/ui_seam.h"
#include "game/frame.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "ui/data_root.h"
#include "ui/save_file.h"
#include "ui/startup_screens.h"
#include "ui/ui_state.h"
#include "world/level_services.h"
#include "world/tile_sets.h"
#include "world/trigger_fire.h"

namespace {
// A level load's loading screens and autosave: the user interface's own.
struct UiLevelScreens : LevelScreens {
    void beginLoadingScreen(const LoadingScreenArt& art) override {
        ::beginLoadingScreen(art.imageBase, art.barBackground, art.bar, art.barColour);
    }
    void drawLoadingProgress(int percent, bool force) override { ::drawLoadingProgress(percent, force); }
    void endLoadingScreen() override { ::endLoadingScreen(); }
    void writeSaveFile() override { autosaveAfterLevelLoad(); }
};
UiLevelScreens gUiLevelScreens;
}  // namespace

void bindGameServices() {
    MainLoopServices& s = mainLoopServices();
    // The device searched "\SD Card"; here the card is the folder chosen on the command line.
    setOverlayTextureLookup(&loadTexture);
    installOverlayCardPainter();
    setCardMessageDrain([] { return windowLayer().drainDeviceKeyDowns(); });
    s.clearDefinitionRegistry = clearDefinitionRegistry;
    // The world-1 precache (a new game, a load into world 1) runs behind the game's loading screen.
    DefinitionRegistryServices& definitions = definitionRegistryServices();
    definitions.beginLoadingScreen = ::beginLoadingScreen;
    definitions.drawLoadingProgress = ::drawLoadingProgress;
    definitions.endLoadingScreen = ::endLoadingScreen;
    s.createTextRenderer = [] { return ::createTextRenderer(); };
    s.findDataRoot = [](const char*, const char* marker) {
        findDataRoot(cardFolder(), marker);
        reportCardProblem();
        // The card screens must be drawable once the card is gone, so their pictures are held now.
        preloadCardScreenTextures();
    };
    s.keyboard = keyboardCallback;
    s.keyboardUp = keyboardUpCallback;
    s.special = specialCallback;
    s.specialUp = specialUpCallback;
    // Characters come from the key table, not from the desktop's text input.
    setTextInputEnabled(false);
    installDeviceShell();
    setAppButtonKeys(specialCallback, specialUpCallback);
    // The timed event queue's due re-fires fire the world's triggers.
    installTimedTriggerRefires();
    // Tile sets and static objects from the card.
    setWorldServices(&gameWorldServices());
    // A level load draws the loading screens and writes the autosave.
    setLevelScreens(&gUiLevelScreens);
    // The card screens' animation runs on the game clock, which the frame advances.
    uiSeam().gameClock = [] { return gGameClock; };
    // The battery warnings go to whatever UI state machine the seam holds at the time.
    s.setUIState = [](int state, int a, int b) { uiSeam().setUIState(state, a, b); };
    s.runFrame = runFrame;
    // A card pulled out is waited for on the card screens at once, not only at the next file read.
    s.pollStorageCard = pollStorageCard;
    // The UI state machine sees every button first and answers the file layer's and the card
    // screens' questions about the state and the language.
    bindUI();
}
