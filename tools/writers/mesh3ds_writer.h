// Writes 3DS meshes in the subset the game reads, and the single chunks, so that tests can also
// put together files that are broken on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MeshSpec {
    std::string objectName = "obj";
    std::vector<std::array<float, 3>> vertices;  // x, y, z as the modelling tool had them
    std::vector<std::array<float, 2>> texcoords;  // u, v; none when empty
    std::vector<std::array<uint16_t, 3>> faces;
};

// {u16 id, u32 length including the 6-byte header, body}.
std::vector<uint8_t> chunk3ds(uint16_t id, const std::vector<uint8_t>& body);
std::vector<uint8_t> vertexListChunk(const std::vector<std::array<float, 3>>& vertices);
std::vector<uint8_t> texcoordChunk(const std::vector<std::array<float, 2>>& texcoords);
std::vector<uint8_t> faceListChunk(const std::vector<std::array<uint16_t, 3>>& faces);
// An object chunk (0x4000) holding one triangle mesh (0x4100) described by a MeshSpec.
std::vector<uint8_t> objectChunk(const MeshSpec& mesh);
// main { editor { objects... } }
std::vector<uint8_t> mainChunk(const std::vector<std::vector<uint8_t>>& objects);
std::vector<uint8_t> write3ds(const MeshSpec& mesh);
