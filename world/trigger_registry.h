// The trigger kinds: what a tile's triggerId means. Filled once by registerTriggerKinds
// (world/trigger_kinds.h) in the first frame and read by trigger firing, the spawn generator,
// critter movement and death, the light list and the editor overlay.
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct Critter;

// Why a kind is called. 2 is never sent; each kind tests the event itself.
enum TriggerEvent : int32_t {
    kTriggerRoomCount = 0,      // a room ghost count was reached
    kTriggerEntered = 1,        // a critter moved onto the tile (sources only)
    kTriggerRefire = 3,         // a queued re-fire of the tile or group
    kTriggerGroupFired = 4,     // the tile's group was fired
    kTriggerDeath = 5,          // what the tile spawned has died
    kTriggerKeyCheckDone = 6,   // a key check found enough keys
    kTriggerKeyCountZero = 7,   // a key check found no key
};

// id: the kind; group: min(tile group, maxGroup); (tileX, tileY): the tile holding the kind;
// who: the critter that caused the call, or null; event: a TriggerEvent.
using TriggerHandler = void (*)(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who,
                                int32_t event);

inline constexpr int kTriggerKindCount = 1024;  // kind ids are 0..1023
inline constexpr int kTriggerTextSize = 128;    // name and label, with their terminating zero

struct TriggerDef {
    uint8_t maxGroup;   // every kind has 255: the tile's group passes unchanged
    uint16_t id;
    uint8_t bSource;    // 1: reacts to a critter entering its tile; group firing skips it
    uint32_t colour;    // bytes red, green, blue, alpha in memory order; a light's own colour
    Fixed param1;       // a light's falloff; zero for every other kind
    Fixed param2;
    Fixed param3;
    char name[kTriggerTextSize];   // the editor status line: "Spawn, Dark Elf 01"
    char label[kTriggerTextSize];  // the editor tile label; "\n" splits its two lines
    TriggerHandler handler;        // null for lights and markers
};

// Indexed by kind id; null where no kind is registered. The records live for the whole run.
extern TriggerDef* gTriggerDefs[kTriggerKindCount];

// The colour word of the bytes red, green, blue, alpha in that memory order.
constexpr uint32_t triggerColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
}

// Zeroes the parameters and sets every field; name and label are cut to 127 characters.
TriggerDef& initTriggerDef(TriggerDef& def, uint16_t id, uint8_t maxGroup, const char* name, const char* label,
                           TriggerHandler handler, uint32_t colour, uint8_t bSource);

// Each define replaces any record the id already has. An id of 1024 or above is fatal: the kind
// table itself is broken.
void defineSourceTrigger(uint16_t id, const char* label, const char* name, TriggerHandler handler, uint32_t colour);
void defineTargetTrigger(uint16_t id, const char* label, const char* name, TriggerHandler handler, uint32_t colour);
// Start, block and door tiles: no handler; other code tests the id.
void defineMarkerTrigger(uint16_t id, const char* label, const char* name, uint32_t colour);
// A static light: a source without handler whose param1 is its falloff.
void defineLightTrigger(uint16_t id, const char* label, const char* name, uint32_t colour, Fixed param1,
                        Fixed param2, Fixed param3);

// Null when id is 1024 or above or nothing is registered under it.
TriggerDef* getTriggerDef(uint32_t id);
// Deletes every record and leaves all entries null.
void clearTriggerDefs();

// For the renderer: the kind's short editor label ("Elf01\nSpawn"), or null when no kind has the id.
const char* triggerKindLabel(uint16_t id);
// False when no kind has the id; else true with the kind's editor colour word (red lowest) in
// *colour when colour is not null.
bool triggerKindColour(uint16_t id, uint32_t* colour);
// For the light list: a light kind's colour bytes and falloff.
struct RgbaColor;
bool getTriggerLight(uint16_t id, RgbaColor& colour, Fixed& param1);
