#include "critters/movement.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>

#include "critters/animation.h"
#include "critters/critter.h"
#include "critters/damage.h"
#include "critters/critter_store.h"
#include "critters/projectiles.h"
#include "critters/movement_behaviours.h"
#include "engine/random.h"
#include "engine/sound.h"
#include "engine/sound_listener.h"
#include "platform/exit_hook.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/world.h"
#include "world/world_queries.h"
#include "world/world_services.h"

uint32_t gDoorsShut = 1;

namespace {

constexpr Fixed kPi = 3.14159265_fx;
constexpr Fixed kHalfPi = 1.5707963_fx;
constexpr Fixed kQuarterPi = 0.7853982_fx;
constexpr int64_t kTwoPiRaw = int64_t{kPi.raw} * 2;
constexpr Fixed kSqrt2 = 1.4142136_fx;

constexpr Fixed kStillSpeed = 0.3_fx;       // below this on every axis a collider counts as standing
constexpr Fixed kPushApartSpeed = 6_fx;     // a still, overlapping pair is pushed apart this fast
constexpr Fixed kImpulseLimit = 35_fx;      // x and y of an impulse velocity
constexpr Fixed kVelocityRest = 0.025_fx;   // friction stops a velocity this small
constexpr Fixed kSegmentSpacing = 0.28_fx;  // tiles between the pieces of a segmented body
constexpr Fixed kStuckProbe = 0.1_fx;
constexpr int32_t kScale = 100;             // scaledPos is the position times this
constexpr int32_t kMapEdgeScaled = 25600;
constexpr int32_t kMapCentreScaled = 12800;
constexpr uint16_t kKindDoorOneWay = 990;
constexpr int32_t kSpellRowSlowAim = 30;  // the player's row whose companions turn to its aim
constexpr int32_t kSpellRowGreen = 9;     // a bullet of this aspect pushes even the unpushable
constexpr int32_t kDoorFadeStepMs = 100;

const char* const kDoorSound = "data/Sounds/SoundEffects/door_open_close";
const char* const kHavocMonkeyFile = "data/dynamic/havocmonkey.txt";

// The player's last door tile and whether the tile before this one was a door tile.
int32_t gLastDoorTileX = 0;
int32_t gLastDoorTileY = 0;
uint8_t gPreviousTileWasDoor = 0;

int64_t isqrt64(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r > 0 && r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

Fixed saturate(int64_t raw) {
    return Fixed::fromRaw(static_cast<int32_t>(std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX)));
}

// Length of (x, y, z) without the overflow of squaring Fixed values past 181.
Fixed lengthOf(Fixed x, Fixed y, Fixed z) {
    const int64_t l2 = int64_t{x.raw} * x.raw + int64_t{y.raw} * y.raw + int64_t{z.raw} * z.raw;
    return saturate(isqrt64(l2));
}

// (x, y, z) scaled to length 1; the zero vector stays zero.
Vec3 unitOf(Fixed x, Fixed y, Fixed z) {
    const int64_t len = isqrt64(int64_t{x.raw} * x.raw + int64_t{y.raw} * y.raw + int64_t{z.raw} * z.raw);
    if (len == 0) return {};
    auto part = [len](Fixed v) { return Fixed::fromRaw(static_cast<int32_t>((int64_t{v.raw} << 16) / len)); };
    return {part(x), part(y), part(z)};
}

// Scaled units to tiles: an exact division, so a critter placed at p is at p.
Fixed toTiles(Fixed scaled) { return Fixed::fromRaw(scaled.raw / kScale); }
Fixed toScaled(Fixed tiles) { return saturate(int64_t{tiles.raw} * kScale); }

// An angle brought into [-pi, pi].
Fixed wrapToPi(int64_t raw) {
    int64_t r = raw % kTwoPiRaw;
    if (r > kPi.raw) r -= kTwoPiRaw;
    if (r < -kPi.raw) r += kTwoPiRaw;
    return Fixed::fromRaw(static_cast<int32_t>(r));
}

// sin of (game ms x radiansPerMsRaw / 65536), reduced first so the clock never overflows a Fixed.
Fixed clockSine(int64_t radiansRaw) { return fixedSinRad(wrapToPi(radiansRaw)); }

bool isPlayerShot(const Critter* cr) {
    if (!gPlayer || gPlayer->weaponType != 4 || !cr->firedBy) return false;
    return cr->firedBy == gPlayer || cr->firedBy->owner == gPlayer;
}

// A number fixed for the record, so critters of one kind do not strafe in step.
uint32_t strafePhase(const Critter* cr) {
    return cr->recordNumber * 100u + static_cast<uint32_t>(gGameClock);
}

Fixed distanceXY(const Vec3& a, const Vec3& b) {
    return saturate(isqrt64(int64_t{(a.x - b.x).raw} * (a.x - b.x).raw + int64_t{(a.y - b.y).raw} * (a.y - b.y).raw));
}

// Moves heading toward target by at most step, after bringing it within pi of the target by whole turns.
Fixed turnToward(Fixed heading, Fixed target, Fixed step) {
    const Fixed diff = wrapToPi(int64_t{target.raw} - heading.raw);
    const Fixed near = Fixed::fromRaw(static_cast<int32_t>(int64_t{target.raw} - diff.raw));
    if (fixedAbs(diff) <= step) return target;
    return diff > fixedZero ? near + step : near - step;
}

// mover: the critter that would make the move (never in its own way), or null.
bool isFree(const World& world, const Critter* mover, const Vec3& pos, Fixed dx, Fixed dy) {
    return isMoveFree(world, pos.x, pos.y, dx, dy, mover);
}

// Shape of the steering velocity: smooth turning, interception, strafing and weaving.
void shapeSteering(Critter* cr) {
    const CritterDef* def = cr->def;
    Vec3& steer = cr->steerVelocity;
    if (steer.x == fixedZero && steer.y == fixedZero) return;
    if (def->rate_of_turning <= 3_fx && !cr->bSmoothTurning && def->weave_amp <= fixedZero) return;

    Fixed a;
    if (cr->bSmoothTurning) {
        a = cr->lowerLayer.heading - kQuarterPi;
    } else if (cr->moveAi == 11 && gPlayer) {
        a = headingBetween(cr->myPos, predictTargetPosition(cr, gPlayer));
        if (def->rate_of_turning > 3_fx) {
            cr->facing = a + kQuarterPi;
            cr->lowerLayer.heading = cr->facing;
        }
    } else {
        a = -kHalfPi - vectorToAngle(steer.x, steer.y);
    }

    const uint32_t phase = strafePhase(cr);
    const bool snake = cr->moveAi == 3;
    const bool strafes = cr->moveAi == 22 || cr->moveAi == 23 || cr->moveAi == 38 ||
                         (cr->moveAi == 28 && cr->aiState[28] == 0) || (snake && phase % 7000 < 6000);
    if (strafes && gPlayer) {
        const Fixed d = distanceXY(cr->myPos, gPlayer->myPos);
        const Fixed near = def->moveWhenClose * kSqrt2;
        const Fixed far = def->moveWhenFar * kSqrt2;
        Fixed o = kHalfPi;
        if (d <= far && phase % 7000 <= 3000) {
            if (d < near) o = kHalfPi + 0.6_fx;
        } else {
            o = kHalfPi - 0.6_fx;
        }
        if (snake) {
            o += clockSine(int64_t{gGameClock} * (0.004_fx).raw);
            a = phase % 14000 < 7000 ? a - o : a + o;
        } else {
            const Fixed side = wrapToPi(int64_t{cr->lowerLayer.heading.raw} - gPlayer->aim.raw);
            a = side < fixedZero ? a - o : a + o;
        }
    }

    if (def->weave_amp > fixedZero) {
        Fixed w = kHalfPi * def->weave_amp;
        if (fixedToInt(cr->homeX) & 1) w = -w;
        if (def->weave_freq > fixedZero) w = w * clockSine(int64_t{gGameClock} * 65536 / 1000);
        a += w;
        if (!cr->bSmoothTurning) {
            cr->facing = a + kQuarterPi;
            cr->lowerLayer.heading = cr->facing;
        }
    }

    const Fixed speed = lengthOf(steer.x, steer.y, steer.z);
    const Vec3 dir = unitOf(-fixedCosRad(a), -fixedSinRad(a), steer.z);
    steer = vec3Scale(dir, speed);
}

// The laser's shot does not die at a wall without first sending a new shot along it.
void ricochetLaserShot(Critter* cr) {
    Fixed angle = fixedZero;
    for (const Fixed d : {cr->facing - kHalfPi, cr->facing + kHalfPi}) {
        // Half a tile along the direction the facing d points.
        const Fixed travel = d - kQuarterPi;
        const Fixed px = -fixedMul(fixedCosRad(travel), 0.5_fx), py = -fixedMul(fixedSinRad(travel), 0.5_fx);
        if (isFree(*gWorld, cr, cr->myPos, px, py)) {
            angle = d;
            break;
        }
    }
    cr->owner = gPlayer;
    cr->velocity.x = fixedZero;
    cr->velocity.y = fixedZero;
    fireProjectile(cr, cr->def->name, angle, 36_fx, 2000, fixedZero, fixedZero, fixedZero, fixedZero);
}

// Blocked by a wall: a harmful shot dies, anything else slides along it or bounces off.
void meetWall(Critter* cr, Vec3& m, Vec3& p) {
    const CritterDef* def = cr->def;
    if (cr->damage > fixedZero) {
        if (isPlayerShot(cr)) ricochetLaserShot(cr);
        killCritter(cr, nullptr);
        return;
    }
    if (def->isbullet && def->damagepc) {
        killCritter(cr, nullptr);
        return;
    }
    const World& world = *gWorld;
    auto axisFree = [&](Fixed dx, Fixed dy) {
        return isFree(world, cr, cr->myPos, dx, dy) ||
               (def->isbullet && isBlockMarkerAhead(world, cr->myPos.x, cr->myPos.y, dx, dy));
    };
    // A definition's elasticity above 1 gains speed at every bounce; the speed is held to the
    // impulse limit instead of growing until it wraps.
    auto bounced = [e = -def->elasticity](Fixed v) {
        return std::clamp(saturate((int64_t{v.raw} * e.raw) >> 16), -kImpulseLimit, kImpulseLimit);
    };
    const bool xDominant = fixedAbs(p.x) >= fixedAbs(p.y);
    const Fixed dominantX = xDominant ? p.x : fixedZero, dominantY = xDominant ? fixedZero : p.y;
    if (axisFree(dominantX, dominantY)) {
        if (xDominant) {
            m.y = p.y = fixedZero;
            cr->velocity.y = bounced(cr->velocity.y);
        } else {
            m.x = p.x = fixedZero;
            cr->velocity.x = bounced(cr->velocity.x);
        }
        spinPushedProp(cr, cr->velocity);
    } else if (axisFree(xDominant ? fixedZero : p.x, xDominant ? p.y : fixedZero)) {
        if (xDominant) {
            m.x = p.x = fixedZero;
            cr->velocity.x = bounced(cr->velocity.x);
        } else {
            m.y = p.y = fixedZero;
            cr->velocity.y = bounced(cr->velocity.y);
        }
        spinPushedProp(cr, cr->velocity);
    } else {
        m.x = m.y = fixedZero;
        p.x = p.y = fixedZero;
        cr->velocity.x = bounced(cr->velocity.x);
        cr->velocity.y = bounced(cr->velocity.y);
    }
}

// The player walked off a door tile: outside the room that was unlocked, the doors shut again.
void checkDoorWalkThrough(int32_t tileX, int32_t tileY) {
    const World& world = *gWorld;
    const bool onDoor = tileAt(world, tileX, tileY).triggerId == kKindDoorOneWay;
    if (onDoor) {
        gLastDoorTileX = tileX;
        gLastDoorTileY = tileY;
    } else if (gPreviousTileWasDoor) {
        auto wall = [&](int x, int y) {
            const MapTile& t = tileAt(world, x, y);
            return t.triggerId == kKindDoorOneWay || t.wallHeight != 0;
        };
        const bool aboveOrBelow = wall(gLastDoorTileX, gLastDoorTileY - 1) || wall(gLastDoorTileX, gLastDoorTileY + 1);
        const bool leftOrRight = wall(gLastDoorTileX - 1, gLastDoorTileY) || wall(gLastDoorTileX + 1, gLastDoorTileY);
        auto farther = [](int32_t newTile, int32_t doorTile, Fixed l) {
            const Fixed half = 0.5_fx;
            return fixedAbs(fixedFromInt(newTile) - l - half) > fixedAbs(fixedFromInt(doorTile) - l - half);
        };
        bool outside = true;
        if (aboveOrBelow && !leftOrRight) outside = farther(tileX, gLastDoorTileX, gLastUnlockPos.x);
        else if (leftOrRight && !aboveOrBelow) outside = farther(tileY, gLastDoorTileY, gLastUnlockPos.y);
        if (outside) {
            if (gDoorsShut == 0) playSoundVariant(gCameraFocus, kDoorSound);
            gDoorsShut = 1;
            scheduleCallback(stepDoorOpenFactor, nullptr, 0, 0, 1);
        }
    }
    gPreviousTileWasDoor = onDoor ? 1 : 0;
}

bool isSnakeMover(const Critter* c) { return c->def->ai_move == 3; }

const Critter* snakeHeadOf(const Critter* c) {
    // A chain is never longer than the pool; the bound only guards against a broken link loop.
    for (int i = 0; i < 100000 && c->segmentLeader; ++i) c = c->segmentLeader;
    return c;
}

bool isChildPairWithPlayer(const Critter* a, const Critter* b) {
    if (!gPlayer) return false;
    auto rule = [](const Critter* child, const Critter* other) {
        return child->def->ischild && (other == gPlayer || other->firedBy == gPlayer);
    };
    return rule(a, b) || rule(b, a);
}

bool isStill(const Vec3& v) { return fixedAbs(v.x) < kStillSpeed && fixedAbs(v.y) < kStillSpeed; }

// The pairs collision never looks at (the record order is checked first, in considerPair).
bool isCollisionCandidate(const Critter* cr, const Critter* o) {
    if (o->carrier || o->owner == cr || cr->owner == o) return false;
    if (isSnakeMover(cr) && isSnakeMover(o)) {
        if (cr->segmentLeader && o->segmentLeader) return false;
        if (snakeHeadOf(cr) == snakeHeadOf(o)) return false;
    }
    return true;
}

// Not already moving apart: the distance after a hundredth of their relative velocity (steering
// included) is not larger. Only pairs of which neither hurts monsters are let go this way.
bool isSeparating(const Critter* cr, const Critter* o, int64_t d2) {
    if (cr->def->damagenpc || o->def->damagenpc) return false;
    const Vec3 vc = vec3Add(cr->velocity, cr->steerVelocity), vo = vec3Add(o->velocity, o->steerVelocity);
    const int64_t ax = int64_t{(cr->myPos.x - o->myPos.x).raw} + (0.01_fx * (vc.x - vo.x)).raw;
    const int64_t ay = int64_t{(cr->myPos.y - o->myPos.y).raw} + (0.01_fx * (vc.y - vo.y)).raw;
    return ((ax * ax + ay * ay) >> 16) > d2;
}

// By record number; records made outside the store (numbered 0) by address.
bool isLowerRecord(const Critter* a, const Critter* b) {
    return a->recordNumber != b->recordNumber ? a->recordNumber < b->recordNumber : std::less<const Critter*>{}(a, b);
}

// Each pair once, from its lower record, when they touch: within 0.2 (r1 + r2)^2, squared
// distances in 64 bits (the store's critterDistance2XY, written out here where the broad phase
// runs it thousands of times a frame). The record order and the distance are tested together:
// alone, the order is a coin toss for the branch predictor; together they are almost always false.
void considerPair(Critter* cr, Critter* o) {
    const int64_t dx = int64_t{cr->myPos.x.raw} - o->myPos.x.raw, dy = int64_t{cr->myPos.y.raw} - o->myPos.y.raw;
    int64_t d2 = ((dx * dx) >> 16) + ((dy * dy) >> 16);
    const bool neighbours = (o == cr->segmentLeader) | (o == cr->segmentFollower);
    d2 = neighbours ? d2 * 9 / 10 : d2;
    const Fixed reach = cr->def->collisionradius + o->def->collisionradius;
    const int64_t touch = ((int64_t{reach.raw} * reach.raw >> 16) * (0.2_fx).raw) >> 16;
    const bool lower = isLowerRecord(cr, o);
    if (!(lower & (d2 <= touch))) return;
    if (isSeparating(cr, o, d2) || !isCollisionCandidate(cr, o)) return;
    if (fixedAbs(cr->myPos.z - o->myPos.z) < fixedOne) handleCritterContact(cr, o);
}

void checkInPlay(const Critter* cr, const char* who) {
    if (!cr) fatalError("%s: no critter", who);
    if (!cr->bAreWeInTheCritterList) fatalError("%s: critter not in the critter list", who);
    if (cr->myPos.x <= fixedZero || cr->myPos.y <= fixedZero || cr->myPos.x >= 256_fx || cr->myPos.y >= 256_fx)
        fatalError("%s: critter outside the map", who);
}

}  // namespace

