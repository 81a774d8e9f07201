/*
 * Turns the bytes of a 3DS file into positions, texture coordinates and indices, and copies them
 * into a vertex array. load3dsMesh reads the whole file and passes it to parse3dsMesh, which lets
 * a Reader walk the nested chunks; the list handlers all fill the same ParsedMesh. Face indices
 * are checked only after the walk, because a face list may come before the vertices it names. A
 * failed parse leaves an empty mesh, and the loader then returns with vertexCount 0.
 */
#include "engine/mesh3ds.h"

#include <algorithm>

#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/file_layer.h"
#include "platform/exit_hook.h"
#include "platform/report.h"

namespace {

constexpr uint16_t kChunkMain = 0x4D4D, kChunkEditor = 0x3D3D, kChunkObject = 0x4000, kChunkTriMesh = 0x4100,
                   kChunkVertices = 0x4110, kChunkFaces = 0x4120, kChunkTexcoords = 0x4140;
// A 2-byte id and a 4-byte length; that length counts these six bytes too.
constexpr size_t kChunkHeader = 6;

// Model units to game units.
constexpr float kMeshUnit = 0.007f;

// Multi-byte values are put together from single bytes, low byte first, so neither alignment nor
// the host's byte order matters.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
float readFloat(const uint8_t* p) { return std::bit_cast<float>(readU32(p)); }

// Members initialise in declaration order, so scale must stay above heightScale, which reads it.
struct Reader {
    const uint8_t* base;
    const MeshScale& scale;
    ParsedMesh& mesh;
    bool haveVertices = false;
    // 1.2 goes on the height scale as a float factor, as the game's own code computes it.
    Fixed heightScale = fixedFromFloat(fixedToFloat(scale.z) * 1.2f);

    MeshStatus vertices(const uint8_t* p, size_t length) {
        // Tested before the list is looked at, so even a damaged or empty second list reports
        // MultipleObjects.
        if (haveVertices) return MeshStatus::MultipleObjects;
        if (length < 2) return MeshStatus::BadChunk;
        const uint32_t n = readU16(p);
        if (n > kMeshMaxVertices) return MeshStatus::TooLarge;
        // Three 4-byte floats a vertex after the 2-byte count: 2 vertices need 26 bytes. Extra
        // bytes are ignored.
        if (length - 2 < static_cast<size_t>(n) * 12) return MeshStatus::BadChunk;
        haveVertices = true;
        mesh.positions.resize(n);
        // Sized with the positions, so one index serves both lists even when the file has no
        // texture coordinates.
        mesh.texcoords.assign(n, Vec2{});
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* v = p + 2 + 12 * k;
            const float x = readFloat(v), y = readFloat(v + 4), z = readFloat(v + 8);
            const Fixed v1 = fixedFromFloat(x * kMeshUnit);
            // The file's z becomes the height, or its negated y with is3dsMax. With scales of 1,
            // (100, 200, 300) gives about (0.7, 2.52, 0.4), and with is3dsMax about (0.7, -1.68,
            // 1.1).
            const Fixed v2 = fixedFromFloat((scale.is3dsMax ? -y : z) * kMeshUnit);
            const Fixed v3 = fixedFromFloat((scale.is3dsMax ? z : y) * kMeshUnit);
            mesh.positions[k] = {scale.x * v1, heightScale * v2, scale.y * v3 - fixedOne};
        }
        return MeshStatus::Ok;
    }

    MeshStatus faces(const uint8_t* p, size_t length) {
        if (length < 2) return MeshStatus::BadChunk;
        const uint32_t m = readU16(p);
        if (m > kMeshMaxFaces) return MeshStatus::TooLarge;
        if (length - 2 < static_cast<size_t>(m) * 8) return MeshStatus::BadChunk;
        mesh.indices.resize(3 * m);
        // A face record is 8 bytes: three u16 indices, then two bytes that are skipped.
        for (uint32_t f = 0; f < m; ++f)
            for (uint32_t c = 0; c < 3; ++c) mesh.indices[3 * f + c] = readU16(p + 2 + 8 * f + 2 * c);
        return MeshStatus::Ok;
    }

    MeshStatus texcoords(const uint8_t* p, size_t length) {
        if (!haveVertices) return MeshStatus::Ok;  // only a list after the vertices counts
        if (length < 2) return MeshStatus::BadChunk;
        const uint32_t n = readU16(p);
        // A shorter list is accepted; the vertices beyond it keep their zero coordinates.
        if (n > mesh.positions.size()) return MeshStatus::BadTexcoordCount;
        if (length - 2 < static_cast<size_t>(n) * 8) return MeshStatus::BadChunk;
        for (uint32_t k = 0; k < n; ++k) {
            const float u = readFloat(p + 2 + 8 * k), v = readFloat(p + 6 + 8 * k);
            mesh.texcoords[k] = {fixedFromFloat(u), fixedFromFloat(1.0f - v)};
        }
        return MeshStatus::Ok;
    }

