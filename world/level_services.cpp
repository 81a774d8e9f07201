/*
 * Gives level loading one replaceable way to reach the critter store, the registry, the spawn
 * generator, the loading screens and the save. levelServices() returns the installed object, by
 * default GameLevelServices, which forwards to the real functions and passes screens and saves on
 * to a second replaceable object, gLevelScreens.
 */
#include "world/level_services.h"

#include "critters/movement.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "world/spawn_generator.h"
#include "world/world.h"
#include "world/world_services.h"

// Even without precaching anything it records world 1, so loadMapFile does not ask again on the
// next load.
void LevelServices::precacheWorld1Critters() { gPrecachedWorld = 1; }

CritterDef* LevelServices::loadCritterDef(const char* path) { return loadCritterDefFile(path); }

namespace {
LevelScreens gNoLevelScreens;
// Starts at an object whose methods do nothing, so it can be called without a null test.
LevelScreens* gLevelScreens = &gNoLevelScreens;

// The game's own services: the critter store, the definition registry, the spawn generator, and
// the loading screens and the save file through the screens the game binds.
struct GameLevelServices : LevelServices {
    bool avatarExists() override { return gPlayer != nullptr; }
    // The leading :: is needed here and in the other forwards of the same name: without it the
    // method would call itself without end.
    void removeAllCritters() override { ::removeAllCritters(); }
    void createAvatar(const char* defPath) override { gPlayer = spawnAvatar(defPath); }
    void placeAvatar(const Vec3& at) override {
        if (!gPlayer) return;
        // Already in play (a second placement without a reset): only moved.
        if (gPlayer->bAreWeInTheCritterList)
            setCritterPosition(gPlayer, at);
        else
            placeCritter(gPlayer, at);
    }
    bool isImmovableCritterOn(int tileX, int tileY, const Critter* mover) override {
        return ::isImmovableCritterOn(tileX, tileY, mover);
    }

    void preCacheCritterDef(const char* path, int pin) override { ::preCacheCritterDef(path, pin != 0); }
    void precacheCritterDefTree(CritterDef* def, int skipLoaded, int setPin) override {
        ::precacheCritterDefTree(def, skipLoaded != 0, setPin != 0);
    }
    void precacheWorld1Critters() override { ::precacheWorld1Critters(); }
    // The true asks for the definition without precaching what it refers to.
    CritterDef* loadCritterDef(const char* path) override { return ::loadCritterDef(path, true); }
    void releaseSpriteTextures() override { levelAnimationCleanup(); }

    void beginLoadingScreen(const LoadingScreenArt& art) override { gLevelScreens->beginLoadingScreen(art); }
    void drawLoadingProgress(int percent, int force) override {
        gLevelScreens->drawLoadingProgress(percent, force != 0);
    }
    void endLoadingScreen() override { gLevelScreens->endLoadingScreen(); }

    void writeSaveFile() override { gLevelScreens->writeSaveFile(); }
    void clearSpawnGenerator() override { ::clearSpawnGenerator(); }
};

GameLevelServices gGameLevelServices;
LevelServices* gLevelServices = &gGameLevelServices;
}  // namespace

LevelServices& levelServices() { return *gLevelServices; }

// Only the pointer is kept: the caller owns the object and must keep it alive while installed. Do
// not swap it during a load, because loadMapFile holds its reference throughout.
void setLevelServices(LevelServices* services) { gLevelServices = services ? services : &gGameLevelServices; }

void setLevelScreens(LevelScreens* screens) { gLevelScreens = screens ? screens : &gNoLevelScreens; }