Fixed squaredDistanceXY(const Vec3& a, const Vec3& b) {
    const int64_t dx = int64_t{a.x.raw} - b.x.raw, dy = int64_t{a.y.raw} - b.y.raw;
    return saturate((dx * dx + dy * dy) >> 16);
}

Fixed vectorToAngle(Fixed u, Fixed v) { return fixedMul(fixedAtan2(u, v), 0.01745_fx); }

Fixed headingBetween(const Vec3& a, const Vec3& b) {
    const Vec3 d = unitOf(a.x - b.x, a.y - b.y, a.z - b.z);
    return kHalfPi - vectorToAngle(d.x, d.y);
}

bool isStuckAt(const Vec3& pos) {
    if (!gWorld) return false;
    const World& world = *gWorld;
    return !isFree(world, nullptr, pos, kStuckProbe, fixedZero) && !isFree(world, nullptr, pos, -kStuckProbe, fixedZero) &&
           !isFree(world, nullptr, pos, fixedZero, kStuckProbe) && !isFree(world, nullptr, pos, fixedZero, -kStuckProbe);
}

int32_t steerCritter(Critter* cr, Fixed dx, Fixed dy) {
    if (cr->bStance) return 1;
    cr->steerVelocity = {};
    if (dx == fixedZero && dy == fixedZero) return 1;
    const CritterDef* def = cr->def;
    Fixed speed = cr->moveSpeed * 3_fx;
    if (cr->owner) {
        // Companions slow down near their master: d2 / (0.5 r^2), at most 2.
        const Fixed radius2 = fixedMul(0.5_fx, fixedSquare(def->collisionradius));
        const Fixed recip = reciprocalOr8000(radius2);
        const int64_t d2 = critterDistance2XY(cr, cr->owner);
        const int64_t factor = std::min<int64_t>((d2 * recip.raw) >> 16, (2_fx).raw);
        speed = fixedMul(speed, Fixed::fromRaw(static_cast<int32_t>(factor)));
    }
    if (!cr->bSmoothTurning && def->weave_amp > fixedZero) {
        cr->steerVelocity = {speed * dx, speed * dy, fixedZero};
    } else {
        cr->facing = -kQuarterPi - vectorToAngle(dx, dy);
        const Vec3 u = unitOf(dx, dy, fixedZero);
        cr->steerVelocity = {speed * u.x, speed * u.y, fixedZero};
    }
    if (cr->bAlwaysTrackingAvatar && gPlayer) {
        const Vec3 target = predictTargetPosition(cr, gPlayer);
        cr->facing = -kQuarterPi - vectorToAngle(target.x - cr->myPos.x, target.y - cr->myPos.y);
    }
    return 1;
}

