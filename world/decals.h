// Decals on the ground: a critter's flat sprite shape turned by its heading, pressed onto the
// terrain and pushed away from a light point by its height, darkest where it touches the ground.
// Ground shadows of critters are drawn this way.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/mesh3ds.h"
#include "engine/vec.h"

struct World;
struct VertexArray;

// The shared decal array holds the largest shape a sprite can have: a 3DS mesh of the most vertices
// the mesh reader accepts.
inline constexpr uint32_t kDecalVertexCapacity = kMeshMaxVertices;

// Decals draw this much nearer than the floor they lie on (raw GLfixed units, about -259.4), so that
// they win the depth test against it; tuned for the 16-bit depth buffer.
inline constexpr int32_t kDecalPolygonOffsetUnits = -17000000;

// Creates world.decalVertices (positions, texture points and colours for kDecalVertexCapacity
// vertices) unless it is there and large enough. drawGroundDecal calls it on first use.
void ensureDecalVertices(World& world);
void freeDecalVertices(World& world);

// Moves vertex i of va down onto the ground and away from lightPoint by its height above the
// ground times stretch, and colours it black with an alpha that fades with the distance moved.
void projectDecalVertex(World& world, const Vec3* lightPoint, VertexArray* va, int i, Fixed alphaScale,
                        Fixed stretch);

// Draws shape (vertexCount vertices, indexCount indices) turned by angle (radians about z), placed at
// position and projected onto the ground from lightPoint, textured with texture, blended over the
// floor without writing depth. A shape larger than the decal array draws nothing. Inside an open
// sprite batch (engine/sprite_batch.h) the draw may wait for the batch's next flush.
void drawGroundDecal(World& world, const Vec3* lightPoint, const Vec3* position, Fixed angle,
                     const VertexArray* shape, const uint16_t* indices, uint16_t vertexCount, uint16_t indexCount,
                     uint32_t texture, Fixed alphaScale, Fixed stretch);
