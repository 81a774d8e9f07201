/*
 * Joins the UI screens to the rest of the game: most methods forward to an engine, critter or
 * world function, or read a global, converting arguments on the way. Screens reach them through
 * uiScreenServices(), which gives the game's own object until setUiScreenServices() puts another
 * in its place. The state behind the calls, such as the music player, the world and the spell
 * popup flag, lives in globals shared with that other code. At the end stands a separate check on
 * data file names, which looks at the text alone and opens nothing.
 */
#include "ui/screen_services.h"

#include <string>

#include "critters/animation.h"
#include "critters/movement.h"
#include "critters/critter_store.h"
#include "critters/spell_effects.h"
#include "critters/spell_table.h"
#include "engine/definition_registry.h"
#include "engine/device_shell.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/overlay.h"
#include "engine/sound.h"
#include "engine/sound_listener.h"
#include "engine/texture_cache.h"
#include "engine/ui_seam.h"
#include "platform/clock.h"
#include "ui/localised_texts.h"
#include "ui/menu_cache.h"
#include "ui/menu_pages.h"
#include "ui/ui_screens.h"
#include "ui/ui_state.h"
#include "world/level_load.h"
#include "world/level_settings.h"
#include "world/map_file.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/world.h"

namespace {

UiScreenServices gGameScreenServices;
UiScreenServices* gScreenServices = &gGameScreenServices;

}  // namespace

UiScreenServices& uiScreenServices() { return *gScreenServices; }
// Null brings back the game's own object. Only the pointer is kept, so the caller still owns the
// replacement and must keep it alive while it is set.
void setUiScreenServices(UiScreenServices* services) {
    gScreenServices = services ? services : &gGameScreenServices;
}

int UiScreenServices::uiState() { return gUIState; }
// The leading :: picks the free function; without it the method would call itself without end. The
// same holds for the other methods that share a name with what they call.
void UiScreenServices::setUIState(int state, int slideDirection, int cursor) {
    ::setUIState(state, slideDirection, cursor);
}
void UiScreenServices::releaseMenuPages() { ::releaseMenuPages(); }
uint32_t UiScreenServices::frameTick() { return gMenuPageCache.frameTick; }
void UiScreenServices::restartPageClock() { gLastUIPageTick = platformTicksMs(); }

// Returns the number of bytes read, which may be less than limit, or -1 when nothing could be
// opened. No closing zero is added, so a caller wanting text must leave room and add one.
int UiScreenServices::readDataFile(const char* name, char* buffer, int limit) {
    // A negative limit has to stop here: cast to size_t below, -1 would become the largest
    // possible size.
    if (name == nullptr || buffer == nullptr || limit < 0) return -1;
    FileHandle* file = openFile(name, "r", true);
    if (file == nullptr) return -1;
    const size_t got = readFile(file, buffer, 1, static_cast<size_t>(limit));
    closeFile(file);
    return static_cast<int>(got);
}

uint32_t UiScreenServices::loadTexture(const char* name) { return ::loadTexture(name, false); }
void UiScreenServices::releaseTexture(uint32_t* texture) {
    if (texture && *texture) ::releaseTexture(texture);
}
void UiScreenServices::textureSize(uint32_t texture, uint32_t& width, uint32_t& height) {
    getTextureSize(texture, width, height);
}

void UiScreenServices::drawQuadUV(uint32_t texture, float x, float y, float width, float height, float u0, float v0,
                                  float u1, float v1, uint32_t colour) {
    // v1 goes in ahead of v0, which turns the texture's vertical axis over: the full range 0, 0,
    // 1, 1 from drawQuad arrives as 0, 1, 1, 0.
    drawScreenQuadUV(texture, fixedFromFloat(x), fixedFromFloat(y), fixedFromFloat(width), fixedFromFloat(height),
                     fixedFromFloat(u0), fixedFromFloat(v1), fixedFromFloat(u1), fixedFromFloat(v0), colour, false);
}

