/*
 * Takes the game from one level to the next, or lays out a flat empty map. loadLevel copies the
 * path, hands it to loadMapFile, then places the avatar at gPlayerStart and saves. Inside
 * loadMapFile the order is fixed: ResetWorld clears the old level, the definitions follow, then
 * the settings, then the tiles, with world 1's definitions coming before all of that.
 * gPrecachedWorld and gPrecachedSubLevel remember between loads which lists are in, so a reload
 * within the same world skips them. Critters, precaching, loading screens and the save go through
 * levelServices(), which can be replaced.
 */
#include "world/level_load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/definition_registry.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "engine/texture_cache.h"
#include "platform/clock.h"
#include "world/level_settings.h"
#include "world/tile_sets.h"
#include "engine/timed_events.h"
#include "world/world.h"
#include "critters/animation.h"
#include "critters/boss_santa.h"
#include "critters/boss_noggin.h"
#include "critters/movement_behaviours.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "engine/camera.h"

// Read only while gPrecachedWorld is 4. On coming from another world precacheWorld4 overwrites it,
// so a value left from an earlier visit cannot make it skip a list.
int32_t gPrecachedSubLevel = 0;
uint32_t gMinimapTexture = 0;
uint32_t gLevelStartTick = 0;

namespace {

// Each list is precached unpinned, in this order; files missing from the card are skipped by the
// registry.
constexpr const char* kWorld2[] = {
    "data/dynamic/ufo_blast.txt", "data/Dynamic/PlanetX/Fred209.txt", "data/dynamic/lightning_aspect_buff_aura.txt",
    "data/dynamic/muzzle_flash_cyan.txt", "data/dynamic/energy_splat_01_mag_03.txt",
    "data/dynamic/energy_splat_01_cyn_03.txt", "data/dynamic/energy_splat_01_cyn_02.txt",
    "data/dynamic/flash_purple.txt", "data/dynamic/PlanetX/BM_HealthGen_Bullet.txt", "data/dynamic/blue_alien.txt",
    "data/dynamic/teleport3.txt", "data/dynamic/blood_splat_01_grn.txt", "data/dynamic/blood_purple.txt",
    "data/dynamic/blood_purple_impact.txt", "data/dynamic/grey_alien.txt", "data/dynamic/teleport2.txt",
    "data/dynamic/elec_blast.txt", "data/static/281 - laser_pickup.txt", "data/dynamic/blood_blue_sparks_impact.txt",
    "data/dynamic/brainiac2.txt", "data/dynamic/bazooka_blast.txt", "data/dynamic/blood_blue.txt",
    "data/dynamic/brainiac.txt", "data/dynamic/blood_splat_01_cyn.txt", "data/dynamic/blood_green.txt",
    "data/dynamic/spell_pickup3.txt", "data/dynamic/spell_pickup1.txt", "data/dynamic/spell_pickup2.txt",
    "data/dynamic/machine_gun.txt", "data/dynamic/energy_splat_01_yel_01.txt", "data/dynamic/spell_pickup5.txt",
    "data/Dynamic/PlanetX/fred209.txt", "data/Dynamic/PlanetX/small_saucer1.txt",
    "data/Dynamic/PlanetX/small_saucer2.txt", "data/Dynamic/PlanetX/large_saucer.txt",
};
constexpr const char* kWorld3[] = {
    "data/dynamic/blood_splat_01_grn.txt", "data/dynamic/CreepyHollow/crypt.txt",
    "data/dynamic/blood_splat_01_yel.txt", "data/dynamic/plasma_splat_01_grn.txt",
    "data/dynamic/plasma_splat_01_yel.txt", "data/dynamic/skeleton.txt", "data/dynamic/blood_orange.txt",
    "data/dynamic/zombie.txt", "data/dynamic/blood_spirit.txt", "data/dynamic/plasma_splat_01_pur.txt",
    "data/dynamic/blood_orange_impact.txt", "data/dynamic/plasma_splat_01_org.txt", "data/dynamic/flesh_golem.txt",
    "data/dynamic/ghost1.txt", "data/dynamic/blood_spirit_impact.txt", "data/dynamic/grim1.txt",
    "data/dynamic/grim_spawn_effect.txt", "data/dynamic/ghost2.txt", "data/static/43 - spirit_coach1.txt",
    "data/static/60 - spirit_coach2.txt", "data/Dynamic/CreepyHollow/crypt.txt",
};
// Also the list for a path that matches none of worlds 1 to 4, because worldOfMapPath falls back
// to 5.
constexpr const char* kWorld5[] = {
    "data/dynamic/FinalLevel/bottom_dweller3.txt", "data/dynamic/FinalLevel/bottom_dweller.txt",
    "data/dynamic/FinalLevel/bottom_dweller2.txt", "data/dynamic/plasma_splat_01_grn.txt",
    "data/dynamic/FinalLevel/shambling_mound.txt", "data/dynamic/FinalLevel/tentacle_2_missilelauncher.txt",
    "data/dynamic/FinalLevel/tentacle_1_machinegun.txt", "data/dynamic/FinalLevel/tentacle_3_charge.txt",
    "data/dynamic/FinalLevel/tentacle_4_dblshot.txt", "data/dynamic/FinalLevel/tentacle_5_triplehoming.txt",
    "data/dynamic/FinalLevel/tentacle_7_artillery.txt", "data/dynamic/FinalLevel/tentacle_6_360_spinshot.txt",
    "data/dynamic/blood_spirit_impact.txt", "data/dynamic/blood_spirit.txt", "data/dynamic/plasma_splat_01_pur.txt",
    "data/dynamic/plasma_splat_01_yel.txt", "data/dynamic/blood_splat_01_grn.txt", "data/dynamic/flash_red.txt",
    "data/dynamic/plasma_splat_01_org.txt",
};
// A world-4 load precaches one of the four part lists and then kWorld4Shared. A file named in
// both, such as blood_splat_01_blk.txt in part 2, costs nothing the second time because the
// registry already holds it.
constexpr const char* kWorld4Part1[] = {
    "data/Dynamic/Wonderland/caterpillar_boss.txt", "data/static/285 - MushroomPickup.txt",
};
constexpr const char* kWorld4Part2[] = {
    "data/dynamic/jabberwocky.txt", "data/dynamic/blood_splat_01_blk.txt", "data/Dynamic/Wonderland/white_rabbit.txt",
};
constexpr const char* kWorld4Part3[] = {
    "data/dynamic/cheshire_face.txt", "data/dynamic/cheshire_body.txt", "data/dynamic/cheshire_attack_left.txt",
    "data/dynamic/cheshire_attack_right.txt",
};
constexpr const char* kWorld4Part4[] = {
    "data/dynamic/Wonderland/red_queen_card_hearts.txt",
    "data/dynamic/Wonderland/red_queen_card_clubs.txt",
    "data/dynamic/Wonderland/red_queen_card_spades.txt",
    "data/dynamic/Wonderland/red_queen_card_diamonds.txt",
    "data/dynamic/Wonderland/card_diamonds_rq.txt",
    "data/dynamic/Wonderland/card_clubs_rq.txt",
    "data/dynamic/Wonderland/card_hearts_rq.txt",
    "data/dynamic/Wonderland/card_spades_rq.txt",
    "data/dynamic/Wonderland/red_queen_spade_bullet_direct_explosive.txt",
    "data/dynamic/Wonderland/red_queen_heart_bullet_homing.txt",
    "data/dynamic/Wonderland/red_queen_diamond_bullet_shotgun.txt",
    "data/dynamic/Wonderland/red_queen_club_bullet_artillery.txt",
};
constexpr const char* kWorld4Shared[] = {
    "data/dynamic/Wonderland/card_diamonds.txt", "data/dynamic/Wonderland/card_hearts.txt",
    "data/dynamic/Wonderland/card_clubs.txt", "data/dynamic/Wonderland/card_spades.txt",
    "data/dynamic/Wonderland/card_spades_wee.txt", "data/dynamic/Wonderland/card_clubs_wee.txt",
    "data/dynamic/Wonderland/card_diamonds_wee.txt", "data/dynamic/Wonderland/card_hearts_wee.txt",
    "data/dynamic/hatter.txt", "data/dynamic/tweedleDee.txt", "data/dynamic/tweedleDum.txt",
    "data/dynamic/mock_turtle.txt", "data/dynamic/marchhare.txt", "data/Dynamic/Wonderland/wee_caterpillar.txt",
    "data/Dynamic/Wonderland/caterpillar_not_so_wee.txt", "data/Dynamic/Wonderland/jabberwocky_not_so_wee.txt",
    "data/dynamic/blood_orange.txt", "data/dynamic/blood_orange_impact.txt",
    "data/dynamic/Wonderland/wee_jabberwocky.txt", "data/dynamic/blood_splat_01_blk.txt",
    "data/dynamic/flash_red.txt", "data/dynamic/plasma_splat_01_pur.txt", "data/dynamic/plasma_splat_01_blu.txt",
    "data/dynamic/blood_splat_01_pur.txt",
};
constexpr const char* kLevel5_2[] = {
    "data/dynamic/FinalLevel/noggin.txt", "data/dynamic/noggin_bullet_eggburster_hit_01.txt",
    "data/dynamic/FinalLevel/grub5.txt", "data/Dynamic/FinalLevel/grub5.txt", "data/Dynamic/FinalLevel/grub7.txt",
    "data/dynamic/FinalLevel/noggin_egg.txt", "data/dynamic/FinalLevel/alien_egg.txt",
    "data/dynamic/FinalLevel/noggin_spread.txt", "data/dynamic/noggin_bullet_energy_hit_01.txt",
    "data/dynamic/FinalLevel/grub1.txt", "data/Dynamic/FinalLevel/grub1.txt",
    "data/dynamic/noggin_bullet_ioncannon_hit_01.txt", "data/dynamic/noggin_bullet_artillery_hit_01.txt",
};
constexpr const char* kLevel3_5[] = {
    "data/dynamic/Pervis_NC.txt", "data/dynamic/Pervis.txt", "data/dynamic/pervis_aoe.txt",
    "data/dynamic/chair_purple.txt", "data/dynamic/chair_red.txt", "data/dynamic/ArmoirFly.txt",
    "data/dynamic/CandleabraFly.txt", "data/dynamic/chair_green.txt", "data/dynamic/wardrobe1.txt",
};
constexpr const char* kLevel1_2[] = {
    "data/dynamic/dark_elf01.txt", "data/Dynamic/XMas/cyber_reindeer.txt",
    "data/Dynamic/XMas/cyber_reindeer_blade_left.txt", "data/Dynamic/XMas/cyber_reindeer_blade_right.txt",
};
// Repeats the four files of kLevel1_2 because precacheLevelLists stops at the first list that
// matches, so this one has to be complete in itself.
constexpr const char* kLevel1_3[] = {
    "data/dynamic/dark_elf01.txt", "data/Dynamic/XMas/cyber_reindeer.txt",
    "data/Dynamic/XMas/cyber_reindeer_blade_left.txt", "data/Dynamic/XMas/cyber_reindeer_blade_right.txt",
    "data/dynamic/dust_blast.txt", "data/dynamic/santa_fist_left.txt", "data/dynamic/santa_fist_right.txt",
    "data/dynamic/energy_splat_01_red_02.txt", "data/dynamic/santa2.txt", "data/dynamic/santa_arm_right.txt",
    "data/dynamic/energy_splat_01_red_01.txt", "data/dynamic/santa3.txt", "data/dynamic/santa_arm_left.txt",
    "data/dynamic/santa_rocket_R.txt", "data/dynamic/santa_rocket_G.txt", "data/dynamic/blood_red.txt",
    "data/dynamic/blood_green.txt", "data/dynamic/energy_splat_01_red_03.txt",
};
constexpr const char* kLevel2_3[] = {
    "data/dynamic/BigMother.txt", "data/dynamic/mother_bullet_spit.txt", "data/dynamic/mother_bullet_leaf.txt",
    "data/dynamic/blood_splat_01_pur.txt",
};
// The two extra lists are tested separately from the level lists, so they can be loaded on top of
// one.
constexpr const char* kExtra1_1[] = {"data/Dynamic/XMas/jerry_NC.txt", "data/dynamic/XMas/static_toysoldier.txt"};
constexpr const char* kExtra1_2[] = {"data/dynamic/energy_splat_01_pur_02.txt"};

// Indexed by world number minus one. The colour words carry red in the low byte: 0xFFFF9000 is red
// 0x00, green 0x90, blue 0xFF, and 0xFF4040FF is mostly red.
constexpr LoadingScreenArt kLoadingScreens[5] = {
    {"data/textures/ui/ss_load", "data/Textures/UI/ss_barbg", "data/Textures/UI/ss_bar", 0xFF4040FF},
    {"data/textures/ui/px_load", "data/Textures/UI/px_barbg", "data/Textures/UI/px_bar", 0xFFFF9000},
    {"data/textures/ui/ch_load", "data/Textures/UI/ch_barbg", "data/Textures/UI/ch_bar", 0xFF4040FF},
    {"data/textures/ui/ab_load", "data/Textures/UI/ab_barbg", "data/Textures/UI/ab_bar", 0xFF4040FF},
    {"data/textures/ui/ct_load", "data/Textures/UI/ct_barbg", "data/Textures/UI/ct_bar", 0xFF00FF00},
};

// loadMapFile has already drawn 0 and 1, before and after ResetWorld, so a list's first file draws
// 2.
constexpr int kFirstListPercent = 2;
constexpr int kWorld4PartCount = 4;
const Fixed kScreenFlipAtLevelStart = 0.5_fx;

// Matches anywhere in the path, folders included, so a folder whose name holds "1_2" would select
// that level's lists as well.
bool contains(const char* path, const char* part) { return std::strstr(path, part) != nullptr; }

// The percentage is a plain count of files, not a share of the list: the 35 files of kWorld2 draw
// 2 to 36, the 4 files of kLevel2_3 draw 2 to 5. The step is drawn before its file is loaded, so
// the bar shows the work about to start. An empty list draws nothing.
void precacheFiles(std::span<const char* const> files) {
    LevelServices& services = levelServices();
    int percent = kFirstListPercent;
    for (const char* file : files) {
        services.drawLoadingProgress(percent++, 0);
        services.preCacheCritterDef(file, 0);
    }
}

// The one list a level's name selects (by the first name in this order it contains), then the
// two short additions.
void precacheLevelLists(const char* path) {
    struct Choice {
        const char* part;
        PrecacheListId list;
    };
    constexpr Choice kChoices[] = {{"5_2", PrecacheListId::Level5_2}, {"3_5", PrecacheListId::Level3_5},
                                   {"1_2", PrecacheListId::Level1_2}, {"1_3", PrecacheListId::Level1_3},
                                   {"2_3", PrecacheListId::Level2_3}};
    for (const Choice& c : kChoices) {
        if (contains(path, c.part)) {
            precacheFiles(precacheList(c.list));
            break;
        }
    }
    // Not part of the choice above: a "1_2" level gets kLevel1_2 and then kExtra1_2, while a "1_1"
    // level has no list among the choices and gets kExtra1_1 alone.
    if (contains(path, "1_1")) precacheFiles(precacheList(PrecacheListId::Extra1_1));
    if (contains(path, "1_2")) precacheFiles(precacheList(PrecacheListId::Extra1_2));
}

// World 4 is precached by sub-level, so moving from 4_1 to 4_2 brings in a new list although the
// world stays the same. Loading 4_2 again finds gPrecachedSubLevel at 2 and does nothing. A
// world-4 path that names none of the four parts records the world but precaches no list here.
void precacheWorld4(World& world, const char* path) {
    if (gPrecachedWorld != 4) {
        gPrecachedWorld = 4;
        // This value equals no part number from 1 to 4, so the loop below cannot take the list for
        // loaded. Without it, leaving 4_2 for world 2 and coming back would find a 2 still stored
        // and skip the list, though world 2 has been precached since.
        gPrecachedSubLevel = kSubLevelEnteringWorld4;
    }
    constexpr const char* kParts[kWorld4PartCount] = {"4_1", "4_2", "4_3", "4_4"};
    for (int part = 1; part <= kWorld4PartCount; ++part) {
        if (!contains(path, kParts[part - 1]) || gPrecachedSubLevel == part) continue;
        gPrecachedSubLevel = part;
        freeTileSets(world);
        // Relies on World4Part1 to World4Part4 standing next to each other in the enum: part 3
        // gives World4Part1 + 2, which is World4Part3. Putting another id between them would
        // select the wrong list.
        precacheFiles(precacheList(static_cast<PrecacheListId>(static_cast<int>(PrecacheListId::World4Part1) + part - 1)));
        precacheFiles(precacheList(PrecacheListId::World4Shared));
        break;
    }
}

// Only the text is lowered, so the prefix must be given in lower case. Only ASCII letters are
// folded.
bool startsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        const char a = *text, b = *prefix;
        const char la = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
        // Also ends the walk when the text is shorter than the prefix: its terminator differs from
        // the prefix character still expected, so nothing past the end is read.
        if (la != b) return false;
    }
    return true;
}

}  // namespace