void snapCritterHeadings(Critter* cr) {
    cr->lowerLayer.heading = cr->facing;
    cr->upperLayer.heading = cr->aim;
}

void setCritterFacing(Critter* cr, Fixed radians) { cr->facing = radians; }

void setCritterAim(Critter* cr, Fixed radians) { cr->aim = radians; }

void turnCritter(Critter* cr, Fixed dt) {
    const CritterDef* def = cr->def;
    if (def->weave_amp > fixedZero && !cr->bSmoothTurning) return;
    if (cr->bStance) {
        snapCritterHeadings(cr);
        return;
    }
    Fixed target = cr->facing;
    if (gPlayer && cr->owner == gPlayer && gPlayer->spellTimers[kSpellRowSlowAim] > 0) target = gPlayer->aim;
    Fixed step = cr->turnRate * dt * 0.006_fx;
    if (def->isdoor && cr->doorState == 1) step = fixedMulInt(step, cr->facing == fixedZero ? 3 : 2);
    cr->lowerLayer.heading = turnToward(cr->lowerLayer.heading, target, step);
    if (def->child) cr->upperLayer.heading = turnToward(cr->upperLayer.heading, cr->aim, dt * 0.02_fx);
}

void addImpulse(Critter* cr, Fixed x, Fixed y, Fixed z) {
    if (cr->bIgnoresForce || cr->bNonMoveable) return;
    if (cr->bBusy && z <= fixedZero) return;
    cr->velocity.x = std::clamp(cr->velocity.x + 0.85_fx * x, -kImpulseLimit, kImpulseLimit);
    cr->velocity.y = std::clamp(cr->velocity.y + 0.85_fx * y, -kImpulseLimit, kImpulseLimit);
    cr->velocity.z = cr->velocity.z + z;
}

