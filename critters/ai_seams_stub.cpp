// Stand-ins for the calls of critters/ai_seams.h until their owners build them. Weak, so that the
// real definitions replace them at link time.
#include "critters/ai_seams.h"

[[gnu::weak]] void startConversation(const char*) {}
