/*
 * Finds tile textures and static object definitions by number and serves them to the world through
 * one services object. A tile set goes through three steps: its folder is scanned once for file
 * names, a texture is loaded when its entry is first asked for, and sets flagged in use give their
 * textures back on release. The scan must come before the first use, because an unscanned entry
 * names no file. Flags on sets, entries and object slots record attempts rather than successes, so
 * a missing file is not searched for again and again.
 */
#include "world/tile_sets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/file_layer.h"
#include "engine/texture_cache.h"
#include "platform/path_resolver.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "world/world.h"

// Constructed empty before anything runs: every member has its initialiser.
TileSet gFloorTileSets[kTileSetCount];
TileSet gWallTileSets[kTileSetCount];
int32_t gFloorTileSetCount = 1;
int32_t gWallTileSetCount = 1;

// The water's reflections, loaded once with the world's common assets and kept for the run.
uint32_t gIndoorReflectionTexture = 0;
uint32_t gOutdoorReflectionTexture = 0;

namespace {

// Attempts after the first one, so a texture is requested at most three times.
constexpr int kTextureRetries = 2;
// A texture the cache has no size for is taken as this square.
constexpr uint32_t kDefaultTextureSize = 128;
constexpr int32_t kTexelsPerTile = 32;
constexpr int kPadlockOpenObject = 602;
constexpr const char* kPadlockOpenDef = "data/Static/602 - autopadlock_open.txt";

TileSet* tableFor(TileSetKind kind) { return kind == TileSetKind::Floor ? gFloorTileSets : gWallTileSets; }
// Returns a reference so that ensureTileSetLoaded can raise the count in place.
int32_t& countFor(TileSetKind kind) { return kind == TileSetKind::Floor ? gFloorTileSetCount : gWallTileSetCount; }

// Starts from a blank entry, which also clears bLoadTried and any texture id left from before; the
// id is dropped, not released.
void prepareEntry(TileTexture& entry, int index, const std::string& folder, bool isFloor) {
    entry = TileTexture{};
    entry.index = index;
    entry.bFloor = isFloor ? 1 : 0;
    std::snprintf(entry.folder, sizeof entry.folder, "%s", folder.c_str());
}

// Index 2 in data/tiles/floor/07 gives "data/tiles/floor/07/c". The name has no extension:
// probeEntry adds .dds for its file check, while loadTexture is given the bare name.
std::string entryName(const TileTexture& entry) {
    return std::string(entry.folder) + "/" + static_cast<char>('a' + entry.index);
}

// Looks for folder/<letter>.dds; a letter that is not there leaves the entry naming no file, so
// that a variant byte pointing at it loads nothing.
bool probeEntry(TileTexture& entry, int index, const std::string& folder, bool isFloor) {
    // Must come first, since entryName builds the path from the entry's own folder and index.
    prepareEntry(entry, index, folder, isFloor);
    if (isFilePresent((entryName(entry) + ".dds").c_str())) return true;
    entry = TileTexture{};
    return false;
}

// The result is 16.16 fixed point: size 64 gives 2097152 / 64 = 32768, which is 0.5, and size 128
// gives 0.25. A zero size is replaced first, as it would divide by zero.
Fixed texelScale(uint32_t size) {
    if (size == 0) size = kDefaultTextureSize;
    return Fixed::fromRaw(static_cast<int32_t>((static_cast<uint32_t>(kTexelsPerTile) << 16) / size));
}

class GameWorldServices final : public WorldServices {
public:
    void loadWorldCommonAssets() override {
        gIndoorReflectionTexture = loadTexture("data/textures/misc/indoorReflection", false);
        gOutdoorReflectionTexture = loadTexture("data/textures/misc/outdoorReflection", false);
        levelServices().preCacheCritterDef(kPadlockOpenDef, 1);
        if (gWorld) {
            StaticObjectSlot& slot = gWorld->staticObjects[kPadlockOpenObject];
            // The slot is left alone once tried, so a definition already loaded is not looked up a
            // second time.
            if (!slot.bLoadTried) ::loadStaticObject(slot, kPadlockOpenObject);
        }
        gFloorTileSetCount = std::max(gFloorTileSetCount, 1);
        gWallTileSetCount = std::max(gWallTileSetCount, 1);
    }
    // True only for the call that did the scan. False covers both a number outside the table and a
    // set scanned earlier, so it does not mean failure; a set whose folder held nothing also gives
    // true once.
    bool ensureTileSetLoaded(TileSetKind kind, int set) override {
        if (set < 0 || set >= kTileSetCount) return false;
        TileSet& ts = tableFor(kind)[set];
        if (ts.bLoaded) return false;
        loadTileSet(ts, set, kind == TileSetKind::Floor);
        int32_t& count = countFor(kind);
        // The count only rises: set 7 makes it 8, and scanning set 3 afterwards leaves it at 8.
        count = std::max(count, set + 1);
        return true;
    }
    // Loads ahead of drawing: the texture id is thrown away and the entry keeps it.
    void useTileSetEntry(TileSetKind kind, int set, int entry) override {
        if (set < 0 || set >= kTileSetCount) return;
        getTileSetTexture(tableFor(kind)[set], entry);
    }
    // The leading :: is needed here and in scheduleCallback below; without it the name would mean
    // this member and the call would recurse without end.
    bool loadStaticObject(StaticObjectSlot& slot, int n) override { return ::loadStaticObject(slot, n); }
    void precacheCritterDefTree(CritterDef* def, int skipLoaded, int setPin) override {
        levelServices().precacheCritterDefTree(def, skipLoaded, setPin);
    }
    void scheduleCallback(WorldTimedCallback cb, void* object, uint32_t arg1, uint32_t arg2, int32_t delayMs) override {
        ::scheduleCallback(cb, object, arg1, arg2, delayMs);
    }
    void drawLoadingProgress(int percent) override { levelServices().drawLoadingProgress(percent, 0); }
    bool isImmovableCritterOn(int tileX, int tileY, const Critter* mover) override {
        return levelServices().isImmovableCritterOn(tileX, tileY, mover);
    }
};

}  // namespace

