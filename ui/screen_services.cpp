#include "ui/screen_services.h"

#include <GLES/gl.h>

#include <string>

#include "critters/animation.h"
#include "critters/critter_seams.h"
#include "critters/critter_store.h"
#include "critters/spell_effects.h"
#include "critters/spell_table.h"
#include "engine/definition_registry.h"
#include "engine/file_layer.h"
#include "engine/frame.h"
#include "engine/globals.h"
#include "engine/main_loop.h"
#include "engine/overlay.h"
#include "engine/sound.h"
#include "engine/sound_seams.h"
#include "engine/texture_cache.h"
#include "engine/timed_events.h"
#include "engine/ui_seam.h"
#include "platform/clock.h"
#include "world/level_load.h"
#include "world/level_settings.h"
#include "world/map_file.h"
#include "world/trigger_fire.h"
#include "world/world.h"

namespace {

UiScreenServices gGameScreenServices;
UiScreenServices* gScreenServices = &gGameScreenServices;

GLfixed toGlFixed(float v) { return static_cast<GLfixed>(v * 65536.0f); }

}  // namespace

UiScreenServices& uiScreenServices() { return *gScreenServices; }
void setUiScreenServices(UiScreenServices* services) {
    gScreenServices = services ? services : &gGameScreenServices;
}

int UiScreenServices::uiState() { return uiSeam().uiState(); }
void UiScreenServices::setUIState(int state, int slideDirection, int cursor) {
    uiSeam().setUIState(state, slideDirection, cursor);
}
void UiScreenServices::releaseMenuPages() {}
uint32_t UiScreenServices::frameTick() { return platformTicksMs(); }
void UiScreenServices::restartPageClock() {}

int UiScreenServices::readDataFile(const char* name, char* buffer, int limit) {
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
    if (texture == 0) return;
    // Corners in the order top-left, bottom-left, top-right, bottom-right, as every screen quad.
    const GLfixed positions[12] = {toGlFixed(x),         toGlFixed(y),          0,
                                   toGlFixed(x),         toGlFixed(y + height), 0,
                                   toGlFixed(x + width), toGlFixed(y),          0,
                                   toGlFixed(x + width), toGlFixed(y + height), 0};
    const GLfixed texcoords[8] = {toGlFixed(u0), toGlFixed(v0), toGlFixed(u0), toGlFixed(v1),
                                  toGlFixed(u1), toGlFixed(v0), toGlFixed(u1), toGlFixed(v1)};
    static constexpr GLushort kIndices[6] = {0, 1, 3, 3, 2, 0};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FIXED, 0, positions);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FIXED, 0, texcoords);
    glColor4x(static_cast<GLfixed>((colour & 0xFF) << 8), static_cast<GLfixed>(((colour >> 8) & 0xFF) << 8),
              static_cast<GLfixed>(((colour >> 16) & 0xFF) << 8), static_cast<GLfixed>(((colour >> 24) & 0xFF) << 8));
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kIndices);
}

