/*
 * Turns a fired trigger tile into critters standing on it. A plain kind is looked up in one table
 * that gives its definition file and whether companions follow; scripted kinds choose their file
 * or change the new critter afterwards. Critters due now are mostly made by spawnCritterAtTile,
 * while later ones go through the timed queue as a file pointer and a tile packed into two
 * integers. Some spawns stay under control after the handler returns, through a death handler, the
 * per-group room counters or a callback that schedules itself again.
 */
#include "world/spawn_kinds.h"

#include "critters/critter.h"
#include "critters/critter_draw.h"
#include "critters/projectiles.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/random.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/trigger_registry.h"

RoomCounter gRoomCounters[256] = {};

namespace {

constexpr uint16_t kKindRoomCountGhost = 110;
constexpr AiId kAiNoggin = 92;  // the final boss's range attack; its tentacles serve it

// How a kind's companions follow it: extra spawns of the same family a few seconds later.
enum class Companions : uint8_t { None, Some, Coin };

// One row of the table. baseMs and spreadMs matter only when companions is not None, and spreadMs
// must stay above zero because it divides a random draw. With the defaults a first companion comes
// 3000 to 4999 ms after the spawn.
struct SpawnKind {
    uint16_t id;
    const char* file;
    Companions companions = Companions::None;
    int32_t baseMs = 3000;
    int32_t spreadMs = 2000;
    const char* companionFile = nullptr;  // null: the kind's own file
};

// Searched by id, so gaps are allowed. Kinds that draw their file at random, such as 110 and 125,
// have no row and spawnKindFile gives null for them. The rows 190-196 also serve
// triggerSpawnTentacle. The file strings are literals that live for the whole run, which lets a
// timed event hold the bare pointer.
constexpr SpawnKind kSpawnKinds[] = {
    {95, "data/dynamic/dark_elf01.txt"},
    {96, "data/dynamic/dark_elf02.txt"},
    {97, "data/dynamic/dark_elf01_tube.txt"},
    {98, "data/dynamic/dark_elf02_tube.txt"},
    {99, "data/dynamic/cyber_reindeer.txt"},
    {100, "data/dynamic/jack.txt"},
    {101, "data/dynamic/reindeer.txt"},
    {102, "data/dynamic/RockinHorse.txt"},
    {103, "data/dynamic/scrinch.txt"},
    {104, "data/dynamic/snowman.txt"},
    {105, "data/dynamic/toysoldier.txt"},
    {106, "data/dynamic/XMas/dark_elf02_no_balloon.txt"},
    {107, "data/dynamic/XMas/dark_elf03.txt"},
    {108, "data/dynamic/XMas/dark_elf03_balloon.txt"},
    {109, "data/dynamic/XMas/load_lifter.txt"},
    {111, "data/dynamic/pumpkin1.txt"},
    {113, "data/dynamic/skeleton.txt", Companions::Some},
    {114, "data/dynamic/zombie.txt", Companions::Some},
    {115, "data/dynamic/flesh_golem.txt"},
    {116, "data/dynamic/grim1.txt"},
    {117, "data/dynamic/ghost1.txt", Companions::Some},
    {118, "data/dynamic/ghost2.txt", Companions::Some},
    {119, "data/dynamic/CreepyHollow/crypt.txt"},
    {120, "data/dynamic/CreepyHollow/cryptnonboss.txt"},
    {121, "data/dynamic/Wonderland/card_clubs_wee.txt"},
    {122, "data/dynamic/Wonderland/card_diamonds_wee.txt"},
    {123, "data/dynamic/Wonderland/card_spades.txt"},
    {124, "data/dynamic/Wonderland/card_hearts.txt"},
    {127, "data/dynamic/Wonderland/wee_jabberwocky.txt"},
    {128, "data/Dynamic/Wonderland/wee_caterpillar.txt"},
    {129, "data/dynamic/cheshire_face.txt"},
    {130, "data/dynamic/hatter.txt"},
    {131, "data/dynamic/jabberwocky.txt"},
    {132, "data/dynamic/marchhare.txt"},
    {133, "data/dynamic/mock_turtle.txt"},
    {134, "data/dynamic/tweedleDee.txt"},
    {135, "data/dynamic/tweedleDum.txt"},
    {136, "data/dynamic/white_rabbit.txt"},
    {137, "data/Dynamic/Wonderland/caterpillar_not_so_wee.txt"},
    {138, "data/Dynamic/Wonderland/jabberwocky_not_so_wee.txt"},
    {139, "data/dynamic/Wonderland/card_spades_wee.txt"},
    {140, "data/dynamic/Wonderland/card_hearts_wee.txt"},
    {141, "data/dynamic/venus_man_trap.txt"},
    {142, "data/dynamic/blue_alien.txt", Companions::Some, 1500},
    {143, "data/dynamic/grey_alien.txt", Companions::Coin},
    {144, "data/dynamic/brainiac.txt", Companions::Some, 3000, 2000, "data/dynamic/blue_alien.txt"},
    {145, "data/dynamic/brainiac2.txt"},
    {146, "data/dynamic/small_saucer1.txt"},
    {147, "data/dynamic/small_saucer2.txt"},
    {148, "data/dynamic/robbie.txt"},
    {149, "data/dynamic/c_robbie.txt"},
    {150, "data/dynamic/large_saucer.txt"},
    {151, "data/dynamic/PlanetX/Fred209_non_boss.txt"},
    {152, "data/dynamic/Wonderland/card_clubs.txt"},
    {153, "data/dynamic/Wonderland/card_diamonds.txt"},
    {156, "data/dynamic/FinalLevel/shambling_mound.txt"},
    {190, "data/dynamic/FinalLevel/tentacle_1_machinegun.txt"},
    {191, "data/dynamic/FinalLevel/tentacle_2_missilelauncher.txt"},
    {192, "data/dynamic/FinalLevel/tentacle_3_charge.txt"},
    {193, "data/dynamic/FinalLevel/tentacle_4_dblshot.txt"},
    {194, "data/dynamic/FinalLevel/tentacle_5_triplehoming.txt"},
    {195, "data/dynamic/FinalLevel/tentacle_6_360_spinshot.txt"},
    {196, "data/dynamic/FinalLevel/tentacle_7_artillery.txt"},
    {300, "data/dynamic/floatingHealth.txt"},
    {301, "data/dynamic/floatingMana.txt"},
    {302, "data/static/278 - homing_pickup.txt"},
    {303, "data/static/281 - laser_pickup.txt"},
    {304, "data/static/279 - rapid_pickup.txt"},
    {305, "data/static/280 - spread_pickup.txt"},
};

// Indexed by gameRand() % 4 in triggerSpawnRandomCard, so this list and the next must keep four
// entries or the draw must change with them.
constexpr const char* kSmallCards[4] = {
    "data/dynamic/Wonderland/card_clubs_wee.txt", "data/dynamic/Wonderland/card_diamonds_wee.txt",
    "data/dynamic/Wonderland/card_hearts_wee.txt", "data/dynamic/Wonderland/card_spades_wee.txt"};
constexpr const char* kLargeCards[4] = {
    "data/dynamic/Wonderland/card_clubs.txt", "data/dynamic/Wonderland/card_diamonds.txt",
    "data/dynamic/Wonderland/card_hearts.txt", "data/dynamic/Wonderland/card_spades.txt"};
constexpr const char* kBottomDwellers[3] = {"data/dynamic/FinalLevel/bottom_dweller.txt",
                                            "data/dynamic/FinalLevel/bottom_dweller2.txt",
                                            "data/dynamic/FinalLevel/bottom_dweller3.txt"};
constexpr const char* kWhiteRabbitFile = "data/dynamic/white_rabbit.txt";
constexpr const char* kCheshireFile = "data/dynamic/cheshire_face.txt";
constexpr const char* kTweedleDee = "data/dynamic/tweedleDee.txt";
constexpr const char* kTweedleDum = "data/dynamic/tweedleDum.txt";
constexpr const char* kDustFile = "data/dynamic/blood_dust.txt";
constexpr int32_t kTweedleDelayMs = 1500;
constexpr int32_t kRabbitGrowMs = 100;

// Linear search; the first row with the id wins, so a duplicate id further down would have no
// effect.
const SpawnKind* findSpawnKind(uint16_t id) {
    for (const SpawnKind& k : kSpawnKinds)
        if (k.id == id) return &k;
    return nullptr;
}

// Timed: the file (the object, a string of the tables above) spawns with group 0 at the tile held
// as two raw Fixed values. Group 0 keeps companions out of the generator's count and their deaths
// away from the spawning group.
void spawnCompanion(void* file, uint32_t xBits, uint32_t yBits) {
    // Undoes the packing of scheduleAtTile: tile 12 travels as the raw value 786432 (12 x 65536)
    // and comes back as 12. The cast to signed keeps negative coordinates intact.
    if (!file) return;
    spawnCritterAtTile(0, fixedToInt(Fixed::fromRaw(static_cast<int32_t>(xBits))),
                       fixedToInt(Fixed::fromRaw(static_cast<int32_t>(yBits))), static_cast<const char*>(file));
}

// Timed: a Bottom Dweller companion draws its own form of the three.
void spawnBottomDwellerCompanion(void*, uint32_t xBits, uint32_t yBits) {
    // The form is drawn when the event runs, not when it is scheduled, so the object argument is
    // unused and two companions of one spawn can differ.
    spawnCompanion(const_cast<char*>(kBottomDwellers[gameRand() % 3]), xBits, yBits);
}

// The queue carries an untyped object and two 32-bit values, hence the casts. The const_cast is
// only for the parameter type: the callbacks here read the string or ignore it. A null file is
// allowed when the callback chooses its own, as the Bottom Dweller's does.
void scheduleAtTile(TimedCallback callback, const char* file, int32_t tileX, int32_t tileY, int32_t delayMs) {
    scheduleCallback(callback, const_cast<char*>(file), static_cast<uint32_t>(fixedFromInt(tileX).raw),
                     static_cast<uint32_t>(fixedFromInt(tileY).raw), delayMs);
}

void scheduleCompanion(const char* file, int32_t tileX, int32_t tileY, int32_t delayMs) {
    scheduleAtTile(spawnCompanion, file, tileX, tileY, delayMs);
}

// None, one, or two when the second draw comes up 2; companion i follows after
// (base + rand() % spread) x i ms.
void scheduleCompanions(TimedCallback callback, const char* file, int32_t tileX, int32_t tileY, int32_t baseMs,
                        int32_t spreadMs) {
    // A first draw of 0 means no companion, about one time in three.
    if (gameRand() % 3 == 0) return;
    for (int32_t i = 1;; ++i) {
        // The delay is drawn anew for each companion and then multiplied by i. With base 1500 and
        // spread 2000 the first comes after 1500 to 3499 ms and the second after 3000 to 6998 ms.
        scheduleAtTile(callback, file, tileX, tileY, (baseMs + gameRand() % spreadMs) * i);
        // The draw is 0, 1 or 2. At i = 1 only a 2 goes on to a second companion; at i = 2 no draw
        // can exceed i, so the loop ends there.
        if (i >= gameRand() % 3) break;
    }
}

// Death handler of the room count ghosts. It finds the counter through the critter's group, the
// same index triggerRoomCountGhost filled, so the group must not change while the ghost lives.
void ghostDeath(Critter* critter, int32_t) {
    if (!critter) return;
    RoomCounter& room = gRoomCounters[critter->group];
    // The test is for equality, so the group fires once: with target 8 the count matches at 4, and
    // a fifth death passes by until the counter is set again.
    room.count += 1;
    // The room fires at the fourth death, not at `target`.
    if (room.count == room.target - 4) {
        // Comes before the firing so that the ghost tiles are dealt with first; a kind 110 handler
        // that runs on a group firing spawns another ghost and puts the count back to 0.
        clearTriggerIds(kKindRoomCountGhost, room.fireGroup);
        fireTriggerGroupAndConsume(0, room.fireGroup, critter, kTriggerRoomCount);
    }
}

// Gives the player a key when the cat dies; without a player the key is simply not given.
void cheshireKeyDeath(Critter*, int32_t) {
    if (gPlayer) gPlayer->keysHeld += 1;
}

void dustBlast(Critter* critter) { explodeAtCritter(critter, 3.0_fx, fixedZero, fixedZero, kDustFile); }

// Timed, every 100 ms: the rabbit grows out of its dust cloud, and only once grown does it move
// and fight.
void growWhiteRabbit(void* object, uint32_t, uint32_t) {
    auto* rabbit = static_cast<Critter*>(object);
    if (!rabbit) return;
    // A reference, not a copy, and the lower layer alone decides when growth ends. Both layers
    // take the same steps, so they keep their difference in size.
    const Vec3& scale = rabbit->lowerLayer.scale;
    // Growth stops as soon as either axis reaches 2.5. A layer starting at 1.0 would need about 30
    // steps of 0.05, roughly three seconds.
    if (scale.x < 2.5_fx && scale.y < 2.5_fx) {
        for (SpriteLayer* layer : {&rabbit->lowerLayer, &rabbit->upperLayer}) {
            layer->scale.x += 0.05_fx;
            layer->scale.y += 0.05_fx;
        }
        dustBlast(rabbit);
        // Each run queues just one successor, so the chain ends by itself with the first run that
        // finds the rabbit grown.
        scheduleCallback(growWhiteRabbit, rabbit, 0, 0, kRabbitGrowMs);
        return;
    }
    const CritterDef* def = rabbit->def;
    // Lifted before the def check, so a rabbit without a definition can be hurt but keeps the zero
    // speed and the missing attacks it was spawned with.
    rabbit->bInvulnerable = 0;
    if (!def) return;
    // These three undo what triggerSpawnWhiteRabbit switched off. They are read from the
    // definition because the critter's own values were overwritten; any further field switched off
    // there needs its restore here.
    rabbit->moveSpeed = def->movespeed;
    rabbit->closeAttackAi = def->ai_close_attack;
    rabbit->rangeAttackAi = def->ai_range_attack;
}

// Recognises the boss by the range attack in its definition, not by the critter's current one,
// which can be changed at run time. The first match in the live list is taken, and null means no
// such boss is alive.
Critter* findNogginBoss() {
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c->def && c->def->ai_range_attack == kAiNoggin) return c;
    return nullptr;
}

}  // namespace