void spinPushedProp(Critter* cr, const Vec3& push) {
    if (cr->moveAi != kAiNoMove || cr->bIgnoresForce || cr->def->isnonmoveable) return;
    const bool mesh = cr->lowerAnim && cr->lowerAnim->indexCount > 5;
    if (mesh) cr->facing = wrapToPi(cr->facing.raw);
    const Fixed strength = lengthOf(push.x, push.y, push.z);
    for (int attempt = 0; attempt < 11; ++attempt) {
        const int32_t turn = gameRand() % 31 - 15;
        const Fixed next = cr->facing + fixedMul(fixedMulInt(strength, turn), 0.001_fx);
        if (!mesh || fixedAbs(next) <= fixedAbs(cr->facing) || fixedAbs(next) < kQuarterPi) {
            cr->facing = next;
            return;
        }
    }
}

void setCritterPositionScaled(Critter* cr, const Vec3& scaled) {
    if (cr->debugPos.x != cr->myPos.x || cr->debugPos.y != cr->myPos.y)
        fatalError("setCritterPositionScaled: debugPos out of step with myPos");
    Vec3 s = scaled;
    if (s.x <= fixedZero || s.y <= fixedZero || s.x >= fixedFromInt(kMapEdgeScaled) || s.y >= fixedFromInt(kMapEdgeScaled)) {
        s.x = fixedFromInt(kMapCentreScaled);
        s.y = fixedFromInt(kMapCentreScaled);
    }
    cr->scaledPos = s;
    const Vec3 p = {toTiles(s.x), toTiles(s.y), toTiles(s.z)};
    if (cr->bInCritterMap && fixedToInt(p.x) == fixedToInt(cr->myPos.x) && fixedToInt(p.y) == fixedToInt(cr->myPos.y)) {
        cr->myPos = p;
        cr->debugPos = p;
        return;
    }
    if (!cr->bInCritterMap || critterMapBucketOf(p.x) != cr->bucketX || critterMapBucketOf(p.y) != cr->bucketY) {
        if (cr->bInCritterMap) removeFromCritterMap(cr);
        cr->myPos = p;
        cr->debugPos = p;
        addToCritterMap(cr);
    }
    cr->myPos = p;
    cr->debugPos = p;

    const int32_t tileX = fixedToInt(p.x) + 1, tileY = fixedToInt(p.y) + 1;
    if (gEditorLayer == kEditorLayerPlay && gWorld) {
        // The column past the last (x in [255, 256)) has no tile and fires nothing.
        if (isInsideMap(tileX, tileY) && tileAt(*gWorld, tileX, tileY).triggerId != 0) {
            fireTriggerAt(tileX, tileY, cr, 1);
            // A level change from the kind has reset the critters under us.
            if (gFramePassesAborted) return;
        }
        if (cr == gPlayer) checkDoorWalkThrough(tileX, tileY);
    }
    cr->lowerLayer.tiltX = fixedZero;
    cr->lowerLayer.tiltY = fixedZero;
}