// The spans point at arrays that live for the whole run, so callers may keep them.
std::span<const char* const> precacheList(PrecacheListId id) {
    switch (id) {
        case PrecacheListId::World2: return kWorld2;
        case PrecacheListId::World3: return kWorld3;
        case PrecacheListId::World5: return kWorld5;
        case PrecacheListId::World4Part1: return kWorld4Part1;
        case PrecacheListId::World4Part2: return kWorld4Part2;
        case PrecacheListId::World4Part3: return kWorld4Part3;
        case PrecacheListId::World4Part4: return kWorld4Part4;
        case PrecacheListId::World4Shared: return kWorld4Shared;
        case PrecacheListId::Level5_2: return kLevel5_2;
        case PrecacheListId::Level3_5: return kLevel3_5;
        case PrecacheListId::Level1_2: return kLevel1_2;
        case PrecacheListId::Level1_3: return kLevel1_3;
        case PrecacheListId::Level2_3: return kLevel2_3;
        case PrecacheListId::Extra1_1: return kExtra1_1;
        case PrecacheListId::Extra1_2: return kExtra1_2;
    }
    // An id outside the enum gives an empty span, for which precacheFiles does nothing.
    return {};
}

// The numbers are tried in order, whatever their place in the path. "data/maps/2_1_PX.rux" holds
// "/2" but not "/1", since its 1 follows an underscore, and gives 2. Only a forward slash counts:
// the same path written with backslashes gives 5, as null does.
int worldOfMapPath(const char* path) {
    if (!path) return 5;
    constexpr const char* kWorldParts[] = {"/1", "/2", "/3", "/4"};
    for (int w = 1; w <= 4; ++w)
        if (contains(path, kWorldParts[w - 1])) return w;
    return 5;
}

