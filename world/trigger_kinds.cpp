/*
 * Builds the table of trigger kinds in which the firing code looks up a tile's id. One function
 * empties the table and defines the kinds again: sources, which can answer when a critter enters
 * their tile, targets, which answer when their group is fired, and markers, which are given no
 * handler here. Long runs of similar kinds come from constant tables or id arithmetic, the rest
 * from single calls. Map tiles hold these ids and some handlers repeat them as constants, so a
 * changed id must change there too. It has to run before a tile can fire.
 */
#include "world/trigger_kinds.h"

#include <cstdio>

#include "world/spawn_generator.h"
#include "world/spawn_kinds.h"

namespace {

// The channels stop at 127, half of full strength, while the light kinds below use their own
// colours up to 255. Colour does not tell sources from targets: kMagenta marks both portal sides,
// which are sources, and the pickup spawns, which are targets.
constexpr uint32_t kSourceRed = triggerColour(127, 0, 0);
constexpr uint32_t kSourceGreen = triggerColour(0, 127, 0);
constexpr uint32_t kGrey = triggerColour(127, 127, 127);
constexpr uint32_t kSpawnBlue = triggerColour(0, 0, 127);
constexpr uint32_t kTeleportColour = triggerColour(127, 0, 64);
constexpr uint32_t kTrapCyan = triggerColour(0, 127, 127);
constexpr uint32_t kMagenta = triggerColour(127, 0, 127);
constexpr uint32_t kSoundYellow = triggerColour(127, 127, 0);
constexpr uint32_t kDiffuseGrey = triggerColour(50, 50, 50);

// The name comes before the label here, but the define functions take the label first. Both are
// plain character pointers, so a swapped pair still compiles and shows only in the texts.
struct SpawnRow {
    uint16_t id;
    const char* name;
    const char* label;
};

// Critter spawns, in listing order; each one's handler is chosen by registerSpawnKinds.
constexpr SpawnRow kSpawnRows[] = {
    {95, "Spawn, Dark Elf 01", "Elf01\nSpawn"},
    {96, "Spawn, Dark Elf 02", "Elf02\nSpawn"},
    {97, "Spawn, Dark Elf 01 Tube", "Elf01T\nSpawn"},
    {98, "Spawn, Dark Elf 02 Tube", "Elf02T\nSpawn"},
    {99, "Spawn, Cyber Reindeer", "Cyber\nSpawn"},
    {100, "Spawn, Jack in the Box", "Jack\nSpawn"},
    {101, "Spawn, Reindeer", "RDeer\nSpawn"},
    {102, "Spawn, Rockin Horse", "Horsey\nSpawn"},
    {103, "Spawn, Scrinch", "Scrnch\nSpawn"},
    {104, "Spawn, Snowman", "Snowmn\nSpawn"},
    {105, "Spawn, Toy Soldier", "TSoldr\nSpawn"},
    {106, "Spawn, Dark Elf 02 - No Ballon", "Elf2NB\nSpawn"},
    {107, "Spawn, Dark Elf 03 - Melee", "Elf3\nSpawn"},
    {108, "Spawn, Dark Elf 03 - Melee Balloon Drop", "Elf3B\nSpawn"},
    {109, "Spawn, Load Lifter", "LLift\nSpawn"},
    {110, "Room Count Ghost Target", "Room\nGhost"},
    {111, "Spawn, Pumpkin", "Pmpkin\nSpawn"},
    {113, "Spawn, Skeleton", "Skele\nSpawn"},
    {114, "Spawn, Zombie", "Zombie\nSpawn"},
    {115, "Spawn, Flesh Golem", "Golem\nSpawn"},
    {116, "Spawn, Grim Reaper", "Grim\nSpawn"},
    {117, "Spawn, Ghost 1", "Ghost1\nSpawn"},
    {118, "Spawn, Ghost 2", "Ghost2\nSpawn"},
    {119, "Spawn, Crypt Keeper", "Crypt\nSpawn"},
    {120, "Spawn, Crypt Keeper - Non Boss Version", "NonCry\nSpawn"},
    {121, "Spawn, Card Knight - Small Club", "SClub\nSpawn"},
    {122, "Spawn, Card Knight - Small Diamond", "SDiamn\nSpawn"},
    {123, "Spawn, Card Knight - Large Spade", "LSpade\nSpawn"},
    {124, "Spawn, Card Knight - Large Heart", "LHeart\nSpawn"},
    {125, "Spawn, Card Knight - Small Random", "SmCard\nSpawn"},
    {126, "Spawn, Card Knight - Large Random", "LgCard\nSpawn"},
    {127, "Spawn, Wee Jabberwocky", "WeeJab\nSpawn"},
    {128, "Spawn, Wee Caterpillar", "WeeCat\nSpawn"},
    {129, "Spawn, Cheshire Cat", "ChCat\nSpawn"},
    {130, "Spawn, Mad Hatter", "Hatter\nSpawn"},
    {131, "Spawn, Jabberwocky", "Jabber\nSpawn"},
    {132, "Spawn, March Hare", "MHare\nSpawn"},
    {133, "Spawn, Mock Turtle", "Turtle\nSpawn"},
    {134, "Spawn, Tweedle Dee", "Twedle\nSpawn"},
    {135, "Spawn, Tweedle Dum", "Twedle\nSpawn"},
    {136, "Spawn, White Rabbit", "Rabbit\nSpawn"},
    {137, "Spawn, Caterpillar - Big Non-Boss Version", "NotCat\nSpawn"},
    {138, "Spawn, Jabberwocky - Big Non-Boss Version", "NotJab\nSpawn"},
    {139, "Spawn, Card Knight - Small Spade", "SSpade\nSpawn"},
    {140, "Spawn, Card Knight - Small Heart", "SHeart\nSpawn"},
    {141, "Spawn, Venus Man Trap", "Venus\nSpawn"},
    {142, "Spawn, Blue Alien - Gun", "Blue\nSpawn"},
    {143, "Spawn, Grey Alien - Grenade", "Grey\nSpawn"},
    {144, "Spawn, Braniac 1 - Gun", "Brain1\nSpawn"},
    {145, "Spawn, Braniac 2 - Missile", "Brain2\nSpawn"},
    {146, "Spawn, Small Saucer 1", "Small1\nSpawn"},
    {147, "Spawn, Small Saucer 2", "Small2\nSpawn"},
    {148, "Spawn, Robbie 1", "Rob1\nSpawn"},
    {149, "Spawn, Robbie 2", "Rob2\nSpawn"},
    {150, "Spawn, Large Saucer", "Large\nSpawn"},
    {151, "Spawn, Fred 209 - Non Boss", "WeeFrd\nSpawn"},
    {152, "Spawn, Card Knight - Large Club", "LClub\nSpawn"},
    {153, "Spawn, Card Knight - Large Diamond", "LDiamn\nSpawn"},
    {155, "Spawn, Bottom Dweller", "BD\nSpawn"},
    {156, "Spawn, Shambling Mound", "SM\nSpawn"},
    {190, "Spawn, Tentacle 1, Machine Gun", "Tent1\nSpawn"},
    {191, "Spawn, Tentacle 2, Missile Launcher", "Tent2\nSpawn"},
    {192, "Spawn, Tentacle 3, Melee", "Tent3\nSpawn"},
    {193, "Spawn, Tentacle 4, Double Shot", "Tent4\nSpawn"},
    {194, "Spawn, Tentacle 5, Triple Homing", "Tent5\nSpawn"},
    {195, "Spawn, Tentacle 6, Spin Shot", "Tent6\nSpawn"},
    {196, "Spawn, Tentacle 7, Artillery", "Tent7\nSpawn"},
};

// Picks the handler for a row of kSpawnRows. Kinds that need more than the common spawn are
// listed; the rest fall to the default, so a new row needs a case here only if it has a handler of
// its own.
TriggerHandler spawnHandler(uint16_t id) {
    switch (id) {
    case 110: return triggerRoomCountGhost;
    case 125:
    case 126: return triggerSpawnRandomCard;
    case 129: return triggerSpawnCheshireCat;
    case 134:
    case 135: return triggerSpawnTweedle;
    case 136: return triggerSpawnWhiteRabbit;
    case 155: return triggerSpawnBottomDweller;
    // The split takes rows from 190 up for tentacles: 156 gets triggerSpawnCritter, 190 to 196 get
    // triggerSpawnTentacle. A new row of another sort numbered above 196 would be treated as a
    // tentacle unless it gets its own case.
    default: return id >= 190 ? triggerSpawnTentacle : triggerSpawnCritter;
    }
}

struct LightColour {
    const char* name;
    uint8_t r, g, b;
};

// A colour's place in the table is part of its id, since defineLightRow adds the index to the
// first id. Moving an entry, or putting one in the middle, would change the colour of lights
// already laid in maps; ORANGE, at index 6, is 606, 621 and 636.
constexpr LightColour kLightColours[12] = {
    {"RED", 255, 0, 0},      {"BLUE", 0, 0, 255},     {"GREEN", 0, 255, 0},  {"YELLOW", 255, 255, 0},
    {"L. BLUE", 0, 255, 255}, {"PURPLE", 255, 0, 255}, {"ORANGE", 255, 128, 0}, {"VIOLET", 128, 0, 255},
    {"TEAL", 0, 255, 128},   {"LIME", 128, 255, 0},   {"PINK", 255, 0, 128},  {"WHITE", 255, 255, 255},
};

// Twelve colours of one brightness from firstId; param1 is the falloff.
void defineLightRow(uint16_t firstId, const char* brightness, const char* label, Fixed falloff) {
    // The count must match the table. The three rows start 15 ids apart and use 12, so 612 to 614
    // and 627 to 629 stay free; more than 15 colours would run into the next row.
    for (int i = 0; i < 12; ++i) {
        const LightColour& c = kLightColours[i];
        char name[kTriggerTextSize];
        // snprintf cuts a text that is too long and still ends it with a null. The buffer dies
        // with each pass, so the define call has to take what it needs from it before it returns.
        std::snprintf(name, sizeof name, "Light %s %s", brightness, c.name);
        defineLightTrigger(static_cast<uint16_t>(firstId + i), label, name, triggerColour(c.r, c.g, c.b), falloff,
                           fixedZero, fixedZero);
    }
}

struct NamedKind {
    uint16_t id;
    const char* name;
    const char* label;
};

// The ids run on without a gap inside each leading number and jump between them, as from 712 to
// 721. So id minus 700 is not a row index: 721 sits at index 13. Code that needs the row has to
// search for the id.
constexpr NamedKind kConversationKinds[] = {
    {700, "Conversation: 0_1_tutorial.txt", "Cnv_0_1\nTutor"},
    {701, "Conversation: 1_1_CH_Pervis1.txt", "Cnv_1_1\nPervis1"},
    {702, "Conversation: 1_1_CH_Cryptkeeper1.txt", "Cnv_1_1\nCryptK1"},
    {703, "Conversation: 1_2_CH_Gatekeeper1.txt", "Cnv_1_2\nGateK1"},
    {704, "Conversation: 1_2_CH_Gatekeeper2.txt", "Cnv_1_2\nGateK2"},
    {705, "Conversation: 1_3_CH_Kahuna1.txt", "Cnv_1_3\nKahuna1"},
    {706, "Conversation: 1_3_CH_Kahuna2.txt", "Cnv_1_3\nKahuna2"},
    {707, "Conversation: 1_4_CH_Kahuna3.txt", "Cnv_1_4\nKahuna3"},
    {708, "Conversation: 1_4_CH_Kahuna4.txt", "Cnv_1_4\nKahuna4"},
    {709, "Conversation: 1_5_CH_Pervis2.txt", "Cnv_1_5\nPervis2"},
    {710, "Conversation: 1_5_CH_Pervis3.txt", "Cnv_1_5\nPervis3"},
    {711, "Conversation: 1_5_CH_Pervis4.txt", "Cnv_1_5\nPervis4"},
    {712, "Conversation: 1_5_CH_Kahuna5.txt", "Cnv_1_5\nKahuna5"},
    {721, "Conversation: 2_1_PX_Kahuna1.txt", "Cnv_2_1\nKahuna1"},
    {722, "Conversation: 2_1_PX_BillyBob1.txt", "Cnv_2_1\nBilBob1"},
    {723, "Conversation: 2_2_PX_MotherVoice1.txt", "Cnv_2_2\nMotVoc1"},
    {724, "Conversation: 2_2_PX_MotherVoice2.txt", "Cnv_2_2\nMotVoc2"},
    {725, "Conversation: 2_2_PX_MotherVoice3.txt", "Cnv_2_2\nMotVoc3"},
    {726, "Conversation: 2_3_PX_Mother.txt", "Cnv_2_3\nMother1"},
    {727, "Conversation: 2_3_PX_Kahuna2.txt", "Cnv_2_3\nKahuna2"},
    {731, "Conversation: 3_1_SS_Kahuna1.txt", "Cnv_3_1\nKahuna1"},
    {732, "Conversation: 3_1_SS_Jerry1.txt", "Cnv_3_1\nJerry1"},
    {733, "Conversation: 3_2_SS_Kahuna2.txt", "Cnv_3_2\nKahuna2"},
    {734, "Conversation: 3_2_SS_CyberReindeer.txt", "Cnv_3_2\nCybrRndr"},
    {735, "Conversation: 3_3_SS_Kahuna3.txt", "Cnv_3_3\nKahuna3"},
    {736, "Conversation: 3_3_SS_Santa1.txt", "Cnv_3_3\nSanta1"},
    {737, "Conversation: 3_3_SS_Santa2.txt", "Cnv_3_3\nSanta2"},
    {738, "Conversation: 3_3_SS_Jerry2.txt", "Cnv_3_3\nJerry2"},
    {740, "Conversation: 4_1_AB_Kahuna1.txt", "Cnv_4_1\nKahuna1"},
    {741, "Conversation: 4_1_AB_WhiteRabbit1.txt", "Cnv_4_1\nWhtRbt1"},
    {742, "Conversation: 4_1_AB_Caterpiller.txt", "Cnv_4_1\nCatPil1"},
    {743, "Conversation: 4_1_AB_Kahuna2.txt", "Cnv_4_1\nKahuna2"},
    {744, "Conversation: 4_2_AB_WhiteRabbit2.txt", "Cnv_4_2\nWhtRbt2"},
    {745, "Conversation: 4_2_AB_Jabberwock.txt", "Cnv_4_2\nJbrwock"},
    {746, "Conversation: 4_3_AB_Cheshire1.txt", "Cnv_4_3\nCheshr1"},
    {747, "Conversation: 4_4_AB_Alice1.txt", "Cnv_4_4\nAlice1"},
    {748, "Conversation: 4_4_AB_Alice2.txt", "Cnv_4_4\nAlice2"},
    {749, "Conversation: 4_4_AB_Alice3.txt", "Cnv_4_4\nKhnAlc3"},
    {751, "Conversation: 5_1_CL_Cthula1.txt", "Cnv_5_1\nCthula1"},
    {752, "Conversation: 5_1_CL_Cthula2.txt", "Cnv_5_1\nCthula2"},
    {753, "Conversation: 5_1_CL_Cthula3.txt", "Cnv_5_1\nCthula3"},
};

constexpr NamedKind kLevelChangeKinds[] = {
    {800, "Trigger Load Map:  Santa's Sweatshop 1-1", "World\n1-1"},
    {801, "Trigger Load Map:  Santa's Sweatshop 1-2", "World\n1-2"},
    {802, "Trigger Load Map:  Santa's Sweatshop 1-3", "World\n1-3"},
    {803, "Trigger Load Map:  Planet X 2-1", "World\n2-1"},
    {804, "Trigger Load Map:  Planet X 2-2", "World\n2-2"},
    {805, "Trigger Load Map:  Planet X 2-3", "World\n2-3"},
    {806, "Trigger Load Map:  Creepy Hollow 3-1", "World\n3-1"},
    {807, "Trigger Load Map:  Creepy Hollow 3-2", "World\n3-2"},
    {808, "Trigger Load Map:  Creepy Hollow 3-3", "World\n3-3"},
    {809, "Trigger Load Map:  Creepy Hollow 3-4", "World\n3-4"},
    {810, "Trigger Load Map:  Creepy Hollow 3-5", "World\n3-5"},
    {811, "Trigger Load Map:  Alice's Blunderland 4-1", "World\n4-1"},
    {812, "Trigger Load Map:  Alice's Blunderland 4-2", "World\n4-2"},
    {813, "Trigger Load Map:  Alice's Blunderland 4-3", "World\n4-3"},
    {814, "Trigger Load Map:  Alice's Blunderland 4-4", "World\n4-4"},
    {815, "Trigger Load Map:  Cthuluhoop's Temple 5-1", "World\n5-1"},
    {816, "Trigger Load Map:  Cthuluhoop's Temple 5-2", "World\n5-2"},
};

}  // namespace

