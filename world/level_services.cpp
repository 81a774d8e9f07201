#include "world/level_services.h"

#include "engine/critter_def.h"
#include "world/world_seams.h"

// Weak: the frame function, the camera, the HUD, the doors, the boss behaviours and the water define these
// with the same types; their definitions win at link time and these go unused.
[[gnu::weak]] uint8_t gFramePassesAborted = 0;
[[gnu::weak]] uint8_t gWorldRebuildRequest = 0;
[[gnu::weak]] Critter* gCastRingEffect = nullptr;
[[gnu::weak]] uint32_t gDoorsShut = 1;
[[gnu::weak]] uint8_t gCyberReindeerTalkDone = 0;
[[gnu::weak]] uint8_t gSantaBlastDone = 0;
[[gnu::weak]] uint8_t gSantaRoarDone = 0;
[[gnu::weak]] uint8_t gSantaTalkDone = 0;
[[gnu::weak]] uint8_t gSanta2BlastDone = 0;
[[gnu::weak]] uint8_t gSanta2RoarDone = 0;
[[gnu::weak]] uint8_t gSanta3BlastDone = 0;
[[gnu::weak]] int32_t gGrubCount = 0;
[[gnu::weak]] uint32_t gIndoorReflectionTexture = 0;
[[gnu::weak]] uint32_t gOutdoorReflectionTexture = 0;

void LevelServices::precacheWorld1Critters() { gPrecachedWorld = 1; }

CritterDef* LevelServices::loadCritterDef(const char* path) { return loadCritterDefFile(path); }

namespace {
LevelServices gStandInLevelServices;
LevelServices* gLevelServices = &gStandInLevelServices;
}  // namespace

LevelServices& levelServices() { return *gLevelServices; }

void setLevelServices(LevelServices* services) { gLevelServices = services ? services : &gStandInLevelServices; }
