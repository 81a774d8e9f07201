// Critters for tests: made from a definition and standing in play, animations added to a
// definition by hand, and the pool given back so that counts start from nothing.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/sprite_def.h"

// A live critter of def at (x, y), with the action lock of its spawn animation already released.
inline Critter* placeActiveCritter(CritterDef* def, Fixed x, Fixed y) {
    Critter* cr = spawnCritterFromDef(def);
    placeCritterXY(cr, x, y);
    cr->bActing = 0;
    return cr;
}

// An animation the definition can play: `frames` frames at 10 a second, cue at its first frame.
// The sprite is kept in `store`, which must outlive the definition's use of it.
inline SpriteDef* addTestAnimation(std::vector<std::unique_ptr<SpriteDef>>& store, CritterDef* def, const char* name,
                                   int frames = 4) {
    store.push_back(std::make_unique<SpriteDef>());
    SpriteDef* sprite = store.back().get();
    std::strncpy(sprite->name, name, sizeof sprite->name - 1);
    std::strncpy(sprite->texture, name, sizeof sprite->texture - 1);
    sprite->framecount = static_cast<uint8_t>(frames);
    sprite->framerate = 10_fx;
    sprite->alpha = fixedOne;
    sprite->owner = def;
    addSpriteDef(def, sprite);
    return sprite;
}

// Records are never freed, in the game or here: they are cut from the store's blocks. Tests let
// go of the pool's, so that a store test that counts the pool starts from an empty one whatever
// ran before it.
inline void forgetPooledCritters() {
    gFreeCritterPool = nullptr;
    gPooledCritterCount = 0;
}
