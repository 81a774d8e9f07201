// What the behaviours call in the user interface: the spell input's casting flag
// (ui/spell_input.cpp) and conversations (ui/conversations.cpp).
#pragma once

#include <cstdint>

// spell input: set while the player casts.
extern uint8_t gCasting;

// conversations: opens the conversation file (a name under the language's folder).
void startConversation(const char* file);