// Numbers outside 1 to 5 take the nearest screen, so 0 gives the first and 9 the last instead of
// an index outside the array.
const LoadingScreenArt& loadingScreenArt(int world) { return kLoadingScreens[std::clamp(world, 1, 5) - 1]; }

std::string minimapTextureName(const char* mapPath) {
    // The game cut a fixed 10 characters ("data/maps/"), reading past the end of shorter names.
    constexpr const char* kMapsFolder = "data/maps/";
    // A null path is treated as an empty name, and the result is then the minimap folder alone.
    const char* name = mapPath ? mapPath : "";
    if (startsWithNoCase(name, kMapsFolder)) {
        // Only the maps folder is cut here, so a folder below it stays in the name:
        // "data/maps/a/b.rux" keeps "a/b.rux". The other branch keeps just the part after the last
        // slash or backslash.
        name += std::strlen(kMapsFolder);
    } else {
        for (const char* p = name; *p; ++p)
            if (*p == '/' || *p == '\\') name = p + 1;
    }
    std::string texture = std::string(kMinimapFolder) + name;
    // One place is kept for the terminator, so 63 characters remain. The folder takes 22 of them,
    // and a map name longer than 41 characters loses its end.
    if (texture.size() > kMinimapNameSize - 1) texture.resize(kMinimapNameSize - 1);
    return texture;
}

