// The 3DS reader over arbitrary bytes: chunk lengths, counts and indices come from the input.
#include <cstddef>
#include <cstdint>

#include "engine/mesh3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParsedMesh mesh;
    const MeshScale scale{fixedOne, fixedOne, fixedOne, size > 0 && (data[0] & 1)};
    if (parse3dsMesh(data, size, scale, mesh) == MeshStatus::Ok) {
        // Every index a draw would follow must name a vertex.
        for (uint16_t i : mesh.indices)
            if (i >= mesh.positions.size()) __builtin_trap();
    }
    return 0;
}
