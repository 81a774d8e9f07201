#include "engine/texture_cache.h"

#include <cstring>
#include <thread>

#include "engine/dds.h"

TextureCacheEntry* gTextureCache = nullptr;
int32_t gTextureCount = 0;

namespace {
constexpr size_t kMaxNameLength = 511;

// Two names that end in the same 30 characters share one texture: the game's names are built so
// that their tails differ.
const char* cacheKey(const std::string& normalised) {
    const size_t n = normalised.size();
    return normalised.c_str() + (n > kTextureKeyLength ? n - kTextureKeyLength : 0);
}
}  // namespace

std::string normaliseTextureName(const char* name) {
    if (!name) return {};
    if (*name == '/' || *name == '\\') ++name;
    std::string s(name, strnlen(name, kMaxNameLength));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Lower-cased first, so that "Foo.TGA" is cut as well.
    const size_t tga = s.find(".tga");
    if (tga != std::string::npos) s.resize(tga);
    return s;
}

uint32_t loadTexture(const char* name, bool cachedOnly) {
    const std::string normalised = normaliseTextureName(name);
    const char* key = cacheKey(normalised);
    for (TextureCacheEntry* e = gTextureCache; e; e = e->next) {
        if (std::strcmp(e->name, key) == 0) {
            ++e->refCount;
            return e->textureId;
        }
    }
    if (cachedOnly) return 0;

    std::this_thread::yield();
    uint32_t width = 0, height = 0;
    const uint32_t textureId = loadDdsTexture((normalised + ".dds").c_str(), &width, &height);
    if (textureId == 0) return 0;

    auto* entry = new TextureCacheEntry{};
    std::strncpy(entry->name, key, kTextureKeyLength);
    entry->refCount = 1;
    entry->width = width;
    entry->height = height;
    entry->textureId = textureId;
    entry->next = gTextureCache;
    gTextureCache = entry;
    ++gTextureCount;
    return textureId;
}

bool releaseTexture(uint32_t* textureRef) {
    if (!textureRef || *textureRef == 0) return false;
    const uint32_t textureId = *textureRef;
    *textureRef = 0;
    for (TextureCacheEntry** link = &gTextureCache; *link; link = &(*link)->next) {
        TextureCacheEntry* e = *link;
        if (e->textureId != textureId) continue;
        if (--e->refCount > 0) return false;
        *link = e->next;
        delete e;
        --gTextureCount;
        textureUploader().deleteTexture(textureId);
        return true;
    }
    // A texture made outside the cache: it goes at once. The count drops although the cache
    // never counted it; the editor line is all that reads it.
    --gTextureCount;
    textureUploader().deleteTexture(textureId);
    return true;
}

void getTextureSize(uint32_t textureId, uint32_t& width, uint32_t& height) {
    if (textureId == 0) return;
    for (const TextureCacheEntry* e = gTextureCache; e; e = e->next) {
        if (e->textureId == textureId) {
            width = e->width;
            height = e->height;
            return;
        }
    }
}
