#include "tests/support/game_session.h"

#include "critters/critter_store.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "engine/ui_seam.h"
#include "game/frame.h"
#include "game/game_bindings.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "platform/clock.h"
#include "platform/shell_notices.h"
#include "platform/sound_kit.h"
#include "platform/user_files.h"
#include "platform/window.h"
#include "tests/support/gl_fixture.h"
#include "engine/overlay.h"
#include "ui/localised_texts.h"
#include "ui/menu_pages.h"
#include "ui/ui_screens.h"
#include "ui/ui_state.h"
#include "world/world.h"

namespace {

// What the program makes once and keeps to its end. A test that starts the game again (a later run
// of the program) or ends its session gives them back; the next start makes them anew.
void releaseProgramKeeps() {
    if (gMusicPlayer) {
        gMusicPlayer->stop();
        gMusicPlayer->close();
        delete gMusicPlayer;
        gMusicPlayer = nullptr;
    }
    delete gTextRenderer;
    gTextRenderer = nullptr;
    delete gWorld;
    gWorld = nullptr;
}

}  // namespace

void attachGameTestDoubles(Clock* clock, SoundKit* kit, const std::filesystem::path& home) {
    setClockSource(clock);
    setSoundKit(kit);
    setCardFolder(ZELQORIN_SAMPLE_CARD);
    setPowerSource([] { return PowerReading{}; });
    setSaveFolderForTests(home / "save");
    setSettingsFolderForTests(home / "settings");
}

void resetAndBindGame() {
    // Each test starts the game afresh (ctest runs them one per process; a plain run does not).
    removeAllCritters();
    releaseProgramKeeps();
    resetFrameState();
    resetGameGlobals();
    resetInputState();
    resetUIStateForTests();
    resetMenuPagesForTests();
    gPrecachedWorld = 0;
    bindGameServices();
}

void connectKeysAndStartGame() {
    // As the loop's start-up does once the window is open.
    MainLoopServices& s = mainLoopServices();
    WindowLayer& w = windowLayer();
    w.setKeyboardFunc(s.keyboard);
    w.setKeyboardUpFunc(s.keyboardUp);
    w.setSpecialFunc(s.special);
    w.setSpecialUpFunc(s.specialUp);
    w.ignoreKeyRepeat(1);
    initGame();
}

void detachGame() {
    endGameSessionForTests();
    // The next run starts in the first language until its save says otherwise: a save written
    // before it boots must not take this run's choice.
    clearLocalisedTexts();
    releaseProgramKeeps();
    closeSound();
    WindowLayer& w = windowLayer();
    w.setKeyboardFunc(nullptr);
    w.setKeyboardUpFunc(nullptr);
    w.setSpecialFunc(nullptr);
    w.setSpecialUpFunc(nullptr);
    setSoundKit(nullptr);
    setClockSource(nullptr);
    setPowerSource(nullptr);
    resetUiSeam();
    resetDefinitionRegistryServices();
    setSaveFolderForTests({});
    setSettingsFolderForTests({});
}

void postTestKey(HostKeyEvent::Kind kind, int32_t keycode) {
    HostKeyEvent e;
    e.kind = kind;
    e.keycode = keycode;
    postHostKey(e);
}
