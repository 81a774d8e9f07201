// The frame's bindings to the subsystems that exist; the rest are in frame_seams_stub.cpp.
#include "engine/frame_seams.h"

#include <GLES/gl.h>

#include <new>

#include "engine/file_layer.h"
#include "engine/input.h"
#include "engine/main_loop.h"
#include "engine/overlay.h"
#include "engine/sound.h"
#include "engine/timed_events.h"
#include "engine/ui_seam.h"
#include "platform/clock.h"
#include "platform/shell_notices.h"
#include "world/level_load.h"
#include "world/world.h"
#include "world/world_queries.h"

namespace {
// Routes the frame's requests to the engine, platform and world through one replaceable object.
// Callers reach it through frameServices(), which hands back whatever setFrameServices last
// installed, or this static default. The default's methods mostly forward to a free function or
// read a global, with null checks where a world pointer may be missing.
GameFrameServices gGameFrameServices;
FrameServices* gFrameServices = &gGameFrameServices;
}  // namespace

FrameServices& frameServices() { return *gFrameServices; }
// Null restores the default, so the pointer that frameServices() dereferences is never null. Only
// the address is kept: a replacement must outlive its use.
void setFrameServices(FrameServices* s) { gFrameServices = s ? s : &gGameFrameServices; }

bool GameFrameServices::cardReady() { return gCardReady == 1; }
bool GameFrameServices::cardPresent() { return gCardPresent != 0; }
// The leading :: selects the free function; without it the method would call itself forever.
void GameFrameServices::waitForStorageCard() { ::waitForStorageCard(); }
void GameFrameServices::signalUserActivity() { ::signalUserActivity(); }
void GameFrameServices::yieldToOtherThreads() { platformSleepMs(0); }
uint32_t GameFrameServices::ticksMs() { return platformTicksMs(); }
void GameFrameServices::clearFrame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
void GameFrameServices::enableBackFaceCulling() { glEnable(GL_CULL_FACE); }

int32_t GameFrameServices::uiState() { return uiSeam().uiState(); }

World* GameFrameServices::createWorld() {
    World* world = new (std::nothrow) World;
    // A failed allocation skips construction and returns null, so check the result before passing
    // it by reference to initWorld.
    if (world) constructWorld(*world);
    return world;
}
void GameFrameServices::initWorld(World& world) { ::initWorld(world); }
void GameFrameServices::createDefaultMap(World& world) { ::createDefaultMap(world); }
bool GameFrameServices::worldInitialised(const World* world) { return world && world->bInitialised; }
Fixed GameFrameServices::getGroundHeight(const World* world, Fixed x, Fixed y) {
    if (!world) return fixedZero;
    // The call needs somewhere to write, but only its return value is used.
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