void UiScreenServices::drawQuad(uint32_t texture, float x, float y, float width, float height, uint32_t colour) {
    drawQuadUV(texture, x, y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

void UiScreenServices::drawSprite(uint32_t texture, int x, int y, uint32_t colour) {
    drawScreenSprite(texture, fixedFromInt(x), fixedFromInt(y), colour, false, fixedOne, fixedOne);
}
void UiScreenServices::drawText(int x, int y, const char* text, int style) {
    ::drawText(gTextRenderer, x, y, text, style);
}
int UiScreenServices::measureText(const char* text) { return measureTextWidth(gTextRenderer, text); }

void UiScreenServices::playSound(const char* name, bool forced) {
    ::playSound(gCameraFocus, name, 0, forced ? 1 : 0, 0);
}
void UiScreenServices::playSoundVariant(const char* base) { ::playSoundVariant(gCameraFocus, base, 0, 0, 0); }
void UiScreenServices::stopAllSounds() { ::stopAllSounds(); }
void UiScreenServices::closeSound() { ::closeSound(); }
bool UiScreenServices::hasMusicPlayer() { return gMusicPlayer != nullptr; }
// The path is joined to gDataRoot with no separator between them, so one of the two must supply
// the slash.
void UiScreenServices::playMusic(const char* path, bool loop, int volume) {
    if (!gMusicPlayer || path == nullptr) return;
    // The whole path: a long data root must not cut the file name off.
    const std::string full = std::string(gDataRoot) + path;
    // One player serves every track, so the previous file is stopped and closed before the next is
    // opened.
    gMusicPlayer->stop();
    gMusicPlayer->close();
    gMusicPlayer->openFile(full.c_str());
    // A negative volume leaves the player's setting alone. Otherwise it is set before play, so the
    // track starts at that level.
    if (volume >= 0) gMusicPlayer->setVolume(volume);
    gMusicPlayer->play(loop);
}
void UiScreenServices::stopMusic() {
    if (!gMusicPlayer) return;
    gMusicPlayer->stop();
    gMusicPlayer->close();
}
int UiScreenServices::musicVolume() { return gMusicVolume; }
int UiScreenServices::effectsVolume() { return gEffectsVolume; }
void UiScreenServices::sleepMs(uint32_t ms) { platformSleepMs(ms); }

void UiScreenServices::loadLevel(const char* path) {
    if (gWorld) ::loadLevel(*gWorld, path);
}
const char* UiScreenServices::currentMapPath() { return gCurrentMapPath; }
void UiScreenServices::fireTriggerGroup(uint8_t group, Critter* critter) {
    fireTriggerGroupAndConsume(0, group, critter, 4);
}
void UiScreenServices::resetWorld() { ResetWorld(); }
void UiScreenServices::animationCleanup() { levelAnimationCleanup(); }
void UiScreenServices::precacheWorld1Critters() { ::precacheWorld1Critters(); }
void UiScreenServices::requestQuit() {
    gQuitRequested = 1;
    ::closeSound();
}
void UiScreenServices::setGameInProgress(bool inProgress) { gGameInProgress = inProgress ? 1 : 0; }
const char* UiScreenServices::languageFolder() { return ::languageFolder(gLanguage); }
int UiScreenServices::language() { return gLanguage; }
uint32_t UiScreenServices::minimapTexture() { return gMinimapTexture; }
bool UiScreenServices::cardPresent() { return gCardPresent != 0; }
bool UiScreenServices::smsNotice() { return gSmsNotice != 0; }
int32_t UiScreenServices::frameCounter() { return gFrameCounter; }

Critter* UiScreenServices::player() { return gPlayer; }
Critter* UiScreenServices::firstLiveCritter() { return gLiveCritterList; }
// Reads the link out of c, so a loop that may remove a critter must fetch the next one first. Null
// gives null.
Critter* UiScreenServices::nextLiveCritter(Critter* c) { return c ? c->next : nullptr; }

bool UiScreenServices::spellRow(int row, HudSpellRow& out) {
    if (row < 0 || row >= kSpellRowCount) return false;
    const SpellDef& s = gSpellTable[row];
    // The values are matched by position, so their order must follow the fields of HudSpellRow. A
    // row out of range leaves out untouched.
    out = {s.name, s.sound, s.combo, s.remainingMs};
    return true;
}
bool UiScreenServices::addSpellEffect(int row, int free) {
    // Reduced to 0 or 1 before narrowing, since a plain cast would turn 256 into 0.
    return AddSpellEffect(row, static_cast<uint8_t>(free ? 1 : 0)) != 0;
}
// Taking the popup clears the flag, so each request is reported once. If several casts came before
// the call, only the latest row is seen.
bool UiScreenServices::takeSpellPopup(int& row) {
    if (!gSpellPopupPending) return false;
    gSpellPopupPending = 0;
    row = gLastSpellCast;
    return true;
}

// Accepts relative names only, with either kind of slash as separator. A part is refused only when
// it is exactly two dots: "a/../b" fails, while "a..b/c" passes because its first part is four
// characters long.
bool isSafeDataName(const char* name) {
    if (name == nullptr || name[0] == '/' || name[0] == '\\') return false;
    if (name[0] != 0 && name[1] == ':') return false;  // a drive letter
    const char* part = name;
    for (const char* p = name;; ++p) {
        // The closing zero ends a part too, so a name finishing in ".." is caught before the loop
        // returns true.
        if (*p == '/' || *p == '\\' || *p == 0) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*p == 0) return true;
            part = p + 1;
        }
    }
}
