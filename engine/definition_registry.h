// The definition registry: every critter definition file is read and parsed once, whatever the
// letter case of the path that names it, and handed out to every critter, trigger and script that
// names it; link files alias another file's definition. Also precaching (a definition and all it
// refers to: child, effects, missiles, sounds), pins that keep textures over a level change, and
// the release of sprite textures at a change of world.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/critter_def.h"

inline constexpr int kDefinitionBucketCount = 256;
// Paths longer than this never name a file of the game: they load nothing.
inline constexpr size_t kDefinitionPathMax = 511;

// Chained through nextInRegistry, keyed by the lower-case path.
extern CritterDef* gDefinitionRegistry[kDefinitionBucketCount];

// A link file's own path and the definition its link led to; newest first.
struct DefinitionAlias {
    std::string name;  // lower case
    DefinitionAlias* next = nullptr;
    CritterDef* def = nullptr;
};
extern DefinitionAlias* gDefinitionAliases;

// At start-up: empties the buckets and forgets the aliases. The definitions themselves stay in
// gSpriteSets; nothing of the game frees them.
void clearDefinitionRegistry();

// Bucket of a name: the sum of its bytes as signed 8-bit values, as a non-negative remainder.
int definitionBucket(const char* name);
// A to Z become a to z in place; every other byte stays.
void lowerCaseAZ(char* text);
void lowerCaseAZ(std::string& text);

// The registered definition whose name is path (exact; callers pass lower case), else the
// definition of an alias of that name, else null.
CritterDef* findCritterDef(const char* path);
void registerCritterDef(const char* path, CritterDef* def);
void addDefinitionAlias(CritterDef* def, const char* path);

// The definition of path, read and parsed on first use (its child first), registered under the
// lower-case path; a link file resolves to its target and becomes an alias. Without noPrecache the
// parent's own sprites are precached. Null for a null, empty or missing path; an empty file is
// fatal. A chain of links that goes round ends as a missing file.
CritterDef* loadCritterDef(const char* path, bool noPrecache);

// Finds or loads name and precaches its tree. With pin the tree is pinned (a pinned definition is
// left alone); without, a definition that was already registered only walks the unpinned parts.
void preCacheCritterDef(const char* name, bool pin);
// Precaches def, its child and the definitions it names; skip passes over pinned definitions and
// leaves the sounds alone, setPin pins what it walks. A cycle of references is walked once.
void precacheCritterDefTree(CritterDef* def, bool skip, bool setPin);

// The definition's sprites, bucket 0 to 15, each bucket from its head.
void precacheSpriteSet(CritterDef* def);
// Frees every sprite of def and empties its hash; def itself is the caller's.
void deleteSpriteSet(CritterDef* def);

// Every sprite texture of every definition that is not pinned is released. A change of level goes
// through levelAnimationCleanup (world/world.h), which also has the static objects precache again.
void AnimationCleanup();
// The world whose definitions are precached: 1..5, 0 before the first level; for world 4 the
// sub-level 1..4 whose list is precached. The level loader keeps it.
extern int32_t gPrecachedWorld;
// The world-1 definitions behind their loading screen; nothing when world 1 is already in memory.
void precacheWorld1Critters();
// The twelve files of that precache, in order.
extern const char* const kWorld1PrecacheFiles[12];

// What the registry asks of modules built beside it: the sprite module's precacheSprite and
// releaseSpriteTextures from the start, and the UI's loading screen once the game binds it (until
// then it draws nothing). Tests install recorders.
struct DefinitionRegistryServices {
    std::function<void(SpriteDef*)> precacheSprite;
    std::function<void(SpriteDef*, bool onlyUnused)> releaseSpriteTextures;
    std::function<void(const char* imageBase, const char* barBackground, const char* bar, uint32_t barColour)>
        beginLoadingScreen;
    std::function<void(int percent, bool force)> drawLoadingProgress;
    std::function<void()> endLoadingScreen;
};
DefinitionRegistryServices& definitionRegistryServices();
void resetDefinitionRegistryServices();  // the sprite module's functions, no loading screen
