// Stand-in sprite parser until the sprite module arrives: records carry their name, owner,
// parent copy and texture base name, which is all the definition parser needs of them.
// Delete this file when engine/sprite_def.cpp defines these functions.
#include <cstring>
#include <memory>

#include "engine/keyword_text.h"
#include "engine/sprite_def.h"
#include "platform/exit_hook.h"

namespace {
// Links may chain; a cycle must not recurse for ever.
constexpr int kMaxLinkDepth = 8;

SpriteDef* loadLinked(const char* name, const char* path, SpriteDef* parent, CritterDef* owner, int depth) {
    if (depth > kMaxLinkDepth) return nullptr;
    KeywordFileText file;
    if (!readKeywordFile(path, file)) return nullptr;
    char link[kKeyStringMax + 1] = {};
    if (readStringKey(link, "link file", file.view()) && link[0] != 0)
        return loadLinked(name, link, parent, owner, depth + 1);
    auto sprite = std::make_unique<SpriteDef>();
    parseSpriteDef(sprite.get(), name, file.view(), parent, owner);
    return sprite.release();
}
}  // namespace

SpriteDef* parseSpriteDef(SpriteDef* def, const char* name, std::string_view text, SpriteDef* parent,
                          CritterDef* owner) {
    if (parent) *def = *parent;
    def->owner = owner;
    def->next = nullptr;
    def->frames = nullptr;
    std::strncpy(def->name, name, sizeof def->name - 1);
    def->name[sizeof def->name - 1] = 0;
    size_t at = findKeyword(text, "texture ");
    if (at != kKeyNotFound) {
        std::string_view v = text.substr(at + 8);
        size_t i = 0;
        while (i < v.size() && v[i] == ' ') ++i;
        size_t n = 0;
        while (i + n < v.size() && n < sizeof def->texture - 1 && v[i + n] != '.' && v[i + n] != '\r' &&
               v[i + n] != '\n')
            ++n;
        std::memcpy(def->texture, v.data() + i, n);
        def->texture[n] = 0;
    }
    if (def->texture[0] == 0) fatalError("baseName[0] != 0");
    return def;
}

SpriteDef* loadSpriteDef(const char* name, const char* path, SpriteDef* parent, CritterDef* owner) {
    return loadLinked(name, path, parent, owner, 0);
}

void freeSpriteDef(SpriteDef* def) {
    if (!def || !def->frames) return;
    for (int i = 0; i < def->framecount; ++i) delete[] def->frames[i];
    delete[] def->frames;
    def->frames = nullptr;
}
