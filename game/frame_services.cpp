// The frame's bindings to the game's subsystems.
#include "game/frame_services.h"

#include <GLES/gl.h>

#include <new>

#include "critters/ai_tick.h"
#include "critters/animation.h"
#include "critters/critter.h"
#include "critters/critter_draw.h"
#include "critters/critter_draw.h"
#include "engine/sprite_batch.h"
#include "critters/spell_table.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/player_weapons.h"
#include "critters/spell_effects.h"
#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/file_layer.h"
#include "engine/input.h"
#include "engine/lighting.h"
#include "engine/overlay.h"
#include "engine/sound.h"
#include "engine/ui_seam.h"
#include "game/camera_update.h"
#include "game/main_loop.h"
#include "game/one_time_load.h"
#include "platform/clock.h"
#include "platform/shell_notices.h"
#include "ui/conversations.h"
#include "ui/ui_screens.h"
#include "ui/ui_state.h"
#include "world/ceilings_water.h"
#include "world/editor_text.h"
#include "world/level_load.h"
#include "world/light_list.h"
#include "engine/timed_events.h"
#include "world/trigger_kinds.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/world_renderer.h"

namespace {
// Routes the frame's calls to the subsystems that do the work, most of them in a single forwarding
// line. Callers reach the object through frameServices(), which hands out whatever
// setFrameServices last installed. Nothing is cached here: the player, the live list and the scene
// centre are read from the engine's globals at each call. The drawing calls that take a World skip
// the work when it is null, whereas the critter calls need a real critter. Members often share
// their name with the free function they call.
GameFrameServices gGameFrameServices;
// Never null, since setFrameServices swaps a null for the game's own object; frameServices() can
// therefore dereference it unchecked.
FrameServices* gFrameServices = &gGameFrameServices;
}  // namespace

FrameServices& frameServices() { return *gFrameServices; }
// Only the pointer is kept, so a replacement has to outlive its use and be freed by whoever made
// it.
void setFrameServices(FrameServices* s) { gFrameServices = s ? s : &gGameFrameServices; }

