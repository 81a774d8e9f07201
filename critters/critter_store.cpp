#include "critters/critter_store.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include "critters/animation.h"
#include "critters/movement.h"
#include "critters/damage.h"
#include "critters/projectiles.h"
#include "critters/spell_table.h"
#include "world/spawn_generator.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/ran_log.h"
#include "platform/exit_hook.h"
#include "platform/large_blocks.h"
#include "engine/sound.h"
#include "engine/sound_listener.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "world/world.h"

Critter* gLiveCritterList = nullptr;
Critter* gDeadCritterList = nullptr;
Critter* gFreeCritterPool = nullptr;
int32_t gLiveCritterCount = 0;
int32_t gPooledCritterCount = 0;
CritterMap gLiveCritterMap{};  // zero-initialised before any code runs: every bucket empty
Critter* gPlayer = nullptr;
Critter* gCastRingEffect = nullptr;
uint8_t gFramePassesAborted = 0;

namespace {

constexpr Fixed kMapEdge = Fixed::fromRaw(256 << 16);
constexpr Fixed kPi = 3.14159265_fx;
constexpr Fixed kHalfPi = 1.57079633_fx;
constexpr int kLongestChain = 1 << 20;  // more links than records can exist: a cycle

uint32_t gRecordsMade = 0;  // records are never freed, so a number is never given twice

// New records are cut one after another from large blocks rather than each taken from the heap:
// a crowd of thousands then spans a few large pages instead of thousands of small ones, and the
// walks over it miss the address cache less. The first block (some 2,500 records, more than a level
// has alive at once) is left to small pages, so that only the records touched are resident.
constexpr size_t kRecordsPerBlock = kLargeBlockBytes / sizeof(Critter);
std::byte* gRecordBlockNext = nullptr;
size_t gRecordBlockLeft = 0;
int gRecordBlocks = 0;

Critter* makeRecord() {
    if (gRecordBlockLeft == 0) {
        gRecordBlockNext = static_cast<std::byte*>(allocateLargeBlock(gRecordBlocks > 0));
        if (!gRecordBlockNext) return new Critter{};
        gRecordBlocks += 1;
        gRecordBlockLeft = kRecordsPerBlock;
    }
    auto* cr = new (gRecordBlockNext) Critter{};
    gRecordBlockNext += sizeof(Critter);
    gRecordBlockLeft -= 1;
    return cr;
}

const char* const kAspectMuzzleFlash[] = {
    "data/dynamic/muzzle_flash_red.txt",      // row 7
    "data/dynamic/muzzle_flash_blue.txt",     // row 8
    "data/dynamic/muzzle_flash_green.txt",    // row 9
    "data/dynamic/muzzle_flash_cyan.txt",     // row 10
    "data/dynamic/muzzle_flash_magenta.txt",  // row 11
};
constexpr int kFirstAspectRow = 7;
constexpr int kElectrifiedRow = 10;
constexpr int kPhasedShotRow = 30;

// A broken list or map invariant: nothing can be trusted after it.
[[noreturn]] void storeFatal(const char* message) {
    std::fprintf(stderr, "fatal: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

void checkPositionInStep(const Critter* cr, const char* where) {
    if (cr->debugPos.x != cr->myPos.x || cr->debugPos.y != cr->myPos.y) {
        char message[160];
        std::snprintf(message, sizeof message, "%s: debugPos out of step with myPos", where);
        storeFatal(message);
    }
}

uint32_t rawBits(Fixed f) { return static_cast<uint32_t>(f.raw); }
Fixed fromBits(uint32_t bits) { return Fixed::fromRaw(static_cast<int32_t>(bits)); }

// With equal sprite heights, the later definition first: by parse number, and for definitions
// never parsed (numbered 0) by where their records lie.
bool isLaterDefinition(const CritterDef* a, const CritterDef* b) {
    if (a->parseNumber != b->parseNumber) return a->parseNumber > b->parseNumber;
    return std::greater<const CritterDef*>{}(a, b);
}

// A sorts before b (is drawn earlier): the higher main sprite first; with equal heights the later
// definition, a fixed total order of definitions.
bool sortsBefore(const Critter* a, const Critter* b) {
    const Fixed ha = a->def->mainSprite ? a->def->mainSprite->height : fixedZero;
    const Fixed hb = b->def->mainSprite ? b->def->mainSprite->height : fixedZero;
    if (ha != hb) return ha > hb;
    return isLaterDefinition(a->def, b->def);
}

MapTile* writableTile(int x, int y) {
    if (!gWorld || !gWorld->tiles || !isInsideMap(x, y)) return nullptr;
    return &gWorld->tiles[mapTileIndex(x, y)];
}

// Listed immovable critters per spawn tile (0..256 both ways, as placement rounds them).
constexpr int kSpawnTileSpan = 257;
int32_t gImmovableOnTile[kSpawnTileSpan][kSpawnTileSpan] = {};

bool isSpawnTileOnGrid(int x, int y) { return x >= 0 && y >= 0 && x < kSpawnTileSpan && y < kSpawnTileSpan; }

// Brings the count in step with the critter's list flag, bNonMoveable and spawn tile.
void recountImmovable(Critter* cr) {
    const bool counts =
        cr->bAreWeInTheCritterList && cr->bNonMoveable && isSpawnTileOnGrid(cr->spawnTileX, cr->spawnTileY);
    if (cr->bImmovableCounted) {
        if (counts && cr->immovableTileX == cr->spawnTileX && cr->immovableTileY == cr->spawnTileY) return;
        gImmovableOnTile[cr->immovableTileX][cr->immovableTileY] -= 1;
        cr->bImmovableCounted = 0;
    }
    if (!counts) return;
    cr->immovableTileX = static_cast<int16_t>(cr->spawnTileX);
    cr->immovableTileY = static_cast<int16_t>(cr->spawnTileY);
    gImmovableOnTile[cr->immovableTileX][cr->immovableTileY] += 1;
    cr->bImmovableCounted = 1;
}

bool containsText(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

// --- timed callbacks of placement; each does nothing once the critter is gone ---

void fadeInStep(void* object, uint32_t stepBits, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    const Fixed step = fromBits(stepBits);
    cr->lowerLayer.alpha += step;
    if (cr->lowerLayer.alpha >= fixedOne) {
        cr->lowerLayer.alpha = fixedOne;
        cr->bEthereal = 0;
        cr->closeAttackAi = cr->def->ai_close_attack;
        cr->rangeAttackAi = cr->def->ai_range_attack;
        return;
    }
    // Half there: it can be walked through and does not attack yet.
    cr->bEthereal = cr->def->ethereal;
    cr->closeAttackAi = kAiNoAttack;
    cr->rangeAttackAi = kAiNoAttack;
    scheduleCallback(fadeInStep, cr, stepBits, 0, 100);
}

void fadeOutStep(void* object, uint32_t stepBits, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    cr->lowerLayer.alpha -= fromBits(stepBits);
    if (cr->lowerLayer.alpha <= fixedZero) {
        cr->lowerLayer.alpha = fixedZero;
        return;
    }
    scheduleCallback(fadeOutStep, cr, stepBits, 0, 100);
}

void endLandingLock(Critter* cr) { cr->bActing = 0; }

void checkFloatLanding(void* object, uint32_t, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    if (cr->myPos.z > cr->groundHeight + kFloatLandingHeight) {
        scheduleCallback(checkFloatLanding, cr, 0, 0, 100);
        return;
    }
    bool found = playUpperAnimation(cr, "land", false, kAnimPriorityLand);
    if (found) {
        cr->onUpperAnimEvent = endLandingLock;
    } else {
        found = playLowerAnimation(cr, "land", false, kAnimPriorityLand);
        if (found) cr->onLowerAnimEvent = endLandingLock;
    }
    cr->bActing = found ? 1 : 0;
    if (found) cr->gravity = fixedOne;
}

void delayedUpwardImpulse(void* object, uint32_t forceBits, uint32_t) {
    auto* cr = static_cast<Critter*>(object);
    if (!cr) return;
    addImpulse(cr, fixedZero, fixedZero, fromBits(forceBits));
}

// Step 2 of placement: whether a spawned critter is due a key, from the running generator or
// from give-key markers beside its spawn tile.
bool isKeyDue(Critter* cr) {
    if (!cr->bSpawned) return false;
    SpawnGenerator& gen = gSpawnGenerator;
    if (gen.bActive && cr->group == gen.group) {
        gen.spawned += 1;
        if (gen.giveKeyCount <= 0) return false;
        return gen.candidateCount <= 0 || gameRand() % gen.candidateCount == 0;
    }
    bool due = false;
    const int x = cr->spawnTileX, y = cr->spawnTileY;
    const int neighbours[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& n : neighbours) {
        MapTile* tile = writableTile(n[0], n[1]);
        if (tile && tile->triggerId == kGiveKeyMarkerKind && tile->triggerGroup == cr->group) {
            tile->triggerId = 0;
            due = true;
        }
    }
    return due;
}

void playSpawnEffect(Critter* cr) {
    // Only the avatar carries a weapon type; with the laser its muzzle effect would be a stray
    // zero-sized blast at the avatar's feet.
    if (cr->weaponType == 4) return;
    const CritterDef* def = cr->def;
    Critter* firer = cr->firedBy;
    Fixed size = fixedZero;
    if (def->sizeOfAnim_On_Spawn > fixedZero) {
        size = def->sizeOfAnim_On_Spawn;
    } else if (def->animOnSpawn && !def->isbullet) {
        size = cr->diameter * 1.5_fx;
    } else if (def->animOnSpawn && def->isbullet && firer) {
        size = firer->def->diameter * 0.5_fx + 0.4_fx;
    }
    const char* file = def->animOnSpawn;
    if (firer && firer == gPlayer) {
        // The last running aspect colours the muzzle flash.
        for (int i = 0; i < 5; ++i)
            if (spellRowRemainingMs(kFirstAspectRow + i) > 0) file = kAspectMuzzleFlash[i];
    }
    const bool phasedShot = firer && gPlayer && firer->owner == gPlayer && firer->spellTimers[kPhasedShotRow] > 0;
    if (phasedShot) cr->lowerLayer.alpha = 0.5_fx;
    Critter* effect = explodeAtCritter(cr, size, fixedZero, fixedZero, file);
    if (!effect) return;
    if (phasedShot) effect->lowerLayer.alpha = fixedZero;
    if (firer) {
        effect->friction = fixedZero;
        effect->velocity = firer->steerVelocity;
    }
}

void playSpawnSound(Critter* cr) {
    const char* sound = cr->def->spawnSound;
    if (!sound || !*sound) return;
    // Crowds of these would drown everything else.
    if (containsText(sound, "snowman_spawn") && !(randomFraction(fixedOne) < 0.2_fx)) return;
    if (containsText(sound, "elf_ground_spawn") && !(randomFraction(fixedOne) < 0.6_fx)) return;
    playSoundVariant(cr->myPos, sound, 0, cr->def->spawnSoundSpam, 0);
}

// The head of the chain o belongs to.
Critter* chainHead(Critter* o) {
    int guard = 0;
    while (o->segmentLeader && ++guard < kLongestChain) o = o->segmentLeader;
    return o;
}

// cr, the follower of o, is gone while o is not the head: a new tail grows behind o.
void growNewTail(Critter* o, Critter* cr) {
    Critter* tail = allocCritter();
    initCritter(tail, cr->def);
    o->segmentFollower = tail;
    tail->segmentLeader = o;
    placeCritter(tail, cr->myPos);
    Vec3 scaled = cr->scaledPos;
    // Without a player (the destroy pass runs in menus too) the tail stays where the piece was.
    if (gPlayer) {
        Vec3 away = vec3Sub(chainHead(o)->myPos, gPlayer->myPos);
        // Halved until its squared length fits a Fixed: across the whole map it would wrap.
        while (fixedAbs(away.x) >= 64_fx || fixedAbs(away.y) >= 64_fx || fixedAbs(away.z) >= 64_fx)
            away =
                vec3Set(Fixed::fromRaw(away.x.raw / 2), Fixed::fromRaw(away.y.raw / 2), Fixed::fromRaw(away.z.raw / 2));
        vec3Normalize(away);
        scaled = vec3Add(scaled, vec3Scale(away, 10_fx));
    }
    setCritterPositionScaled(tail, scaled);
    playLowerAnimation(tail, "tail", true, kAnimPriorityTail);
    tail->hitpoints = fixedFromInt(cr->def->hitpoints / 2);
    tail->aiState[3] = 1;
}

}  // namespace

void resetSpriteLayer(SpriteLayer& layer) {
    layer.scale = vec3Set(fixedOne, fixedOne, fixedOne);
    layer.heading = fixedZero;
    layer.animTime = fixedZero;
    layer.tint = fixedOne;
    layer.tiltY = fixedZero;
    layer.tiltX = fixedZero;
    layer.alpha = fixedOne;
}

Fixed randomFraction(Fixed v) {
    const int64_t r = gameRand() & kGameRandMax;
    return Fixed::fromRaw(static_cast<int32_t>((static_cast<int64_t>(v.raw) * r) >> 15));
}

Fixed randomFractionSquared(Fixed v) {
    const int64_t r = gameRand() & kGameRandMax;
    return Fixed::fromRaw(static_cast<int32_t>((static_cast<int64_t>(v.raw) * r * r) >> 30));
}

Critter* allocCritter() {
    gLiveCritterCount += 1;
    if (Critter* cr = gFreeCritterPool) {
        gFreeCritterPool = cr->next;
        gPooledCritterCount -= 1;
        cr->next = nullptr;
        // Pooled records come back in no order of address, so the next one is fetched into the
        // cache while this one is made: a crowd spawned at once does not wait on memory for each.
        if (const Critter* following = gFreeCritterPool) {
            const auto* bytes = reinterpret_cast<const char*>(following);
            for (size_t line = 0; line < sizeof(Critter); line += 64) __builtin_prefetch(bytes + line, 1);
        }
        return cr;
    }
    Critter* cr = makeRecord();
    cr->recordNumber = ++gRecordsMade;
    return cr;
}

void releaseCritter(Critter* cr) {
    if (!cr) storeFatal("releaseCritter: null critter");
    if (cr->bAreWeInTheCritterList) storeFatal("releaseCritter: critter still in the critter list");
    if (cr->bInCritterMap) storeFatal("releaseCritter: critter still in the CritterMap");
    gLiveCritterCount -= 1;
    cr->next = gFreeCritterPool;
    gFreeCritterPool = cr;
    gPooledCritterCount += 1;
}

Critter* spawnCritter(const char* name) {
    CritterDef* def = loadCritterDef(name, false);
    if (!def) return nullptr;
    return spawnCritterFromDef(def);
}

Critter* spawnAvatar(const char* defPath) {
    Critter* cr = spawnCritter(defPath);
    if (!cr) fatalError("%s: the avatar's definition is missing or cannot be read", defPath ? defPath : "(null)");
    return cr;
}

Critter* spawnCritterFromDef(CritterDef* def) {
    if (!def) return nullptr;
    Critter* cr = allocCritter();
    initCritter(cr, def);
    return cr;
}

void initCritter(Critter* cr, CritterDef* def) {
    if (!cr || !def) storeFatal("initCritter: null critter or definition");
    if (cr->bAreWeInTheCritterList) storeFatal("initCritter: critter still in the critter list");
    checkPositionInStep(cr, "initCritter");
    if (cr->bInCritterMap) storeFatal("Corruption in CritterMap!!!");

    // Placement and movement set these; a reused record keeps its old ones until then.
    const int32_t spawnTileX = cr->spawnTileX, spawnTileY = cr->spawnTileY;
    const int32_t bucketX = cr->bucketX, bucketY = cr->bucketY;
    const Fixed groundHeight = cr->groundHeight;
    const uint32_t recordNumber = cr->recordNumber;
    *cr = Critter{};
    cr->recordNumber = recordNumber;
    cr->spawnTileX = spawnTileX;
    cr->spawnTileY = spawnTileY;
    cr->bucketX = bucketX;
    cr->bucketY = bucketY;
    cr->groundHeight = groundHeight;

    const Vec3 start = vec3Set(fixedOne, fixedOne, 10_fx);
    cr->debugPos = start;
    cr->lifeTimer = kLifeUnlimited;
    cr->def = def;
    cr->createdAt = static_cast<uint32_t>(gGameClock);
    cr->deathHandler = def->deathhandler;
    cr->hitpoints = fixedFromInt(def->hitpoints);
    cr->mana = fixedFromInt(def->mana);
    cr->armor = fixedFromInt(def->armor);
    cr->moveSpeed = def->movespeed;
    cr->friction = def->friction;
    for (int k = 0; k < kCritterWeaponCount; ++k) {
        cr->weaponDelay[k] = fixedFromInt(gPlayerWeaponDelay[k]);
        cr->weaponBulletSpeed[k] = gPlayerBulletSpeed[k];
    }
    cr->damage = fixedFromInt(def->damagenpc);
    cr->diameter = def->diameter;
    cr->bulletSpeed = def->bulletspeed;
    cr->bTrackingAvatar = def->isTrackingAvatar;
    cr->bSmoothTurning = def->smooth_turning;
    cr->bAlwaysTrackingAvatar = def->isAlwaysTrackingAvatar;
    cr->turnRate = def->rate_of_turning;
    cr->bNonMoveable = def->isnonmoveable;
    cr->bEthereal = def->ethereal;
    cr->bMissileTrail = def->hasmissiletrail;
    cr->bIgnoresForce = def->ignoresforce;
    cr->bIgnoresBulletForce = def->ignoresbulletForce;
    cr->bInvulnerable = def->invulnerable;
    cr->scaledPos = vec3Scale(start, 100_fx);
    cr->myPos = start;
    cr->gravity = def->gravityoverride;
    resetSpriteLayer(cr->lowerLayer);
    resetSpriteLayer(cr->upperLayer);
    cr->lowerAnim = def->mainSprite;
    cr->upperAnim = def->child ? def->child->mainSprite : nullptr;
    if (cr->lowerAnim) cr->lowerLayer.alpha = cr->lowerAnim->alpha;
    if (cr->upperAnim) cr->upperLayer.alpha = cr->upperAnim->alpha;
    const bool deletesOnComplete = cr->lowerAnim && (cr->lowerAnim->flags & kSpriteDeleteCritterOnAnimComplete);
    cr->bLowerAnimLoops = deletesOnComplete ? 0 : 1;
    cr->bUpperAnimLoops = 0;
    // -200..799 thousandths of a half: mostly a little ahead of the target.
    const Fixed spread = fixedFromInt(gameRand() % 1000 - 200);
    cr->leadTime = def->leadTargetConstant + spread * def->leadTargetRandom * 0.0005_fx;
    cr->moveTarget = vec3Set(128_fx, 128_fx, fixedZero);
    cr->homeX = 128_fx;
    cr->homeY = 128_fx;
    cr->moveAi = def->ai_move;
    cr->closeAttackAi = def->ai_close_attack;
    cr->rangeAttackAi = def->ai_range_attack;
    cr->patrolA[0] = cr->patrolA[1] = 120_fx;
    cr->patrolB[0] = cr->patrolB[1] = 138_fx;
    cr->patrolTarget[0] = cr->patrolTarget[1] = -1_fx;
    cr->lastChatterTime = static_cast<uint32_t>(gGameClock);
}

void placeCritter(Critter* cr, const Vec3& pos) {
    const CritterDef* def = cr->def;
    cr->spawnTileX = fixedToInt(pos.x + 0.5_fx);
    cr->spawnTileY = fixedToInt(pos.y + 0.5_fx);
    cr->homeX = pos.x;
    cr->homeY = pos.y;

    if (isKeyDue(cr)) {
        gSpawnGenerator.giveKeyCount -= 1;
        if (Critter* key = spawnCritter(kAutoKeyFile)) {
            placeCritter(key, pos);
            attachCarriedItem(cr, key);
        }
    }

    insertIntoCritterList(cr);
    const bool spawnFound = playLowerAnimation(cr, "spawn", false, kAnimPrioritySpawn);
    playUpperAnimation(cr, "spawn", false, kAnimPrioritySpawn);
    SpriteDef* floatSprite = findSpriteDef(def, "float");
    setCritterPosition(cr, pos);
    if (!cr->bInCritterMap) storeFatal("placeCritter: the critter did not reach the CritterMap");
    if (spawnFound) cr->bActing = 1;

    if (floatSprite) {
        cr->facing = randomFraction(kPi) - kHalfPi;
        setCritterPosition(cr, vec3Add(pos, vec3Set(fixedZero, fixedZero, 50_fx)));
        cr->bActing = playLowerAnimation(cr, "float", true, kAnimPrioritySpawn) ? 1 : 0;
        checkFloatLanding(cr, 0, 0);
    }

    if (def->timeToPhaseIn > fixedZero) {
        cr->lowerLayer.alpha = fixedZero;
        fadeInStep(cr, rawBits(0.1_fx / def->timeToPhaseIn), 0);
    }

    playSpawnEffect(cr);
    playSpawnSound(cr);

    if (def->lifetime > fixedZero) {
        cr->lifeTimer = def->lifetime;
        // Fades out over the last two thirds of its life.
        const Fixed step = 0.1_fx / (def->lifetime * 0.00067_fx);
        scheduleCallback(fadeOutStep, cr, rawBits(step), 0, fixedToInt(0.33_fx * def->lifetime));
    }
    if (def->upwardForceOnSpawn != fixedZero)
        scheduleCallback(delayedUpwardImpulse, cr, rawBits(def->upwardForceOnSpawn), 0, 200);
}

void placeCritterXY(Critter* cr, Fixed x, Fixed y) { placeCritter(cr, vec3Set(x, y, fixedZero)); }

Critter* spawnDropAt(const char* name, Fixed x, Fixed y) {
    Critter* cr = spawnCritter(name);
    if (!cr) return nullptr;
    placeCritterXY(cr, x, y);
    cr->facing = fixedFromInt(gameRand() % 360) * kRadiansPerDegree;
    snapCritterHeadings(cr);
    return cr;
}

namespace {

// The draw order keeps the critters of one definition together, the definitions in sortsBefore's
// order. For each definition in the list, its first and last critter: an insert finds its place
// from them instead of walking the list. A list put together by other means than these two
// functions (tests link records by hand) is noticed and the groups are read from it again.
struct DrawGroup {
    Critter* first;
    Critter* last;
};
struct DefSortsBefore {
    bool operator()(const CritterDef* a, const CritterDef* b) const {
        const Fixed ha = a->mainSprite ? a->mainSprite->height : fixedZero;
        const Fixed hb = b->mainSprite ? b->mainSprite->height : fixedZero;
        if (ha != hb) return ha > hb;
        return isLaterDefinition(a, b);
    }
};
std::map<const CritterDef*, DrawGroup, DefSortsBefore> gDrawGroups;
bool gDrawGroupsUsable = false;  // false: read them from the list before the next insert

bool holdsGroup(const DrawGroup& g, const CritterDef* def) {
    return g.first && g.last && g.first->bAreWeInTheCritterList && g.last->bAreWeInTheCritterList &&
           g.first->def == def && g.last->def == def && (g.last->next == nullptr || g.last->next->def != def) &&
           (g.first->prev == nullptr ? gLiveCritterList == g.first : g.first->prev->def != def);
}

// False when the list does not keep each definition's critters together.
bool readDrawGroups() {
    gDrawGroups.clear();
    for (Critter* c = gLiveCritterList; c; c = c->next) {
        const auto it = gDrawGroups.find(c->def);
        if (it == gDrawGroups.end()) {
            gDrawGroups.emplace(c->def, DrawGroup{c, c});
        } else if (it->second.last == c->prev) {
            it->second.last = c;
        } else {
            gDrawGroups.clear();
            return false;
        }
    }
    return true;
}

void linkAfter(Critter* cr, Critter* after) {
    cr->prev = after;
    if (!after) {
        cr->next = gLiveCritterList;
        if (gLiveCritterList) gLiveCritterList->prev = cr;
        gLiveCritterList = cr;
        return;
    }
    cr->next = after->next;
    if (after->next) after->next->prev = cr;
    after->next = cr;
}

// The place the list walk gives: after every critter that sorts before cr, but never before a head
// of its own definition.
Critter* placeByWalk(const Critter* cr) {
    Critter* head = gLiveCritterList;
    if (!head || sortsBefore(cr, head)) return nullptr;
    Critter* after = head;
    while (after->next && sortsBefore(after->next, cr)) after = after->next;
    return after;
}

// The same place from the groups; false when they do not describe the list.
bool placeByGroups(const Critter* cr, Critter** after) {
    Critter* head = gLiveCritterList;
    if (!head) {
        if (!gDrawGroups.empty()) return false;
        *after = nullptr;
        return true;
    }
    const auto own = gDrawGroups.find(cr->def);
    if (own != gDrawGroups.end()) {
        if (!holdsGroup(own->second, cr->def)) return false;
        *after = own->second.first == head ? head : own->second.first->prev;
        return true;
    }
    const auto later = gDrawGroups.upper_bound(cr->def);
    if (later == gDrawGroups.begin()) {
        if (later == gDrawGroups.end() || later->second.first != head) return false;
        *after = nullptr;
        return true;
    }
    const auto before = std::prev(later);
    if (!holdsGroup(before->second, before->first)) return false;
    *after = before->second.last;
    return true;
}

}  // namespace

void insertIntoCritterList(Critter* cr) {
    if (cr->bAreWeInTheCritterList) storeFatal("insertIntoCritterList: critter already in the critter list");
    cr->bAreWeInTheCritterList = 1;
    recountImmovable(cr);
    Critter* after = nullptr;
    bool grouped = gDrawGroupsUsable && placeByGroups(cr, &after);
    if (!grouped && (gDrawGroupsUsable = readDrawGroups())) grouped = placeByGroups(cr, &after);
    if (!grouped) {
        gDrawGroupsUsable = false;
        after = placeByWalk(cr);
    }
    linkAfter(cr, after);
    if (!grouped) return;
    const auto own = gDrawGroups.find(cr->def);
    if (own == gDrawGroups.end()) {
        gDrawGroups.emplace(cr->def, DrawGroup{cr, cr});
    } else if (own->second.first == after) {
        // Second behind a head of its own definition.
        if (own->second.last == after) own->second.last = cr;
    } else {
        own->second.first = cr;
    }
}

void removeFromCritterList(Critter* cr) {
    if (!cr->bAreWeInTheCritterList) storeFatal("removeFromCritterList: critter not in the critter list");
    if (gDrawGroupsUsable) {
        const auto own = gDrawGroups.find(cr->def);
        if (own == gDrawGroups.end()) {
            gDrawGroupsUsable = false;
        } else if (own->second.first == cr && own->second.last == cr) {
            gDrawGroups.erase(own);
        } else if (own->second.first == cr) {
            own->second.first = cr->next;
        } else if (own->second.last == cr) {
            own->second.last = cr->prev;
        }
    }
    if (cr->prev)
        cr->prev->next = cr->next;
    else if (gLiveCritterList == cr)
        gLiveCritterList = cr->next;
    else
        storeFatal("removeFromCritterList: critter list corrupt");
    if (cr->next) cr->next->prev = cr->prev;
    cr->prev = nullptr;
    cr->bAreWeInTheCritterList = 0;
    recountImmovable(cr);
}

int32_t critterMapBucketOf(Fixed coordinate) {
    const int32_t b = coordinate.raw >> 17;  // floor(c / 2), also below 0
    return b < 0 ? 0 : (b >= kCritterMapSize ? kCritterMapSize - 1 : b);
}

void addToCritterMap(Critter* cr) {
    if (!cr->bAreWeInTheCritterList) storeFatal("addToCritterMap: critter not in the critter list");
    const Vec3& p = cr->myPos;
    if (p.x <= fixedZero || p.y <= fixedZero || p.x >= kMapEdge || p.y >= kMapEdge)
        storeFatal("addToCritterMap: position outside the map");
    if (cr->bInCritterMap) storeFatal("Double addition in addToCritterMap!");
    cr->bInCritterMap = 1;
    cr->bucketX = critterMapBucketOf(p.x);
    cr->bucketY = critterMapBucketOf(p.y);
    Critter*& head = gLiveCritterMap.buckets[cr->bucketX * kCritterMapSize + cr->bucketY];
    cr->nextInBucket = head;
    head = cr;
}

void removeFromCritterMap(Critter* cr) {
    if (!cr->bInCritterMap) storeFatal("double removal in removeFromCritterMap!");
    cr->bInCritterMap = 0;
    if (cr->bucketX < 0 || cr->bucketX >= kCritterMapSize || cr->bucketY < 0 || cr->bucketY >= kCritterMapSize)
        storeFatal("Failure in removeFromCritterMap!");
    Critter** link = &gLiveCritterMap.buckets[cr->bucketX * kCritterMapSize + cr->bucketY];
    while (*link && *link != cr) link = &(*link)->nextInBucket;
    if (!*link) storeFatal("Failure in removeFromCritterMap!");
    *link = cr->nextInBucket;
    cr->nextInBucket = nullptr;
}

void clearCritterMap() { std::memset(gLiveCritterMap.buckets, 0, sizeof gLiveCritterMap.buckets); }

void expireCritter(Critter* cr) {
    if (!gPlayer) return;
    const CritterDef* def = cr->def;
    const Fixed blastRadius = cr->diameter * 0.5_fx + 2_fx;
    if (def->isexplosive && def->damagepc != 0) {
        const Fixed hurt = fixedFromInt(def->damagepc);
        explodeAtCritter(cr, blastRadius, hurt, hurt, def->animOnDestroyed);
    } else if (def->isexplosive && def->damagenpc != 0) {
        explodeAtCritter(cr, blastRadius, fixedFromInt(def->damagenpc), 2_fx, def->animOnDestroyed);
    } else if (cr->spellTimers[kElectrifiedRow] > 0) {
        explodeAtCritter(cr, cr->diameter * 0.5_fx, fixedZero, fixedZero, "data/dynamic/elec_blast.txt");
    } else if (def->playAnimOnSuicide) {
        const Fixed size = def->sizeOfAnimOnDestroyed > fixedZero ? def->sizeOfAnimOnDestroyed : cr->diameter;
        explodeAtCritter(cr, size, fixedZero, fixedZero, def->animOnDestroyed);
    }
    // The blast may have ended the player (and with it the level).
    if (cr->deathHandler && gPlayer) {
        noteDeathHandlerRan(cr->deathHandler);
        cr->deathHandler(cr, 0);
    }
}

namespace {

// What the destruction of cr does to one live critter o that may point at it. True when it ran
// code that can make critters or point critters at others (a new tail, a kill, an animation):
// after that no index of who points at whom can be trusted.
bool forgetDyingCritter(Critter* o, Critter* cr) {
    bool ranCode = false;
    if (o->segmentLeader == cr) {
        o->segmentLeader = nullptr;
        if (!o->segmentFollower) {
            o->lifeTimer = kLifeExpireNext;
        } else {
            // The piece behind becomes the head of the rear half.
            playLowerAnimation(o, "standup", false, kAnimPriorityStandUp);
            o->hitpoints = fixedFromInt(cr->def->hitpoints / 2);
            ranCode = true;
        }
    }
    if (o->segmentFollower == cr) {
        o->segmentFollower = nullptr;
        if (o->segmentLeader) {
            growNewTail(o, cr);
            ranCode = true;
        }
    }
    if (o->owner == cr) o->owner = nullptr;
    if (o->companion == cr) o->companion = nullptr;
    if (o->firedBy == cr) o->firedBy = nullptr;
    // The record goes back to the pool: no live critter may keep pointing at it.
    if (o->attachedEffect == cr) o->attachedEffect = nullptr;
    if (o->attachedTo == cr) {
        o->attachedTo = nullptr;
        killCritter(o, nullptr);
        ranCode = true;
    }
    return ranCode;
}

// Every live critter from `from` to the end of the list, in list order. The successor is read
// before each critter is handled, so a tail grown right behind it is not visited.
void forgetInListFrom(Critter* from, Critter* cr);

// The destroy pass removes many critters at once; a walk of the whole list for each would make
// the pass cost the square of the count. Instead one walk indexes, for every critter due to be
// destroyed, the live critters that point at it, in list order. The index holds while only
// references are cleared; once code runs that can make critters or point them elsewhere
// (forgetDyingCritter says so) it is dropped and made again for the next destruction.
struct DyingIndex {
    bool inPass = false;
    bool valid = false;
    uint32_t generation = 0;  // a critter indexed as due carries the generation of the index
    std::unordered_map<const Critter*, std::vector<Critter*>> pointedAtBy;
};
DyingIndex gDyingIndex;

// dying: the critter being destroyed, already out of the list the walk goes over.
void buildDyingIndex(Critter* dying) {
    DyingIndex& ix = gDyingIndex;
    ix.pointedAtBy.clear();
    ix.generation += 1;
    if (dying->lifeTimer == kLifeDestroy) dying->dyingIndexGeneration = ix.generation;
    for (Critter* o = gLiveCritterList; o; o = o->next) {
        if (o->lifeTimer == kLifeDestroy) o->dyingIndexGeneration = ix.generation;
        const Critter* const targets[] = {o->segmentLeader, o->segmentFollower, o->owner, o->companion,
                                          o->firedBy,       o->attachedEffect,  o->attachedTo};
        for (size_t i = 0; i < std::size(targets); ++i) {
            const Critter* t = targets[i];
            if (!t || t->lifeTimer != kLifeDestroy) continue;
            bool listed = false;
            for (size_t j = 0; j < i; ++j) listed = listed || targets[j] == t;
            if (!listed) ix.pointedAtBy[t].push_back(o);
        }
    }
    ix.valid = true;
}

// True when the index answered for cr (inside the destroy pass, cr indexed as due).
bool forgetThroughIndex(Critter* cr) {
    DyingIndex& ix = gDyingIndex;
    if (!ix.inPass) return false;
    if (!ix.valid) buildDyingIndex(cr);
    if (cr->dyingIndexGeneration != ix.generation) return false;
    const auto it = ix.pointedAtBy.find(cr);
    if (it == ix.pointedAtBy.end()) return true;
    const std::vector<Critter*> pointers = std::move(it->second);
    ix.pointedAtBy.erase(it);
    for (Critter* o : pointers) {
        if (!o->bAreWeInTheCritterList) continue;  // destroyed earlier in the pass
        Critter* next = o->next;
        if (forgetDyingCritter(o, cr)) {
            // What follows may have new critters among it: the rest goes as the whole walk would.
            ix.valid = false;
            forgetInListFrom(next, cr);
            break;
        }
    }
    return true;
}

void forgetInListFrom(Critter* from, Critter* cr) {
    Critter* next = nullptr;
    for (Critter* o = from; o; o = next) {
        next = o->next;
        if (forgetDyingCritter(o, cr)) gDyingIndex.valid = false;
    }
}

}  // namespace

void destroyCritter(Critter* cr) {
    checkPositionInStep(cr, "destroyCritter");
    removeFromCritterList(cr);
    removeFromCritterMap(cr);
    cr->next = gDeadCritterList;
    gDeadCritterList = cr;
    if (gPlayer == cr) gPlayer = nullptr;

    if (Critter* item = cr->carriedItem) {
        item->carrier = nullptr;
        item->velocity.z = 100_fx;  // drops and bounces
    }
    if (cr->carrier) cr->carrier->carriedItem = nullptr;
    if (gCastRingEffect == cr) gCastRingEffect = nullptr;

    if (!forgetThroughIndex(cr)) forgetInListFrom(gLiveCritterList, cr);
    forgetTimedEventObject(cr);
}

void attachCarriedItem(Critter* carrier, Critter* item) {
    if (!carrier || !item || item == carrier || item->carrier) return;
    // An item that carries the carrier (at any depth) would close the chain into a ring.
    int guard = 0;
    for (Critter* up = carrier->carrier; up && ++guard < kLongestChain; up = up->carrier)
        if (up == item) return;
    if (carrier == gPlayer) playSoundVariant(gPlayer->myPos, "data/Sounds/SoundEffects/key_pickup");
    Critter* last = carrier;
    guard = 0;
    while (last->carriedItem && ++guard < kLongestChain) {
        if (last->carriedItem == item) return;
        last = last->carriedItem;
    }
    last->carriedItem = item;
    item->carrier = last;
}

int64_t critterDistance2XY(const Critter* a, const Critter* b) {
    const int64_t dx = static_cast<int64_t>(a->myPos.x.raw) - b->myPos.x.raw;
    const int64_t dy = static_cast<int64_t>(a->myPos.y.raw) - b->myPos.y.raw;
    // Each square truncated as a Fixed product would be, but kept in 64 bits.
    return ((dx * dx) >> 16) + ((dy * dy) >> 16);
}

Critter* findNearestHostile(Critter* cr) {
    Critter* best = nullptr;
    int64_t bestD2 = 0;
    for (Critter* o = gLiveCritterList; o; o = o->next) {
        if (o == cr || o->def->damagepc == 0 || o->def->isbullet) continue;
        const int64_t d2 = critterDistance2XY(cr, o);
        if (!best || d2 < bestD2) {
            best = o;
            bestD2 = d2;
        }
    }
    return best;
}

void runCritterLifePass(int32_t dtMs) {
    const Fixed dt = fixedFromInt(dtMs);
    Critter* next = nullptr;
    for (Critter* cr = gLiveCritterList; cr && !gFramePassesAborted; cr = next) {
        next = cr->next;
        if (cr->lifeTimer <= fixedZero) continue;
        cr->lifeTimer -= dt;
        if (cr->lifeTimer <= fixedZero && !cr->bBusy) {
            cr->lifeTimer = kLifeDestroy;
            expireCritter(cr);
            // The expiry may have spawned critters after cr: read the successor again.
            if (cr->bAreWeInTheCritterList) next = cr->next;
        }
    }
}

void runCritterDestroyPass() {
    gDyingIndex.inPass = true;
    gDyingIndex.valid = false;
    Critter* next = nullptr;
    for (Critter* cr = gLiveCritterList; cr && !gFramePassesAborted; cr = next) {
        next = cr->next;
        __builtin_prefetch(next);  // the list is in draw order, not in the order of memory
        if (cr->lifeTimer == kLifeDestroy) destroyCritter(cr);
    }
    gDyingIndex.inPass = false;
    gDyingIndex.pointedAtBy.clear();
}

void runCritterReleasePass() {
    while (Critter* cr = gDeadCritterList) {
        if (gFramePassesAborted) return;
        gDeadCritterList = cr->next;
        __builtin_prefetch(gDeadCritterList, 1);  // as in the destroy pass
        releaseCritter(cr);
    }
}

void removeAllCritters() {
    // An avatar made but never placed (the first frame makes one before any level is loaded) is
    // in no list; its record goes back to the pool too, or it is lost for the rest of the run.
    Critter* unplacedAvatar = gPlayer && !gPlayer->bAreWeInTheCritterList && !gPlayer->bInCritterMap ? gPlayer : nullptr;
    while (Critter* cr = gLiveCritterList) {
        removeFromCritterList(cr);
        if (cr->bInCritterMap) removeFromCritterMap(cr);
        forgetTimedEventObject(cr);
        releaseCritter(cr);
    }
    while (Critter* cr = gDeadCritterList) {
        gDeadCritterList = cr->next;
        releaseCritter(cr);
    }
    if (unplacedAvatar) {
        forgetTimedEventObject(unplacedAvatar);
        releaseCritter(unplacedAvatar);
    }
    gPlayer = nullptr;
    gCastRingEffect = nullptr;
}

bool isImmovableCritterOn(int tileX, int tileY, const Critter* mover) {
    if (!isSpawnTileOnGrid(tileX, tileY)) return false;
    int32_t n = gImmovableOnTile[tileX][tileY];
    // A mover is never in its own way (a closing sliding door slides back onto its spawn tile).
    if (mover && mover->bImmovableCounted && mover->immovableTileX == tileX && mover->immovableTileY == tileY) n -= 1;
    return n > 0;
}

void setCritterNonMoveable(Critter* cr, bool nonMoveable) {
    cr->bNonMoveable = nonMoveable ? 1 : 0;
    recountImmovable(cr);
}

void checkCritterStore() {
    int32_t listed = 0;
    const Critter* prev = nullptr;
    for (const Critter* cr = gLiveCritterList; cr; cr = cr->next) {
        if (++listed > gLiveCritterCount)
            storeFatal("checkCritterStore: critter list longer than the records handed out");
        if (cr->prev != prev) storeFatal("checkCritterStore: critter list back link broken");
        if (!cr->bAreWeInTheCritterList) storeFatal("checkCritterStore: listed critter without its list flag");
        if (prev && sortsBefore(cr, prev)) storeFatal("checkCritterStore: critter list out of draw order");
        checkPositionInStep(cr, "checkCritterStore");
        if (cr->bInCritterMap) {
            const Vec3& p = cr->myPos;
            if (p.x <= fixedZero || p.y <= fixedZero || p.x >= kMapEdge || p.y >= kMapEdge)
                storeFatal("checkCritterStore: critter in the map outside (0, 256)");
            if (cr->bucketX != critterMapBucketOf(p.x) || cr->bucketY != critterMapBucketOf(p.y))
                storeFatal("checkCritterStore: critter in the wrong bucket");
        }
        prev = cr;
    }
    int32_t mapped = 0;
    for (int b = 0; b < kCritterMapBucketCount; ++b) {
        for (const Critter* cr = gLiveCritterMap.buckets[b]; cr; cr = cr->nextInBucket) {
            if (++mapped > listed) storeFatal("checkCritterStore: more critters in the map than in the list");
            if (!cr->bInCritterMap || !cr->bAreWeInTheCritterList)
                storeFatal("checkCritterStore: bucket holds a critter that is not in play");
            if (cr->bucketX * kCritterMapSize + cr->bucketY != b)
                storeFatal("checkCritterStore: critter chained in a bucket it does not name");
        }
    }
    int32_t counted = 0, countedOnTiles = 0;
    for (const Critter* cr = gLiveCritterList; cr; cr = cr->next) {
        const bool counts = cr->bNonMoveable && isSpawnTileOnGrid(cr->spawnTileX, cr->spawnTileY);
        if (counts != (cr->bImmovableCounted != 0) ||
            (counts && (cr->immovableTileX != cr->spawnTileX || cr->immovableTileY != cr->spawnTileY)))
            storeFatal("checkCritterStore: immovable critter counted on the wrong tile");
        counted += cr->bImmovableCounted;
    }
    for (const auto& column : gImmovableOnTile)
        for (int32_t n : column) countedOnTiles += n;
    if (counted != countedOnTiles) storeFatal("checkCritterStore: immovable counts out of step with the list");
    int32_t listedInMap = 0;
    for (const Critter* cr = gLiveCritterList; cr; cr = cr->next) listedInMap += cr->bInCritterMap;
    if (listedInMap != mapped) storeFatal("checkCritterStore: map flag without a bucket entry");
    int32_t dead = 0;
    for (const Critter* cr = gDeadCritterList; cr; cr = cr->next) {
        if (++dead > gLiveCritterCount) storeFatal("checkCritterStore: dead list runs in a circle");
        if (cr->bAreWeInTheCritterList || cr->bInCritterMap)
            storeFatal("checkCritterStore: dead critter still in play");
    }
    int32_t pooled = 0;
    for (const Critter* cr = gFreeCritterPool; cr; cr = cr->next) {
        if (++pooled > gPooledCritterCount) storeFatal("checkCritterStore: pool longer than its count");
        if (cr->bAreWeInTheCritterList || cr->bInCritterMap) storeFatal("checkCritterStore: pooled critter in play");
    }
    if (pooled != gPooledCritterCount) storeFatal("checkCritterStore: pool shorter than its count");
    if (listed + dead > gLiveCritterCount) storeFatal("checkCritterStore: more critters in play than handed out");
}

void fadeInStep(Critter* cr, Fixed step) { fadeInStep(cr, rawBits(step), 0); }

void fadeOutStep(Critter* cr, Fixed step) { fadeOutStep(cr, rawBits(step), 0); }
