// Stand-ins for the calls of critters/ai_seams.h until their owners build them.
#include "critters/ai_seams.h"

#include "critters/critter.h"
#include "critters/movement.h"

namespace {
constexpr Fixed kQuarterPi = 0.7853982_fx;

Fixed angleToward(const Critter* critter, Vec3 point) {
    return -kQuarterPi - vectorToAngle(point.x - critter->myPos.x, point.y - critter->myPos.y);
}
}  // namespace

Critter* faceCritterToward(Critter* critter, Vec3 point) {
    if (critter) critter->facing = angleToward(critter, point);
    return critter;
}

bool aimCritterAt(Critter* critter, Vec3 point) {
    if (!critter) return false;
    if (critter->upperAnim) {
        critter->aim = angleToward(critter, point);
        return true;
    }
    critter->facing = angleToward(critter, point);
    return false;
}

void fadeInStep(Critter*, Fixed) {}
void fadeOutStep(Critter*, Fixed) {}

uint8_t gCasting = 0;

void startConversation(const char*) {}
