// Stand-in until the trigger registry and the map exist: firing reaches no kind.
#include "world/trigger_fire.h"

FireTriggerGroupHook gFireTriggerGroupHook = nullptr;
FireTriggerAtHook gFireTriggerAtHook = nullptr;

void fireTriggerGroup(int group, Critter* critter, int event) {
    if (gFireTriggerGroupHook) gFireTriggerGroupHook(group, critter, event);
}

void fireTriggerAt(int x, int y, Critter* critter, int event) {
    if (gFireTriggerAtHook) gFireTriggerAtHook(x, y, critter, event);
}
