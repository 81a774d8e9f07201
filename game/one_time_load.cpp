/*
 * Runs the one-time load as a fixed sequence of calls on a replaceable services object: sound,
 * projection and shell messages first, then the start-up screens, then two rounds of effect
 * precaching. The first round pins a short list before the loading screen begins; the second walks
 * a table and draws the bar after each entry. The default services object forwards to the game's
 * own functions, while a substitute installed beforehand receives the same calls instead. Files
 * are closed before the loading screen ends.
 */
#include "game/one_time_load.h"

#include <iterator>
#include <string>

#include "engine/camera.h"
#include "engine/definition_registry.h"
#include "engine/device_shell.h"
#include "engine/file_layer.h"
#include "engine/sound.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/shell_notices.h"
#include "ui/startup_screens.h"

namespace {

constexpr uint32_t kLoadingBarColour = 0xFF4040FFu;
constexpr uint32_t kSettleMs = 10;

// The three paths go together to beginLoadingScreen. A new row needs no other change, because the
// random pick takes its range from the array's size.
struct LoadingArt {
    const char* imageBase;
    const char* barBackground;
    const char* bar;
};
// One random row picks all three, so the picture and its bar always belong together.
constexpr LoadingArt kLoadingArt[] = {
    {"data/textures/ui/px_load", "data/Textures/UI/px_barbg", "data/Textures/UI/px_bar"},
    {"data/textures/ui/ch_load", "data/Textures/UI/ch_barbg", "data/Textures/UI/ch_bar"},
    {"data/textures/ui/ab_load", "data/Textures/UI/ab_barbg", "data/Textures/UI/ab_bar"},
    {"data/textures/ui/ct_load", "data/Textures/UI/ct_barbg", "data/Textures/UI/ct_bar"},
};

// Pinned before the loading screen begins, so these move no progress bar. The paths here are
// whole, unlike those in the step table.
constexpr const char* kPinnedFirst[] = {
    "data/dynamic/elemental_fury.txt",
    "data/dynamic/blood_spirit.txt",
    "data/dynamic/metal_aspect_buff_aura.txt",
    "data/dynamic/water_aspect_buff_aura.txt",
};

// Each step precaches its file (none for a null file) and then draws the next 2 % of the bar;
// settle steps give the card a moment before the next file.
struct PrecacheStep {
    const char* file;  // below data/dynamic/
    bool settle;
};
// Order sets the progress shown: entry i draws 2 * i percent once its file is done, so the first
// draws 0 and the last of the 47 draws 92.
constexpr PrecacheStep kPrecacheSteps[] = {
    {"spell_gui_loop.txt", false},
    {"spell_gui_piphit_03.txt", false},
    {"spell_gui_piphit_02.txt", false},
    {"spell_gui_piphit_01.txt", false},
    {"sf.txt", false},
    {"woh.txt", false},
    {"lal.txt", false},
    {"tidal_shift.txt", false},
    {"shield.txt", false},
    {"shield_bolt.txt", false},
    {"blood_splat_01_red.txt", true},
    {"blood_splat_01_blu.txt", true},
    {"plasma_splat_01_red.txt", true},
    {nullptr, false},
    {"energy_splat_01_yel_01.txt", false},
    {"energy_splat_01_yel_02.txt", false},
    {"energy_splat_01_yel_03.txt", false},
    {"energy_splat_01_wht_01.txt", false},
    {"energy_splat_01_wht_02.txt", false},
    {"energy_splat_01_wht_03.txt", false},
    {"explosion_test.txt", false},
    {"explosion_antiNPC.txt", false},
    {nullptr, false},
    {"shotbolt.txt", false},
    {"bolt_g.txt", false},
    {"bolt_r.txt", false},
    {"bolt_b.txt", false},
    {"energy_splat_01_grn_01.txt", false},
    {"energy_splat_01_grn_02.txt", false},
    {"energy_splat_01_grn_03.txt", false},
    {"blood_purple.txt", false},
    {"bolt.txt", false},
    {"homingbolt.txt", false},
    {"laserbolt.txt", false},
    {"blood_splat_01_pur.txt", false},
    {"blood_splat_01_org.txt", false},
    {"blood_splat_01_mag.txt", false},
    {"frost_aspect_buff_aura.txt", false},
    {"onice.txt", false},
    {"energy_splat_01_blu_03.txt", false},
    {"energy_splat_01_cyn_01.txt", false},
    {"fire_impact.txt", false},
    {"blood_dust_impact.txt", false},
    {"blood_yellow_sparks_impact.txt", false},
    {"arrow_impact.txt", false},
    {"blood_red_impact.txt", false},
    {"blood_green_impact.txt", false},
};
// At 2 a step the table can grow to 51 entries before a draw would pass 100: (51 - 1) * 2 = 100.
constexpr int kPercentPerStep = 2;

OneTimeLoadServices gGameServices;
OneTimeLoadServices* gServices = &gGameServices;

}  // namespace

