/*
 * Turns the path of a definition text file into one shared CritterDef, and walks from a definition
 * through its child and the definitions it names to precache them. A path is lowered to a key and
 * looked up in the hash buckets, then in the alias list; the file is read and parsed when both
 * miss. The tree walk goes back through that same lookup for each name it follows, so loading and
 * precaching call each other. Buckets, aliases and the set of visited definitions are globals
 * without locking, so calls belong on one thread. Sprite and loading-screen work goes through a
 * replaceable table of functions.
 */
#include "engine/definition_registry.h"

#include "engine/sprite_def.h"

#include <cstring>
#include <unordered_set>

#include "engine/file_layer.h"
#include "engine/keyword_text.h"
#include "engine/sound.h"
#include "engine/string_arena.h"
#include "platform/exit_hook.h"

CritterDef* gDefinitionRegistry[kDefinitionBucketCount] = {};
int32_t gPrecachedWorld = 0;
DefinitionAlias* gDefinitionAliases = nullptr;

// The letter case is mixed, but preCacheCritterDef lowers each path before the lookup, so "XMas"
// and "xmas" give the same key.
const char* const kWorld1PrecacheFiles[12] = {
    "data/dynamic/reindeer.txt",
    "data/dynamic/toysoldier.txt",
    "data/dynamic/gift_explode.txt",
    "data/dynamic/XMas/dark_elf02_no_balloon.txt",
    "data/dynamic/dark_elf02.txt",
    "data/dynamic/snowman.txt",
    "data/dynamic/xmas/dark_elf03_balloon.txt",
    "data/static/431 - doll1.txt",
    "data/static/435 - toycar.txt",
    "data/dynamic/blood_splat_01_grn.txt",
    "data/dynamic/blood_splat_01_yel.txt",
    "data/dynamic/flash_purple.txt",
};

namespace {

// Link files may chain; a chain that goes round ends here as a missing file.
constexpr int kMaxLinkDepth = 8;
constexpr uint32_t kLoadingBarColour = 0xFF4040FF;
constexpr int kWorld1Step = 8;  // loading bar percent per file

// The sprite module does the precaching. The loading screen belongs to the UI, which this layer
// cannot reach: the game binds it (bindGameServices); until then the precache runs unseen.
DefinitionRegistryServices defaultServices() {
    DefinitionRegistryServices s;
    s.precacheSprite = precacheSprite;
    s.releaseSpriteTextures = releaseSpriteTextures;
    // These are empty lambdas, not unset members, because calling an unset std::function throws
    // std::bad_function_call.
    s.beginLoadingScreen = [](const char*, const char*, const char*, uint32_t) {};
    s.drawLoadingProgress = [](int, bool) {};
    s.endLoadingScreen = [] {};
    return s;
}

// Built on first use, so it does not depend on the order in which globals are initialised. The
// object stays in place for the whole run: a reset assigns over it, and references handed out
// earlier see the new functions.
DefinitionRegistryServices& services() {
    static DefinitionRegistryServices s = defaultServices();
    return s;
}

// One top-level precache walk remembers what it has walked, so that definitions naming each other
// (a missile whose hit effect names the missile) are walked once instead of for ever. For data
// without such a cycle the result is the same as walking every reference.
int gTreeDepth = 0;
std::unordered_set<const CritterDef*> gTreeVisited;

struct TreeWalk {
    TreeWalk() {
        // Precaching re-enters itself through preCacheCritterDef, so just the outermost walk
        // (depth 0) may clear the set; clearing it in a nested walk would forget the definitions
        // above and let a cycle run on. The destructor lowers the depth on each way out, early
        // returns included.
        if (gTreeDepth++ == 0) gTreeVisited.clear();
    }
    ~TreeWalk() { --gTreeDepth; }
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;
    static bool firstVisit(const CritterDef* def) { return gTreeVisited.insert(def).second; }
};

// The lower-case form of a path as the registry keys it; false for a null, empty or over-long one.
bool registryKey(const char* path, std::string& out) {
    // The length is tested on the whole path: 511 characters pass, 512 do not. When the result is
    // false, out must not be used as a key.
    if (!path || !*path) return false;
    out = path;
    if (out.size() > kDefinitionPathMax) return false;
    lowerCaseAZ(out);
    return true;
}

CritterDef* loadDefinition(const char* path, bool noPrecache, int depth) {
    std::string key;
    if (!registryKey(path, key)) return nullptr;
    // Looked up before the depth test, so a long chain still succeeds if its next file is already
    // registered or aliased. Otherwise files are read at depths 0 to 8 and depth 9 gives null.
    if (CritterDef* known = findCritterDef(key.c_str())) return known;
    if (depth > kMaxLinkDepth) return nullptr;

    KeywordFileText file;
    if (!readKeywordFile(key.c_str(), file)) return nullptr;
    if (file.length == 0) fatalError("%s: textToParse[0] != 0", path);

    char link[kKeyStringMax + 1] = {};
    // A link key with an empty value does not count as a link; the file is then parsed as an
    // ordinary definition.
    if (readStringKey(link, "link file", file.view()) && link[0] != 0) {
        // The link file itself is never registered: its path reaches the target through an alias.
        CritterDef* target = loadDefinition(link, noPrecache, depth + 1);
        // A failed link leaves no alias, so the next request for this path reads the chain again.
        if (target) addDefinitionAlias(target, key.c_str());
        return target;
    }

    DefinitionParts parts = splitChildText(file.view());
    // The child is not registered under any key: it is reached through parent->child. Without
    // child text it stays null.
    CritterDef* child = parts.hasChild ? parseCritterDef(new CritterDef, parts.child, path) : nullptr;
    CritterDef* parent = parseCritterDef(new CritterDef, parts.parent, path);
    parent->child = child;
    // Only the parent's own sprites: the child's come with the tree walk.
    if (!noPrecache) precacheSpriteSet(parent);
    registerCritterDef(key.c_str(), parent);
    return parent;
}

}  // namespace

