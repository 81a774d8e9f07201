// What a level load needs from parts of the game written elsewhere: the critter store (the avatar,
// removing every critter), the definition registry (precaching, loading a definition, releasing
// sprite textures), the loading screens, the save file and the spawn generator. The default
// service calls the real ones; tests install a recording one.
//
// Also the level-scoped globals of other subsystems that a level reset clears; each is defined by
// its owner.
#pragma once

#include <cstdint>

#include "engine/vec.h"

struct Critter;
struct CritterDef;

// The loading screen of one world (four textures and the bar's colour word, red in the low byte).
struct LoadingScreenArt {
    const char* imageBase;
    const char* barBackground;
    const char* bar;
    uint32_t barColour;
};

struct LevelServices {
    virtual ~LevelServices() = default;

    // Critter store.
    virtual bool avatarExists() { return false; }
    // Every live critter out of the list and the critter map, back to the pool.
    virtual void removeAllCritters() {}
    // spawnCritter(defPath), made gPlayer.
    virtual void createAvatar(const char* /*defPath*/) {}
    virtual void placeAvatar(const Vec3& /*at*/) {}
    virtual bool isImmovableCritterOn(int /*tileX*/, int /*tileY*/, const Critter* /*mover*/) { return false; }

    // Definition registry.
    virtual void preCacheCritterDef(const char* /*path*/, int /*pin*/) {}
    virtual void precacheCritterDefTree(CritterDef*, int /*skipLoaded*/, int /*setPin*/) {}
    // The world-1 list behind its own loading screen; sets gPrecachedWorld to 1.
    virtual void precacheWorld1Critters();
    // loadCritterDef(path, noPrecache = 1); this default reads the file with the parser alone.
    virtual CritterDef* loadCritterDef(const char* path);
    // AnimationCleanup: every unpinned sprite texture released, static-object precache flags cleared.
    virtual void releaseSpriteTextures() {}

    // Loading screens drawn outside the frame function.
    virtual void beginLoadingScreen(const LoadingScreenArt&) {}
    virtual void drawLoadingProgress(int /*percent*/, int /*force*/) {}
    virtual void endLoadingScreen() {}

    virtual void writeSaveFile() {}
    // The spawn generator's candidates, flags, counts and give-key tiles.
    virtual void clearSpawnGenerator() {}
};

LevelServices& levelServices();
// nullptr restores the game's own.
void setLevelServices(LevelServices* services);

// What the game's own level services show and write through, drawn by the user interface above
// the world: the game layer binds them at start-up. Until then a load shows nothing and saves
// nothing.
struct LevelScreens {
    virtual ~LevelScreens() = default;
    virtual void beginLoadingScreen(const LoadingScreenArt&) {}
    virtual void drawLoadingProgress(int /*percent*/, bool /*force*/) {}
    virtual void endLoadingScreen() {}
    // The autosave after a level load.
    virtual void writeSaveFile() {}
};
// nullptr: none again.
void setLevelScreens(LevelScreens* screens);

// ResetWorld also clears the level-scoped state that other parts own: the frame's rebuild request,
// the critter store's pass abort, the camera's pull, the doors, the grub count and the bosses' talk
// and blast flags.
extern Critter* gCastRingEffect;       // ring effect around the player

// Kept for the whole run for the water's reflection (loaded with the world's common assets).
extern uint32_t gIndoorReflectionTexture;
extern uint32_t gOutdoorReflectionTexture;