// Leaves the tiles, the settings and the checkpoint alone: loadMapFile replaces the first two
// afterwards, and loadLevel decides about the checkpoint.
void ResetWorld() {
    LevelServices& services = levelServices();
    gFramePassesAborted = 1;
    gWorldRebuildRequest = 1;
    services.clearSpawnGenerator();

    gCastRingEffect = nullptr;
    gDoorOpenFactor = fixedOne;
    gDoorsShut = 1;
    gCameraPullMs = 0;
    gCameraPullState = 0;
    // Each level opens with the projection easing from half flipped back to plain.
    gScreenFlip = kScreenFlipAtLevelStart;
    gScreenFlipTarget = fixedZero;

    clearTimedEvents();

    // These go back to zero on a reload too, so a boss level played again does not start with its
    // scenes marked as done.
    gCyberReindeerTalkDone = 0;
    gSantaBlastDone = 0;
    gSantaRoarDone = 0;
    gSantaTalkDone = 0;
    gSanta2BlastDone = 0;
    gSanta2RoarDone = 0;
    gSanta3BlastDone = 0;
    gGrubCount = 0;
    // The one companion a run may make (the Cheshire's visible body) is one a level may make: a
    // level played again, after a death or from the menu, brings its cat out with its body again.
    gCompanionMade = 0;

    // Has to be asked before the removal, which takes the avatar out with the other critters. With
    // no avatar beforehand none is created, and loadLevel then neither places one nor saves.
    const bool hadAvatar = services.avatarExists();
    services.removeAllCritters();
    // Placed by loadLevel once the map has set the start.
    if (hadAvatar) services.createAvatar(kAvatarDefPath);
}