DefinitionRegistryServices& definitionRegistryServices() { return services(); }

void resetDefinitionRegistryServices() { services() = defaultServices(); }

void clearDefinitionRegistry() {
    for (CritterDef*& head : gDefinitionRegistry) head = nullptr;
    while (gDefinitionAliases) {
        DefinitionAlias* alias = gDefinitionAliases;
        gDefinitionAliases = alias->next;
        delete alias;
    }
}

int definitionBucket(const char* name) {
    // "abc" sums to 97 + 98 + 99 = 294 and lands in bucket 38. A byte 0xE9 counts as -23, and
    // since the C++ remainder keeps the sign, adding 256 gives bucket 233. A null name falls in
    // bucket 0, like an empty one.
    int sum = 0;
    for (const char* p = name; p && *p; ++p) sum += static_cast<int8_t>(*p);
    const int b = sum % kDefinitionBucketCount;
    return b < 0 ? b + kDefinitionBucketCount : b;
}

void lowerCaseAZ(char* text) {
    for (char* p = text; p && *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

void lowerCaseAZ(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

CritterDef* findCritterDef(const char* path) {
    if (!path) path = "";
    for (CritterDef* def = gDefinitionRegistry[definitionBucket(path)]; def; def = def->nextInRegistry)
        if (std::strcmp(def->name ? def->name : "", path) == 0) return def;
    // Aliases are searched one by one after the bucket, so a registered definition wins over an
    // alias of the same name.
    for (DefinitionAlias* alias = gDefinitionAliases; alias; alias = alias->next)
        if (alias->name == path) return alias->def;
    return nullptr;
}

// The name is copied into the arena, so the caller's buffer may go away afterwards. There is no
// check for duplicates: a later definition of the same name goes in front and hides the earlier
// one. def must not be in a bucket already, because its single nextInRegistry link is overwritten.
void registerCritterDef(const char* path, CritterDef* def) {
    const size_t n = std::strlen(path);
    char* name = static_cast<char*>(allocFromArena(n + 1));
    std::memcpy(name, path, n + 1);
    def->name = name;
    const int b = definitionBucket(name);
    def->nextInRegistry = gDefinitionRegistry[b];
    gDefinitionRegistry[b] = def;
}

void addDefinitionAlias(CritterDef* def, const char* path) {
    auto* alias = new DefinitionAlias;
    alias->name = path;
    alias->def = def;
    alias->next = gDefinitionAliases;
    gDefinitionAliases = alias;
}

CritterDef* loadCritterDef(const char* path, bool noPrecache) { return loadDefinition(path, noPrecache, 0); }

void preCacheCritterDef(const char* name, bool pin) {
    std::string key;
    if (!registryKey(name, key)) return;
    CritterDef* def = findCritterDef(key.c_str());
    const bool wasRegistered = def != nullptr;
    // Loaded without precaching, since the tree walk below handles the parent's sprites itself.
    if (!def) def = loadCritterDef(key.c_str(), true);
    if (!def) return;
    bool skip;
    if (pin) {
        if (def->precached) return;
        skip = false;
    } else {
        // A definition loaded just now gets the full walk with its sounds; one that was known
        // before is walked with skip. This is decided afresh for each name, so a missile first
        // loaded during a skipping walk still registers its own sounds.
        skip = wasRegistered;
    }
    precacheCritterDefTree(def, skip, pin);
}

void precacheCritterDefTree(CritterDef* def, bool skip, bool setPin) {
    if (!def || (skip && def->precached)) return;
    TreeWalk walk;
    if (!TreeWalk::firstVisit(def)) return;
    if (setPin) def->precached = 1;
    if (def->child) {
        // A child's pin always follows this walk, set or cleared.
        def->child->precached = setPin ? 1 : 0;
        precacheCritterDefTree(def->child, skip, setPin);
    }
    precacheSpriteSet(def);

    if (def->hasmissiletrail) preCacheCritterDef(def->animMissileTrail, setPin);
    if (def->sizeOfAnimOnDestroyed.raw > 0) preCacheCritterDef(def->animOnDestroyed, setPin);
    if (def->sizeOfAnimOnHit.raw > 0) preCacheCritterDef(def->animOnHit, setPin);
    if (def->sizeOfAnim_On_Spawn.raw > 0) preCacheCritterDef(def->animOnSpawn, setPin);
    // The missile names need no guard, as a null or empty name returns at once from
    // preCacheCritterDef.
    preCacheCritterDef(def->missile, setPin);
    preCacheCritterDef(def->rightMissile, setPin);
    preCacheCritterDef(def->leftMissile, setPin);

    if (!skip) {
        registerSoundVariants(def->spawnSound);
        registerSoundVariants(def->deathSound);
        registerSoundVariants(def->hitSound);
        registerSoundVariants(def->shootSound);
        registerSoundVariants(def->meleeSound);
    }
}

void precacheSpriteSet(CritterDef* def) {
    if (!def) return;
    auto& precache = services().precacheSprite;
    for (SpriteDef* bucket : def->spriteBuckets)
        for (SpriteDef* sprite = bucket; sprite; sprite = sprite->next) precache(sprite);
}

void deleteSpriteSet(CritterDef* def) {
    // Taken by reference, so the loop moves the bucket head itself and leaves it null. next is
    // read before the sprite is deleted.
    for (SpriteDef*& bucket : def->spriteBuckets) {
        while (bucket) {
            SpriteDef* next = bucket->next;
            freeSpriteDef(bucket);
            delete bucket;
            bucket = next;
        }
    }
    // mainSprite is a separate pointer and could otherwise still refer to a sprite freed above.
    def->mainSprite = nullptr;
}

void AnimationCleanup() {
    // No pin is tested in this walk; each sprite is handed over twice and the decision to keep its
    // textures lies with the release function.
    auto& release = services().releaseSpriteTextures;
    // First what play has not touched, then the rest; pinned definitions keep theirs either way.
    for (bool onlyUnused : {true, false})
        for (CritterDef* def = gSpriteSets; def; def = def->nextSpriteSet)
            for (SpriteDef* bucket : def->spriteBuckets)
                for (SpriteDef* sprite = bucket; sprite; sprite = sprite->next) release(sprite, onlyUnused);
}

void precacheWorld1Critters() {
    if (gPrecachedWorld == 1) return;
    DefinitionRegistryServices& s = services();
    // The choice of images depends on the world being left, so it must come before gPrecachedWorld
    // is overwritten.
    if (gPrecachedWorld == 5)
        s.beginLoadingScreen("data/textures/ui/ct_load", "data/Textures/UI/ct_barbg", "data/Textures/UI/ct_bar",
                             kLoadingBarColour);
    else
        s.beginLoadingScreen("data/textures/ui/ss_load", "data/Textures/UI/ss_barbg", "data/Textures/UI/ss_bar",
                             kLoadingBarColour);
    gPrecachedWorld = 1;
    // The bar is drawn before each file, at 0, 8, 16 and so on up to 88; twelve steps of 8 then
    // end at the 96 drawn after the loop. A change to the file list or the step has to keep these
    // in agreement.
    int percent = 0;
    for (const char* file : kWorld1PrecacheFiles) {
        s.drawLoadingProgress(percent, false);
        // Loaded unpinned, so a later AnimationCleanup may release these textures.
        preCacheCritterDef(file, false);
        percent += kWorld1Step;
    }
    s.drawLoadingProgress(96, false);
    s.endLoadingScreen();
}
