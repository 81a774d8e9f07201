// The one call the behaviours make in the user interface above them: a conversation. The user
// interface defines it (ui/conversations.cpp); the trigger kinds call it too.
#pragma once

// Starts the conversation in file (a name in the language folder); a null name or a file that
// does not open only stops all sounds.
void startConversation(const char* file);
