#include "engine/timed_events.h"

#include <algorithm>
#include <new>

#include "platform/exit_hook.h"

TimedEvent* gTimedEvents = nullptr;
uint8_t gTimedEventsAborted = 0;

namespace {

TriggerRefire gRefireGroup = nullptr;
TriggerTileRefire gRefireTile = nullptr;

// A tick started from inside a callback would free the nodes the outer walk is holding.
bool gTickRunning = false;
uint32_t gTickNumber = 0;  // numbers the ticks, skipping 0

TimedEvent* newTimedEvent() {
    auto* event = new (std::nothrow) TimedEvent;
    // A dropped event can leave a door or a boss stage stuck for good; stop clearly instead.
    if (!event) fatalError("out of memory for a timed event");
    initTimedEvent(*event);
    return event;
}

void unlinkTimedEvent(TimedEvent* event) {
    if (event->prev) {
        event->prev->next = event->next;
    } else {
        gTimedEvents = event->next;
    }
    if (event->next) event->next->prev = event->prev;
    event->next = nullptr;
    event->prev = nullptr;
}

}  // namespace

void initTimedEvent(TimedEvent& event) {
    event.triggerGroup = -1;
    event.tileX = -1;
    event.tileY = -1;
    event.delayMs = 0;
    event.callback = nullptr;
    // Trigger re-fires carry no object; a stale pointer here could be matched by a later forget.
    event.object = nullptr;
    event.arg1 = 0;
    event.arg2 = 0;
    event.next = nullptr;
    event.prev = nullptr;
    event.scheduledInTick = gTickRunning ? gTickNumber : 0;
}

void scheduleCallback(TimedCallback callback, void* object, uint32_t arg1, uint32_t arg2, int32_t delayMs) {
    TimedEvent* event = newTimedEvent();
    event->callback = callback;
    event->object = object;
    event->arg1 = arg1;
    event->arg2 = arg2;
    event->delayMs = delayMs;
    insertTimedEvent(event);
}

void scheduleTriggerGroup(int32_t group, int32_t delayMs) {
    TimedEvent* event = newTimedEvent();
    event->triggerGroup = group;
    event->delayMs = delayMs;
    insertTimedEvent(event);
}

void scheduleTileTrigger(int32_t tileX, int32_t tileY, int32_t delayMs) {
    TimedEvent* event = newTimedEvent();
    event->tileX = tileX;
    event->tileY = tileY;
    event->delayMs = delayMs;
    insertTimedEvent(event);
}

void insertTimedEvent(TimedEvent* event) {
    if (event->delayMs < 0) event->delayMs = 1;
    TimedEvent* head = gTimedEvents;
    if (!head || event->delayMs < head->delayMs) {
        event->prev = nullptr;
        event->next = head;
        if (head) head->prev = event;
        gTimedEvents = event;
        return;
    }
    // Walk past every node not later than the new one, so equal delays keep their order.
    TimedEvent* at = head;
    while (at->next && at->next->delayMs <= event->delayMs) at = at->next;
    event->prev = at;
    event->next = at->next;
    if (at->next) at->next->prev = event;
    at->next = event;
}

void tickTimedEvents(int32_t elapsedMs) {
    if (gTickRunning) return;
    // Reset on every way out, including a fatal error thrown through a callback in tests.
    struct Running {
        Running() { gTickRunning = true; }
        ~Running() { gTickRunning = false; }
    } running;
    gTimedEventsAborted = 0;
    if (++gTickNumber == 0) gTickNumber = 1;
    TimedEvent* event = gTimedEvents;
    while (event) {
        TimedEvent* following = event->next;
        const int32_t old = event->delayMs;
        // Widened: a node left negative by an aborted tick, or a negative elapsed, must not overflow.
        const int64_t left = static_cast<int64_t>(old) - elapsedMs;
        event->delayMs = static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
        // A node a callback of this tick scheduled behind the walk is counted down with the rest,
        // but it runs on the next tick at the earliest: two chains that each reschedule a short
        // delay would otherwise hand the walk new due nodes for ever and the frame would hang.
        if (event->scheduledInTick == gTickNumber && event->delayMs < 0) event->delayMs = 0;
        if (event->delayMs >= 0) {
            event = following;
            continue;
        }
        // A node already overdue before this tick ran in an aborted tick: free it, do not run it again.
        if (old >= 0) runTimedEvent(*event);
        // The callback may have freed critters or the whole queue, this node included: touch nothing.
        if (gTimedEventsAborted) break;
        unlinkTimedEvent(event);
        delete event;
        event = following;
    }
}

void runTimedEvent(TimedEvent& event) {
    if (event.callback) {
        event.callback(event.object, event.arg1, event.arg2);
    } else if (event.triggerGroup >= 0) {
        if (gRefireGroup) gRefireGroup(event.triggerGroup & 255);
    } else if (event.tileX >= 0 && event.tileY >= 0) {
        if (gRefireTile) gRefireTile(event.tileX, event.tileY);
    }
}

void setTriggerRefires(TriggerRefire group, TriggerTileRefire tile) {
    gRefireGroup = group;
    gRefireTile = tile;
}

void clearTimedEvents() {
    gTimedEventsAborted = 1;
    TimedEvent* event = gTimedEvents;
    gTimedEvents = nullptr;
    while (event) {
        TimedEvent* following = event->next;
        delete event;
        event = following;
    }
}

void forgetTimedEventObject(const void* object) {
    gTimedEventsAborted = 1;
    for (TimedEvent* event = gTimedEvents; event; event = event->next) {
        if (event->object == object) event->object = nullptr;
    }
}
