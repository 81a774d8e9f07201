// The sound layer's view of the critter store: where the player stands.
#include "engine/sound_listener.h"

#include "critters/critter.h"
#include "critters/critter_store.h"

bool soundPlayerPosition(Vec3& out) {
    if (!gPlayer) return false;
    out = gPlayer->myPos;
    return true;
}