void setCritterPosition(Critter* cr, const Vec3& pos) {
    setCritterPositionScaled(cr, {toScaled(pos.x), toScaled(pos.y), toScaled(pos.z)});
}

void setCritterPositionXY(Critter* cr, Fixed x, Fixed y) { setCritterPosition(cr, {x, y, fixedZero}); }

void setCritterPositionXYZ(Critter* cr, Fixed x, Fixed y, Fixed z) { setCritterPosition(cr, {x, y, z}); }

void resetDoorWalkState() {
    gLastDoorTileX = 0;
    gLastDoorTileY = 0;
    gPreviousTileWasDoor = 0;
}

void stepDoorOpenFactor(void*, uint32_t, uint32_t) {
    constexpr Fixed kStep = 0.1_fx;
    if (gDoorsShut == 0) {
        gDoorOpenFactor -= kStep;
        if (gDoorOpenFactor <= fixedZero) {
            gDoorOpenFactor = fixedZero;
            gWorldRebuildRequest = 1;
            return;
        }
    } else {
        if (gDoorOpenFactor == fixedZero) gWorldRebuildRequest = 1;
        gDoorOpenFactor += kStep;
        if (gDoorOpenFactor >= fixedOne) {
            gDoorOpenFactor = fixedOne;
            return;
        }
    }
    scheduleCallback(stepDoorOpenFactor, nullptr, 0, 0, kDoorFadeStepMs);
}