// Exactly 1 counts as ready, while cardPresent accepts any non-zero value: a 2 would be present
// but not ready.
bool GameFrameServices::cardReady() { return gCardReady == 1; }
bool GameFrameServices::cardPresent() { return gCardPresent != 0; }
// The leading :: selects the free function; without it the member would call itself without end.
void GameFrameServices::waitForStorageCard() { ::waitForStorageCard(); }
void GameFrameServices::signalUserActivity() { ::signalUserActivity(); }
void GameFrameServices::yieldToOtherThreads() { platformSleepMs(0); }
uint32_t GameFrameServices::ticksMs() { return platformTicksMs(); }
void GameFrameServices::clearFrame() {
    // Sprites still waiting belong to what was drawn so far; flushed after the clear, they would
    // land on the new picture.
    flushSpriteBatch();
    // glClear obeys the scissor box, so while setSceneFilled(false) is in force this clears
    // nothing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
void GameFrameServices::setSceneFilled(bool on) {
    // What waits in the sprite batch was drawn before the change.
    flushSpriteBatch();
    if (on) {
        // The empty box stays set, only the test goes off; code that enables the scissor test
        // later has to set its own box first.
        glDisable(GL_SCISSOR_TEST);
    } else {
        // A box of zero width and height rejects every fragment, while the draw calls and their
        // vertex work still run. It stays in force until the call with true.
        glScissor(0, 0, 0, 0);
        glEnable(GL_SCISSOR_TEST);
    }
}
// Which side is dropped depends on glCullFace and glFrontFace; GL starts with back faces and
// counter-clockwise fronts.
void GameFrameServices::enableBackFaceCulling() { glEnable(GL_CULL_FACE); }

int32_t GameFrameServices::uiState() { return uiSeam().uiState(); }
void GameFrameServices::initUI() { ::initUI(); }
bool GameFrameServices::isFullScreenUIState() { return ::isFullScreenUIState(); }
bool GameFrameServices::uiCoversFrame() { return ::uiCoversFrame(); }
void GameFrameServices::drawUI() { ::drawUI(); }
void GameFrameServices::loadGameResources() { ::loadGameResources(); }

World* GameFrameServices::createWorld() {
    // A failed allocation gives null instead of an exception, so the caller must test the result.
    // The caller also owns the new world.
    World* world = new (std::nothrow) World;
    if (world) constructWorld(*world);
    return world;
}
void GameFrameServices::initWorld(World& world) { ::initWorld(world); }
void GameFrameServices::createDefaultMap(World& world) { ::createDefaultMap(world); }
bool GameFrameServices::worldInitialised(const World* world) { return world && world->bInitialised; }
Fixed GameFrameServices::getGroundHeight(const World* world, Fixed x, Fixed y) {
    // With no world the ground lies at height zero.
    if (!world) return fixedZero;
    Fixed out;
    return ::getGroundHeight(*world, &out, x, y);
}
void GameFrameServices::drawText(int x, int y, const char* text, int style) {
    ::drawText(gTextRenderer, x, y, text, style);
}

void GameFrameServices::tickTimedEvents(int32_t dtMs) { ::tickTimedEvents(dtMs); }
void GameFrameServices::playSoundVariant(const Vec3& position, const char* base, int unused1, int forced,
                                         int unused2) {
    ::playSoundVariant(position, base, unused1, forced, unused2);
}
bool GameFrameServices::detectDoubleTap(int32_t x, int32_t y) { return ::detectDoubleTap(x, y); }

Critter* GameFrameServices::player() { return gPlayer; }
// Changes the global pointer alone; the previous player is neither unlinked nor released by it.
void GameFrameServices::setPlayer(Critter* c) { gPlayer = c; }
Critter* GameFrameServices::spawnCritter(const char* file) { return ::spawnAvatar(file); }
void GameFrameServices::placeCritter(Critter* c, const Vec3& at) { ::placeCritter(c, at); }
Critter* GameFrameServices::firstLiveCritter() { return gLiveCritterList; }
// The link is read from c itself, so a loop that may remove c has to fetch the next critter first.
Critter* GameFrameServices::nextLiveCritter(Critter* c) { return c->next; }
void GameFrameServices::runLifePass(int32_t dtMs) { runCritterLifePass(dtMs); }
void GameFrameServices::runDestroyPass() { runCritterDestroyPass(); }
// Follows the destroy pass, which unlinks the critters that this one returns to the pool.
void GameFrameServices::runReleasePass() { runCritterReleasePass(); }

// Returned by value, so a position kept by the caller does not follow later movement.
Vec3 GameFrameServices::position(Critter* c) { return c->myPos; }
bool GameFrameServices::isOnScreen(Critter* c) { return c->offscreenTime == 0; }
// A critter without a definition is no door.
bool GameFrameServices::isDoor(Critter* c) { return c->def && c->def->isdoor; }
bool GameFrameServices::inStance(Critter* c) { return c->bStance != 0; }
void GameFrameServices::setStance(Critter* c, bool on) { c->bStance = on ? 1 : 0; }
int32_t GameFrameServices::spellTimer(Critter* c, int row) {
    // A row outside the array reads as 0, the same as a timer that has run out. Row 29, the
    // shield, is looked up only if kCritterSpellTimerCount is at least 30.
    return row >= 0 && row < kCritterSpellTimerCount ? c->spellTimers[row] : 0;
}
bool GameFrameServices::hasCompanion(Critter* c) { return c->companion != nullptr; }
Fixed GameFrameServices::aim(Critter* c) { return c->aim; }
// The name is borrowed, not copied, so read it before the critter's animation changes.
const char* GameFrameServices::lowerAnimTexture(Critter* c) { return c->lowerAnim ? c->lowerAnim->texture : nullptr; }
bool GameFrameServices::playLowerAnimation(Critter* c, const char* name, int loop, int priority) {
    // Any non-zero loop value means looping; 3 does the same as 1, not three rounds.
    return ::playLowerAnimation(c, name, loop != 0, priority);
}
void GameFrameServices::resetLowerAnimation(Critter* c) { ::resetLowerAnimation(c); }
// Stored as given, with no clamp to the range 0 to 1.
void GameFrameServices::setUpperLayerAlpha(Critter* c, Fixed alpha) { c->upperLayer.alpha = alpha; }
// Works on the stored velocity, so repeated calls multiply: a factor of 0.5 applied twice leaves a
// quarter.
void GameFrameServices::scaleSteerVelocity(Critter* c, Fixed factor) { vec3ScaleAssign(c->steerVelocity, factor); }
void GameFrameServices::updateCritter(Critter* c, int32_t dtMs) { ::updateCritter(c, dtMs); }
// Unlike spellTimer, the row is passed on without a range check here.
int32_t GameFrameServices::spellRemainingMs(int row) { return spellRowRemainingMs(row); }
void GameFrameServices::updateSpellTimers(int32_t dtMs) { ::updateSpellTimers(dtMs); }
void GameFrameServices::firePlayerWeapon(int32_t dtMs) { ::firePlayerWeapon(dtMs); }

void GameFrameServices::setGameProjection() { ::setGameProjection(); }
void GameFrameServices::cameraLookAt(const Vec3& focus, int tilt) { ::cameraLookAt(focus, tilt != 0); }
void GameFrameServices::updateCamera(int32_t dtMs) { ::updateCamera(dtMs); }
bool GameFrameServices::isConversationActive() { return ::isConversationActive(); }
bool GameFrameServices::casting() { return gCasting != 0; }
bool GameFrameServices::mapButtonHeld() { return gMapButtonHeld != 0; }

// The light list has no use for the frame's dt: its flashes advance in updateLightFlashes.
void GameFrameServices::buildLightList(World* world, int32_t, bool rebuild) {
    // The centre comes from gSceneCentre, not from the caller as in the grid and draw calls below,
    // so that global must be up to date first.
    if (world) ::buildLightList(*world, &gSceneCentre, rebuild);
}
void GameFrameServices::computeLightGrid(World* world, const Vec3& centre, bool rebuild) {
    if (world) ::computeLightGrid(*world, &centre, rebuild);
}
bool GameFrameServices::drawWorldStep(World* world, const Vec3& centre, bool rebuild, bool start) {
    // No world counts as fully drawn; a false here would keep a caller that steps until true
    // looping forever.
    return !world || ::drawWorldStep(*world, &centre, rebuild, start);
}
void GameFrameServices::drawWater(World* world, const Vec3& centre, bool rebuild) {
    if (world) ::drawWater(*world, &centre, rebuild);
}
void GameFrameServices::drawCeilings(World* world, const Vec3& centre, bool rebuild) {
    if (world) ::drawCeilings(*world, &centre, rebuild);
}
void GameFrameServices::updateLightFlashes(Fixed dt) { ::updateLightFlashes(dt); }
void GameFrameServices::drawTriggerLabels(World* world) {
    if (world) ::drawTriggerLabels(*world);
}
void GameFrameServices::registerTriggerKinds() { ::registerTriggerKinds(); }
const char* GameFrameServices::buildEditorStatusText() { return ::buildEditorStatusText(); }
void GameFrameServices::drawCritterShadow(Critter* c, const Vec3& centre) { ::drawCritterShadow(c, &centre); }
void GameFrameServices::placeCritterSprites(Critter* c) { ::placeCritterSprites(c); }

void GameFrameServices::moveCritter(Critter* c, Fixed dt) { ::moveCritter(c, dt); }
void GameFrameServices::runCritterAI(Critter* c, int32_t dtMs) { ::runCritterAI(c, dtMs); }
void GameFrameServices::steerCritter(Critter* c, Fixed dx, Fixed dy) { ::steerCritter(c, dx, dy); }
// Collision takes its response from the critter's own state; the frame's dt plays no part.
void GameFrameServices::collideCritter(Critter* c, Fixed) { ::collideCritter(c); }
