/*
 * Draws 2D pictures and single text lines over the scene with fixed-point OpenGL ES 1.x, and
 * presents the frame. Text goes from drawText, which picks colour and alpha, to renderTextLine,
 * which sets up the 2D system with begin2D, sends plain text to the TrueType layer and button
 * pictures through drawScreenQuad, then pops the two pushed matrices with end2D. Pending sprites
 * are flushed before the matrices change, before a quad and before a present, so the drawing order
 * holds. Much GL state stays changed afterwards, so later drawing must set what it needs. For
 * pictures to show, setOverlayTextureLookup has to run before loadButtonGlyphTextures.
 */
#include "engine/overlay.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/truetype_text.h"
#include "engine/sprite_batch.h"
#include "platform/exit_hook.h"
#include "platform/window.h"
#include "platform/clock.h"
#include "platform/text_rasterizer.h"

uint32_t gButtonGlyphTextures[4] = {};
const char* const kButtonGlyphTextureNames[4] = {
    "data/Textures/UI/pvl_arrow_left",
    "data/Textures/UI/pvl_arrow_right",
    "data/Textures/UI/pvl_arrow_up",
    "data/Textures/UI/pvl_arrow_down",
};
// All zeros, not an identity, until loadModelViewMatrix first runs.
float gModelViewFloats[16] = {};

namespace {

// Every screen text is the one sans face at 10 points, plain.
constexpr const char* kTextFace = "Arial";
constexpr int kTextPointSize = 10;
constexpr int kTextFontStyle = 0;
// The TrueType layer takes the line's top in bitmap rows; this puts the text's cell around y.
constexpr int kTextBaseRow = 230;
constexpr int kGlyphCell = 16;      // pixels a picture character takes, wide and high
constexpr int kGlyphRaise = 6;      // the picture's top above the text's y
// Must list the same characters as glyphPicture: renderTextLine ends the plain run at the first of
// these.
constexpr char kGlyphCharacters[] = "_^><";

OverlayTextureLookup gTextureLookup = nullptr;

int glyphPicture(char c) {
    switch (c) {
    case '<': return kGlyphLeft;
    case '>': return kGlyphRight;
    case '^': return kGlyphUp;
    case '_': return kGlyphDown;
    default: return -1;
    }
}

// Converts length bytes of text into the shared buffer; what does not fit is left out.
const char16_t* convertText(TextRenderer& renderer, const char* text, size_t length) {
    // One unit is kept for the terminator, so at most 1023 characters are converted.
    const size_t n = std::min(length, static_cast<size_t>(kTextBufferLength - 1));
    for (size_t i = 0; i < n; ++i) renderer.buffer[i] = windows1252ToUnicode(static_cast<uint8_t>(text[i]));
    renderer.buffer[n] = 0;
    // This is the renderer's shared buffer, so the next conversion overwrites the text.
    return renderer.buffer;
}

void setColourWord(uint32_t colour) {
    if (colour == kColourOpaqueWhite) {
        // White is set as exactly 1.0, because the shifts below would stop just under it.
        glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
        return;
    }
    // Each byte b becomes b x 256 in 16.16: 255 gives 0xFF00.
    glColor4x(static_cast<GLfixed>((colour & 0xFF) << 8), static_cast<GLfixed>(((colour >> 8) & 0xFF) << 8),
              static_cast<GLfixed>(((colour >> 16) & 0xFF) << 8), static_cast<GLfixed>(((colour >> 24) & 0xFF) << 8));
}

// The screen quad, made once and kept: 4 vertices with texture points, two triangles.
struct ScreenQuad {
    GLfixed positions[12] = {};
    // The u, v pairs follow the vertex order: top left (0,0), bottom left (0,1), top right (1,0),
    // bottom right (1,1).
    GLfixed texcoords[8] = {0, 0, 0, 0x10000, 0x10000, 0, 0x10000, 0x10000};
};
// Both triangles share the diagonal from top left (0) to bottom right (3), so the quad functions
// must fill their corners in that same order.
constexpr GLushort kQuadIndices[6] = {0, 1, 3, 3, 2, 0};

// Draws the quad with the vertex-array rules of every textured primitive: fixed-point client
// arrays, texturing on, one colour, texture unit 0, and when asked repeat wrap on the bound texture.
void drawQuadArrays(const ScreenQuad& quad, uint32_t colour, bool repeat) {
    // An array left enabled by earlier drawing would be read through its old pointer, so the
    // unused ones are switched off.
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FIXED, 0, quad.positions);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FIXED, 0, quad.texcoords);
    glDisableClientState(GL_COLOR_ARRAY);
    setColourWord(colour);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    if (repeat) {
        // Wrap belongs to the texture object, so it stays on repeat for later users of the same
        // texture.
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);
}

}  // namespace

TextRenderer* gTextRenderer = nullptr;
int32_t gHeartbeat = 1;

