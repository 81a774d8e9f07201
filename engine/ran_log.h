// What a coverage build remembers having run: the trigger kinds fired, the behaviour numbers
// dispatched and the death handlers called, written at exit to the file $ZELQORIN_RAN_LOG names
// (one "kind N", "behaviour N" or "death NAME" line each; "kind-defined N NAME" lists the table).
// scripts/coverage.sh reads it to list what the tests never ran. In any other build these are
// empty inline functions.
#pragma once

#include <cstdint>

struct Critter;

#ifdef ZELQORIN_RAN_LOG
void noteTriggerKindDefined(uint16_t id, const char* name);
void noteTriggerKindRan(uint16_t id);
void noteBehaviourRan(int id);
void noteDeathHandlerRan(void (*handler)(Critter*, int32_t));
#else
inline void noteTriggerKindDefined(uint16_t, const char*) {}
inline void noteTriggerKindRan(uint16_t) {}
inline void noteBehaviourRan(int) {}
inline void noteDeathHandlerRan(void (*)(Critter*, int32_t)) {}
#endif