Critter* spawnCritterAtTile(uint8_t group, int32_t tileX, int32_t tileY, const char* file) {
    Critter* critter = spawnCritter(file);
    if (!critter) return nullptr;
    // A draw of 90, for instance, gives a facing of about 1.571 radians. Both layers get the same
    // heading so that the two halves of the figure start out aligned.
    critter->facing = fixedFromInt(gameRand() % 360) * kRadiansPerDegree;
    critter->lowerLayer.heading = critter->facing;
    critter->upperLayer.heading = critter->facing;
    critter->group = group;
    critter->bSpawned = 1;
    placeCritterXY(critter, fixedFromInt(tileX), fixedFromInt(tileY));
    return critter;
}

const char* spawnKindFile(uint16_t id) {
    const SpawnKind* kind = findSpawnKind(id);
    return kind ? kind->file : nullptr;
}

// The companions are scheduled whether or not the first spawn succeeded, since its result is not
// looked at. An id without a row does nothing.
void triggerSpawnCritter(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter*, int32_t event) {
    if (event != kTriggerGroupFired) return;
    const SpawnKind* kind = findSpawnKind(id);
    if (!kind) return;
    spawnCritterAtTile(group, tileX, tileY, kind->file);
    // Kind 144 is the one row with a file of its own here: a brainiac is followed by blue aliens.
    const char* companion = kind->companionFile ? kind->companionFile : kind->file;
    switch (kind->companions) {
    case Companions::None: break;
    case Companions::Some: scheduleCompanions(spawnCompanion, companion, tileX, tileY, kind->baseMs, kind->spreadMs); break;
    case Companions::Coin:
        // One companion or none at even odds, with a single unmultiplied delay.
        if (gameRand() % 2 == 1)
            scheduleCompanion(companion, tileX, tileY, kind->baseMs + gameRand() % kind->spreadMs);
        break;
    }
}