namespace {
long gPassLimit = 0;
long gFramesCounted = 0;
}  // namespace

void setMainLoopPassLimit(long passes) {
    gPassLimit = passes > 0 ? passes : 0;
    gFramesCounted = 0;
}

void countFrameTowardLimit() {
    // Without a limit nothing is counted; with a limit of 3 the third call exits.
    if (gPassLimit != 0 && ++gFramesCounted >= gPassLimit) exitGame(0);
}

void presentFrame() {
    flushSpriteBatch();
    gHeartbeat = 1;
    glFlush();
    windowLayer().swapBuffers();
}

void presentFrameUnpaced() {
    flushSpriteBatch();
    gHeartbeat = 1;
    glFlush();
    windowLayer().swapBuffersUnpaced();
}

// The object comes from new and belongs to the caller; its buffer holds no text until convertText
// fills it.
TextRenderer* createTextRenderer() {
    auto* renderer = new TextRenderer;
    renderer->offsetX = 0;
    return renderer;
}

void setOverlayTextureLookup(OverlayTextureLookup lookup) { gTextureLookup = lookup; }

uint32_t overlayTexture(const char* name, bool cachedOnly) {
    if (gTextureLookup == nullptr || name == nullptr) return 0;
    return gTextureLookup(name, cachedOnly);
}

void loadButtonGlyphTextures() {
    for (int i = 0; i < 4; ++i) gButtonGlyphTextures[i] = overlayTexture(kButtonGlyphTextureNames[i], false);
}