// Overwrites texture ids without releasing them, so anything still held must be released
// beforehand or dropped with the whole cache.
void initTileSet(TileSet& set) { set = TileSet{}; }

void resetTileSets() {
    for (TileSet& s : gFloorTileSets) initTileSet(s);
    for (TileSet& s : gWallTileSets) initTileSet(s);
    gFloorTileSetCount = 1;
    gWallTileSetCount = 1;
}

std::string tileSetFolder(int number, bool isFloor) {
    char folder[kTileFolderSize];
    std::snprintf(folder, sizeof folder, "data/tiles/%s/%02d", isFloor ? "floor" : "wall", number);
    return folder;
}

bool loadTileSet(TileSet& set, int number, bool isFloor) {
    // Set before looking, so a set with a missing folder counts as scanned and is not probed
    // again.
    set.bLoaded = 1;
    const std::string folder = tileSetFolder(number, isFloor);
    for (TileTexture& e : set.entries) e.texture = 0;

    int variants = 0;
    while (variants < kTileSetEntryCount && probeEntry(set.entries[variants], variants, folder, isFloor)) ++variants;
    // With a, b, c and two borders, variantCount is 3, the borders sit in entries 3 and 4, and
    // entryCount ends at 5. A gap ends the run: with a, b and d present, d is not found.
    set.variantCount = variants;
    set.entryCount = variants;
    // Entry 0 of a set without variants stays a placeholder; its borders start at entry 1.
    if (variants == 0) set.variantCount = 1;

    // Twenty variants fill the set: borders go only where entries are left.
    const std::string borderFolder = folder + "/border";
    // With 15 variants only 5 borders fit. When there are no variants, entryCount counts just the
    // borders and leaves out the placeholder, so it is then not one past the last used entry.
    for (int j = 0; j < kTileSetBorderMax && set.variantCount + j < kTileSetEntryCount; ++j) {
        if (!probeEntry(set.entries[set.variantCount + j], j, borderFolder, isFloor)) break;
        ++set.entryCount;
    }
    set.scale = kTileSetScale;
    return set.entryCount > 0;
}

