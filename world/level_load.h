// Loading a level: the per-level reset, the loading screen of the level's world, precaching the
// definitions the world and the level need, the settings, the map itself and the avatar's
// placement; and the empty map the game shows before the first level.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "world/level_services.h"
#include "world/map_file.h"

struct World;

inline constexpr const char* kAvatarDefPath = "data/dynamic/cadBury.txt";
inline constexpr const char* kMinimapFolder = "data/textures/minimap/";
inline constexpr size_t kMinimapNameSize = 64;  // the whole texture name, terminator included
// The world-4 sub-level stored on entering world 4, before any sub-level's list is precached.
inline constexpr int32_t kSubLevelEnteringWorld4 = 9;

// gPrecachedWorld (engine/definition_registry.h) goes with it: the world-4 sub-level 1..4 whose list is precached.
extern int32_t gPrecachedSubLevel;
extern uint32_t gMinimapTexture;
extern uint32_t gLevelStartTick;  // platform ms at the end of the last loadLevel

// The world of a map path: the first of "/1", "/2", "/3", "/4" the path contains, else world 5.
// Paths are relative to the data root ("data/maps/2_1_PX.rux").
int worldOfMapPath(const char* path);
const LoadingScreenArt& loadingScreenArt(int world);
// "data/textures/minimap/1_1_SS.rux" for "data/maps/1_1_SS.rux": the map's name without its
// "data/maps/" folder (any case), or else without any folder.
std::string minimapTextureName(const char* mapPath);

enum class PrecacheListId : uint8_t {
    World2, World3, World5,
    World4Part1, World4Part2, World4Part3, World4Part4, World4Shared,
    Level5_2, Level3_5, Level1_2, Level1_3, Level2_3,
    Extra1_1, Extra1_2,
};
std::span<const char* const> precacheList(PrecacheListId id);

// Load a level by map path and place the avatar at its start (or the checkpoint); a null name
// reloads gCurrentMapPath and keeps the checkpoint and the minimap. A load by name clears the
// checkpoint. The result names the map file and the check when the map did not load; the world's
// tiles are then those of the level before.
MapReadResult loadLevel(World& world, const char* name);

// The map part of a level load: precaching on a change of world, the loading screen, ResetWorld,
// the level's definitions and settings, then the map read and its inner tiles prepared. The
// loading screen is ended on every path.
MapReadResult loadMapFile(World& world, const char* path);

// Clears the per-level state and every critter, re-creating the avatar when there was one. Stops
// the frame's remaining critter passes: a level change started by a critter's move must not go on
// walking a list that no longer holds it.
void ResetWorld();

// The empty start map of the default settings: flat ground of gGroundTile at gGroundLevel.
void createDefaultMap(World& world);
