/*
 * Keeps one heap-allocated record per kind id in gTriggerDefs. The four define functions share one
 * path: newTriggerDef checks the id and swaps in a zeroed record, then initTriggerDef fills it;
 * they differ in the source flag, the handler and the light parameters. The lookups go through
 * getTriggerDef, so an unknown id gives null or false. A pointer to a record is good only until
 * its id is defined again or clearTriggerDefs runs.
 */
#include "world/trigger_registry.h"

#include <cstring>

#include "engine/ran_log.h"
#include "engine/vec.h"
#include "platform/exit_hook.h"

TriggerDef* gTriggerDefs[kTriggerKindCount] = {};

namespace {

void copyText(char (&out)[kTriggerTextSize], const char* text) {
    std::memset(out, 0, sizeof out);
    // Copies at most 127 bytes, so the last zero from the memset always ends the text; a null text
    // leaves an empty string.
    if (text) std::strncpy(out, text, kTriggerTextSize - 1);
}

// A fresh record for id, replacing the one it had.
TriggerDef& newTriggerDef(uint16_t id) {
    if (id >= kTriggerKindCount)
        fatalError("trigger kind %u is outside the kind table (0..%d)", id, kTriggerKindCount - 1);
    // On a first registration the entry is null and the delete does nothing.
    delete gTriggerDefs[id];
    gTriggerDefs[id] = new TriggerDef{};
    return *gTriggerDefs[id];
}

}  // namespace

TriggerDef& initTriggerDef(TriggerDef& def, uint16_t id, uint8_t maxGroup, const char* name, const char* label,
                           TriggerHandler handler, uint32_t colour, uint8_t bSource) {
    def.maxGroup = maxGroup;
    def.id = id;
    def.bSource = bSource;
    def.colour = colour;
    def.param1 = def.param2 = def.param3 = fixedZero;
    copyText(def.name, name);
    copyText(def.label, label);
    def.handler = handler;
    if (handler) noteTriggerKindDefined(id, name);  // markers and lights are read, never fired
    return def;
}

void defineSourceTrigger(uint16_t id, const char* label, const char* name, TriggerHandler handler, uint32_t colour) {
    initTriggerDef(newTriggerDef(id), id, 255, name, label, handler, colour, 1);
}

void defineTargetTrigger(uint16_t id, const char* label, const char* name, TriggerHandler handler, uint32_t colour) {
    initTriggerDef(newTriggerDef(id), id, 255, name, label, handler, colour, 0);
}

void defineMarkerTrigger(uint16_t id, const char* label, const char* name, uint32_t colour) {
    initTriggerDef(newTriggerDef(id), id, 255, name, label, nullptr, colour, 0);
}

void defineLightTrigger(uint16_t id, const char* label, const char* name, uint32_t colour, Fixed param1,
                        Fixed param2, Fixed param3) {
    TriggerDef& def = initTriggerDef(newTriggerDef(id), id, 255, name, label, nullptr, colour, 1);
    // Set after initTriggerDef, which zeroes all three.
    def.param1 = param1;
    def.param2 = param2;
    def.param3 = param3;
}

TriggerDef* getTriggerDef(uint32_t id) { return id < kTriggerKindCount ? gTriggerDefs[id] : nullptr; }

void clearTriggerDefs() {
    for (TriggerDef*& def : gTriggerDefs) {
        delete def;
        // Nulled so that a later define does not delete the same record twice.
        def = nullptr;
    }
}

const char* triggerKindLabel(uint16_t id) {
    const TriggerDef* def = getTriggerDef(id);
    return def ? def->label : nullptr;
}

bool triggerKindColour(uint16_t id, uint32_t* colour) {
    const TriggerDef* def = getTriggerDef(id);
    if (!def) return false;
    if (colour) *colour = def->colour;
    return true;
}

bool getTriggerLight(uint16_t id, RgbaColor& colour, Fixed& param1) {
    const TriggerDef* def = getTriggerDef(id);
    if (!def) return false;
    // Unpacks the lowest byte first, the reverse of triggerColour: 0xFF204080 gives red 128, green
    // 64, blue 32, alpha 255. The kind is not checked to be a light; a marker returns its editor
    // colour and a zero param1.
    colour = rgbaSet(static_cast<uint8_t>(def->colour), static_cast<uint8_t>(def->colour >> 8),
                     static_cast<uint8_t>(def->colour >> 16), static_cast<uint8_t>(def->colour >> 24));
    param1 = def->param1;
    return true;
}
