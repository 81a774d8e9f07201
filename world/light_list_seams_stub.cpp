// Stand-ins until the trigger registry and the conversations exist: no kinds, no conversation.
#include "world/light_list_seams.h"

[[gnu::weak]] bool getTriggerLight(uint16_t, RgbaColor&, Fixed&) { return false; }
[[gnu::weak]] bool isConversationActive() { return false; }