void begin2D() {
    flushSpriteBatch();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is 240 and top 0, which turns y downward. The shifts turn whole pixels into 16.16.
    glOrthox(0, kOverlayWidth << 16, kOverlayHeight << 16, 0, -(1 << 16), 1 << 16);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    // This matrix is replaced without a push, so end2D cannot bring back what it held.
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

void end2D() {
    // Depth testing goes on whatever its state was before begin2D.
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void drawScreenQuad(uint32_t texture, Fixed x, Fixed y, Fixed width, Fixed height, uint32_t colour, bool additive) {
    flushSpriteBatch();
    if (texture == 0) return;
    // Only the positions are refilled; the default texture points stretch the whole texture once
    // over the quad.
    static ScreenQuad quad;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, texture);
    const Fixed right = x + width;
    const Fixed bottom = y + height;
    const Fixed corners[4][2] = {{x, y}, {x, bottom}, {right, y}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        // Fixed is already 16.16, so the raw value serves as GL_FIXED without conversion.
        quad.positions[i * 3 + 0] = corners[i][0].raw;
        quad.positions[i * 3 + 1] = corners[i][1].raw;
        quad.positions[i * 3 + 2] = 0;
    }
    // Without culling, a negative width or height still draws, mirrored.
    glDisable(GL_CULL_FACE);
    drawQuadArrays(quad, colour, true);
}

void drawScreenQuadUV(uint32_t texture, Fixed x, Fixed y, Fixed width, Fixed height, Fixed uLeft, Fixed vBottom,
                      Fixed uRight, Fixed vTop, uint32_t colour, bool additive) {
    flushSpriteBatch();
    if (texture == 0) return;
    static ScreenQuad quad;  // made once, refilled per quad
    glEnable(GL_BLEND);
    // Source alpha has no weight in this mode, so lowering the colour word's alpha does not fade
    // the quad as it does in drawScreenQuad.
    if (additive) glBlendFunc(GL_ONE, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, texture);
    const Fixed right = x + width;
    const Fixed bottom = y + height;
    // Vertices: top left, bottom left, top right, bottom right.
    const Fixed corners[4][4] = {
        {x, y, uLeft, vTop}, {x, bottom, uLeft, vBottom}, {right, y, uRight, vTop}, {right, bottom, uRight, vBottom}};
    for (int i = 0; i < 4; ++i) {
        quad.positions[i * 3 + 0] = corners[i][0].raw;
        quad.positions[i * 3 + 1] = corners[i][1].raw;
        quad.positions[i * 3 + 2] = 0;
        quad.texcoords[i * 2 + 0] = corners[i][2].raw;
        quad.texcoords[i * 2 + 1] = corners[i][3].raw;
    }
    glDisable(GL_CULL_FACE);
    drawQuadArrays(quad, colour, false);
}

int textPulseAlpha(uint32_t tickMs) {
    // The tick count shifted into 16.16 wraps every 65.5 s: a small jump in the pulse, harmless.
    const Fixed phase = fixedMul(Fixed::fromRaw(static_cast<int32_t>(tickMs << 16)), 0.002_fx);
    // Tick 0 gives 180; near tick 785 the phase is about 1.57, the sine about 1 and the level 180
    // + 75 = 255.
    const Fixed level = 180_fx + fixedMulInt(fixedSinRad(phase), 75);
    // The cap keeps the result within a byte should the fixed-point sine round slightly high.
    return std::min(fixedToInt(level), 255);
}

// Sets the GL colour for the style first, since renderTextLine draws plain text in the current
// colour. An unknown style draws nothing.
void drawText(TextRenderer* renderer, int x, int y, const char* text, int style) {
    if (renderer == nullptr || text == nullptr || *text == 0) return;
    if (renderer->offsetX != 0 && style != kTextStyleBlack) return;
    switch (style) {
    case kTextStylePlain:
        glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
        renderTextLine(renderer, x, y, text, 255);
        break;
    case kTextStyleHighlight: {
        const int alpha = textPulseAlpha(platformTicksMs());
        const GLfixed a = static_cast<GLfixed>(alpha) << 8;  // alpha / 256
        // The shadow goes first so the bright line covers it; both use one alpha and so pulse
        // together.
        glColor4x(0x8000, 0x8000, 0x1800, a);
        renderTextLine(renderer, x, y + 1, text, alpha);
        glColor4x(0x10000, 0x10000, 0x3000, a);
        renderTextLine(renderer, x, y, text, alpha);
        break;
    }
    case kTextStyleBlack:
        glColor4x(0, 0, 0, 0x10000);
        renderTextLine(renderer, x, y, text, 255);
        break;
    default:
        break;
    }
}

void renderTextLine(TextRenderer* renderer, int x, int y, const char* text, int alpha) {
    if (renderer == nullptr || text == nullptr || *text == 0) return;
    begin2D();
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // end2D does not put the earlier viewport back.
    glViewport(0, 0, kOverlayWidth, kOverlayHeight);

    const int left = x + renderer->offsetX;
    // Index of the first picture character, or of the terminator if there is none: "AB<" gives 2.
    const size_t plainRun = std::strcspn(text, kGlyphCharacters);
    if (text[plainRun] == 0) {
        // Rows run opposite to y: y = 20 gives row 210, y = 30 gives row 200.
        trueTypeString(kTextFace, kTextPointSize, kTextFontStyle, left, kTextBaseRow - y,
                       convertText(*renderer, text, plainRun));
    } else {
        // Pictures start where the plain run ends; a line that begins with a picture keeps width
        // 0.
        int32_t runWidth = 0;
        if (plainRun > 0) {
            const char16_t* run = convertText(*renderer, text, plainRun);
            trueTypeString(kTextFace, kTextPointSize, kTextFontStyle, left, kTextBaseRow - y, run);
            runWidth = trueTypeLength(kTextFace, kTextPointSize, kTextFontStyle, run);
        }
        // The pictures set their own colour and texture; the points drawn afterwards keep the
        // line's own colour and stay untextured, else they would take the last picture's texel.
        GLfloat lineColour[4];
        glGetFloatv(GL_CURRENT_COLOR, lineColour);
        // Alpha fills the top byte of a white colour word: 128 gives 0x80FFFFFF. Unclamped, 256
        // would shift out and leave 0.
        const uint32_t pictureColour = 0x00FFFFFFu | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
        for (size_t i = plainRun; text[i] != 0; ++i) {
            const int picture = glyphPicture(text[i]);
            if (picture < 0) continue;  // text after the first picture is not drawn
            // Skipped characters still take up a cell: in "A<b>" the '>' stands two places after
            // the '<', so it lands 32 pixels further right.
            const int cellX = left + runWidth + kGlyphCell * static_cast<int>(i - plainRun);
            drawScreenQuad(gButtonGlyphTextures[picture], fixedFromInt(cellX), fixedFromInt(y - kGlyphRaise),
                           fixedFromInt(kGlyphCell), fixedFromInt(kGlyphCell), pictureColour, false);
        }
        glDisable(GL_TEXTURE_2D);
        glColor4f(lineColour[0], lineColour[1], lineColour[2], lineColour[3]);
    }
    end2D();
    trueTypeFlush();
}

// The renderer only lends its buffer; offsetX does not affect the width. Text past 1023 characters
// is not measured.
int32_t measureTextWidth(TextRenderer* renderer, const char* text) {
    if (renderer == nullptr || text == nullptr) return 0;
    return trueTypeLength(kTextFace, kTextPointSize, kTextFontStyle, convertText(*renderer, text, std::strlen(text)));
}

void loadModelViewMatrix(const Mat4& m) {
    // Dividing by 65536 undoes the 16.16 scale: raw 98304 becomes 1.5.
    for (int i = 0; i < 16; ++i) gModelViewFloats[i] = static_cast<float>(m.m[i].raw) * (1.0f / 65536.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(gModelViewFloats);
}

// Reads the copy kept by loadModelViewMatrix, not GL's own matrix, so transforms made since
// through GL calls are not in it. A float carries 24 significant bits, so entries of 256 or more
// can lose their lowest bits.
void getModelViewMatrix(Mat4& m) {
    for (int i = 0; i < 16; ++i) m.m[i] = fixedFromFloat(gModelViewFloats[i]);
}
