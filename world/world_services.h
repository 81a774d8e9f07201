// What the tile world needs from other parts of the game: the camera's globals, the checkpoint,
// the editor layer, the loaded world's number, and the services behind tile preparation (tile
// sets, static objects, precaching, the timed queue, the loading bar, immovable critters).
// Until the game binds its own (gameWorldServices), the service loads nothing; tests install a
// recording one.
#pragma once

#include "engine/globals.h"  // the camera focus, view offset, roof fade and checkpoint

#include <cstdint>

#include "engine/vec.h"

struct Critter;
struct CritterDef;
struct StaticObjectSlot;

// Owned by the checkpoint kind and the editor overlay.
extern uint8_t gCheckpointActive;
extern int32_t gEditorLayer;      // 9 in play

inline constexpr int32_t kEditorLayerPlay = 9;

enum class TileSetKind : uint8_t { Floor, Wall };

// Timed-queue callback: (object, arg1, arg2), as the game's event queue calls it.
using WorldTimedCallback = void (*)(void* object, uint32_t arg1, uint32_t arg2);

struct WorldServices {
    virtual ~WorldServices() = default;
    // Textures kept for the whole run and the open padlock (static object 602).
    virtual void loadWorldCommonAssets() {}
    // Scan tile set `set` (< kTileSetCount) when not scanned yet and raise the set count; true when
    // it scanned now.
    virtual bool ensureTileSetLoaded(TileSetKind, int /*set*/) { return false; }
    // Flag the set in use and load entry `entry` (< kTileSetEntryCount) on first use.
    virtual void useTileSetEntry(TileSetKind, int /*set*/, int /*entry*/) {}
    // Find and load the definition of static object n (1..999) into the slot.
    virtual bool loadStaticObject(StaticObjectSlot&, int /*n*/) { return false; }
    virtual void precacheCritterDefTree(CritterDef*, int /*skipLoaded*/, int /*setPin*/) {}
    virtual void scheduleCallback(WorldTimedCallback, void* /*object*/, uint32_t /*arg1*/, uint32_t /*arg2*/,
                                  int32_t /*delayMs*/) {}
    virtual void drawLoadingProgress(int /*percent*/) {}
    // A live critter with bNonMoveable, other than the mover (null: no mover), whose spawn tile
    // is (tileX, tileY): it blocks moves there.
    virtual bool isImmovableCritterOn(int /*tileX*/, int /*tileY*/, const Critter* /*mover*/) { return false; }
};

WorldServices& worldServices();
// nullptr restores the null service.
void setWorldServices(WorldServices* services);
