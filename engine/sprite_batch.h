// Sprites and ground shadows drawn in as few GL draws as their textures and states allow. While a
// batch is open, sprite and decal drawing set GL state through the calls below instead of GL; the
// batch keeps that state, and each run of triangles drawn in one state goes to GL as one draw, in
// the order the triangles came, their vertices moved into the world on the CPU. Nothing is ever
// reordered across a change of texture or state, so the picture is the one single draws give.
//
// Anything else that draws or sets GL state while a batch is open calls flushSpriteBatch() first.
// GL enums and fixed-point values are GL's own (GLenum, GLfixed).
#pragma once

#include <cstdint>

struct VertexArray;

// A model transform worked on the CPU in double: column-major, built by the same right-hand
// products glTranslate, glRotate and glScale make on the modelview matrix.
struct BatchTransform {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
void batchTranslate(BatchTransform& t, int32_t x, int32_t y, int32_t z);  // GLfixed units
// degrees in GLfixed about one of the three axes, as glRotatex(degrees, ax, ay, az) with a unit axis
void batchRotate(BatchTransform& t, int32_t degrees, int axis);
void batchScale(BatchTransform& t, int32_t x, int32_t y, int32_t z);

// Batches nest; the outermost end draws what waits and hands GL over.
void beginSpriteBatch();
void endSpriteBatch();
bool isSpriteBatchOpen();
struct SpriteBatchScope {
    SpriteBatchScope() { beginSpriteBatch(); }
    ~SpriteBatchScope() { endSpriteBatch(); }
    SpriteBatchScope(const SpriteBatchScope&) = delete;
    SpriteBatchScope& operator=(const SpriteBatchScope&) = delete;
};

// Draws whatever waits and leaves GL in the state the single draws would have left it. Cheap when
// nothing waits: every other draw in the game calls it first.
extern bool gSpriteBatchHolding;
void handOverSpriteBatch();
inline void flushSpriteBatch() {
    if (gSpriteBatchHolding) handOverSpriteBatch();
}

// GL state, kept by the open batch.
void batchEnable(uint32_t cap, bool on);  // GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE,
                                          // GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL
void batchBindTexture(uint32_t texture);  // on GL_TEXTURE_2D of unit 0
void batchBlendFunc(uint32_t src, uint32_t dst);
void batchDepthMask(bool on);
void batchAlphaFunc(uint32_t func, int32_t ref);
void batchPolygonOffset(int32_t factor, int32_t units);
void batchShadeModel(uint32_t mode);
void batchMatrixMode(uint32_t mode);

// drawVertexArray's draw in the open batch: indexCount indices of va as triangles with the bound
// texture, each vertex moved by model (none: as they stand), in colour (kColourWhite: the array's
// own colours, or white), the texture clamped at its edges for exactly 3 indices or an array that
// asks for it. Indices past the array draw nothing.
void batchDrawVertexArray(const VertexArray& va, const uint16_t* indices, uint32_t indexCount, uint32_t colour,
                          const BatchTransform* model);

// How many GL draws the batches made since the count was last taken (for benchmarks and tests).
uint64_t takeSpriteBatchDrawCount();
