// Fixed-point vertex arrays handed to OpenGL ES as client arrays and drawn as indexed triangles.
// Index lists (three u16 a triangle) belong to the caller.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/texture_coverage.h"
#include "engine/vec.h"

struct VertexArray {
    Fixed* positions = nullptr;     // x, y, z a vertex; zeroed at creation
    Fixed* texcoords = nullptr;     // u, v a vertex, or null; zeroed at creation
    RgbaColor* colours = nullptr;   // one a vertex, or null
    uint32_t count = 0;
    bool clampTexcoords = false;    // drawn with clamped texture edges whatever its index count
};

// A drawing colour: red in the lowest byte, alpha in the highest. kColourWhite draws a texture
// unmodulated (or with the array's own colours).
inline constexpr uint32_t kColourWhite = 0xFFFFFFFF;

void initVertexArray(VertexArray& va, uint32_t n, bool withColours, bool withTexcoords);
void freeVertexArray(VertexArray& va);  // frees what exists, count 0; the struct stays with its owner

inline void setVertexPosition(VertexArray& va, uint32_t i, Fixed x, Fixed y, Fixed z) {
    va.positions[3 * i] = x;
    va.positions[3 * i + 1] = y;
    va.positions[3 * i + 2] = z;
}
inline void setVertexTexcoord(VertexArray& va, uint32_t i, Fixed u, Fixed v) {
    va.texcoords[2 * i] = u;
    va.texcoords[2 * i + 1] = v;
}
inline void setVertexColor(VertexArray& va, uint32_t i, RgbaColor colour) {
    if (va.colours) va.colours[i] = colour;
}
inline void getVertexPosition(Vec3& out, const VertexArray& va, uint32_t i) {
    out = {va.positions[3 * i], va.positions[3 * i + 1], va.positions[3 * i + 2]};
}
// Bracket a refill of an array. Client arrays need nothing; kept so that callers read the same
// whatever the arrays live in.
inline void beginVertexUpdate(VertexArray&, int) {}
inline void endVertexUpdate(VertexArray&) {}

// Draws indexCount indices as triangles with the bound texture. unused, firstVertex and vertexCount
// play no part. Exactly 3 indices (a billboard) or an array that asks for it clamp the texture;
// anything else repeats it.
void drawVertexArray(const VertexArray* va, int unused, const uint16_t* indices, uint32_t indexCount,
                     uint32_t firstVertex, uint32_t vertexCount, uint32_t colour);

// A billboard is one triangle whose inner square carries the texture (texcoords 0..1); the rest of
// it shows clamped edge texels that the alpha test throws away, three quarters of what it covers.
// The same square as two triangles, wound as the triangle is: vertices from..from + 2 of `triangle`
// give vertices to..to + 3 of `quad` (which must hold texcoords, and colours where the triangle has
// them), drawn with kBillboardQuadIndices offset by `to`, their edges clamped. Positions and colours
// are what the triangle has at those points, so the square is drawn as the triangle drew it.
// `part` cuts the square down to those texture coordinates (see texture_coverage.h), the same
// points of the same plane.
inline constexpr uint16_t kBillboardQuadIndices[6] = {0, 1, 2, 1, 3, 2};
inline constexpr uint32_t kBillboardQuadVertices = 4;
bool isBillboardTriangle(const VertexArray* va, uint32_t vertexCount, uint32_t indexCount);
void fillBillboardQuad(const VertexArray& triangle, uint32_t from, VertexArray& quad, uint32_t to,
                       const TexRect& part = kWholeTexture);
