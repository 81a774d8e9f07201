#include "world/decals.h"

#include "world/world_renderer.h"

#include <GLES/gl.h>

#include <algorithm>

#include "engine/sprite_batch.h"
#include "engine/texture_coverage.h"
#include "engine/vertex_array.h"
#include "world/world.h"
#include "world/world_queries.h"

namespace {

// A vertex pushed this far (in tiles) or more from where it stood casts nothing: the fade is 0.4 a
// tile.
constexpr double kDecalFadePerTile = 0.4;

uint8_t clampedByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void ensureDecalVertices(World& world) {
    // The record belongs to the world renderer; a missing or short one is (re)made in place.
    if (!world.decalVertices) initWorldRenderer(world);
    VertexArray& decal = *world.decalVertices;
    if (decal.count >= kDecalVertexCapacity && decal.colours && decal.texcoords) return;
    freeVertexArray(decal);
    initVertexArray(decal, kDecalVertexCapacity, true, true);
}

void freeDecalVertices(World& world) {
    if (!world.decalVertices) return;
    freeVertexArray(*world.decalVertices);
    world.decalVertices = nullptr;
}

void projectDecalVertex(World& world, const Vec3* lightPoint, VertexArray* va, int i, Fixed alphaScale,
                        Fixed stretch) {
    Vec3 p;
    getVertexPosition(p, *va, static_cast<uint32_t>(i));
    Vec3 dir = vec3Sub(*lightPoint, p);
    dir.z = fixedZero;
    vec3Normalize(dir);  // a light straight above leaves (0, 0, 0): no sideways push

    const Fixed ground = getGroundHeight(world, nullptr, p.x, p.y) - fixedOne;
    const Fixed h = std::max(p.z - ground, fixedZero);
    Vec3 q = vec3Sub(p, vec3Scale(vec3Scale(dir, h), stretch));
    q.z = std::min(ground, p.z);

    const Fixed fade = std::min(fixedMulDouble(vec3Length(vec3Sub(p, q)), kDecalFadePerTile), fixedOne);
    // An alphaScale above 1.0 would wrap the byte to a faint shadow; it saturates instead.
    const uint8_t alpha = clampedByte(fixedToInt(fixedMul(fixedMulInt(alphaScale, 255), fixedOne - fade)));
    setVertexColor(*va, static_cast<uint32_t>(i), RgbaColor{0, 0, 0, alpha});
    setVertexPosition(*va, static_cast<uint32_t>(i), q.x, q.y, q.z);
}

void drawGroundDecal(World& world, const Vec3* lightPoint, const Vec3* position, Fixed angle,
                     const VertexArray* shape, const uint16_t* indices, uint16_t vertexCount, uint16_t indexCount,
                     uint32_t texture, Fixed alphaScale, Fixed stretch) {
    if (!shape || !shape->positions || !indices || vertexCount == 0 || indexCount == 0) return;
    ensureDecalVertices(world);
    VertexArray& decal = *world.decalVertices;
    if (vertexCount > decal.count || vertexCount > shape->count) return;

    Mat4 turn;
    mat4RotationZ(turn, angle);
    beginVertexUpdate(decal, 0);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        Vec3 v;
        getVertexPosition(v, *shape, i);
        const Vec3 p = vec3Add(mat4TransformPoint(turn, v), *position);
        setVertexPosition(decal, i, p.x, p.y, p.z);
        if (shape->texcoords) setVertexTexcoord(decal, i, shape->texcoords[2 * i], shape->texcoords[2 * i + 1]);
        else setVertexTexcoord(decal, i, fixedZero, fixedZero);
        projectDecalVertex(world, lightPoint, &decal, static_cast<int>(i), alphaScale, stretch);
    }
    // A billboard's shadow: the square of the cast triangle that carries the texture, as two
    // triangles behind the three; the rest of the triangle is clear and need not be filled.
    const bool square = isBillboardTriangle(shape, vertexCount, indexCount) && decal.count >= 3 + kBillboardQuadVertices;
    uint16_t squareIndices[6];
    if (square) {
        const TexRect part = textureCoverage(texture);
        if (part.empty()) {  // a wholly clear frame casts nothing
            endVertexUpdate(decal);
            return;
        }
        fillBillboardQuad(decal, 0, decal, 3, part);
        for (int k = 0; k < 6; ++k) squareIndices[k] = static_cast<uint16_t>(3 + kBillboardQuadIndices[k]);
    } else {
        decal.clampTexcoords = false;
    }
    endVertexUpdate(decal);

    const SpriteBatchScope batch;  // one shadow drawn alone is a batch of its own
    batchBindTexture(texture);
    batchShadeModel(GL_SMOOTH);
    batchEnable(GL_BLEND, true);
    batchBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    batchDepthMask(false);
    batchEnable(GL_CULL_FACE, false);
    batchAlphaFunc(GL_GREATER, 0);
    batchEnable(GL_ALPHA_TEST, true);
    batchEnable(GL_POLYGON_OFFSET_FILL, true);
    batchPolygonOffset(0, kDecalPolygonOffsetUnits);

    // A clamped texture goes back to repeating after its draw.
    if (square)
        batchDrawVertexArray(decal, squareIndices, 6, kColourWhite, nullptr);
    else
        batchDrawVertexArray(decal, indices, indexCount, kColourWhite, nullptr);

    batchEnable(GL_CULL_FACE, true);
    batchPolygonOffset(0, 0);
    batchEnable(GL_POLYGON_OFFSET_FILL, false);
    batchDepthMask(true);
}
