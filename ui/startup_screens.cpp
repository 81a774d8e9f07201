/*
 * Draws the logo and licence pictures, the start screen and the loading bar, and precaches critter
 * definitions while the start-up pictures are up. A load is framed by beginLoadingScreen, which
 * drops the music player and loads the textures, and endLoadingScreen, which runs the bar to 100
 * and creates a player again; in between, drawLoadingProgress presents frames of its own. gLoading
 * holds the loading screen's state, and gLogoTexture is one slot shared by the logos and the start
 * screen.
 */
#include "ui/startup_screens.h"

#include <GLES/gl.h>

#include <string>

#include "engine/definition_registry.h"
#include "engine/fixed.h"
#include "engine/overlay.h"
#include "engine/texture_cache.h"
#include "engine/texture_coverage.h"
#include "platform/clock.h"
#include "platform/shell_notices.h"
#include "ui/localised_texts.h"
#include "ui/menu_cache.h"
#include "ui/ui_screens.h"
#include "ui/ui_state.h"

// While 0, the next drawStartScreen loads its logo into the shared slot.
uint8_t gStartScreenLogoLoaded = 0;

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kForcedFrom = 90;       // percentages above this are drawn only when forced
constexpr int kEndStepPercent = 5;

struct LoadingScreen {
    uint32_t imageLeft = 0;
    uint32_t imageRight = 0;
    uint32_t barBackground = 0;
    uint32_t bar = 0;
    uint32_t barColour = kOpaqueWhite;
    // -1 while nothing has been drawn, so a first report of 0 percent counts as a change and is
    // shown.
    int32_t lastPercent = -1;
    uint32_t startTime = 0;
};
LoadingScreen gLoading;

// The maker's logo (the games logo on the first frame) drawn alone as a full frame.
void showFullScreenPicture(const char* name) {
    begin2D();
    // A texture already in the slot is drawn as it is, and name is then ignored.
    if (gLogoTexture == 0) gLogoTexture = loadTexture(name, false);
    drawScreenQuad(gLogoTexture, 0_fx, 0_fx, 320_fx, 240_fx, kOpaqueWhite, false);
    presentFrameUnpaced();
    releaseTexture(&gLogoTexture);
    end2D();
}

void preCacheAll(const char* const* names, int count) {
    for (int i = 0; i < count; ++i) preCacheCritterDef(names[i], true);
}

// Wrap modes belong to the texture object, not to the draw, so drawLoadingFrame has to put
// GL_REPEAT back. Texture 0 is skipped because the calls would then change the default texture.
void setWrap(uint32_t texture, GLint mode) {
    if (texture == 0) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

void drawLoadingFrame(int percent) {
    const LoadingScreen& s = gLoading;
    // All four textures are needed: if one is 0, not even the image is drawn and
    // drawLoadingProgress presents just the cleared frame.
    if (!s.imageLeft || !s.imageRight || !s.barBackground || !s.bar || percent < 0) return;
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_CULL_FACE);
    // A 16.16 fraction, widened to 64 bits so the shift cannot overflow: 25 percent gives 1638400
    // / 100 = 16384, which is 0.25.
    const Fixed f = Fixed::fromRaw(static_cast<int32_t>((static_cast<int64_t>(percent) << 16) / 100));
    // Clamped, so the bar's last column does not pick up its first through the filter.
    for (uint32_t t : {s.imageLeft, s.imageRight, s.barBackground, s.bar}) setWrap(t, GL_CLAMP_TO_EDGE);
    drawScreenQuad(s.imageLeft, 1_fx, 0_fx, 256_fx, 256_fx, kOpaqueWhite, false);
    drawScreenQuad(s.imageRight, 256_fx, 0_fx, 64_fx, 256_fx, kOpaqueWhite, false);
    drawScreenQuadUV(s.barBackground, 32_fx, 208_fx, 256_fx, 32_fx, 0_fx, 1_fx, 0.998_fx, 0_fx, kOpaqueWhite, false);
    // The fraction sets both the width and the end of u, so the bar is uncovered, not stretched:
    // at 25 percent it is 64 pixels wide and shows the first quarter of its texture.
    drawScreenQuadUV(s.bar, 32_fx, 208_fx, fixedMul(f, 256_fx), 32_fx, 0_fx, 1_fx, f, 0_fx, s.barColour, true);
    for (uint32_t t : {s.imageLeft, s.imageRight, s.barBackground, s.bar}) setWrap(t, GL_REPEAT);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
}

}  // namespace

