// Stand-ins for the screens of ui_screens.h until their units exist. Weak, so that the real
// definitions replace them at link time.
#include "ui/ui_screens.h"

#include "engine/camera_seams.h"
#include "engine/device_shell.h"
#include "engine/sound.h"
#include "ui/menu_cache.h"
#include "ui/ui_state.h"
#include "world/level_load.h"
#include "world/world.h"

// ---- HUD and spell input ----
[[gnu::weak]] void drawHud(int32_t) {}
[[gnu::weak]] bool handlePlayButton(LogicalButton) { return false; }
[[gnu::weak]] void armSpellCombo() {}
[[gnu::weak]] void cancelSpellCombo() { gCasting = 0; }
namespace {
uint8_t gLearnedStandIn[64] = {};  // until the spell table exists
}
[[gnu::weak]] bool isSpellLearned(int row) { return row >= 0 && row < 64 && gLearnedStandIn[row]; }
[[gnu::weak]] void setSpellLearned(int row, bool learned) {
    if (row >= 0 && row < 64) gLearnedStandIn[row] = learned;
}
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