// The leading :: selects the free function; without it the name would find this member and the
// call would recurse without end. The same holds for the other forwarders that share their
// target's name.
void OneTimeLoadServices::initSound() { ::initSound(); }
void OneTimeLoadServices::setGameProjection() { ::setGameProjection(); }
void OneTimeLoadServices::signalUserActivity() { ::signalUserActivity(); }
void OneTimeLoadServices::registerPlatformMessages() { ::registerPlatformMessages(); }
void OneTimeLoadServices::showStartupScreens() { ::showStartupScreens(); }
void OneTimeLoadServices::preCacheCritterDef(const char* path, bool pin) { ::preCacheCritterDef(path, pin); }
int OneTimeLoadServices::gameRand() { return ::gameRand(); }
void OneTimeLoadServices::beginLoadingScreen(const char* imageBase, const char* barBackground, const char* bar,
                                             uint32_t barColour) {
    ::beginLoadingScreen(imageBase, barBackground, bar, barColour);
}
void OneTimeLoadServices::drawLoadingProgress(int percent, bool force) { ::drawLoadingProgress(percent, force); }
// Goes through the active clock, so under a ManualClock the pauses advance its time without any
// real waiting.
void OneTimeLoadServices::sleepMs(uint32_t ms) { platformSleepMs(ms); }
void OneTimeLoadServices::closeAllFiles() { ::closeAllFiles(); }
void OneTimeLoadServices::endLoadingScreen() { ::endLoadingScreen(); }

OneTimeLoadServices& oneTimeLoadServices() { return *gServices; }

// Stores the pointer without taking ownership: a substitute must stay alive until it is replaced
// or removed with nullptr.
void setOneTimeLoadServices(OneTimeLoadServices* services) { gServices = services ? services : &gGameServices; }

void loadGameResources() {
    // Fetched once, so swapping the services during a load affects only the next one.
    OneTimeLoadServices& s = oneTimeLoadServices();
    s.initSound();
    s.setGameProjection();
    // The device turned off waiting for the display here; the window layer chose its pacing when
    // it opened the window, which is this build's equivalent.
    s.signalUserActivity();
    s.registerPlatformMessages();
    s.showStartupScreens();
    for (const char* path : kPinnedFirst) s.preCacheCritterDef(path, true);
    // For a non-negative draw the remainder is 0 to 3; a draw of 6 gives 2, the ab row. The cast
    // keeps the arithmetic in int, since std::size is unsigned.
    const LoadingArt& art = kLoadingArt[s.gameRand() % static_cast<int>(std::size(kLoadingArt))];
    s.beginLoadingScreen(art.imageBase, art.barBackground, art.bar, kLoadingBarColour);
    s.sleepMs(kSettleMs);
    int percent = 0;
    for (const PrecacheStep& step : kPrecacheSteps) {
        // The joined path is a temporary that dies when this statement ends, so the pointer is
        // good only for the length of the call.
        if (step.file) s.preCacheCritterDef((std::string("data/dynamic/") + step.file).c_str(), true);
        s.drawLoadingProgress(percent, false);
        percent += kPercentPerStep;
        // Pauses after the bar is drawn. Three steps settle, which with the pause before the loop
        // makes 40 ms in all.
        if (step.settle) s.sleepMs(kSettleMs);
    }
    s.closeAllFiles();
    s.endLoadingScreen();
}
