// The game's one general timer: calls and trigger re-fires delayed by milliseconds of game time.
// The frame advances the queue by its scaled game-time delta, so the queue stands still while the
// game clock does (menus, card screens) and slows down in slow motion.
#pragma once

#include <cstdint>

// Every callback must accept a null object: a critter that goes away leaves its events queued
// with the object cleared.
using TimedCallback = void (*)(void* object, uint32_t arg1, uint32_t arg2);

struct TimedEvent {
    int32_t triggerGroup;  // group to fire, or -1
    int32_t tileX;         // tile of a trigger to re-fire, or -1
    int32_t tileY;
    int32_t delayMs;       // game milliseconds left; the event is due once this drops below 0
    TimedCallback callback;
    void* object;
    uint32_t arg1;
    uint32_t arg2;
    TimedEvent* next;
    TimedEvent* prev;
    // The tick whose callback scheduled it (0 outside a tick): that tick counts it down but does
    // not run it.
    uint32_t scheduledInTick;
};

// Head of the queue, in ascending order of delayMs; null when empty.
extern TimedEvent* gTimedEvents;
// Set by clearTimedEvents and forgetTimedEventObject; ends a tick that is under way.
extern uint8_t gTimedEventsAborted;

// What a due trigger re-fire runs: the world's triggers, which it sets at start-up
// (installTimedTriggerRefires, world/trigger_fire.h). Until then a due re-fire is dropped.
using TriggerRefire = void (*)(int32_t group);
using TriggerTileRefire = void (*)(int32_t tileX, int32_t tileY);
void setTriggerRefires(TriggerRefire group, TriggerTileRefire tile);

void initTimedEvent(TimedEvent& event);

void scheduleCallback(TimedCallback callback, void* object, uint32_t arg1, uint32_t arg2, int32_t delayMs);
// Re-fires the target kinds of a group (group & 255), with no critter, as a timed re-fire.
void scheduleTriggerGroup(int32_t group, int32_t delayMs);
// Re-fires the kind on tile (tileX, tileY), with no critter, as a timed re-fire.
void scheduleTileTrigger(int32_t tileX, int32_t tileY, int32_t delayMs);
// Links a node made with new; the queue owns it from here. A negative delay becomes 1.
void insertTimedEvent(TimedEvent* event);

// Elapsed time is never split: every event that falls due in one tick runs in that tick, in
// queue order, and an event with equal delay runs after the ones scheduled before it.
void tickTimedEvents(int32_t elapsedMs);
void runTimedEvent(TimedEvent& event);

void clearTimedEvents();
void forgetTimedEventObject(const void* object);
