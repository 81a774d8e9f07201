// Screen space over (or instead of) the 3D world: a 320 x 240 pixel system with y down,
// textured screen quads, the one screen-text object drawing single lines in three styles with
// button pictures inline, and the model-view matrix moved between Fixed and OpenGL ES.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

// The 2D system in pixels, y down; also the viewport of every text line.
inline constexpr int kOverlayWidth = 320;
inline constexpr int kOverlayHeight = 240;
inline constexpr uint32_t kColourOpaqueWhite = 0xFFFFFFFFu;  // colour words: red in the lowest byte, alpha highest

inline constexpr int kTextBufferLength = 1024;  // UTF-16 units, terminator included

struct TextRenderer {
    char16_t buffer[kTextBufferLength];  // shared work buffer: the text converted for the TrueType layer
    // Pixels added to every x of text and pictures. The UI's page slide sets it while a page moves;
    // while it is non-zero only black (style 2) texts are drawn.
    int32_t offsetX = 0;
};

// The start-up's one screen-text object; every screen text is drawn with it.
TextRenderer* createTextRenderer();
extern TextRenderer* gTextRenderer;  // set once by initGame

// Shows the finished frame: the main loop's present, and the one for screens drawn outside the
// frame function (start-up, card and loading screens).
void presentFrame();
// Loading bars and logos drawn between frames: presented without waiting for a frame slot.
void presentFrameUnpaced();
extern int32_t gHeartbeat;  // 1 at start and after every present; nothing reads it

// --frames N: after N frames the program ends with status 0. 0 runs on. A frame is a pass of
// the main loop or a frame of the card screens, so a run waiting for its card ends too.
void setMainLoopPassLimit(long passes);
void countFrameTowardLimit();

enum TextStyle : int {
    kTextStylePlain = 0,      // white, opaque
    kTextStyleHighlight = 1,  // pulsing yellow over a dark shadow one pixel lower
    kTextStyleBlack = 2,      // black, opaque
};

// x: the text's left end, y: its vertical position, both screen pixels with y down. In texts
// '<', '>', '^' and '_' draw the button pictures; anything after the first of them is not drawn.
void drawText(TextRenderer* renderer, int x, int y, const char* text, int style);
// One line in the current GL colour; the pictures get white with this alpha (0..255).
void renderTextLine(TextRenderer* renderer, int x, int y, const char* text, int alpha);
// Pixels; picture characters measure as ordinary characters.
int32_t measureTextWidth(TextRenderer* renderer, const char* text);
// The highlight's alpha at a tick count in ms: 105 to 255, a period of about 3.1 s.
int textPulseAlpha(uint32_t tickMs);

// Button pictures in texts, GL texture names: left '<', right '>', up '^', down '_'. 0 leaves the cell empty.
extern uint32_t gButtonGlyphTextures[4];
enum ButtonGlyph : int { kGlyphLeft = 0, kGlyphRight = 1, kGlyphUp = 2, kGlyphDown = 3 };
extern const char* const kButtonGlyphTextureNames[4];

// Texture names reach GL texture names through the texture cache. Until it is bound the lookup
// finds nothing (0), so pictures stay empty. Each successful lookup holds one cache reference.
using OverlayTextureLookup = uint32_t (*)(const char* name, bool cachedOnly);
void setOverlayTextureLookup(OverlayTextureLookup lookup);
uint32_t overlayTexture(const char* name, bool cachedOnly);
// Fills gButtonGlyphTextures from kButtonGlyphTextureNames through the lookup.
void loadButtonGlyphTextures();

// Projection: pushed, orthographic 0..320 by 240..0; model-view: pushed, identity; texture matrix:
// identity and left as the current matrix mode (select GL_MODELVIEW before transforming). Depth test off.
void begin2D();
// Depth test on; projection and model-view popped; model-view stays current.
void end2D();
// x, y, width, height: Fixed pixels of the begin2D system. A texture of 0 draws nothing. Leaves
// blending on (source alpha with one, when additive, or one minus source alpha) and culling off.
void drawScreenQuad(uint32_t texture, Fixed x, Fixed y, Fixed width, Fixed height, uint32_t colour, bool additive);
// The same quad with the texture's corner points given: u across, vTop at y and vBottom at y + height.
// The texture's wrap is left as it is, and additive adds the texels as they stand (one and one).
void drawScreenQuadUV(uint32_t texture, Fixed x, Fixed y, Fixed width, Fixed height, Fixed uLeft, Fixed vBottom,
                      Fixed uRight, Fixed vTop, uint32_t colour, bool additive);

extern float gModelViewFloats[16];  // the model-view matrix last loaded, column-major
void loadModelViewMatrix(const Mat4& m);
void getModelViewMatrix(Mat4& m);
