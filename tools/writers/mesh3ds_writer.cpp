/*
 * Builds 3DS data from the inside out. A chunk's header carries its total length, so each body is
 * finished before chunk3ds wraps it: lists go into the triangle mesh, that into the object, and
 * objects into the editor and main chunks. Numbers are written low byte first, floats as their raw
 * 32-bit pattern.
 */
#include "tools/writers/mesh3ds_writer.h"

#include <bit>

namespace {
void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putFloat(std::vector<uint8_t>& out, float f) { putU32(out, std::bit_cast<uint32_t>(f)); }
void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }
}  // namespace

std::vector<uint8_t> chunk3ds(uint16_t id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    putU16(out, id);
    // The length counts the 6 header bytes too: a list of two vertices has a body of 2 + 2 * 12 =
    // 26 bytes and a length of 32.
    putU32(out, static_cast<uint32_t>(body.size() + 6));
    append(out, body);
    return out;
}

std::vector<uint8_t> vertexListChunk(const std::vector<std::array<float, 3>>& vertices) {
    std::vector<uint8_t> body;
    putU16(body, static_cast<uint16_t>(vertices.size()));
    for (const auto& v : vertices)
        for (float f : v) putFloat(body, f);
    return chunk3ds(0x4110, body);
}

std::vector<uint8_t> texcoordChunk(const std::vector<std::array<float, 2>>& texcoords) {
    std::vector<uint8_t> body;
    putU16(body, static_cast<uint16_t>(texcoords.size()));
    for (const auto& t : texcoords)
        for (float f : t) putFloat(body, f);
    return chunk3ds(0x4140, body);
}

std::vector<uint8_t> faceListChunk(const std::vector<std::array<uint16_t, 3>>& faces) {
    std::vector<uint8_t> body;
    putU16(body, static_cast<uint16_t>(faces.size()));
    for (const auto& f : faces) {
        for (uint16_t i : f) putU16(body, i);
        putU16(body, 0x0007);  // edge flags: not read
    }
    return chunk3ds(0x4120, body);
}

std::vector<uint8_t> objectChunk(const MeshSpec& mesh) {
    std::vector<uint8_t> triMesh = vertexListChunk(mesh.vertices);
    // A mesh without texture coordinates gets no such chunk at all, rather than one with a count
    // of 0.
    if (!mesh.texcoords.empty()) append(triMesh, texcoordChunk(mesh.texcoords));
    append(triMesh, faceListChunk(mesh.faces));
    std::vector<uint8_t> body(mesh.objectName.begin(), mesh.objectName.end());
    // The name has no length field; this zero byte ends it, and the mesh chunk follows directly.
    body.push_back(0);
    append(body, chunk3ds(0x4100, triMesh));
    return chunk3ds(0x4000, body);
}

std::vector<uint8_t> mainChunk(const std::vector<std::vector<uint8_t>>& objects) {
    std::vector<uint8_t> editor;
    putU16(editor, 0x3D3E);  // mesh version chunk header, as tools write one: skipped by the reader
    // 10 is the 6 header bytes plus the 4-byte value after it.
    putU32(editor, 10);
    putU32(editor, 3);
    for (const auto& o : objects) append(editor, o);
    return chunk3ds(0x4D4D, chunk3ds(0x3D3D, editor));
}

std::vector<uint8_t> write3ds(const MeshSpec& mesh) { return mainChunk({objectChunk(mesh)}); }