void triggerRoomCountGhost(uint16_t, uint8_t group, int32_t tileX, int32_t tileY, Critter*, int32_t event) {
    if (event != kTriggerGroupFired) return;
    // Every ghost tile of the group that fires sets the same fresh counter, before its ghost can
    // die. A later firing of a ghost tile in this group starts the count over, even when no ghost
    // could be made.
    gRoomCounters[group] = {0, 8, group};
    const char* file = gameRand() % 2 == 0 ? "data/dynamic/ghost1.txt" : "data/dynamic/ghost2.txt";
    // Uses spawnCritter directly, so unlike the other kinds this ghost gets no random facing here
    // and bSpawned is not set.
    Critter* ghost = spawnCritter(file);
    if (!ghost) return;
    ghost->group = group;
    placeCritterXY(ghost, fixedFromInt(tileX), fixedFromInt(tileY));
    ghost->deathHandler = ghostDeath;
}

void triggerSpawnWhiteRabbit(uint16_t, uint8_t group, int32_t tileX, int32_t tileY, Critter*, int32_t event) {
    if (event != kTriggerGroupFired) return;
    Critter* rabbit = spawnCritterAtTile(group, tileX, tileY, kWhiteRabbitFile);
    if (!rabbit) return;
    // Held still, unhurt and harmless until growWhiteRabbit finds it full-sized and restores it.
    // The fields must be set before the first callback is scheduled, as that chain is what ends
    // this state.
    rabbit->moveSpeed = fixedZero;
    rabbit->bInvulnerable = 1;
    rabbit->closeAttackAi = kAiNoAttack;
    rabbit->rangeAttackAi = kAiNoAttack;
    dustBlast(rabbit);
    scheduleCallback(growWhiteRabbit, rabbit, 0, 0, kRabbitGrowMs);
}

