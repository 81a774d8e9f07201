// Stand-ins for the frame's calls into subsystems that do not exist yet. Each goes to
// frame_seams.cpp, bound to the real call, when its subsystem lands.
#include "engine/frame_seams.h"

#include "engine/device_shell.h"
#include "engine/sound.h"
#include "world/level_load.h"
#include "world/world.h"

// ---- User interface: until it exists the game starts in play on the first level ----
void GameFrameServices::initUI() {}
bool GameFrameServices::isFullScreenUIState() { return false; }
void GameFrameServices::drawUI() {}
// The one-time load's part that play needs: the shell's messages (the battery warnings), the
// sound kit, then the first level of the table.
void GameFrameServices::loadGameResources() {
    registerPlatformMessages();
    initSound();
    if (gWorld) loadLevel(*gWorld, kFirstLevelMap);
}

// ---- Projectiles ----
void GameFrameServices::fireProjectile(Critter*, const char*, Fixed, Fixed, int32_t, Fixed, Fixed, Fixed, Fixed) {}
