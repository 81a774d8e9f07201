// Boss entrances and the scripts their deaths run: conversations, the mushroom pickup, a group
// firing or the load of the next world's first level. Delays go through the timed queue.
#include "world/boss_scripts.h"

#include <cstring>
#include <iterator>
#include <strings.h>

#include "critters/critter.h"
#include "critters/critter_draw.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/death_handlers.h"
#include "engine/globals.h"
#include "world/spawn_kinds.h"
#include "engine/timed_events.h"
#include "world/trap_kinds.h"
#include "world/trigger_fire.h"
#include "world/trigger_kind_services.h"
#include "world/trigger_kinds.h"
#include "world/world_services.h"

namespace {

constexpr int32_t kPervisTalkDelayMs = 1000;
constexpr int32_t kDeathTalkDelayMs = 10;
constexpr int32_t kLevelChangeDelayMs = 5;
constexpr int32_t kMushroomExitDelayMs = 1200;
constexpr uint8_t kFredDeathGroup = 46;
constexpr Fixed kMushroomUpwardSpeed = 200_fx;

// What the timed steps say or load, by index (the queue carries two numbers, not strings).
enum BossScriptText : uint32_t {
    kTalkPervis2,
    kTalkPervis4,
    kTalkKahuna2PlanetX,
    kLoadCreepyHollow1,
    kLoadPlanetX1,
    kLoadTemple1,
    kLoadWonderland2,
};
// Same order as the enum: kLoadPlanetX1 is 4 and picks data/maps/2_1_PX.rux. A new text goes in at
// the same place in both lists.
constexpr const char* kBossScriptTexts[] = {
    "1_5_CH_Pervis2.txt",   "1_5_CH_Pervis4.txt",   "2_3_PX_Kahuna2.txt",   "data/maps/3_1_CH.rux",
    "data/maps/2_1_PX.rux", "data/maps/5_1_CT.rux", "data/maps/4_2_AB.rux",
};

void startTalkLater(void*, uint32_t text, uint32_t) {
    if (text < std::size(kBossScriptTexts)) triggerKindServices().startConversation(kBossScriptTexts[text]);
}

// A boss' world is done: the next one starts from its own start tile.
void loadLevelLater(void*, uint32_t text, uint32_t) {
    if (text >= std::size(kBossScriptTexts)) return;
    gCheckpointActive = 0;
    triggerKindServices().loadLevel(kBossScriptTexts[text]);
}

// Ignores case; a critter without a definition or a name matches nothing.
bool madeFrom(const Critter* cr, const char* file) {
    return cr->def && cr->def->name && strcasecmp(cr->def->name, file) == 0;
}

// A boss that walks in on its own: no random facing and no trigger-spawn count.
Critter* placeBossAtTileCentre(const char* file, uint8_t group, int32_t tileX, int32_t tileY) {
    Critter* boss = spawnCritter(file);
    if (!boss) return nullptr;
    boss->group = group;
    // Tile 12 gives 11.5, the middle of the span from 11 to 12.
    placeCritterXY(boss, fixedFromInt(tileX) - 0.5_fx, fixedFromInt(tileY) - 0.5_fx);
    return boss;
}

void setMoveAiOfAllMadeFrom(const char* file, int32_t moveAi) {
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
        if (madeFrom(cr, file)) cr->moveAi = moveAi;
}

}  // namespace

void caterpillarDeath(Critter* critter, int32_t) {
    // A segment still linked to a neighbour is not the last of its caterpillar, so nothing drops
    // yet.
    if (!critter || critter->segmentLeader || critter->segmentFollower) return;
    // The dying critter may still be in the list, so it is skipped. Any other live critter of the
    // same definition, even from a second caterpillar, holds the mushroom back.
    for (const Critter* cr = gLiveCritterList; cr; cr = cr->next)
        if (cr != critter && cr->def == critter->def) return;
    Critter* mushroom = spawnCritter(kMushroomPickupFile);
    if (!mushroom) return;
    placeCritter(mushroom, critter->myPos);
    mushroom->velocity.z = kMushroomUpwardSpeed;
    // The way out hangs on the mushroom: its own death starts the talk and queues the next map.
    mushroom->deathHandler = mushroomExit;
}

void mushroomExit(Critter*, int32_t) {
    triggerKindServices().startConversation("4_1_AB_Kahuna2.txt");
    gScreenFlip = 0.5_fx;
    gScreenFlipTarget = -20_fx;
    // Queued 1200 ms ahead, which leaves time between the start of the screen flip and the new
    // map.
    scheduleCallback(loadLevelLater, nullptr, kLoadWonderland2, 0, kMushroomExitDelayMs);
}

void pervisDeath(Critter*, int32_t) {
    // Goes through the queue, so the conversation does not start from inside the death handler.
    scheduleCallback(startTalkLater, nullptr, kTalkPervis4, 0, kDeathTalkDelayMs);
}

