/*
 * Plays the fight from outside the game's code: the functions read its globals, post key events
 * and call the caller's passes so that the game takes them in. The walk starts from the tile
 * search and the shooting from the live list, and each returns without sending a key when its
 * target or the avatar is missing.
 */
#include "tests/support/noggin_fight.h"

#include <cmath>
#include <set>
#include <string>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/player_weapons.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "platform/host_keys.h"
#include "tests/support/game_session.h"
#include "ui/ui_state.h"
#include "world/world.h"

namespace {

// The pointer is only compared until a list entry matches it, so a critter that has left the list
// gives false without being read.
bool isLive(const Critter* who) {
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c == who) return !c->bDying && c->lifeTimer != kLifeDestroy;
    return false;
}

}  // namespace

void findNogginTile(int& x, int& y) {
    x = y = -1;
    for (int tx = 1; tx < 255 && x < 0; ++tx)
        for (int ty = 1; ty < 255 && x < 0; ++ty)
            if (gWorld->rows[tx][ty].item == kNogginMapItem) x = tx, y = ty;
}

Critter* liveNoggin() {
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c->def && c->def->name && std::string(c->def->name) == kNogginDefinition && isLive(c)) return c;
    return nullptr;
}

void walkUpToTheNoggin(const std::function<void(int)>& passes, int maxPasses) {
    int nx = -1, ny = -1;
    findNogginTile(nx, ny);
    if (nx < 0 || !gPlayer) return;
    // A tile's centre lies half a tile under its number: with ny = 40 the avatar stands at y 49.5.
    setCritterPositionXY(gPlayer, fixedFromInt(nx) - 0.5_fx, fixedFromInt(ny + 10) - 0.5_fx);
    passes(2);
    postTestKey(HostKeyEvent::Kind::Down, hostkey::Up);
    for (int i = 0; i < maxPasses && gUIState == UIStatePlay; ++i) passes(1);
    postTestKey(HostKeyEvent::Kind::Up, hostkey::Up);
}

void shootTheNogginDown(const std::function<void(int)>& passes, const std::function<void()>& afterPass,
                        int maxPasses) {
    Critter* noggin = liveNoggin();
    if (!noggin || !gPlayer) return;
    gPlayer->weaponType = WeaponLaser;
    gPlayer->weaponShots = 100000;
    std::set<int32_t> held;
    for (int i = 0; i < maxPasses && gUIState == UIStatePlay && isLive(noggin); ++i) {
        const bool flipped = gScreenFlip > 0.5_fx;
        const float px = fixedToFloat(gPlayer->myPos.x), py = fixedToFloat(gPlayer->myPos.y);
        const float nx = fixedToFloat(noggin->myPos.x), ny = fixedToFloat(noggin->myPos.y);
        std::set<int32_t> want;
        // Wants one key for the sign of d and none for 0; a flipped screen swaps the pair.
        auto way = [&](float d, int32_t less, int32_t more) {
            if (d < 0) want.insert(flipped ? more : less);
            if (d > 0) want.insert(flipped ? less : more);
        };
        // Walk to a spot two tiles to its right, level with it or a little below.
        const float sx = nx + 2.2f - px, sy = ny + 0.3f - py;
        way(std::fabs(sx) > 0.3f ? sx : 0.0f, hostkey::Left, hostkey::Right);
        way(std::fabs(sy) > 0.3f ? sy : 0.0f, hostkey::Up, hostkey::Down);
        // Shoot along whichever of the eight directions is nearest to it.
        const float dx = nx - px, dy = ny - py, d = std::hypot(dx, dy);
        // 0.38 is about the sine of 22.5 degrees, which splits the circle into eight equal
        // sectors. With dx = -2.2 and dy = -0.3 the threshold is about 0.84, so only the sideways
        // key is wanted.
        way(std::fabs(dx) > 0.38f * d ? dx : 0.0f, hostkey::LeftShift, hostkey::Space);
        way(std::fabs(dy) > 0.38f * d ? dy : 0.0f, hostkey::LeftCtrl, hostkey::Return);
        // Only changes are posted, so a key stays down across passes. The loop runs over a copy
        // because it erases from held.
        for (int32_t k : std::set<int32_t>(held))
            if (!want.count(k)) postTestKey(HostKeyEvent::Kind::Up, k), held.erase(k);
        for (int32_t k : want)
            if (!held.count(k)) postTestKey(HostKeyEvent::Kind::Down, k), held.insert(k);
        passes(1);
        if (afterPass) afterPass();
    }
    for (int32_t k : held) postTestKey(HostKeyEvent::Kind::Up, k);
}
