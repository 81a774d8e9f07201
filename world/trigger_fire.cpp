/*
 * Turns a tile's trigger id and group into handler calls. A single-tile firing looks up the id and
 * calls that handler; a group firing walks the whole grid and calls target kinds only, so a source
 * does not answer to its group. Both ways of firing take a FiringScope on one shared depth
 * counter, so groups that fire each other stop instead of recursing without end. Timed re-fires
 * come back through the same entry points. Kinds must be registered first, because a tile whose id
 * has no definition does nothing.
 */
#include "world/trigger_fire.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/ran_log.h"
#include "engine/timed_events.h"
#include "world/trigger_registry.h"
#include "world/world.h"

// world/trigger_fire_stub.cpp defines these same two pointers, so a program can link only one of
// the two.
FireTriggerGroupHook gFireTriggerGroupHook = nullptr;
FireTriggerAtHook gFireTriggerAtHook = nullptr;

namespace {

MapTile* tileOf(World& world, int x, int y) {
    if (!world.tiles || x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return nullptr;
    return &world.rows[x][y];
}

// Handlers see the tile's group capped at their kind's maxGroup: with a maxGroup of 10, a tile in
// group 12 passes 10. Matching a tile against the fired group uses the uncapped value.
uint8_t handlerGroup(const TriggerDef& def, uint8_t group) { return std::min(group, def.maxGroup); }

// The registered target kind of a tile of the group, if it has a handler.
const TriggerDef* targetOf(const MapTile& tile) {
    const TriggerDef* def = getTriggerDef(tile.triggerId);
    return def && !def->bSource && def->handler ? def : nullptr;
}

// A kind may fire a group that holds a kind firing it back (a map can be laid out so). Firing
// nested deeper than this is dropped with one warning instead of running the stack out.
constexpr int kMaxFiringDepth = 16;
int gFiringDepth = 0;

// Takes one level of gFiringDepth for its lifetime. Depths 0 to 15 are let in, so the seventeenth
// nested firing is refused; the caller must test the scope before calling a handler.
class FiringScope {
public:
    FiringScope() : myAllowed(gFiringDepth < kMaxFiringDepth) {
        if (myAllowed) {
            ++gFiringDepth;
        } else {
            static bool warned = false;
            if (!warned) std::fprintf(stderr, "warning: trigger firing nested too deep; the map's groups fire each other\n");
            warned = true;
        }
    }
    ~FiringScope() {
        // A refused scope added nothing, so taking one off here would let later firings nest too
        // deep.
        if (myAllowed) --gFiringDepth;
    }
    FiringScope(const FiringScope&) = delete;
    FiringScope& operator=(const FiringScope&) = delete;
    explicit operator bool() const { return myAllowed; }

private:
    bool myAllowed;
};

template <typename Visit>
void forEachTile(Visit visit) {
    if (!gWorld || !gWorld->tiles) return;
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y) visit(gWorld->rows[x][y], x, y);
}

}  // namespace

void fireTileTrigger(World& world, int x, int y, Critter* critter, int event) {
    const MapTile* tile = tileOf(world, x, y);
    if (!tile || tile->triggerId == 0) return;
    const TriggerDef* def = getTriggerDef(tile->triggerId);
    if (!def || !def->handler) return;
    const FiringScope scope;
    if (!scope) return;
    noteTriggerKindRan(def->id);
    def->handler(def->id, handlerGroup(*def, tile->triggerGroup), x, y, critter, event);
}

void fireTriggerAt(int x, int y, Critter* critter, int event) {
    if (gFireTriggerAtHook) {
        gFireTriggerAtHook(x, y, critter, event);
        return;
    }
    if (!gWorld) return;
    // Only the enter event is filtered; a timed re-fire must still reach target kinds, which is
    // how moving walls take their next step.
    if (event == kTriggerEntered) {
        const MapTile* tile = tileOf(*gWorld, x, y);
        const TriggerDef* def = tile ? getTriggerDef(tile->triggerId) : nullptr;
        if (!def || !def->bSource) return;
    }
    fireTileTrigger(*gWorld, x, y, critter, event);
}

void fireTriggerGroup(int group, Critter* critter, int event) {
    if (gFireTriggerGroupHook) {
        gFireTriggerGroupHook(group, critter, event);
        return;
    }
    if (group < 0 || group > 255) return;
    const auto g = static_cast<uint8_t>(group);
    // One level covers the whole walk, however many tiles answer; only a handler that fires again
    // goes deeper.
    const FiringScope scope;
    if (!scope) return;
    forEachTile([&](const MapTile& tile, int x, int y) {
        if (tile.triggerGroup != g) return;
        if (const TriggerDef* def = targetOf(tile)) {
            noteTriggerKindRan(def->id);
            def->handler(def->id, handlerGroup(*def, g), x, y, critter, event);
        }
    });
}

void fireTriggerGroupAndConsume(uint16_t sourceId, uint8_t group, Critter* critter, int event) {
    const FiringScope scope;
    if (!scope) return;
    forEachTile([&](MapTile& tile, int x, int y) {
        // Source kinds pass this test and get no call below, but they still reach the consume
        // step, which is how a source in its own group is removed.
        if (tile.triggerGroup != group || !getTriggerDef(tile.triggerId)) return;
        if (const TriggerDef* def = targetOf(tile)) {
            noteTriggerKindRan(def->id);
            def->handler(def->id, handlerGroup(*def, group), x, y, critter, event);
        }
        // Read again: the handler may have rewritten its own tile.
        if (tile.triggerId == sourceId) {
            tile.triggerId = 0;
            tile.triggerGroup = 0;
        }
    });
}

void clearTriggerTiles(uint16_t id, uint8_t group) {
    forEachTile([&](MapTile& tile, int, int) {
        if (tile.triggerId == id && tile.triggerGroup == group) {
            tile.triggerId = 0;
            tile.triggerGroup = 0;
        }
    });
}

void clearTriggerIds(uint16_t id, uint8_t group) {
    forEachTile([&](MapTile& tile, int, int) {
        if (tile.triggerId == id && tile.triggerGroup == group) tile.triggerId = 0;
    });
}

bool findTriggerTile(uint16_t id, uint8_t group, Critter*, int32_t* outX, int32_t* outY) {
    if (!gWorld || !gWorld->tiles) return false;
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            const MapTile& tile = gWorld->rows[x][y];
            if (tile.triggerId != id || tile.triggerGroup != group) continue;
            if (outX) *outX = x;
            if (outY) *outY = y;
            return true;
        }
    }
    return false;
}

void installTimedTriggerRefires() {
    setTriggerRefires([](int32_t group) { fireTriggerGroup(group, nullptr, kTriggerRefire); },
                      [](int32_t x, int32_t y) { fireTriggerAt(x, y, nullptr, kTriggerRefire); });
}

void scheduleGroupRefires(int32_t count, int32_t interval, int32_t firstDelay, Critter*, uint8_t group) {
    forEachTile([&](const MapTile& tile, int x, int y) {
        if (tile.triggerGroup != group || !targetOf(tile)) return;
        // With count 3, firstDelay 1000 and interval 500 the tile is queued at 1000, 1500 and
        // 2000; a count of 0 or less queues nothing.
        for (int32_t i = 0; i < count; ++i) {
            // Summed in 64 bits: a long series must not wrap round to an early firing.
            const int64_t delay = int64_t{firstDelay} + int64_t{i} * interval;
            scheduleTileTrigger(x, y, static_cast<int32_t>(std::clamp<int64_t>(delay, INT32_MIN, INT32_MAX)));
        }
    });
}