// The world's definitions are precached only when the world changes, the level's own on each call.
// The caller places the avatar afterwards, since gPlayerStart is not final until the map has been
// read.
MapReadResult loadMapFile(World& world, const char* path) {
    LevelServices& services = levelServices();
    const int worldNumber = worldOfMapPath(path);
    // Comes before beginLoadingScreen because the world-1 list is precached behind a loading
    // screen of its own.
    if (worldNumber == 1 && gPrecachedWorld != 1) {
        freeTileSets(world);
        services.precacheWorld1Critters();
        // Set here as well as in the default service, so that a replacement service which does not
        // set it still leaves world 1 marked as loaded. Otherwise each world-1 load would free the
        // tile sets and precache again.
        gPrecachedWorld = 1;
    }

    services.beginLoadingScreen(loadingScreenArt(worldNumber));
    services.drawLoadingProgress(0, 0);
    // Runs before the map is read, so when the read fails the old tiles remain but the old
    // critters are already gone.
    ResetWorld();
    services.drawLoadingProgress(1, 0);

    // World 4 is left out because its list depends on the sub-level as well, which precacheWorld4
    // handles.
    if ((worldNumber == 2 || worldNumber == 3 || worldNumber == 5) && gPrecachedWorld != worldNumber) {
        freeTileSets(world);
        gPrecachedWorld = worldNumber;
        const PrecacheListId list = worldNumber == 2   ? PrecacheListId::World2
                                    : worldNumber == 3 ? PrecacheListId::World3
                                                       : PrecacheListId::World5;
        precacheFiles(precacheList(list));
    }
    if (worldNumber == 4) precacheWorld4(world, path);
    // Every load of a level: definitions already in the registry cost nothing.
    precacheLevelLists(path);

    if (!world.bInitialised) initWorld(world);
    // The suffix is added to the whole map path, extension included. The result is not checked:
    // without a readable settings file the setting globals keep the values they had.
    readLevelSettings(world, (std::string(path) + kLevelSettingsSuffix).c_str());

    MapReadResult result = readMapFile(world, path);
    // Tiles are prepared only after a good read. A failure is reported and returned, and still
    // passes through endLoadingScreen.
    if (result.ok()) {
        prepareAllTiles(world, 1);
    } else {
        std::fprintf(stderr, "zelqorin: %s\n", result.message.c_str());  // "<file>: <why>"
    }
    services.endLoadingScreen();
    return result;
}

