#include "critters/doors.h"

#include "critters/ai_tick.h"
#include "critters/behaviour_maths.h"
#include "critters/damage.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/globals.h"
#include "engine/sound.h"
#include "world/map_tile.h"
#include "world/world.h"

int32_t gDoorKnockCount = 0;
uint32_t gDoorKnockTime = 0;

namespace {

constexpr const char* kSwingSound = "data/Sounds/SoundEffects/swinging_door";
constexpr const char* kForceFieldSound = "data/Sounds/SoundEffects/forceshield";

constexpr AiId kHingeDoor = 29;
constexpr AiId kSlideDoor = 30;
constexpr uint8_t kHingeShut = 1;
constexpr uint8_t kHingeOpen = 2;
constexpr uint8_t kSlideOpen = 1;
constexpr int32_t kDoorNormal = 0;
constexpr int32_t kDoorLocked = 1;
constexpr int32_t kDoorReleased = 2;

constexpr uint8_t kBlockAllGroup = 255;
// The player opens a door from closer than sqrt(2.5); a sliding door shuts once the player is
// farther than sqrt(2.7), so a player standing at the edge does not make it flicker.
constexpr Fixed kNear2 = 2.5_fx;
constexpr Fixed kSlideShut2 = 2.7_fx;
constexpr Fixed kSlideDistance = 1.5_fx;
// A lock opened within this box (long side along either axis) releases a hinged door's lock cell.
constexpr Fixed kUnlockLong = 5.3_fx;
constexpr Fixed kUnlockShort = 1.3_fx;
constexpr Fixed kRattleFraction = 0.09_fx;  // of a quarter turn

// The map cell, or null off the grid: spawn tiles run 0..256 and their neighbours one further.
MapTile* mapCell(int32_t x, int32_t y) {
    if (!gWorld || !gWorld->tiles || !isInsideMap(x, y)) return nullptr;
    return &gWorld->rows[x][y];
}

int32_t signOf(Fixed v) { return v > fixedZero ? 1 : (v < fixedZero ? -1 : 0); }

// The way the door swings to open away from P: +1, -1, or 0 (equal coordinates, no hinge side).
int32_t swingSign(const Critter* door, const Vec3& p) {
    const SpriteDef* a = door->lowerAnim;
    if (!a) return 0;
    if (a->defaultrot == fixedZero) return signOf(a->pivotx) * signOf(p.y - door->myPos.y);
    return -signOf(a->pivotx) * signOf(p.x - door->myPos.x);
}

void swingBy(Critter* door, Fixed angle) {
    const int32_t s = gPlayer ? swingSign(door, gPlayer->myPos) : 0;
    if (s != 0) door->facing = fixedMulInt(angle, s);
}

void openHingeDoor(Critter* door) {
    swingBy(door, kBehaviourHalfPi);
    door->bEthereal = 1;
    setCritterNonMoveable(door, false);
    setDoorTiles(door);
    door->aiState[kHingeDoor] = kHingeOpen;
}

bool playerNear(const Vec3& p) { return gPlayer && distance2XY(p, gPlayer->myPos) < wide(kNear2); }

// The lock trigger on the door's own cell holds it locked until a lock near it has been opened.
void checkHingeLock(Critter* door) {
    MapTile* cell = mapCell(door->spawnTileX, door->spawnTileY);
    if (!cell || cell->triggerId != kKindHingeDoorLock) return;
    const Fixed ax = fixedAbs(gLastUnlockPos.x - door->myPos.x);
    const Fixed ay = fixedAbs(gLastUnlockPos.y - door->myPos.y);
    if ((ax <= kUnlockLong && ay <= kUnlockShort) || (ax <= kUnlockShort && ay <= kUnlockLong)) {
        cell->triggerId = 0;
        door->doorState = kDoorReleased;
    } else {
        closeDoor(door, kHingeDoor);
        door->doorState = kDoorLocked;
    }
}

// The player at a locked door: the first push of a visit rattles it, the second shuts it again,
// later ones do nothing until the player has left.
void knockOnLockedDoor(Critter* door) {
    const auto now = static_cast<uint32_t>(gGameClock);
    if (gDoorKnockTime != now) {
        gDoorKnockTime = now;
        gDoorKnockCount += 1;
    }
    if (gDoorKnockCount == 1)
        swingBy(door, kRattleFraction * kBehaviourHalfPi);
    else if (gDoorKnockCount == 2)
        closeDoor(door, kHingeDoor);
}

Vec3 slideCentre(const Critter* door) {
    return {fixedFromInt(door->spawnTileX) - 0.5_fx, fixedFromInt(door->spawnTileY) - 0.5_fx, fixedZero};
}

void openSlideDoor(Critter* door, const Vec3& m) {
    door->bEthereal = 1;
    setCritterNonMoveable(door, false);
    door->aiState[kSlideDoor] = kSlideOpen;
    const SpriteDef* a = door->lowerAnim;
    const int32_t s = a ? signOf(a->pivotx) : 0;
    if (s == 0) {
        // No slide side: it opens where it stands (not at the record's start target).
        setMoveTarget(door, m.x, m.y);
        return;
    }
    const Fixed along = fixedMulInt(kSlideDistance, s);
    if (a->defaultrot == fixedZero)
        setMoveTarget(door, m.x + along, m.y);
    else
        setMoveTarget(door, m.x, m.y + along);
}

void forceField(Critter* field, int32_t keysNeeded) {
    // Not forced: the hum repeats at most once a second.
    playSoundVariant(field->myPos, kForceFieldSound);
    if (gPlayer && gPlayer->keysHeld >= keysNeeded) killCritter(field, nullptr);
}

}  // namespace