void moveCritter(Critter* cr, Fixed dt) {
    if (!gWorld) return;  // no level yet: nothing to move against
    const CritterDef* def = cr->def;
    turnCritter(cr, dt);
    if (cr->carrier) return;
    if (def->auto_key == 1 && gPlayer && isStuckAt(cr->myPos)) attachCarriedItem(gPlayer, cr);
    if (cr->bActing) {
        cr->steerVelocity.x = fixedZero;
        cr->steerVelocity.y = fixedZero;
    }

    if (Critter* leader = cr->segmentLeader) {
        const Vec3 d = vec3Sub(cr->myPos, leader->myPos);
        if (squaredDistanceXY(cr->myPos, leader->myPos) > fixedSquare(kSegmentSpacing)) {
            const Vec3 u = unitOf(d.x, d.y, fixedZero);
            const Fixed slotX = leader->myPos.x + kSegmentSpacing * u.x, slotY = leader->myPos.y + kSegmentSpacing * u.y;
            const Fixed third = Fixed::fromRaw(0x5555);
            const Fixed nx = fixedMul(fixedMulInt(slotX, 2) + cr->myPos.x, third);
            const Fixed ny = fixedMul(fixedMulInt(slotY, 2) + cr->myPos.y, third);
            setCritterPosition(cr, {nx, ny, cr->myPos.z});
            if (gFramePassesAborted) return;
        }
    } else {
        shapeSteering(cr);
    }

    // The move in scaled units and the same move in tiles for the wall probes.
    const Fixed f = dt * 0.02_fx;
    Vec3 m = {(cr->steerVelocity.x + cr->velocity.x) * f, (cr->steerVelocity.y + cr->velocity.y) * f, fixedZero};
    Vec3 p = {toTiles(m.x), toTiles(m.y), fixedZero};
    const World& world = *gWorld;
    const bool marker = isBlockMarkerAhead(world, cr->myPos.x, cr->myPos.y, p.x, p.y);
    const bool free = checkMoveFree(world, cr->myPos.x, cr->myPos.y, p.x, p.y, nullptr, nullptr, cr);
    if (!free && !def->wallwalker && !(def->isbullet && marker)) meetWall(cr, m, p);

    Vec3 s = {cr->scaledPos.x + m.x, cr->scaledPos.y + m.y, cr->scaledPos.z + cr->velocity.z * 0.005_fx * dt};
    getGroundHeight(world, &cr->groundHeight, toTiles(s.x), toTiles(s.y));
    const Fixed ground = toScaled(cr->groundHeight);
    if (s.z <= ground) {
        s.z = ground;
        if (cr->velocity.z < fixedZero) cr->velocity.z = fixedZero;
    } else {
        const Fixed ceiling = toScaled(cr->groundHeight + 6_fx);
        if (s.z > ceiling) {
            s.z = ceiling;
            if (cr->velocity.z > fixedZero) cr->velocity.z = fixedZero;
        }
        const Fixed g = cr->gravity < fixedOne ? 0.4_fx * cr->gravity : 0.4_fx;
        cr->velocity.z -= g * dt;
    }

    cr->lowerLayer.tiltX = fixedZero;
    cr->lowerLayer.tiltY = fixedZero;
    setCritterPositionScaled(cr, s);
    if (gFramePassesAborted) return;
    if (cr->myPos.z <= cr->groundHeight) cr->myPos.z = cr->groundHeight;
    if (cr->segmentFollower) {
        const Fixed lifted = cr->segmentFollower->myPos.z + 0.01_fx;
        if (lifted > cr->groundHeight) cr->myPos.z = lifted;
    }

    // Friction: a definition's friction times a long frame could pass 1 and flip the velocity
    // every frame, growing without end; the loss never exceeds the velocity itself.
    const Fixed loss = std::clamp(cr->friction * dt * 0.02_fx, fixedZero, fixedOne);
    cr->velocity.x -= cr->velocity.x * loss;
    cr->velocity.y -= cr->velocity.y * loss;
    if (fixedAbs(cr->velocity.x) <= kVelocityRest && fixedAbs(cr->velocity.y) <= kVelocityRest) {
        cr->velocity.x = fixedZero;
        cr->velocity.y = fixedZero;
    }
}

