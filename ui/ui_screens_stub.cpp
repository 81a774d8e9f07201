// Stand-ins for the screens of ui_screens.h until their units exist. Weak, so that the real
// definitions replace them at link time. Until the start-up screens and the one-time load exist
// the game starts the sound kit and goes straight to the title menu.
#include "ui/ui_screens.h"

#include "engine/camera_seams.h"
#include "engine/device_shell.h"
#include "engine/sound.h"
#include "ui/menu_cache.h"
#include "ui/ui_state.h"
#include "world/level_load.h"
#include "world/world.h"

// ---- HUD and spell input ----
[[gnu::weak]] void loadHudTextures() {}
// Without the HUD, play still frees the menu pages and its menu button opens the in-game menu.
[[gnu::weak]] void drawHud(int32_t) { releaseMenuPages(); }
[[gnu::weak]] bool handlePlayButton(LogicalButton b) {
    if (b != ButtonMenu) return false;
    setUIState(UIStateGameMenu, 0, 0);
    return true;
}
[[gnu::weak]] void armSpellCombo() {}
[[gnu::weak]] void cancelSpellCombo() { gCasting = 0; }
[[gnu::weak]] bool isSpellLearned(int) { return false; }
[[gnu::weak]] const char* spellCombo(int) { return ""; }

// ---- World map and the level table ----
[[gnu::weak]] const char* levelMapPath(int level) {
    static const char* const kPaths[kLevelCount] = {
        "data/maps/1_1_SS.rux", "data/maps/1_2_SS.rux", "data/maps/1_3_SS.rux", "data/maps/2_1_PX.rux",
        "data/maps/2_2_PX.rux", "data/maps/2_3_PX.rux", "data/maps/3_1_CH.rux", "data/maps/3_2_CH.rux",
        "data/maps/3_3_CH.rux", "data/maps/3_4_CH.rux", "data/maps/3_5_CH.rux", "data/maps/4_1_AB.rux",
        "data/maps/4_2_AB.rux", "data/maps/4_3_AB.rux", "data/maps/4_4_AB.rux", "data/maps/5_1_CT.rux",
        "data/maps/5_2_CT.rux",
    };
    return level >= 0 && level < kLevelCount ? kPaths[level] : nullptr;
}
[[gnu::weak]] void drawWorldMapScreen(int32_t) {}
[[gnu::weak]] void clearWorldMapMarker() {}

// ---- Conversations ----
[[gnu::weak]] uint8_t gConversationActive = 0;
[[gnu::weak]] void initConversations() {}
[[gnu::weak]] void drawConversation(int32_t) {}
[[gnu::weak]] bool handleConversationButton(LogicalButton) { return true; }

// ---- Slideshow: without it the intro ends at once, in the first level ----
[[gnu::weak]] uint8_t gSlideshowIsOutro = 0;
[[gnu::weak]] void startSlideshow(const char*) {
    setUIState(UIStatePlay, 0, 0);
    releaseMenuPages();
    if (gWorld) loadLevel(*gWorld, levelMapPath(0));
}
[[gnu::weak]] void drawSlideshow(int32_t) {}
[[gnu::weak]] bool handleSlideshowButton(LogicalButton) { return true; }
[[gnu::weak]] void releaseSlideshow() {}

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
