// Stand-ins for the calls of critters/ai_seams.h until their owners build them. Weak, so that the
// real definitions (critter drawing, the spell input, conversations) replace them at link time.
#include "critters/ai_seams.h"

#include "critters/critter.h"
#include "critters/movement.h"

namespace {
constexpr Fixed kQuarterPi = 0.7853982_fx;

Fixed angleToward(const Critter* critter, Vec3 point) {
    return -kQuarterPi - vectorToAngle(point.x - critter->myPos.x, point.y - critter->myPos.y);
}
}  // namespace

[[gnu::weak]] Critter* faceCritterToward(Critter* critter, Vec3 point) {
    if (critter) critter->facing = angleToward(critter, point);
    return critter;
}

[[gnu::weak]] bool aimCritterAt(Critter* critter, Vec3 point) {
    if (!critter) return false;
    if (critter->upperAnim) {
        critter->aim = angleToward(critter, point);
        return true;
    }
    critter->facing = angleToward(critter, point);
    return false;
}

[[gnu::weak]] uint8_t gCasting = 0;

[[gnu::weak]] void startConversation(const char*) {}
