/*
 * Keeps one window and GL context open for the whole test process, and puts GL state and engine
 * globals back to known values so that tests do not affect each other. GlTest::SetUp does this
 * before a test by way of ensureGlWindow; endGameSessionForTests does it after a whole game has
 * run, and calls releaseLevelTextures on the way. The clear and read helpers work on the frame
 * that ensureGlWindow bound, so they need it called first.
 */
#include "tests/support/gl_fixture.h"

#include "critters/critter_store.h"
#include "engine/camera.h"
#include "engine/card_screen_painter.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/lighting.h"
#include "engine/texture_cache.h"
#include "game/frame.h"
#include "game/main_loop.h"
#include "platform/gl_frame.h"
#include "platform/window.h"
#include "world/level_services.h"
#include "world/tile_sets.h"
#include "engine/timed_events.h"
#include "world/world_services.h"

#include <GLES/gl.h>

#include <cstdlib>

namespace {
// Two keeps the whole-number scaling in play while keeping window pictures small.
constexpr int kTestWindowScale = 2;
}

void ensureGlWindow() {
    static bool opened = false;
    if (!opened) {
        // A GL test without the offscreen driver would open real windows on a developer's desktop.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setWindowLayer(nullptr);
        setWindowScale(kTestWindowScale);
        setFrameRateHz(0);
        // The driver variable has to be in the environment before SDL starts its video. The 0
        // passed to setenv keeps a driver that the environment already names.
        openGameWindow();
        opened = true;
    }
    // Outside the if, so a later test gets the game frame back even when an earlier one bound
    // something else.
    bindGameFrame();
}

void clearGameFrame(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    // glClear obeys the colour mask, depth mask and scissor: with depth writes off, the old depths
    // stay.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

FramePixel readFramePixel(int x, int y) {
    uint8_t p[4] = {};
    readGameFramePixels(x, y, 1, 1, p);
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> readWholeFrame() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4);
    readGameFramePixels(0, 0, kFrameWidth, kFrameHeight, rgba.data());
    return rgba;
}

::testing::AssertionResult pixelNear(const FramePixel& got, const FramePixel& want, int tolerance) {
    // The channels are ints, so a difference may be negative before abs. With tolerance 1, 250
    // against 251 passes and 250 against 252 fails.
    const bool ok = std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                    std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                         << ") is not within " << tolerance << " of (" << want.r << ", " << want.g
                                         << ", " << want.b << ", " << want.a << ")";
}

void GlTest::SetUp() {
    ensureGlWindow();
    // Every test starts from GL's own defaults, whatever the test before it left behind.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // Modelview comes last, so it is also the current matrix when the test body starts.
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // What a whole game session (the end-to-end tests) leaves switched on besides.
    for (GLenum cap : {GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_NORMALIZE})
        glDisable(cap);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
        glDisableClientState(array);
    glBlendFunc(GL_ONE, GL_ZERO);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glPolygonOffset(0.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void releaseLevelTextures() {
    resetTileSets();
    releaseCardScreenTextures();
    // Takes the head until the list is empty, so each call must unlink its entry. The id is copied
    // out first, so the pointer passed does not lie inside the entry being released.
    while (gTextureCache) {
        uint32_t id = gTextureCache->textureId;
        releaseTexture(&id);
    }
    gTextureCount = 0;
    gIndoorReflectionTexture = gOutdoorReflectionTexture = 0;
}

void endGameSessionForTests() {
    // Critters point at their definitions, so they go before the registry is cleared.
    removeAllCritters();
    clearDefinitionRegistry();  // their textures are released next
    releaseLevelTextures();
    clearTimedEvents();
    clearLightFlashes();
    resetFrameState();
    resetGameGlobals();
    resetInputState();
    gEditorLayer = 0;
    gQuitRequested = 0;
    // The camera's smoothed aim and tilt start from rest in a new session.
    gCameraTiltBase = fixedOne;
    gCameraAimX = gCameraAimY = fixedZero;
    gCameraPullVelocity = {};
    gCameraPullState = 0;
    gCameraPullMs = 0;
}