void UiScreenServices::drawQuad(uint32_t texture, float x, float y, float width, float height, uint32_t colour) {
    drawQuadUV(texture, x, y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

void UiScreenServices::drawSprite(uint32_t texture, int x, int y, uint32_t colour) {
    if (texture == 0) return;
    uint32_t w = 32, h = 32;  // what an uncached texture is drawn as
    textureSize(texture, w, h);
    drawQuad(texture, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h),
             colour);
}

void UiScreenServices::drawText(int x, int y, const char* text, int style) { ::drawText(gTextRenderer, x, y, text, style); }
int UiScreenServices::measureText(const char* text) { return measureTextWidth(gTextRenderer, text); }

void UiScreenServices::playSound(const char* name, bool forced) { ::playSound(gCameraFocus, name, 0, forced ? 1 : 0, 0); }
void UiScreenServices::playSoundVariant(const char* base) { ::playSoundVariant(gCameraFocus, base, 0, 0, 0); }
void UiScreenServices::stopAllSounds() { ::stopAllSounds(); }
void UiScreenServices::closeSound() { ::closeSound(); }
// No music player in the game yet: the UI core's binding replaces these.
bool UiScreenServices::hasMusicPlayer() { return false; }
void UiScreenServices::playMusic(const char*, bool, int) {}
void UiScreenServices::stopMusic() {}
int UiScreenServices::musicVolume() { return 13; }
int UiScreenServices::effectsVolume() { return gEffectsVolume; }
const char* UiScreenServices::levelMusic() { return gLevelMusic; }
void UiScreenServices::startLevelMusic() {
    if (!hasMusicPlayer()) return;
    const std::string path = std::string("data/Sounds/Music/") + levelMusic();
    playMusic(path.c_str(), true, musicVolume() * 4);
}
void UiScreenServices::sleepMs(uint32_t ms) { platformSleepMs(ms); }

void UiScreenServices::loadLevel(const char* path) {
    if (gWorld) ::loadLevel(*gWorld, path);
}
const char* UiScreenServices::currentMapPath() { return gCurrentMapPath; }
void UiScreenServices::fireTriggerGroup(uint8_t group, Critter* critter) {
    fireTriggerGroupAndConsume(0, group, critter, 4);
}
void UiScreenServices::resetWorld() { ResetWorld(); }
void UiScreenServices::animationCleanup() { AnimationCleanup(); }
void UiScreenServices::precacheWorld1Critters() { ::precacheWorld1Critters(); }
void UiScreenServices::requestQuit() {
    gQuitRequested = 1;
    ::closeSound();
}
void UiScreenServices::setGameInProgress(bool) {}
const char* UiScreenServices::languageFolder() { return "data/Localized/English/"; }
int UiScreenServices::language() { return 0; }
uint32_t UiScreenServices::minimapTexture() { return gMinimapTexture; }
bool UiScreenServices::cardPresent() { return gCardPresent != 0; }
bool UiScreenServices::smsNotice() { return gSmsNotice != 0; }
int32_t UiScreenServices::frameCounter() { return gFrameCounter; }

Critter* UiScreenServices::player() { return gPlayer; }
Critter* UiScreenServices::firstLiveCritter() { return gLiveCritterList; }
Critter* UiScreenServices::nextLiveCritter(Critter* c) { return c ? c->next : nullptr; }
Critter* UiScreenServices::explodeAtCritter(Critter* c, Fixed radius, Fixed damage, Fixed force, const char* file) {
    return ::explodeAtCritter(c, radius, damage, force, file);
}
Critter* UiScreenServices::spawnExplosion(const Vec3& position, const Vec3& velocity, Fixed facing, Fixed radius,
                                          Fixed damage, Fixed force, const char* file) {
    return ::spawnExplosion(position, velocity, facing, radius, damage, force, file);
}
void UiScreenServices::killCritter(Critter* c) { ::killCritter(c, nullptr); }
bool UiScreenServices::playLowerAnimation(Critter* c, const char* name, bool loop, int priority) {
    return ::playLowerAnimation(c, name, loop, priority);
}
void UiScreenServices::setCritterPosition(Critter* c, const Vec3& position) { ::setCritterPosition(c, position); }
void UiScreenServices::scheduleCallback(void (*callback)(void*, uint32_t, uint32_t), void* object, int32_t delayMs) {
    ::scheduleCallback(callback, object, 0, 0, delayMs);
}

bool UiScreenServices::spellRow(int row, HudSpellRow& out) {
    if (row < 0 || row >= kSpellRowCount) return false;
    const SpellDef& s = gSpellTable[row];
    out = {s.name, s.sound, s.combo, s.remainingMs};
    return true;
}
bool UiScreenServices::addSpellEffect(int row, int free) {
    return AddSpellEffect(row, static_cast<uint8_t>(free ? 1 : 0)) != 0;
}
bool UiScreenServices::takeSpellPopup(int& row) {
    if (!gSpellPopupPending) return false;
    gSpellPopupPending = 0;
    row = gLastSpellCast;
    return true;
}

bool isSafeDataName(const char* name) {
    if (name == nullptr || name[0] == '/' || name[0] == '\\') return false;
    if (name[0] != 0 && name[1] == ':') return false;  // a drive letter
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == 0) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*p == 0) return true;
            part = p + 1;
        }
    }
}