void motherDeath(Critter*, int32_t) {
    scheduleCallback(startTalkLater, nullptr, kTalkKahuna2PlanetX, 0, kDeathTalkDelayMs);
    // Both delays count from now: the talk is due at 10 ms and the load at 15 ms, so the talk
    // comes first.
    scheduleCallback(loadLevelLater, nullptr, kLoadCreepyHollow1, 0, kDeathTalkDelayMs + kLevelChangeDelayMs);
}

// The death itself just fires group 46; what follows depends on the triggers in that group.
void fredDeath(Critter*, int32_t) { fireScriptGroup(0, kFredDeathGroup, nullptr, kTriggerGroupFired); }

// Talks at once, unlike motherDeath, and queues the load 5 ms later.
void santaDeath(Critter*, int32_t) {
    triggerKindServices().startConversation("3_3_SS_Jerry2.txt");
    scheduleCallback(loadLevelLater, nullptr, kLoadPlanetX1, 0, kLevelChangeDelayMs);
}

void redQueenDeath(Critter*, int32_t) {
    triggerKindServices().startConversation("4_4_AB_Alice3.txt");
    scheduleCallback(loadLevelLater, nullptr, kLoadTemple1, 0, kLevelChangeDelayMs);
}

// Queues no level load, unlike the other handlers that talk at once.
void shubnogginsplitterDeath(Critter*, int32_t) {
    triggerKindServices().startConversation("5_1_CT_Nogginsplitter2.txt");
}

void pervisEntranceTalk(void* nonCombat, uint32_t tileX, uint32_t tileY) {
    triggerKindServices().startConversation(kBossScriptTexts[kTalkPervis2]);
    // The critter is handed on unchecked: if it is gone the talk still takes place, and the next
    // step tests for null.
    scheduleCallback(pervisEntranceFight, nonCombat, tileX, tileY, kLevelChangeDelayMs);
}

// The queue clears the object when the non-combat Pervis went away meanwhile: then no fight.
void pervisEntranceFight(void* nonCombat, uint32_t tileX, uint32_t tileY) {
    auto* talker = static_cast<Critter*>(nonCombat);
    if (!talker) return;
    // Copied before killCritter, as the talker must not be read after it.
    const uint8_t group = talker->group;
    killCritter(talker, nullptr);
    Critter* pervis = spawnCritter(kPervisFile);
    if (!pervis) return;
    pervis->group = group;
    // The tile numbers travelled through the queue as unsigned; casting back restores negative
    // ones. This spot is the whole tile number, without the half-tile shift of
    // placeBossAtTileCentre.
    placeCritterXY(pervis, fixedFromInt(static_cast<int32_t>(tileX)), fixedFromInt(static_cast<int32_t>(tileY)));
    pervis->deathHandler = pervisDeath;
}

// First of three steps: the non-combat figure appears now, the talk follows after 1000 ms, and 5
// ms later pervisEntranceFight swaps in the fighting one with the same group.
ZQ_KIND_HANDLER(triggerSpawnPervis) {
    if (event != kTriggerGroupFired) return;
    Critter* talker = spawnCritterAtTile(group, tileX, tileY, kPervisNonCombatFile);
    scheduleCallback(pervisEntranceTalk, talker, static_cast<uint32_t>(tileX), static_cast<uint32_t>(tileY),
                     kPervisTalkDelayMs);
}

ZQ_KIND_HANDLER(triggerSpawnBigMother) {
    if (event != kTriggerGroupFired) return;
    Critter* mother = placeBossAtTileCentre(kBigMotherFile, group, tileX, tileY);
    if (!mother) return;
    mother->deathHandler = motherDeath;
    mother->moveAi = kAiStationary;
}

// Changes critters that are already alive and spawns none. It looks for kFred209PlacedFile, not
// the kFred209File that triggerSpawnFred209 uses.
ZQ_KIND_HANDLER(triggerActivateFred209) {
    if (event == kTriggerGroupFired) setMoveAiOfAllMadeFrom(kFred209PlacedFile, kAiIntercept);
}

ZQ_KIND_HANDLER(triggerActivateBigMother) {
    if (event == kTriggerGroupFired) setMoveAiOfAllMadeFrom(kBigMotherFile, kAiStationary);
}

ZQ_KIND_HANDLER(triggerSpawnFred209) {
    if (event != kTriggerGroupFired) return;
    Critter* fred = placeBossAtTileCentre(kFred209File, group, tileX, tileY);
    if (!fred) return;
    fred->moveAi = kAiIntercept;
    fred->deathHandler = fredDeath;
    // The point 5 units along +y from his own position serves only as a direction to face.
    faceCritterToward(fred, vec3Add(fred->myPos, vec3Set(fixedZero, 5_fx, fixedZero)));
    triggerKindServices().startConversation("2_1_PX_BillyBob1.txt");
}
