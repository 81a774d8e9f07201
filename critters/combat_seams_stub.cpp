// Stand-ins for the calls of critters/combat_seams.h until their owners build them. Each is weak,
// so the real definition replaces it at link time; delete it here when that lands.
#include "critters/combat_seams.h"

// Until the spell table exists a touched pickup casts nothing.
[[gnu::weak]] void addTouchSpellEffect(int) {}

// Until the registry exists every kind on a tile counts as a registered target kind.
[[gnu::weak]] bool isTargetTriggerKind(uint16_t id) { return id != 0; }