void showGamesLogo() { showFullScreenPicture("data/Textures/UI/pvl_games_logo_screen"); }

void showMakerLogo() { showFullScreenPicture("data/Textures/UI/pvl_logo_screen"); }

void showEulaScreen() {
    begin2D();
    uint32_t left = loadTexture("data/Textures/UI/eula1", false);
    uint32_t right = loadTexture("data/Textures/UI/eula2", false);
    // The two pieces meet at x = 256, and their widths of 256 and 64 fill the 320 pixels.
    drawScreenQuad(left, 0_fx, 0_fx, 256_fx, 240_fx, kOpaqueWhite, false);
    drawScreenQuad(right, 256_fx, 0_fx, 64_fx, 240_fx, kOpaqueWhite, false);
    presentFrameUnpaced();
    releaseTexture(&left);
    releaseTexture(&right);
    end2D();
}

void showStartupScreens() {
    static const char* const kWhileMakerLogo[] = {
        "data/dynamic/blood_dust.txt",
        "data/dynamic/dirt1.txt",
        "data/dynamic/ion_blast.txt",
        "data/dynamic/cadBury.txt",
        "data/Static/601 - autopadlock.txt",
        "data/Static/602 - autopadlock_open.txt",
        "data/static/600 - autokey.txt",
        "data/dynamic/energy_splat_01_red_01.txt",
        "data/dynamic/energy_splat_01_red_02.txt",
        "data/dynamic/energy_splat_01_red_03.txt",
        "data/dynamic/energy_splat_01_blu_01.txt",
        "data/dynamic/energy_splat_01_blu_02.txt",
        "data/dynamic/energy_splat_01_blu_03.txt",
        "data/dynamic/mana.txt",
        "data/dynamic/health.txt",
        "data/dynamic/floatingMana.txt",
        "data/dynamic/floatingHealth.txt",
    };
    static const char* const kPickups[] = {
        "data/static/278 - homing_pickup.txt",
        "data/static/279 - rapid_pickup.txt",
        "data/static/280 - spread_pickup.txt",
    };
    static const char* const kWhileEula[] = {
        "data/static/281 - laser_pickup.txt",
        "data/static/282 - shield_pickup.txt",
        "data/static/283 - familiar_pickup.txt",
        "data/dynamic/flame_aspect_buff_aura.txt",
        "data/dynamic/onfire.txt",
        "data/dynamic/energy_splat_01_org_03.txt",
        "data/dynamic/energy_splat_01_org_02.txt",
        "data/dynamic/energy_splat_01_org_01.txt",
    };
    signalUserActivity();
    // For the pictures below, the depth test passes everything and culling is off; both are set
    // back at the end.
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_CULL_FACE);
    showMakerLogo();
    // This function presents no frame while it precaches, so the maker's logo covers this list and
    // the pickups, and the licence picture covers the last list.
    preCacheAll(kWhileMakerLogo, std::size(kWhileMakerLogo));
    signalUserActivity();
    preCacheAll(kPickups, std::size(kPickups));
    showEulaScreen();
    preCacheAll(kWhileEula, std::size(kWhileEula));
    presentFrameUnpaced();
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
}

void drawStartScreen(int32_t) {
    if (!gStartScreenLogoLoaded) {
        // The slot may still hold another picture, so it is released before the handle is
        // overwritten.
        releaseTexture(&gLogoTexture);
        gLogoTexture = loadTexture("/data/textures/ui/logo_screen", false);
        gStartScreenLogoLoaded = 1;
    }
    drawScreenQuad(gLogoTexture, 0_fx, 0_fx, 320_fx, 240_fx, kOpaqueWhite, false);
    drawCentredText(gTextRenderer, 0, 200, menuText(kStartScreenPromptText), 1);
    // "_" is the play button's picture.
    drawText(gTextRenderer, 152, 216, "_", 1);
}

