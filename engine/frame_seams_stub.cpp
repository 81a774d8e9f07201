// Stand-ins for the frame's calls into subsystems that do not exist yet. Each goes to
// frame_seams.cpp, bound to the real call, when its subsystem lands.
#include "engine/frame_seams.h"

#include "engine/sound.h"
#include "world/level_load.h"
#include "world/world.h"

// ---- Camera and projection ----
void GameFrameServices::setGameProjection() {}
void GameFrameServices::cameraLookAt(const Vec3&, int) {}
void GameFrameServices::updateCamera(int32_t) {}

// ---- User interface: until it exists the game starts in play on the first level ----
void GameFrameServices::initUI() {}
bool GameFrameServices::isFullScreenUIState() { return false; }
void GameFrameServices::drawUI() {}
bool GameFrameServices::isConversationActive() { return false; }
bool GameFrameServices::casting() { return false; }
bool GameFrameServices::mapButtonHeld() { return false; }
// The one-time load's part that play needs: the sound kit, then the first level of the table.
void GameFrameServices::loadGameResources() {
    initSound();
    if (gWorld) loadLevel(*gWorld, kFirstLevelMap);
}

// ---- Triggers, lights, the world renderer, the editor overlay ----
void GameFrameServices::registerTriggerKinds() {}
void GameFrameServices::buildLightList(World*, int32_t, bool) {}
void GameFrameServices::computeLightGrid(World*, const Vec3&, bool) {}
bool GameFrameServices::drawWorldStep(World*, const Vec3&, bool, bool) { return true; }
void GameFrameServices::drawWater(World*, const Vec3&, bool) {}
void GameFrameServices::drawCeilings(World*, const Vec3&, bool) {}
void GameFrameServices::updateLightFlashes(Fixed) {}
const char* GameFrameServices::buildEditorStatusText() { return nullptr; }
void GameFrameServices::drawTriggerLabels(World*) {}

// ---- Spells, weapons, projectiles ----
void GameFrameServices::updateSpellTimers(int32_t) {}
void GameFrameServices::firePlayerWeapon(int32_t) {}
void GameFrameServices::fireProjectile(Critter*, const char*, Fixed, Fixed, int32_t, Fixed, Fixed, Fixed, Fixed) {}

// ---- One critter: movement, AI, drawing ----
void GameFrameServices::moveCritter(Critter*, Fixed) {}
void GameFrameServices::steerCritter(Critter*, Fixed, Fixed) {}
void GameFrameServices::collideCritter(Critter*, Fixed) {}
