// The bosses' play-throughs on the real game in-process (tests/support/play_session_test.h): a new
// game played to a boss's level, look-ups of the critters a fight makes, and an avatar that walks
// with the arrow keys and shoots with the shoot keys as a player does.
#pragma once

#include "critters/critter.h"
#include "critters/death_handlers.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/player_weapons.h"
#include "engine/critter_def.h"
#include "engine/file_layer.h"
#include "engine/globals.h"
#include "game/main_loop.h"
#include "platform/clock.h"
#include "platform/host_keys.h"
#include "tests/support/critter_names.h"
#include "tests/support/play_session_test.h"
#include "ui/conversations.h"
#include "ui/level_table.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"
#include "world/level_kinds.h"
#include "world/map_file.h"
#include "world/world.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

inline constexpr const char* kLaserBolt = "data/dynamic/laserbolt.txt";

inline std::vector<Critter*> liveCrittersFrom(const char* file) {
    std::vector<Critter*> found;
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (madeFrom(c, file)) found.push_back(c);
    return found;
}

inline Critter* liveCritterFrom(const char* file) {
    const std::vector<Critter*> found = liveCrittersFrom(file);
    return found.empty() ? nullptr : found.front();
}

// A dead critter's record goes back to the pool and may come out again as something else.
inline bool isLive(const Critter* c, const char* file) {
    for (const Critter* o = gLiveCritterList; o; o = o->next)
        if (o == c) return madeFrom(o, file);
    return false;
}

inline bool plays(const Critter* c, const char* animation) {
    return c->lowerAnim && std::strcmp(c->lowerAnim->name, animation) == 0;
}

inline float lengthXY(Fixed x, Fixed y) { return std::hypot(fixedToFloat(x), fixedToFloat(y)); }

class BossPlayThroughTest : public PlaySessionTest {
protected:
    BossPlayThroughTest() : PlaySessionTest({.keepMissingNames = true}) {}

    // Walks the avatar with the arrow keys to (x, y), first along x, then along y, letting go of
    // each key on arrival and stepping back when it ran past.
    void walkTo(Fixed x, Fixed y) {
        for (int axis = 0; axis < 2 && gUIState == UIStatePlay; ++axis) {
            for (int attempt = 0; attempt < 6 && gUIState == UIStatePlay; ++attempt) {
                const Fixed off = axis == 0 ? x - gPlayer->myPos.x : y - gPlayer->myPos.y;
                if (std::fabs(fixedToFloat(off)) < 0.15f) break;
                const int32_t key = axis == 0 ? (off > fixedZero ? hostkey::Right : hostkey::Left)
                                              : (off > fixedZero ? hostkey::Down : hostkey::Up);
                press(key);
                for (int i = 0; i < 300 && gUIState == UIStatePlay; ++i) {
                    passes(1);
                    const Fixed now = axis == 0 ? x - gPlayer->myPos.x : y - gPlayer->myPos.y;
                    if ((off > fixedZero) != (now > fixedZero) || std::fabs(fixedToFloat(now)) < 0.1f) break;
                }
                release(key);
                passes(5);
            }
        }
    }
    // From a new game to level `level` of the table over every way out before it; the avatar
    // cannot be hurt on the way, and it arrives with the laser.
    void playToLevel(int level) {
        walkToLevel(level, 1000);
        if (HasFatalFailure()) return;
        gPlayer->weaponType = WeaponLaser;
        gPlayer->weaponShots = 100000;
        playFor(1000);
    }
    // The first tile (by x, then y) of a trigger kind; false when the map has none.
    static bool findKind(int kind, int& x, int& y) {
        for (x = 1; x < 255; ++x)
            for (y = 1; y < 255; ++y)
                if (gWorld->rows[x][y].triggerId == kind) return true;
        return false;
    }
    // Where a shoot key sends the avatar's shots on the map (a unit vector): the turned camera
    // makes each side of the screen a diagonal of the map. Read off the first shot it fires.
    Vec3 shotDirection(int32_t key) {
        std::set<const Critter*> before;
        for (Critter* c : liveCrittersFrom(kLaserBolt)) before.insert(c);
        Vec3 d{};
        press(key);
        for (int i = 0; i < 10 && d.x == fixedZero && d.y == fixedZero; ++i) {
            passes(1);
            for (Critter* c : liveCrittersFrom(kLaserBolt))
                if (!before.count(c) && c->firedBy == gPlayer) d = c->velocity;
        }
        release(key);
        playFor(600);  // the laser's reload
        const float len = lengthXY(d.x, d.y);
        return len > 0.0f ? Vec3{fixedFromFloat(fixedToFloat(d.x) / len), fixedFromFloat(fixedToFloat(d.y) / len), fixedZero}
                          : Vec3{};
    }
    // Every shoot key with the way it sends the shots.
    void learnShootKeys() {
        for (int32_t key : {hostkey::LeftCtrl, hostkey::LeftShift, hostkey::Space, hostkey::Return}) {
            const Vec3 d = shotDirection(key);
            if (d.x != fixedZero || d.y != fixedZero) shootKeys.push_back({key, d});
        }
    }
    // Walks to 2.2 tiles from the target on the open floor of a shoot key's line through it and
    // holds that key until `done` or the time is up.
    template <typename Done>
    void shootAt(const Critter* target, int32_t ms, Done done) {
        const ShootKey* chosen = nullptr;
        Fixed sx{}, sy{};
        for (const ShootKey& k : shootKeys) {
            const Fixed x = target->myPos.x - fixedMul(k.direction.x, 2.2_fx);
            const Fixed y = target->myPos.y - fixedMul(k.direction.y, 2.2_fx);
            bool open = true;
            for (Fixed ox : {-0.5_fx, 0.5_fx})
                for (Fixed oy : {-0.5_fx, 0.5_fx}) {
                    const MapTile& t = gWorld->rows[fixedToInt(x + ox) + 1][fixedToInt(y + oy) + 1];
                    open = open && t.wallHeight == 0 && t.triggerId == 0;
                }
            if (open) {
                chosen = &k;
                sx = x, sy = y;
                break;
            }
        }
        ASSERT_NE(chosen, nullptr) << "no open floor to shoot from";
        walkTo(sx, sy);
        press(chosen->key);
        const int32_t until = gGameClock + ms;
        while (gGameClock < until && gUIState == UIStatePlay && !done()) passes(1);
        release(chosen->key);
        passes(2);
    }

    // Stands where it is and shoots at a target that comes to it, each pass with the shoot key
    // whose line points nearest at the target, until `done` or the time is up.
    template <typename Done>
    void shootAtTheComer(const Critter* target, int32_t ms, Done done) {
        int32_t held = 0;
        const int32_t until = gGameClock + ms;
        while (gGameClock < until && gUIState == UIStatePlay && !done()) {
            const float tx = fixedToFloat(target->myPos.x - gPlayer->myPos.x);
            const float ty = fixedToFloat(target->myPos.y - gPlayer->myPos.y);
            int32_t best = 0;
            float bestAlong = -2.0f;
            for (const ShootKey& k : shootKeys) {
                const float along = fixedToFloat(k.direction.x) * tx + fixedToFloat(k.direction.y) * ty;
                if (along > bestAlong) bestAlong = along, best = k.key;
            }
            if (best != held) {
                if (held) release(held);
                press(best);
                held = best;
            }
            passes(1);
        }
        if (held) release(held);
        passes(2);
    }

    struct ShootKey {
        int32_t key;
        Vec3 direction;
    };
    std::vector<ShootKey> shootKeys;
};
