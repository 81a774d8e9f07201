// Everything the HUD, the world map, the conversations and the slideshow ask of the rest of the
// game, in one interface: the UI state machine, files, textures and 2D drawing, sound and music,
// level loads, critters and the spell table. The game's binding calls the real functions
// (screen_services.cpp); tests install a recording double so the screens run headless. Combat and
// moving or animating a critter are not here: the spell input calls critters/projectiles.h,
// critters/movement.h, critters/animation.h and the timed events like everyone else.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// One row of the spell table as the spell input and the popup see it.
struct HudSpellRow {
    const char* name = "";    // also the popup icon's texture base name
    const char* sound = "";   // spoken name under data\sounds\SpellNames\, "no sound" for none
    const char* combo = "";   // three glyphs
    int32_t remainingMs = 0;  // above 0 while the row's effect runs
};

struct UiScreenServices {
    virtual ~UiScreenServices() = default;

    // ---- UI state machine and the menu page cache ----
    virtual int uiState();
    virtual void setUIState(int state, int slideDirection, int cursor);
    virtual void releaseMenuPages();
    virtual uint32_t frameTick();  // the page cache's millisecond tick
    virtual void restartPageClock();  // the page's next dt is measured from now

    // ---- Files under the data root ----
    // Reads at most limit bytes of name; -1 when it does not open.
    virtual int readDataFile(const char* name, char* buffer, int limit);

    // ---- Textures and 2D drawing (screen pixels, y down) ----
    virtual uint32_t loadTexture(const char* name);
    virtual void releaseTexture(uint32_t* texture);
    virtual void textureSize(uint32_t texture, uint32_t& width, uint32_t& height);
    // u runs from u0 at the left edge to u1 at the right, v from v0 at the top to v1 at the bottom.
    virtual void drawQuadUV(uint32_t texture, float x, float y, float width, float height, float u0, float v0,
                            float u1, float v1, uint32_t colour);
    virtual void drawQuad(uint32_t texture, float x, float y, float width, float height, uint32_t colour);
    virtual void drawSprite(uint32_t texture, int x, int y, uint32_t colour);  // at the texture's own size
    virtual void drawText(int x, int y, const char* text, int style);
    virtual int measureText(const char* text);

    // ---- Sound and music ----
    virtual void playSound(const char* name, bool forced);  // at the camera focus
    virtual void playSoundVariant(const char* base);
    virtual void stopAllSounds();
    virtual void closeSound();
    virtual bool hasMusicPlayer();
    // Stops and closes the player, opens the file (a path under the data root), sets the volume
    // (0..52; below 0 leaves it as it is) and plays it, looping or once.
    virtual void playMusic(const char* path, bool loop, int volume);
    virtual void stopMusic();  // stop and close
    virtual int musicVolume();    // 0..13
    virtual int effectsVolume();  // 0..13
    virtual void sleepMs(uint32_t ms);

    // ---- World and level ----
    virtual void loadLevel(const char* path);  // null reloads the current map
    virtual const char* currentMapPath();
    virtual void fireTriggerGroup(uint8_t group, Critter* critter);  // fired and consumed, event 4
    virtual void resetWorld();
    virtual void animationCleanup();
    virtual void precacheWorld1Critters();
    virtual void requestQuit();
    virtual void setGameInProgress(bool inProgress);
    // The folder of the chosen language's texts, "data/Localized/English/" and so on.
    virtual const char* languageFolder();
    virtual int language();  // 0 English, 1 French, 2 Italian, 3 German, 4 Spanish
    virtual uint32_t minimapTexture();
    virtual bool cardPresent();
    virtual bool smsNotice();
    virtual int32_t frameCounter();

    // ---- Critters ----
    virtual Critter* player();
    virtual Critter* firstLiveCritter();
    virtual Critter* nextLiveCritter(Critter* c);

    // ---- Spell table ----
    virtual bool spellRow(int row, HudSpellRow& out);  // false for a row outside the table
    virtual bool addSpellEffect(int row, int free);    // false when refused
    // True once after a cast the popup should announce, with the row cast.
    virtual bool takeSpellPopup(int& row);
};

UiScreenServices& uiScreenServices();
// nullptr restores the game's binding.
void setUiScreenServices(UiScreenServices* services);


// A name from a content file that stays inside the data root: not absolute, no ".." component.
bool isSafeDataName(const char* name);
