// What the light list asks of the trigger registry and the conversations. The game's service in
// game/light_list_services.cpp asks the real ones; tests install their own.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct LightListServices {
    virtual ~LightListServices() = default;
    // The light of the kind registered under triggerId: its colour bytes and its param1 (the
    // falloff; 0 or less for kinds that are no light). False when no kind has the id.
    virtual bool getTriggerLight(uint16_t /*triggerId*/, RgbaColor& /*colour*/, Fixed& /*param1*/) { return false; }
    virtual bool isConversationActive() { return false; }
};

LightListServices& lightListServices();
// nullptr restores the default, which finds no light and no conversation.
void setLightListServices(LightListServices* services);
