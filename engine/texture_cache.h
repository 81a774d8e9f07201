// The one reference-counted cache every texture of the game is loaded through, keyed by the tail
// of its normalised name, so that a texture shared by many sprites or tiles is uploaded once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kTextureKeyLength = 30;

struct TextureCacheEntry {
    char name[kTextureKeyLength + 1];  // the last 30 characters of the normalised name
    uint32_t refCount;                 // holders; starts at 1
    uint32_t height;
    uint32_t width;
    uint32_t textureId;  // the GL texture name
    TextureCacheEntry* next;
};

extern TextureCacheEntry* gTextureCache;  // newest first
extern int32_t gTextureCount;             // textures made minus textures deleted (editor memory line)

// "/Data/Textures/Foo.TGA" -> "data/textures/foo": one leading separator dropped, cut at the first
// ".tga", A to Z lower-cased, at most 511 characters.
std::string normaliseTextureName(const char* name);

// The GL texture name for name (relative to the data root, without ".dds"), or 0. A hit adds a
// reference; a miss loads "<normalised name>.dds" unless cachedOnly is set. Failures are not
// cached, so a later request tries the file again.
uint32_t loadTexture(const char* name, bool cachedOnly);

// Drops the reference held in *textureRef and clears it. True when the GL texture was deleted.
bool releaseTexture(uint32_t* textureRef);

// The cached size of a GL texture name; width and height are left alone when it is 0 or unknown.
void getTextureSize(uint32_t textureId, uint32_t& width, uint32_t& height);
