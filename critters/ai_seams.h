// What the behaviours call in parts of the game built later: the spell input's casting flag and
// conversations. Stand-ins are in ai_seams_stub.cpp (and, for gCasting, the camera's stand-in in
// engine/camera_seams_stub.cpp) until their owners define the real ones.
#pragma once

#include <cstdint>

// spell input: set while the player casts.
extern uint8_t gCasting;

// conversations: opens the conversation file (a name under the language's folder).
void startConversation(const char* file);
