// What the definition targets share: the keyword strings of one input kept in a pool that is
// emptied after it (where the game's arena would fill up), and the definitions an input parsed
// freed again so that every input starts from the same registry.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/critter_def.h"
#include "engine/keyword_text.h"
#include "engine/sprite_def.h"

inline std::vector<std::unique_ptr<char[]>>& fuzzStringPool() {
    static std::vector<std::unique_ptr<char[]>> pool;
    return pool;
}

inline void* fuzzPoolAlloc(size_t size) {
    fuzzStringPool().push_back(std::make_unique<char[]>(size));
    return fuzzStringPool().back().get();
}

// Keyword strings of every input go to the pool.
inline void useFuzzStringPool() { setKeywordStringAllocator(fuzzPoolAlloc); }

// Frees every definition made since `keep` was the newest, with its sprites, and the input's strings.
inline void freeDefinitionsUpTo(CritterDef* keep) {
    while (gSpriteSets && gSpriteSets != keep) {
        CritterDef* def = gSpriteSets;
        gSpriteSets = def->nextSpriteSet;
        for (SpriteDef* bucket : def->spriteBuckets) {
            while (bucket) {
                SpriteDef* next = bucket->next;
                freeSpriteDef(bucket);
                delete bucket;
                bucket = next;
            }
        }
        delete def;
    }
    fuzzStringPool().clear();
}