uint32_t getTileSetTexture(TileSet& set, int n) {
    // Flagged before the range check, so even a request for a bad entry marks the set for
    // releaseTileSet.
    set.bInUse = 1;
    if (n < 0 || n >= kTileSetEntryCount) return 0;
    TileTexture& entry = set.entries[n];
    loadTileTexture(entry);
    return entry.texture;
}

void loadTileTexture(TileTexture& entry) {
    if (entry.bLoadTried) return;
    // Set before the attempt, so a failed load is not repeated, with its wait for the card, on
    // each later request. releaseTileSet clears it.
    entry.bLoadTried = 1;
    if (entry.folder[0] == '\0') return;
    const std::string name = entryName(entry);
    uint32_t texture = loadTexture(name.c_str(), false);
    for (int retry = 0; texture == 0 && retry < kTextureRetries; ++retry) {
        // Only a card that was out and came back can have the file now.
        if (waitForStorageCard() != 0) break;
        texture = loadTexture(name.c_str(), false);
    }
    // After a failure the texture id and both scales stay zero.
    if (texture == 0) return;
    entry.texture = texture;
    // Preset so that the scales still get a usable size when the cache reports none.
    uint32_t width = kDefaultTextureSize, height = kDefaultTextureSize;
    getTextureSize(texture, width, height);
    entry.uScale = texelScale(width);
    entry.vScale = texelScale(height);
}

// The entries keep their folder and letter and the set stays scanned, so the next use reloads the
// textures without probing the folder again.
void releaseTileSet(TileSet& set) {
    if (!set.bInUse) return;
    for (TileTexture& e : set.entries) {
        if (!e.bLoadTried) continue;
        e.bLoadTried = 0;
        releaseTexture(&e.texture);
    }
    set.bInUse = 0;
}

void freeTileSets(World&) {
    for (TileSet& s : gFloorTileSets) releaseTileSet(s);
    for (TileSet& s : gWallTileSets) releaseTileSet(s);
    levelServices().releaseSpriteTextures();
}

std::string findStaticObjectFile(int n) {
    if (n <= 0 || n >= kStaticObjectCount) return {};
    char pattern[64];
    // Number 7 searches for "07 *.txt" and 123 for "123*". The blank after two digits keeps 10
    // from matching a file numbered 100 to 109.
    if (n < kStaticObjectThreeDigitFrom) std::snprintf(pattern, sizeof pattern, "data/static/%02d *.txt", n);
    else std::snprintf(pattern, sizeof pattern, "data/static/%03d*", n);
    for (const DirEntry& e : findMatchingEntries(gDataRoot, pattern))
        if (!e.isDirectory) return "data/static/" + e.name;
    return {};
}

// Does not check bLoadTried itself; a caller that wants a single attempt must test it first, as
// loadWorldCommonAssets does.
bool loadStaticObject(StaticObjectSlot& slot, int n) {
    slot.bLoadTried = 1;
    std::string file = findStaticObjectFile(n);
    if (file.empty() && n > 0 && n < kStaticObjectCount) {
        // The result is ignored and the search runs once more either way. Numbers outside the
        // range skip this, as no card could supply them.
        waitForStorageCard();
        file = findStaticObjectFile(n);
    }
    if (file.empty()) {
        slot.def = nullptr;
        return false;
    }
    slot.def = levelServices().loadCritterDef(file.c_str());
    return slot.def != nullptr;
}

WorldServices& gameWorldServices() {
    // Built on the first call and kept for the run, so the returned reference stays valid and is
    // the same object each time.
    static GameWorldServices services;
    return services;
}
