// Small 3DS meshes for the sprites that are not billboards: one object, at most 255 vertices and
// 85 faces, read into a VertexArray with texture coordinates and u16 indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fixed.h"
#include "engine/vec.h"
#include "engine/vertex_array.h"

inline constexpr uint32_t kMeshMaxVertices = 255;
inline constexpr uint32_t kMeshMaxFaces = 85;  // 3 x faces stays below 256
inline constexpr uint32_t kMeshMaxIndices = 3 * kMeshMaxFaces;

struct MeshScale {
    Fixed x = fixedOne, y = fixedOne, z = fixedOne;
    bool is3dsMax = false;  // the sprite's "3dsmax" key: the file's y axis points the other way
};

// A mesh as parsed, positions already in game space.
struct ParsedMesh {
    std::vector<Vec3> positions;
    std::vector<Vec2> texcoords;  // one a vertex, (u, 1 - v); zero where the file gives none
    std::vector<uint16_t> indices;
};

enum class MeshStatus {
    Ok,
    Empty,             // no vertex list
    MultipleObjects,   // a second vertex list: fatal for the caller
    BadChunk,          // a chunk shorter than its header or running past its parent
    TooLarge,          // more than kMeshMaxVertices vertices or kMeshMaxFaces faces
    BadFaceIndex,      // a face names a vertex past the list
    BadTexcoordCount,  // more texture points than vertices
};
const char* meshStatusText(MeshStatus status);

// The pure reader over the bytes of a file.
MeshStatus parse3dsMesh(const uint8_t* bytes, size_t size, const MeshScale& scale, ParsedMesh& mesh);

// Fills the four outputs from a file relative to the data root. vertexCount is 0 when nothing usable
// was read (the sprite then makes a billboard); indices must hold kMeshMaxIndices. A second object
// in the file is fatal.
void load3dsMesh(Fixed scaleX, Fixed scaleY, Fixed scaleZ, const char* path, uint32_t& vertexCount,
                 uint32_t& indexCount, uint16_t* indices, VertexArray& vertexArray, bool is3dsMax);