MapReadResult loadLevel(World& world, const char* name) {
    LevelServices& services = levelServices();
    // A copy: the caller's text may be gCurrentMapPath itself, which the load rewrites.
    const std::string path = name ? name : gCurrentMapPath;
    MapReadResult result;
    // From here on name serves only to tell a new load from a reload, and the text comes from
    // path. Passing gCurrentMapPath itself therefore counts as a load by name and clears the
    // checkpoint, unlike passing null.
    if (name) {
        gCheckpointActive = 0;
        result = loadMapFile(world, path.c_str());
        // The old texture is released first, since the next line overwrites the only handle kept
        // here.
        releaseTexture(&gMinimapTexture);
        gMinimapTexture = loadTexture(minimapTextureName(path.c_str()).c_str(), false);
    } else {
        result = loadMapFile(world, path.c_str());
    }
    if (services.avatarExists()) {
        // Must follow loadMapFile: ResetWorld made a fresh avatar that has no place yet, and the
        // map has only now set gPlayerStart. The save comes after the placement.
        services.placeAvatar(gPlayerStart);
        services.writeSaveFile();
    }
    closeAllFiles();
    // Taken last, so the time spent loading is not counted as time in the level.
    gLevelStartTick = platformTicksMs();
    return result;
}

// Works on the tiles alone: it does not call ResetWorld, place an avatar or touch the precache
// state. If the default settings cannot be read, the ground level and tile already in the globals
// are used.
void createDefaultMap(World& world) {
    if (!world.bInitialised) initWorld(world);
    readLevelSettings(world, kDefaultLevelSettingsPath);
    // The settings are plain integers; a tile holds bytes.
    const uint8_t ground = static_cast<uint8_t>(std::clamp<int32_t>(gGroundLevel, 0, 255));
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 rather than 44, and -5
    // becomes 0 rather than 251.
    const uint8_t groundSet = static_cast<uint8_t>(std::clamp<int32_t>(gGroundTile, 0, 255));
    // Flag bits outside this mask keep their value on the tile.
    constexpr uint8_t kClearedFlags = kTileWater | kTileFence | kTileThinWall | kTileCeiling;
    for (int i = 0; i < kMapTileCount; ++i) {
        MapTile& t = world.tiles[i];
        t.distortX = 0;
        t.distortY = 0;
        t.flags = static_cast<uint8_t>(t.flags & ~kClearedFlags);
        t.floorHeight = ground;
        // The height copies are written together with the tile's own heights, so the two agree
        // when the map is done.
        gFloorHeightCopy[i] = ground;
        t.wallHeight = 0;
        gWallHeightCopy[i] = 0;
        t.colour[0] = t.colour[1] = t.colour[2] = 255;
        t.floorSet = groundSet;
        t.floorVariant = 0;
        std::fill(std::begin(t.wallSet), std::end(t.wallSet), uint8_t{0});
        std::fill(std::begin(t.wallVariant), std::end(t.wallVariant), uint8_t{0});
        t.ceilingSet = 0;
        t.triggerId = 0;
        t.triggerGroup = 0;
        t.item = 0;
    }
    prepareAllTiles(world, 0);
}
