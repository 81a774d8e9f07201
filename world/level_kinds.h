// The small families of scripted kinds: the diffuse light levels, the checkpoint, the blocking
// terrain target, the sound trigger, the conversations and the level changes (their handlers are
// declared with the kind table, world/trigger_kinds.h).
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

// The conversation file a conversation kind starts; null for ids that start none.
const char* conversationKindFile(uint16_t id);
// The map a level-change kind loads; null for ids that are no level change.
const char* levelChangeKindPath(uint16_t id);
// The value a light-level kind gives all three components, and whether it sets the outdoor (else
// the indoor) diffuse colour. False for ids that are no light level.
bool diffuseLevelOf(uint16_t id, Fixed& value, bool& outdoor);