void setDoorTiles(Critter* door) {
    const SpriteDef* a = door->lowerAnim;
    if (!a) return;
    int32_t dx = 0, dy = 0;
    if (a->centerx != fixedZero)
        dx = signOf(a->centerx);
    else if (a->centery != fixedZero)
        dy = signOf(a->centery);
    else
        return;
    MapTile* cell = mapCell(door->spawnTileX + dx, door->spawnTileY + dy);
    if (!cell) return;
    cell->triggerId = door->bNonMoveable ? kKindBlockAll : 0;
    cell->triggerGroup = door->bNonMoveable ? kBlockAllGroup : 0;
}

void closeDoor(Critter* door, AiId id) {
    door->facing = fixedZero;
    door->bEthereal = 0;
    setCritterNonMoveable(door, true);
    setDoorTiles(door);
    door->aiState[id] = 1;
}

void ai_door_hinge(Critter* door) {
    uint8_t& state = door->aiState[kHingeDoor];
    if (state == 0) {
        // Blocked or free as the definition's isnonmoveable says.
        setDoorTiles(door);
        state = kHingeShut;
    }
    checkHingeLock(door);
    const bool near = playerNear(door->myPos);
    if (door->doorState == kDoorReleased) {
        if (!near) {
            openHingeDoor(door);  // held open, without a sound
            return;
        }
        door->doorState = kDoorNormal;
    }
    if (door->doorState == kDoorNormal && near && state == kHingeShut) {
        playSoundVariant(door->myPos, kSwingSound);
        openHingeDoor(door);
        return;
    }
    if (!near) {
        gDoorKnockCount = 0;
        closeDoor(door, kHingeDoor);
        return;
    }
    if (door->doorState == kDoorLocked) knockOnLockedDoor(door);
}

void ai_door_slide(Critter* door) {
    const Vec3 m = slideCentre(door);
    const int64_t d2 = gPlayer ? distance2XY(m, gPlayer->myPos) : INT64_MAX;
    const bool near = d2 < wide(kNear2);
    bool open = false;
    if (door->doorState == kDoorReleased) {
        if (near)
            door->doorState = kDoorNormal;
        else
            open = true;
    }
    // A sliding door never sets the hinged door's state byte, so the player's approach alone does
    // not open it: it opens only while released.
    if (!open && door->doorState == kDoorNormal && near && door->aiState[kHingeDoor] == kHingeShut) open = true;
    if (open) {
        openSlideDoor(door, m);
        return;
    }
    if (door->aiState[kSlideDoor] == kSlideOpen) {
        if (d2 <= wide(kSlideShut2)) return;
        door->bEthereal = 0;
        setCritterNonMoveable(door, true);
        door->aiState[kSlideDoor] = 0;
    }
    // A shut door holds its cell centre; the record's start target would send it off to the middle
    // of the map before it was ever opened.
    setMoveTarget(door, m.x, m.y);
}

void ai_forcefield_1key(Critter* field) { forceField(field, 1); }

void ai_forcefield_2key(Critter* field) { forceField(field, 2); }

void ai_forcefield_4key(Critter* field) { forceField(field, 4); }
