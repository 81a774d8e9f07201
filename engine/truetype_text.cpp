#include "engine/truetype_text.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/sprite_batch.h"
#include "platform/text_rasterizer.h"

TextPoint gTextPoints[kMaxTextPoints];
int32_t gTextPointCount = 0;
int32_t gTextPending = 0;

namespace {

// The bitmap's bottom two rows and right-hand column are never scanned; text there is dropped.
constexpr int kLastScannedRowEnd = 238;
constexpr int kLastScannedColumnEnd = 319;

std::unique_ptr<TextFont> gTextFont;
std::vector<uint8_t> gTextBits;  // kTextSurfaceWidth x kTextSurfaceHeight, rows top-down

}  // namespace

void resetTrueTypeText() {
    gTextFont.reset();
    gTextBits.clear();
    gTextBits.shrink_to_fit();
    gTextPointCount = 0;
    gTextPending = 0;
}

void trueTypeCreateFont(const char* /*face: every face is the one sans font*/, int pointSize, int style) {
    if (gTextFont) return;
    gTextBits.assign(static_cast<size_t>(kTextSurfaceWidth) * kTextSurfaceHeight, 0);
    TextFontParams params;
    // A negative cell height in points at the screen's dpi: the em is that many pixels.
    params.pixelHeight = std::max(1, std::abs(pointSize * kScreenDpi / 72));
    params.bold = (style & 2) != 0;
    params.italic = (style & 1) != 0;
    params.underline = (style & 4) != 0;
    gTextFont = textRasterizer().createFont(params);
}

int32_t trueTypeLength(const char* face, int pointSize, int style, const char16_t* text) {
    if (face == nullptr || text == nullptr || *text == 0) return 0;
    trueTypeCreateFont(face, pointSize, style);
    return gTextFont->advance(std::u16string_view(text));
}

void trueTypeString(const char* face, int pointSize, int style, int x, int y, const char16_t* text) {
    if (face == nullptr || text == nullptr || *text == 0) return;
    gTextPending = 1;
    trueTypeCreateFont(face, pointSize, style);

    const std::u16string_view line(text);
    const int64_t cx = gTextFont->advance(line);
    const int64_t cy = gTextFont->lineHeight() + 1;

    // A line entering at the bottom of the screen has its rectangle above the bitmap's top. The
    // bitmap only stages the picture, so such a line is rendered lower and its rows are still
    // emitted where they belong; otherwise its visible part would jump up by twice the overhang.
    const int64_t stageShift = y < 0 ? -static_cast<int64_t>(y) : 0;
    std::fill(gTextBits.begin(), gTextBits.end(), uint8_t{0});
    CoverageBitmap bits{gTextBits.data(), kTextSurfaceWidth, kTextSurfaceHeight};
    if (stageShift < kTextSurfaceHeight) gTextFont->render(line, x, static_cast<int>(y + stageShift), bits);

    const int64_t rowEnd = std::min<int64_t>(y + cy, kLastScannedRowEnd);
    const int64_t colBegin = std::max(x, 0);
    const int64_t colEnd = std::min<int64_t>(x + cx, kLastScannedColumnEnd);
    for (int64_t g = y; g < rowEnd && g + stageShift < kTextSurfaceHeight; ++g) {
        // The picture is turned over inside its own rectangle into GL's upward y: the first text
        // row lands at window y + cy, the last at y + 1.
        const int64_t windowY = 2 * static_cast<int64_t>(y) + cy - g;
        if (windowY < 0) continue;  // below the window
        const uint8_t* row = &gTextBits[static_cast<size_t>(g + stageShift) * kTextSurfaceWidth];
        for (int64_t c = colBegin; c < colEnd; ++c) {
            if (row[c] == 0) continue;
            // A screen line lights at most a few thousand points and the game flushes every line,
            // so only many lines collected without a flush reach the cap: the excess is dropped.
            if (gTextPointCount >= kMaxTextPoints) return;
            gTextPoints[gTextPointCount++] = {static_cast<int16_t>(c), static_cast<int16_t>(windowY)};
        }
    }
}

void trueTypeFlush() {
    flushSpriteBatch();
    if (gTextPending == 0 || !gTextFont) return;
    gTextPending = 0;
    std::vector<GLushort> indices(static_cast<size_t>(gTextPointCount));
    for (int32_t i = 0; i < gTextPointCount; ++i) indices[static_cast<size_t>(i)] = static_cast<GLushort>(i);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrthox(0, kTextSurfaceWidth << 16, 0, kTextSurfaceHeight << 16, 0, 1 << 16);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Blending is left as the caller had it: a pulsing line blends only because the overlay's
    // screen quads leave it on.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glAlphaFuncx(GL_NOTEQUAL, 0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_SHORT, 0, gTextPoints);
    if (gTextPointCount > 0) glDrawElements(GL_POINTS, gTextPointCount, GL_UNSIGNED_SHORT, indices.data());

    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    gTextPointCount = 0;
}
