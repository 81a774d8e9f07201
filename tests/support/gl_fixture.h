// GL tests: one headless window, OpenGL ES 1.1 context and 320 x 240 game frame for the whole test
// binary (SDL_VIDEODRIVER=offscreen), and helpers to clear the frame and read its pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct FramePixel {
    int r = 0, g = 0, b = 0, a = 0;
};

// Opens the window the first time; afterwards the game frame is bound again. Every GL test calls
// this, usually through GlTest.
void ensureGlWindow();

void clearGameFrame(float r, float g, float b, float a = 1.0f);
// (x, y) in GL's frame coordinates: (0, 0) is the bottom-left pixel.
FramePixel readFramePixel(int x, int y);
std::vector<uint8_t> readWholeFrame();  // 320 x 240 RGBA, rows bottom-up

// Compares channel by channel with a tolerance (a 5-6-5 frame quantises).
::testing::AssertionResult pixelNear(const FramePixel& got, const FramePixel& want, int tolerance = 1);

// Empties the texture cache, the tile sets and the world's reflection textures: what a fixture that
// loaded a card's level calls at its end, so that a later test with a card of its own (or none)
// never draws with textures of the same names left in the cache.
void releaseLevelTextures();

// Ends a whole game session run in the test process (the end-to-end and play-through tests): its
// critters, definitions, textures, timed events, frame and camera state go, so that a player left
// alive cannot steer the camera of whatever draws next.
void endGameSessionForTests();

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
};