void collideCritter(Critter* cr) {
    checkInPlay(cr, "collideCritter");
    if (Critter* carrier = cr->carrier) {
        const Fixed lift = carrier->carrier ? 0.15_fx : 0.6_fx;
        setCritterPosition(cr, vec3Add(carrier->myPos, {fixedZero, fixedZero, lift}));
        cr->facing = carrier->aim;
        return;
    }
    // The 2 x 2 buckets named by the tiles (fx - 1, fy - 1), (fx + 1, fy + 1), (fx + 1, fy - 1) and
    // (fx - 1, fy + 1), each once and never outside the grid: at the map's edges those tiles fold
    // onto fewer buckets.
    const int32_t fx = fixedToInt(cr->myPos.x), fy = fixedToInt(cr->myPos.y);
    auto bucketOfTile = [](int32_t t) { return std::clamp(t >> 1, 0, kCritterMapSize - 1); };
    const int32_t bx0 = bucketOfTile(fx - 1), bx1 = bucketOfTile(fx + 1);
    const int32_t by0 = bucketOfTile(fy - 1), by1 = bucketOfTile(fy + 1);
    collideBucket(cr, bx0, by0);
    if (bx1 != bx0 || by1 != by0) collideBucket(cr, bx1, by1);
    if (bx1 != bx0 && by1 != by0) {
        collideBucket(cr, bx1, by0);
        collideBucket(cr, bx0, by1);
    }
}

void collideBucket(Critter* cr, int32_t bucketX, int32_t bucketY) {
    if (bucketX < 0 || bucketY < 0 || bucketX >= kCritterMapSize || bucketY >= kCritterMapSize) return;
    Critter* o = gLiveCritterMap.buckets[bucketX * kCritterMapSize + bucketY];
    while (o) {
        // A contact may move o to another bucket; the walk goes on in this one.
        Critter* const next = o->nextInBucket;
        considerPair(cr, o);
        o = next;
    }
}

