// Stand-ins for the screens of ui_screens.h until their units exist. Weak, so that the real
// definitions replace them at link time. Until the start-up screens and the one-time load exist
// the game starts the sound kit and goes straight to the title menu.
#include "ui/ui_screens.h"

#include "engine/device_shell.h"
#include "engine/sound.h"
#include "ui/menu_cache.h"
#include "ui/ui_state.h"
#include "world/level_load.h"
#include "world/world.h"

// ---- Save file: nothing is kept; the game counts as having read a save ----
[[gnu::weak]] int32_t gCurrentLevel = 0;
[[gnu::weak]] int32_t gHighestLevel = 0;
[[gnu::weak]] bool saveFileOpens() { return true; }
[[gnu::weak]] bool readSaveFile() { return true; }
[[gnu::weak]] int writeSaveFile() { return 257; }
[[gnu::weak]] int resetSaveFile() { return 257; }
[[gnu::weak]] void createSaveFolder() {}

// ---- Start-up screens and the one-time load ----
[[gnu::weak]] void showGamesLogo() {}
[[gnu::weak]] void drawStartScreen(int32_t) {}
[[gnu::weak]] void clearStartScreenLogo() {}
[[gnu::weak]] void loadGameResources() {
    registerPlatformMessages();
    initSound();
    if (gUIState == UIStateStartScreen) setUIState(UIStateTitleMenu, 0, 0);
}

// ---- Device settings ----
[[gnu::weak]] int32_t gBacklightLevel = 0;
[[gnu::weak]] int32_t gSystemVolume = 13;
[[gnu::weak]] int32_t gMusicVolume = 13;
[[gnu::weak]] int32_t gEffectsVolume = 13;
[[gnu::weak]] int getBacklightLevel() { return gBacklightLevel; }
[[gnu::weak]] void setBacklightLevel(int level) { gBacklightLevel = level; }

// ---- Music: no player, no music ----
[[gnu::weak]] MusicPlayer* createMusicPlayer() { return nullptr; }