void triggerSpawnCheshireCat(uint16_t, uint8_t group, int32_t tileX, int32_t tileY, Critter*, int32_t event) {
    if (event != kTriggerGroupFired) return;
    // The cat is an ordinary spawn of its group apart from this handler, which pays out the key.
    if (Critter* cat = spawnCritterAtTile(group, tileX, tileY, kCheshireFile)) cat->deathHandler = cheshireKeyDeath;
}

// The tile's kind decides who comes first: 134 brings Dee at once and Dum 1500 ms later, any other
// id the reverse. The second twin comes through spawnCompanion and so belongs to group 0.
void triggerSpawnTweedle(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter*, int32_t event) {
    if (event != kTriggerGroupFired) return;
    const bool dee = id == 134;
    spawnCritterAtTile(group, tileX, tileY, dee ? kTweedleDee : kTweedleDum);
    scheduleCompanion(dee ? kTweedleDum : kTweedleDee, tileX, tileY, kTweedleDelayMs);
}

void triggerSpawnRandomCard(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter*, int32_t event) {
    if (event != kTriggerGroupFired) return;
    // Only 125 draws from the small cards; any other id registered with this handler gets the
    // large ones.
    const char* const* cards = id == 125 ? kSmallCards : kLargeCards;
    spawnCritterAtTile(group, tileX, tileY, cards[gameRand() % 4]);
}

void triggerSpawnBottomDweller(uint16_t, uint8_t group, int32_t tileX, int32_t tileY, Critter*, int32_t event) {
    if (event != kTriggerGroupFired) return;
    spawnCritterAtTile(group, tileX, tileY, kBottomDwellers[gameRand() % 3]);
    // The null file is fine because the callback draws its own. The first companion comes after
    // 3500 to 6499 ms, a second after 7000 to 12998 ms.
    scheduleCompanions(spawnBottomDwellerCompanion, nullptr, tileX, tileY, 3500, 3000);
}

void triggerSpawnTentacle(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter*, int32_t event) {
    if (event != kTriggerGroupFired) return;
    const char* file = spawnKindFile(id);
    if (!file) return;
    Critter* tentacle = spawnCritterAtTile(group, tileX, tileY, file);
    if (!tentacle) return;
    // Stays null when no boss is alive at this moment; the link is not looked for again here.
    tentacle->owner = findNogginBoss();
    Vec3 ahead = tentacle->myPos;
    // A point 5 units along +y from the tentacle replaces the random facing from
    // spawnCritterAtTile, so tentacles start out facing the same way.
    ahead.y += 5.0_fx;
    faceCritterToward(tentacle, ahead);
}
