// Fixed-point vertex arrays handed to OpenGL ES as client arrays and drawn as indexed triangles.
// Index lists (three u16 a triangle) belong to the caller.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct VertexArray {
    Fixed* positions = nullptr;     // x, y, z a vertex; zeroed at creation
    Fixed* texcoords = nullptr;     // u, v a vertex, or null; zeroed at creation
    RgbaColor* colours = nullptr;   // one a vertex, or null
    uint32_t count = 0;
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
// play no part. Exactly 3 indices (a billboard) clamp the texture; anything else repeats it.
void drawVertexArray(const VertexArray* va, int unused, const uint16_t* indices, uint32_t indexCount,
                     uint32_t firstVertex, uint32_t vertexCount, uint32_t colour);