void clearStartScreenLogo() { gStartScreenLogoLoaded = 0; }

bool startScreenLogoCoversFrame() {
    // The logo is drawn over the full 320 by 240, so once it is loaded and opaque nothing behind
    // it can show. The order keeps a handle of 0 from reaching isTextureOpaque.
    return gUIState == UIStateStartScreen && gStartScreenLogoLoaded && gLogoTexture != 0 &&
           isTextureOpaque(gLogoTexture);
}

void beginLoadingScreen(const char* imageBase, const char* barBackground, const char* bar, uint32_t barColour) {
    gLoading.startTime = platformTicksMs();
    for (int i = 0; i < 3; ++i) platformSleepMs(1);
    gLoadingInProgress = 1;
    // The music device stays idle while the load runs.
    if (gMusicPlayer) {
        // The pointer stays null until endLoadingScreen, so code that runs during the load has to
        // check it before use.
        gMusicPlayer->stop();
        gMusicPlayer->close();
        delete gMusicPlayer;
        gMusicPlayer = nullptr;
        gLevelMusicStarted = 0;
    }
    gLoading.lastPercent = -1;
    // The last loading screen left its image halves loaded, so they are released before the new
    // pair takes their place.
    releaseTexture(&gLoading.imageLeft);
    releaseTexture(&gLoading.imageRight);
    const std::string base = imageBase ? imageBase : "";
    gLoading.imageLeft = loadTexture((base + "_A").c_str(), false);
    gLoading.imageRight = loadTexture((base + "_B").c_str(), false);
    releaseTexture(&gLoading.barBackground);
    releaseTexture(&gLoading.bar);
    gLoading.barBackground = barBackground ? loadTexture(barBackground, false) : 0;
    gLoading.bar = bar ? loadTexture(bar, false) : 0;
    gLoading.barColour = barColour;
}

void drawLoadingProgress(int percent, bool force) {
    // Dropping unforced reports above 90 leaves the last stretch of the bar to endLoadingScreen.
    if (!force && percent > kForcedFrom) return;
    signalUserActivity();
    // Only an equal percentage is skipped; a lower one is drawn and moves the bar back.
    if (percent == gLoading.lastPercent) return;
    begin2D();
    // The bar is presented at once, whatever the frame was doing: a load begun from inside a scene
    // that a page hides (drawn without fill) must still show.
    glDisable(GL_SCISSOR_TEST);
    // glClear is confined to the scissor box while that test is on, so the order of these two
    // calls matters.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gLoading.lastPercent = percent;
    drawLoadingFrame(percent);
    end2D();
    presentFrameUnpaced();
}

void endLoadingScreen() {
    // The steps must be forced: an unforced 95 would be dropped, lastPercent would stay at 90 and
    // the loop would never end. From 88 it draws 93 and 98, from 90 only 95; 100 follows in both
    // cases.
    while (gLoading.lastPercent < 95) {
        drawLoadingProgress(gLoading.lastPercent + kEndStepPercent, true);
        platformSleepMs(5);
    }
    drawLoadingProgress(100, true);
    platformSleepMs(1);
    // Holds the full bar in view before its textures are released.
    platformSleepMs(50);
    gLoadingInProgress = 0;
    gLoading.lastPercent = -1;
    // The image halves stay until the next loading screen.
    releaseTexture(&gLoading.bar);
    releaseTexture(&gLoading.barBackground);
    platformSleepMs(1);
    // Taken after the sleeps, so they do not eat into the lock.
    gInputLockUntil = platformTicksMs() + kInputLockAfterLoadMs;
    if (!gMusicPlayer) gMusicPlayer = createMusicPlayer();
}

// Gives -1 before a load's first drawn frame and again after endLoadingScreen.
int32_t lastLoadingPercent() { return gLoading.lastPercent; }
