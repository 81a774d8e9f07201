// 3DS meshes on a card through the game's loader: the file read, the parse, and the vertex array
// and index table a sprite draws from. The first byte picks the axis flag and the scale.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/mesh3ds.h"
#include "engine/vertex_array.h"
#include "fuzz/fuzz_card.h"

namespace {
constexpr const char* kFile = "data/meshes/fuzz.3ds";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzCard();
    writeCardFile(kFile, data + 1, size - 1);
    const Fixed scale = Fixed::fromRaw((data[0] >> 1) << 12);
    uint32_t vertexCount = 0, indexCount = 0;
    uint16_t indices[kMeshMaxIndices] = {};
    VertexArray va{};
    try {
        load3dsMesh(scale, fixedOne, scale, kFile, vertexCount, indexCount, indices, va, data[0] & 1);
        if (vertexCount > kMeshMaxVertices || indexCount > kMeshMaxIndices || indexCount % 3 != 0) std::abort();
        // Every index the draw follows names a vertex of the array.
        for (uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) std::abort();
        for (uint32_t i = 0; i < vertexCount; ++i) {
            Vec3 p;
            getVertexPosition(p, va, i);
        }
    } catch (const ExitRequested&) {
    }
    freeVertexArray(va);
    return 0;
}
