// Stand-ins for the screens' calls into parts built elsewhere: the blast service, the spell table
// and the trigger groups. Weak, so the owners' definitions replace them at link time.
#include "ui/screen_services.h"

#include "world/trigger_fire.h"

[[gnu::weak]] Critter* spawnExplosion(const Vec3&, const Vec3&, Fixed, Fixed, Fixed, Fixed, const char*) {
    return nullptr;
}

// The spell table: no rows yet, so every combination fails and no popup is pending.
[[gnu::weak]] bool hudSpellRow(int, HudSpellRow&) { return false; }
[[gnu::weak]] bool hudAddSpellEffect(int, int) { return false; }
[[gnu::weak]] bool hudTakeSpellPopup(int&) { return false; }

// Until trigger groups can be consumed, the group is fired as it stands.
[[gnu::weak]] void fireTriggerGroupAndConsume(int, uint8_t group, Critter* critter, int event) {
    fireTriggerGroup(group, critter, event);
}