void handleCritterContact(Critter* a, Critter* b) {
    for (const Critter* c : {a, b}) {
        checkInPlay(c, "handleCritterContact");
        if (!c->bInCritterMap) fatalError("handleCritterContact: critter not in the critter map");
    }
    const CritterDef* da = a->def;
    const CritterDef* db = b->def;
    if (b->firedBy == a || a->firedBy == b) return;
    if (isChildPairWithPlayer(a, b)) return;
    if (gPlayer && ((db->damagenpc && a == gPlayer) || (da->damagenpc && b == gPlayer))) return;
    if (da->damagepc && db->damagepc && (da->isbullet || db->isbullet)) return;
    if (applyBulletHit(b, a)) return;
    if (da->bulletproof && db->bulletproof) return;
    applyTouchEffects(b, a);
    applyTouchEffects(a, b);
    auto isHavocMonkey = [](const CritterDef* d) { return d->name && strcasecmp(d->name, kHavocMonkeyFile) == 0; };
    if ((isHavocMonkey(da) || isHavocMonkey(db)) && da->meleeSound) playSoundVariant(a->myPos, da->meleeSound);
    if (a->bEthereal || b->bEthereal) return;
    applyContactDamage(a, b);
    applyContactDamage(b, a);
    if (!isChildPairWithPlayer(a, b)) resolveCollision(a, b);
}

void resolveCollision(Critter* a, Critter* b) {
    if (a->carrier == b || b->carrier == a) return;
    if (a->segmentLeader == b || a->segmentFollower == b) return;
    Vec3 va = vec3Add(a->steerVelocity, a->velocity), vb = vec3Add(b->steerVelocity, b->velocity);
    va.z = vb.z = fixedZero;
    Fixed ma = a->def->mass, mb = b->def->mass;
    if (a->bStance) ma = fixedMulInt(ma, 4);
    if (b->bStance) mb = fixedMulInt(mb, 4);

    if (isStill(va) && isStill(vb)) {
        const Vec3 n = unitOf(a->myPos.x - b->myPos.x, a->myPos.y - b->myPos.y, fixedZero);
        vb = vec3Scale(n, kPushApartSpeed);
        va = vec3Neg(vb);
    } else if (isStill(vb)) {
        if (b->bIgnoresForce || b->bNonMoveable) {
            mb = 0.6_fx * ma;
            vb = vec3Neg(va);
        }
    } else if (isStill(va) && (a->bIgnoresForce || a->bNonMoveable)) {
        ma = 0.6_fx * mb;
        va = vec3Neg(vb);
    }

    const Fixed r = (b->def->mass == fixedZero || mb == fixedZero) ? fixedZero : fixedDiv(ma, mb);
    const Vec3 dv = vec3Sub(vb, va);
    const Fixed t = std::clamp(fixedTanRad(vectorToAngle(a->myPos.y - b->myPos.y, a->myPos.x - b->myPos.x)), -20_fx, 20_fx);
    // j = 2 (dv.x + dv.y t) / ((r + 1)(t^2 + 1)); in 64 bits, since a large mass ratio times a
    // steep slope passes the Fixed range.
    const int64_t numerator = 2 * (int64_t{dv.x.raw} + ((int64_t{dv.y.raw} * t.raw) >> 16));
    int64_t denominator = ((int64_t{r.raw} + 0x10000) * ((int64_t{t.raw} * t.raw >> 16) + 0x10000)) >> 16;
    if (denominator == 0) denominator = (0.001_fx).raw;
    const Fixed j = saturate((numerator << 16) / denominator);

    const Fixed restitution = b->moveAi == kAiNoMove ? fixedOne : 1.8_fx;
    Fixed ea = restitution, eb = restitution;
    if (vb.x == fixedZero && vb.y == fixedZero) ea = fixedMul(ea, 0.5_fx);
    if (va.x == fixedZero && va.y == fixedZero) eb = fixedMul(eb, 0.5_fx);
    const Vec3 pushA = {j * ea, j * t * ea, fixedZero};
    const Fixed kb = -(r * eb);
    const Vec3 pushB = {kb * j, kb * (j * t), fixedZero};

    auto respond = [](Critter* self, Critter* partner, const Vec3& push) {
        if (self->def->isbullet) {
            killCritter(self, nullptr);
            return;
        }
        const bool greenShot = partner->spellTimers[kSpellRowGreen] > 0;
        if (partner->def->isbullet && !greenShot && self->bIgnoresBulletForce) return;
        addImpulse(self, push.x, push.y, push.z);
        spinPushedProp(self, push);
    };
    respond(a, b, pushA);
    respond(b, a, pushB);
}
