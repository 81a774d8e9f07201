// What the light list reads from the trigger registry and the conversations. The stand-ins in
// light_list_seams_stub.cpp are weak, so the owners' definitions replace them at link time.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

// The light of a trigger kind: its colour bytes and its param1 (the falloff; 0 or less for kinds
// that are no light). False when no kind is registered under the id.
bool getTriggerLight(uint16_t triggerId, RgbaColor& colour, Fixed& param1);

// Owned by the conversations.
bool isConversationActive();