    // Chunks between begin and end; sub-chunks of the entered ones stay inside their parent.
    MeshStatus chunks(size_t begin, size_t end, int depth) {
        // pos never passes end, so the unsigned end - pos below cannot wrap.
        size_t pos = begin;
        // A few stray bytes too short for a header end the list, as they end a file.
        while (end - pos >= kChunkHeader) {
            const uint16_t id = readU16(base + pos);
            const uint32_t length = readU32(base + pos + 2);
            // The lower bound also guarantees progress: a length of 0 would leave pos where it is
            // and loop forever.
            if (length < kChunkHeader || length > end - pos) return MeshStatus::BadChunk;
            const size_t data = pos + kChunkHeader, dataEnd = pos + length, dataLength = length - kChunkHeader;
            MeshStatus s = MeshStatus::Ok;
            switch (id) {
                case kChunkMain:
                case kChunkEditor:
                case kChunkTriMesh:
                    // Limits the recursion a file can cause; a container nested deeper is skipped
                    // without an error.
                    if (depth < 8) s = chunks(data, dataEnd, depth + 1);
                    break;
                case kChunkObject: {
                    // An object's data starts with a zero-terminated name, and its sub-chunks
                    // follow the terminator. The search stops at the chunk's end.
                    const void* zero = std::memchr(base + data, 0, dataLength);
                    if (!zero) return MeshStatus::BadChunk;
                    const size_t afterName = static_cast<size_t>(static_cast<const uint8_t*>(zero) - base) + 1;
                    if (depth < 8) s = chunks(afterName, dataEnd, depth + 1);
                    break;
                }
                case kChunkVertices: s = vertices(base + data, dataLength); break;
                case kChunkFaces: s = faces(base + data, dataLength); break;
                case kChunkTexcoords: s = texcoords(base + data, dataLength); break;
                default: break;
            }
            if (s != MeshStatus::Ok) return s;
            // Moves on by the stated length, however much the handler read, which is also how
            // unknown chunks are passed over.
            pos = dataEnd;
        }
        return MeshStatus::Ok;
    }
};

}  // namespace

const char* meshStatusText(MeshStatus status) {
    switch (status) {
        case MeshStatus::Ok: return "ok";
        case MeshStatus::Empty: return "no vertex list";
        case MeshStatus::MultipleObjects: return "Multiple objects in 3DS file!";
        case MeshStatus::BadChunk: return "a chunk is shorter than its header or runs past its parent";
        case MeshStatus::TooLarge: return "more than 255 vertices or 85 faces";
        case MeshStatus::BadFaceIndex: return "a face names a vertex past the vertex list";
        case MeshStatus::BadTexcoordCount: return "more texture coordinates than vertices";
    }
    return "unreadable";
}

MeshStatus parse3dsMesh(const uint8_t* bytes, size_t size, const MeshScale& scale, ParsedMesh& mesh) {
    mesh = ParsedMesh{};
    Reader reader{bytes, scale, mesh};
    MeshStatus s = reader.chunks(0, size, 0);
    if (s == MeshStatus::Ok && !reader.haveVertices) s = MeshStatus::Empty;
    if (s == MeshStatus::Ok) {
        // Valid indices run from 0 to size - 1; without vertices a single face is enough to fail.
        for (uint16_t i : mesh.indices)
            if (i >= mesh.positions.size()) s = MeshStatus::BadFaceIndex;
    }
    if (s != MeshStatus::Ok) mesh = ParsedMesh{};
    return s;
}

void load3dsMesh(Fixed scaleX, Fixed scaleY, Fixed scaleZ, const char* path, uint32_t& vertexCount,
                 uint32_t& indexCount, uint16_t* indices, VertexArray& vertexArray, bool is3dsMax) {
    // Set before the first early return. On failure the other outputs are not written, so
    // vertexCount must be tested before they are used.
    vertexCount = 0;
    FileHandle* file = openFile(path, "rb", true);
    if (!file) return;
    uint32_t size = getFileSize(path);
    // A size of 0 may mean the card is not ready, so it is asked for up to two more times.
    for (int retry = 0; size == 0 && retry < 2; ++retry) {
        waitForStorageCard();
        size = getFileSize(path);
    }
    std::vector<uint8_t> bytes(size);
    const size_t got = size ? readFile(file, bytes.data(), 1, size) : 0;
    closeFile(file);
    // After a short read only the bytes that arrived are parsed, not the zeros behind them.
    bytes.resize(got);

    ParsedMesh mesh;
    const MeshStatus status = parse3dsMesh(bytes.data(), bytes.size(), MeshScale{scaleX, scaleY, scaleZ, is3dsMax}, mesh);
    if (status == MeshStatus::MultipleObjects) fatalError("%s: Multiple objects in 3DS file!", path);
    if (status != MeshStatus::Ok) {
        // A broken mesh becomes a billboard instead of a draw past the end of its arrays.
        if (status != MeshStatus::Empty)
            reportFileProblem(path, std::string("3DS mesh not used: ") + meshStatusText(status));
        return;
    }

    const auto n = static_cast<uint32_t>(mesh.positions.size());
    initVertexArray(vertexArray, n, false, true);
    for (uint32_t k = 0; k < n; ++k) {
        setVertexPosition(vertexArray, k, mesh.positions[k].x, mesh.positions[k].y, mesh.positions[k].z);
        setVertexTexcoord(vertexArray, k, mesh.texcoords[k].x, mesh.texcoords[k].y);
    }
    // A mesh of vertices and no faces has no index data at all: nothing to copy.
    std::copy(mesh.indices.begin(), mesh.indices.end(), indices);
    // The parser's face limit keeps this at 255 or less, which is what indices must hold.
    indexCount = static_cast<uint32_t>(mesh.indices.size());
    vertexCount = n;
}