void registerTriggerKinds() {
    clearTriggerDefs();
    // Converted once, before the lights, as the game always did.
    const Fixed dimFalloff = fixedFromFloat(0.5f);
    // 0.3 and 0.1 have no exact binary form, so these two values carry the float's rounding;
    // writing them as Fixed literals could change the last bits. A smaller falloff goes with a
    // brighter row: 0.5 for Dim, 0.3 for Mid, 0.1 for Bright.
    const Fixed midFalloff = fixedFromFloat(0.3f);
    const Fixed brightFalloff = fixedFromFloat(0.1f);

    defineSourceTrigger(1, "Avatar\nSingle", "Trigger Avatar Single-Use", triggerAvatarSingleUse, kSourceRed);
    defineSourceTrigger(2, "NPC\nSingle", "Trigger NPC Single-Use", triggerNpcSingleUse, kSourceRed);
    defineSourceTrigger(3, "Any\nSingle", "Trigger Anything Single-Use", triggerAnythingSingleUse, kSourceRed);
    defineSourceTrigger(21, "Avatar\nPersist", "Trigger Avatar Persistant", triggerAvatarPersistent, kSourceGreen);
    defineSourceTrigger(22, "NPC\nPersist", "Trigger NPC Persistant", triggerNpcPersistent, kSourceGreen);
    defineSourceTrigger(23, "Any\nPersist", "Trigger Anything Persistant", triggerAnythingPersistent, kSourceGreen);

    // n runs from 1, so the ids are 30 to 37 and a handler can get n back as id minus 29.
    // Generator 3 is 32, labelled Avatar over Gen3.
    for (int n = 1; n <= 8; ++n) {
        char name[kTriggerTextSize];
        char label[kTriggerTextSize];
        std::snprintf(name, sizeof name, "Trigger Generator:  constant %d", n);
        std::snprintf(label, sizeof label, "Avatar\nGen%d", n);
        defineSourceTrigger(static_cast<uint16_t>(29 + n), label, name, triggerSpawnGenerator, kSourceGreen);
    }

    // As sources, this kind and the next two are passed over when their group is fired; the firing
    // code calls them only through a firing of their own tile.
    defineSourceTrigger(40, "Static\nSingle", "Trigger Static Object Death", triggerStaticDeath, kSourceRed);
    defineSourceTrigger(41, "Static\nDeath", "Trigger Static Objects Death, Key Count Increment",
                        triggerStaticDeathKey, kSourceRed);
    defineSourceTrigger(42, "Static\nTrigger",
                        "Trigger Static Objects Death, Key Count Increment and fires same group",
                        triggerStaticDeathKeyFire, kSourceRed);

    defineTargetTrigger(75, "CAM\nPULL", "Pull Camera, hold 1.5 seconds", triggerCameraPull, kGrey);
    defineMarkerTrigger(81, "START", "Special: Player Start", kGrey);
    defineMarkerTrigger(82, "BLOCK", "Special: Block Movement", kGrey);
    defineMarkerTrigger(83, "BLOCK", "Special: Block ALL", kGrey);
    // A target, so walking onto the tile does nothing: fireTriggerAt lets an enter event through
    // only to sources. Something has to fire the checkpoint's group.
    defineTargetTrigger(85, "Check\nPoint", "Special: Check Point.  MUST BE ACTIVATED BY TRIGGER", triggerCheckpoint,
                        kGrey);
    defineTargetTrigger(90, "Block\nTarget", "Blocking Terrain Target", triggerBlockingTerrain, kGrey);

    for (const SpawnRow& row : kSpawnRows)
        defineTargetTrigger(row.id, row.label, row.name, spawnHandler(row.id), kSpawnBlue);

    // Spawning and activating are separate kinds: 201 goes with 203, and 204 with 202. Put in one
    // group, both run in the same walk, and the tile with the lower x, then the lower y, runs
    // first.
    defineTargetTrigger(200, "BOSS\nPervis", "Spawn Boss:  Pervis", triggerSpawnPervis, kSpawnBlue);
    defineTargetTrigger(201, "BOSS\nMother", "Spawn Boss:  BigMother", triggerSpawnBigMother, kSpawnBlue);
    defineTargetTrigger(202, "ACT\nFred", "Activate Boss:  Fred209", triggerActivateFred209, kSpawnBlue);
    defineTargetTrigger(203, "ACT\nMother", "Activate Boss:  BigMother", triggerActivateBigMother, kSpawnBlue);
    defineTargetTrigger(204, "BOSS\nFred", "Spawn Boss:  Fred209", triggerSpawnFred209, kSpawnBlue);

    // The handler moves only gPlayer. When one group holds several of these tiles, each one moves
    // the player in turn, so the last in x-major order decides where the player ends up.
    defineTargetTrigger(210, "Tele\n-port", "Teleport Destination Target", triggerTeleportDestination,
                        kTeleportColour);
    defineTargetTrigger(220, "Pit\nTrap", "Pit Trap Target", triggerPitTrap, kTrapCyan);
    // A wall trap re-fires its own tile every 100 ms. Going up from 0 to 25 at one per step takes
    // 25 steps, so 24 waits or 2.4 seconds.
    defineTargetTrigger(230, "WallUp\nTrap", "Wall Trap Up Target", triggerWallTrapUp, kTrapCyan);
    defineTargetTrigger(231, "WallDn\nTrap", "Wall Trap Down Target", triggerWallTrapDown, kTrapCyan);
    // The fast pair moves 3 at a time: after eight steps up the wall stands at 24 and the ninth is
    // capped at 25, which makes eight waits or 0.8 seconds. Downwards the ninth step goes from 1
    // to 0.
    defineTargetTrigger(232, "FastUp\nTrap", "Fast Wall Trap Up Target", triggerFastWallTrapUp, kTrapCyan);
    defineTargetTrigger(233, "FastDn\nTrap", "Fast Wall Trap Down Target", triggerFastWallTrapDown, kTrapCyan);
    // This kind and 240 act on the first live critter whose spawn tile is the trigger's own, so
    // they must be laid on the tile where the item or door spawned, not where it stands now.
    defineTargetTrigger(235, "ItemDn\nTrap", "Destroy Item Target", triggerDestroyItem, kTrapCyan);
    defineTargetTrigger(240, "Lock\nDoor", "Lock Door Target", triggerLockDoor, kTrapCyan);
    // Entering Side-A starts a timed sequence that looks for a tile of kind 255 in the same group.
    // Side-B has an empty handler, so stepping on it does nothing. world/trap_kinds.cpp holds 255
    // as a constant of its own; a new number here alone would leave portals sending the avatar
    // back where it went in.
    defineSourceTrigger(254, "Portal\nSide-A", "Portal Side-A", triggerPortalSideA, kMagenta);
    defineSourceTrigger(255, "Portal\nSide-B", "Portal Side-B", triggerPortalSideB, kMagenta);
    // The two switch kinds turn into each other: at height 25 the up handler writes 257 into its
    // tile, and at height 0 the down handler writes 256. Those numbers are constants in
    // world/trap_kinds.cpp and must match the ids here. Both must stay targets so that the next
    // firing of the group moves the wall back.
    defineTargetTrigger(256, "Wall\nSwitchA", "WallSwitch Target State UP", triggerWallSwitchUp, kTrapCyan);
    defineTargetTrigger(257, "Wall\nSwitchB", "WallSwitch Target State DN", triggerWallSwitchDown, kTrapCyan);

    // The pickups name triggerSpawnCritter directly; spawnHandler would send ids from 300 up to
    // the tentacle handler.
    defineTargetTrigger(300, "Spawn\nHlth", "Spawn Health Pickup", triggerSpawnCritter, kMagenta);
    defineTargetTrigger(301, "Spawn\nMana", "Spawn Mana Pickup", triggerSpawnCritter, kMagenta);
    defineTargetTrigger(302, "SpwnM\nPkup", "Spawn Missile Weapons Pickup", triggerSpawnCritter, kMagenta);
    defineTargetTrigger(303, "SpwnL\nPkup", "Spawn Laser Weapons Pickup", triggerSpawnCritter, kMagenta);
    defineTargetTrigger(304, "SpwnR\nPkup", "Spawn Rapid Weapons Pickup", triggerSpawnCritter, kMagenta);
    defineTargetTrigger(305, "SpwnS\nPkup", "Spawn Spread Weapons Pickup", triggerSpawnCritter, kMagenta);

    defineSourceTrigger(400, "Sound", "Sound-Playing Trigger", triggerPlaySound, kSoundYellow);

    static constexpr const char* kDiffuseValues[5] = {"75/75/75", "120/120/120", "165/165/165", "210/210/210",
                                                       "255/255/255"};
    for (int indoor = 0; indoor < 2; ++indoor) {
        for (int level = 1; level <= 5; ++level) {
            char name[kTriggerTextSize];
            char label[kTriggerTextSize];
            std::snprintf(name, sizeof name, "%s Diffuse Lvl %d - %s", indoor ? "Indoor" : "Outdoor", level,
                          kDiffuseValues[level - 1]);
            std::snprintf(label, sizeof label, "%s\nLvl %d", indoor ? "In" : "Out", level);
            // Outdoor levels take the even ids 500 to 508 and indoor levels 510 to 518, so indoor
            // level 3 is 500 + 10 + 4 = 514. The odd ids between them are left free.
            defineTargetTrigger(static_cast<uint16_t>(500 + 10 * indoor + 2 * (level - 1)), label, name,
                                triggerDiffuseLevel, kDiffuseGrey);
        }
    }

    defineLightRow(600, "Dim", "Light\nDim", dimFalloff);
    defineLightRow(615, "Mid", "Light\nMid", midFalloff);
    defineLightRow(630, "Bright", "Light\nBright", brightFalloff);

    // Conversations are targets and wait for their group, while the level changes below are
    // sources and answer to a critter that enters the tile.
    for (const NamedKind& k : kConversationKinds)
        defineTargetTrigger(k.id, k.label, k.name, triggerConversation, kTrapCyan);
    for (const NamedKind& k : kLevelChangeKinds) defineSourceTrigger(k.id, k.label, k.name, triggerLevelChange, kGrey);

    defineTargetTrigger(900, "TSoldr\nUnique", "Spawn, Toy Soldier - Static", triggerSpawnStaticToySoldier, kGrey);
    // The 203 is a tile group, a separate number from kind 203, which activates a boss. Tile
    // groups fit in a byte, kind ids do not.
    defineTargetTrigger(901, "Grp203\nUnique", "Fires group 203", triggerFireGroup203, kGrey);
    defineTargetTrigger(902, "Cyber\nUnique", "Spawn, CyberReindeer Transition, fires group 203 on death",
                        triggerSpawnCyberReindeer, kGrey);
    defineTargetTrigger(903, "Grp29\nUnique", "Fires group 29", triggerFireGroup29, kGrey);
    defineSourceTrigger(904, "KeyChk\nUnique", "Trigger, Gatekeeper key check, opens gate on completion",
                        triggerGatekeeperKeyCheck, kGrey);
    defineTargetTrigger(905, "KeySpn\nUnique", "Spawn, Gatekeeper keys", triggerSpawnGatekeeperKey, kGrey);
    defineTargetTrigger(906, "Coach1\nUnique", "Spawn, Stage Coach 1", triggerSpawnStageCoach1, kGrey);
    defineTargetTrigger(907, "Coach2\nUnique", "Spawn, Stage Coach 2", triggerSpawnStageCoach2, kGrey);
    defineTargetTrigger(908, "SpLock\nUnique", "Lock, Keeps door locked until unlocked by keycheck",
                        triggerKeyCheckLock, kGrey);
    defineSourceTrigger(909, "KeyChk\nUnique",
                        "Trigger, Checks if 4 things (stage coaches) are dead, fires group 200 on complete",
                        triggerCoachKeyCheck, kGrey);
    defineTargetTrigger(910, "NC-WR\nUnique", "Spawn, Non Combat White Rabbit", triggerSpawnNonCombatRabbit, kGrey);
    defineTargetTrigger(911, "Ctrplr\nUnique", "Spawn, Caterpillar", triggerSpawnCaterpillarBoss, kGrey);
    defineSourceTrigger(912, "KeyChk\nUnique", "Trigger, Checks if 1 thing (cheshire), fires group 200 on complete",
                        triggerOneThingKeyCheck, kGrey);
    defineSourceTrigger(913, "KeyChk\nUnique", "Trigger, Checks if 1 thing (crypt), fires group 200 on complete",
                        triggerOneThingKeyCheck, kGrey);
    defineTargetTrigger(914, "FFLock\nUnique", "Trigger, Maintains lock on forcefields until Generator goes down",
                        triggerForceFieldLock, kGrey);
    // 915, 916 and 917 go with handlers for 1, 4 and 2 things, in that order, so the ids do not
    // rise with the count.
    defineSourceTrigger(915, "FF1Chk\nUnique",
                        "Trigger, Checks if 1 thing (generator), fires same group on complete",
                        triggerGeneratorKeyCheck1, kGrey);
    defineSourceTrigger(916, "FF4Chk\nUnique",
                        "Trigger, Checks if 4 things (generator), fires same group on complete",
                        triggerGeneratorKeyCheck4, kGrey);
    defineSourceTrigger(917, "FF2Chk\nUnique",
                        "Trigger, Checks if 2 things (generator), fires same group on complete",
                        triggerGeneratorKeyCheck2, kGrey);
    defineSourceTrigger(918, "KeyChk\nUnique",
                        "Trigger, Checks if 2 things (toysoldiers), fires same group on complete",
                        triggerToySoldierKeyCheck, kGrey);
    defineSourceTrigger(919, "GATEClr\nUnique", "Trigger, Clears player's GATEKEEPER count",
                        triggerClearGatekeeperCount, kGrey);
    defineTargetTrigger(920, "Jerry\nUnique", "Target, Spawn NC Jerry, who walks up and talks to player",
                        triggerSpawnJerry, kGrey);
    defineSourceTrigger(921, "Static\nDeath", "Trigger Static Objects Death, Key Count Increment, Fire sound after 1",
                        triggerStaticDeathSound, kGrey);
    defineSourceTrigger(922, "Static\nDeath", "Trigger Static Objects Death, Key Count Increment, Fire sound after 4",
                        triggerStaticDeathSoundAtFour, kGrey);
    // Carries the same label and name as 921; only the id and the handler tell the two apart.
    defineSourceTrigger(923, "Static\nDeath", "Trigger Static Objects Death, Key Count Increment, Fire sound after 1",
                        triggerStaticDeathSoundFire, kGrey);
    defineTargetTrigger(924, "BBKey\nUnique", "Target, Spawn Billy Bob's Key, triggers group 51 when used",
                        triggerSpawnBillyBobKey, kGrey);

    defineMarkerTrigger(988, "HINGE\nDOOR", "Hinge Door Lock (2 way)", kGrey);
    defineMarkerTrigger(990, "DOOR\n1WAY", "Door one-way", kGrey);
    defineMarkerTrigger(989, "DOOR\n2WAY", "Door stay-open", kGrey);
    // Defined through a named constant instead of a number; its value must differ from the ids
    // above, as a lookup by id can return only one kind.
    defineMarkerTrigger(kKindGiveKey, "GIVE\nKEY", "Special: Give Key to Monster", kGrey);
}
