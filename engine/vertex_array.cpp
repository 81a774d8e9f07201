/*
 * Allocates vertex arrays, draws them as OpenGL ES client arrays and recasts a one-triangle
 * billboard as a tighter quad. An array goes from initVertexArray through the header's setters to
 * drawVertexArray, and ends in freeVertexArray. fillBillboardQuad writes into an array that is
 * already allocated and marks it as clamped, which drawVertexArray reads when it picks the wrap
 * mode. Drawing leaves the GL state it sets in place.
 */
#include "engine/vertex_array.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/sprite_batch.h"
static_assert(sizeof(Fixed) == 4 && sizeof(RgbaColor) == 4, "handed to GL as packed client arrays");

// Overwrites the pointers without freeing them, so an array in use must go through freeVertexArray
// first. Colours start as transparent black through RgbaColor's own member defaults.
void initVertexArray(VertexArray& va, uint32_t n, bool withColours, bool withTexcoords) {
    va.count = n;
    va.positions = new Fixed[3 * static_cast<size_t>(n)]();
    va.texcoords = withTexcoords ? new Fixed[2 * static_cast<size_t>(n)]() : nullptr;
    va.colours = withColours ? new RgbaColor[n] : nullptr;
}

void freeVertexArray(VertexArray& va) {
    delete[] va.positions;
    delete[] va.texcoords;
    delete[] va.colours;
    va.positions = nullptr;
    va.texcoords = nullptr;
    va.colours = nullptr;
    va.count = 0;
}

namespace {
// A colour byte as OpenGL's fixed point: 255 gives 0xFF00, just under 1.0.
GLfixed colourByte(uint32_t colour, int shift) { return static_cast<GLfixed>(((colour >> shift) & 0xFF) * 256); }
}  // namespace

void drawVertexArray(const VertexArray* va, int, const uint16_t* indices, uint32_t indexCount, uint32_t, uint32_t,
                     uint32_t colour) {
    // Stands before the early return, so the batch is flushed even when nothing is drawn here, and
    // before this call changes any GL state.
    flushSpriteBatch();
    if (!va || indexCount == 0) return;

    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FIXED, 0, va->positions);
    glEnable(GL_TEXTURE_2D);

    if (va->texcoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FIXED, 0, va->texcoords);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    // Any colour but white wins over the array's own colours. For 0x80FFFFFF the alpha byte 0x80
    // becomes 0x8000, one half.
    if (colour != kColourWhite) {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4x(colourByte(colour, 0), colourByte(colour, 8), colourByte(colour, 16), colourByte(colour, 24));
    } else if (va->colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, va->colours);
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
    }

    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);

    // Wrap modes belong to the bound texture and outlast the draw, so they are set each time.
    const GLfixed wrap = indexCount == 3 || va->clampTexcoords ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, indices);
}

bool isBillboardTriangle(const VertexArray* va, uint32_t vertexCount, uint32_t indexCount) {
    return va && va->positions && va->texcoords && va->count == 3 && vertexCount == 3 && indexCount == 3;
}

void fillBillboardQuad(const VertexArray& triangle, uint32_t from, VertexArray& quad, uint32_t to,
                       const TexRect& part) {
    // The point at texcoord (s, t) is V0 + a (V1 - V0) + b (V2 - V0), where (a, b) solves
    // (s, t) = T0 + a (T1 - T0) + b (T2 - T0). Worked in raw units, rounded once at the end.
    const Fixed* p = triangle.positions + 3 * from;
    const Fixed* t = triangle.texcoords + 2 * from;
    auto raw = [](Fixed f) { return static_cast<double>(f.raw); };
    // With texcoords (0,0), (2,0) and (0,2), det is 4 and the corner (1,1) gives a = b = 0.5, the
    // midpoint of V1 and V2. The raw scale cancels in the division.
    const double s1 = raw(t[2]) - raw(t[0]), t1 = raw(t[3]) - raw(t[1]);
    const double s2 = raw(t[4]) - raw(t[0]), t2 = raw(t[5]) - raw(t[1]);
    const double det = s1 * t2 - s2 * t1;
    const bool colours = triangle.colours && quad.colours;
    // Read before any write: the quad may follow the triangle in the same array.
    RgbaColor c[3] = {};
    if (colours)
        for (int i = 0; i < 3; ++i) c[i] = triangle.colours[from + i];
    const Fixed corners[4][2] = {{part.s0, part.t1}, {part.s1, part.t1}, {part.s0, part.t0}, {part.s1, part.t0}};
    // The triangle's positions and texcoords are still read while corners are written, so the two
    // vertex ranges must not overlap.
    for (uint32_t k = 0; k < kBillboardQuadVertices; ++k) {
        const double ds = raw(corners[k][0]) - raw(t[0]), dt = raw(corners[k][1]) - raw(t[1]);
        // Texcoords on one line make det zero; all four corners then fall on V0 and the quad
        // covers nothing.
        const double a = det != 0.0 ? (ds * t2 - s2 * dt) / det : 0.0;
        const double b = det != 0.0 ? (s1 * dt - ds * t1) / det : 0.0;
        auto at = [a, b](double v0, double v1, double v2) { return v0 + a * (v1 - v0) + b * (v2 - v0); };
        Fixed v[3];
        for (int i = 0; i < 3; ++i) {
            const double x = at(raw(p[i]), raw(p[3 + i]), raw(p[6 + i]));
            // Clamped before the cast, as a corner outside the triangle is extrapolated and may
            // leave the 32-bit range.
            v[i] = Fixed::fromRaw(static_cast<int32_t>(std::llround(std::clamp(x, -2147483648.0, 2147483647.0))));
        }
        setVertexPosition(quad, to + k, v[0], v[1], v[2]);
        setVertexTexcoord(quad, to + k, corners[k][0], corners[k][1]);
        if (colours) {
            auto channel = [&](uint8_t RgbaColor::*m) {
                return static_cast<uint8_t>(std::clamp(std::lround(at(c[0].*m, c[1].*m, c[2].*m)), 0l, 255l));
            };
            quad.colours[to + k] = RgbaColor{channel(&RgbaColor::r), channel(&RgbaColor::g), channel(&RgbaColor::b),
                                             channel(&RgbaColor::a)};
        }
    }
    // The quad's six indices would otherwise select repeat; the flag covers the whole array, not
    // just these four vertices.
    quad.clampTexcoords = true;
}
