// The kind table: every trigger kind the levels can name, registered in the editor's listing
// order. Map files store only the ids, so ids, classes and handlers are fixed here.
#pragma once

#include <cstdint>

#include "world/trigger_registry.h"

// Clears the registry and registers all 247 kinds.
void registerTriggerKinds();

// Handlers of the scripted kinds the table binds beside the sources and generators
// (world/spawn_generator.h) and the spawn kinds (world/spawn_kinds.h). Signature: TriggerHandler.
#define ZQ_TRIGGER_HANDLER(name) \
    void name(uint16_t id, uint8_t group, int32_t tileX, int32_t tileY, Critter* who, int32_t event)

// Boss entries (200-204).
ZQ_TRIGGER_HANDLER(triggerSpawnPervis);         // 200
ZQ_TRIGGER_HANDLER(triggerSpawnBigMother);      // 201
ZQ_TRIGGER_HANDLER(triggerActivateFred209);     // 202
ZQ_TRIGGER_HANDLER(triggerActivateBigMother);   // 203
ZQ_TRIGGER_HANDLER(triggerSpawnFred209);        // 204

// Teleport, traps, doors, portals and wall switches.
ZQ_TRIGGER_HANDLER(triggerTeleportDestination);  // 210
ZQ_TRIGGER_HANDLER(triggerPitTrap);              // 220
ZQ_TRIGGER_HANDLER(triggerWallTrapUp);           // 230
ZQ_TRIGGER_HANDLER(triggerWallTrapDown);         // 231
ZQ_TRIGGER_HANDLER(triggerFastWallTrapUp);       // 232
ZQ_TRIGGER_HANDLER(triggerFastWallTrapDown);     // 233
ZQ_TRIGGER_HANDLER(triggerDestroyItem);          // 235
ZQ_TRIGGER_HANDLER(triggerLockDoor);             // 240
ZQ_TRIGGER_HANDLER(triggerPortalSideA);          // 254
ZQ_TRIGGER_HANDLER(triggerPortalSideB);          // 255
ZQ_TRIGGER_HANDLER(triggerWallSwitchUp);         // 256
ZQ_TRIGGER_HANDLER(triggerWallSwitchDown);       // 257

// Checkpoint, blocker, sound, light levels, conversations and level changes. The three family
// handlers look their member up by id.
ZQ_TRIGGER_HANDLER(triggerCheckpoint);        // 85
ZQ_TRIGGER_HANDLER(triggerBlockingTerrain);   // 90
ZQ_TRIGGER_HANDLER(triggerPlaySound);         // 400
ZQ_TRIGGER_HANDLER(triggerDiffuseLevel);      // 500-518, even ids
ZQ_TRIGGER_HANDLER(triggerConversation);      // 700-753
ZQ_TRIGGER_HANDLER(triggerLevelChange);       // 800-816

// Camera pull and the one-off level scripts.
ZQ_TRIGGER_HANDLER(triggerCameraPull);              // 75
ZQ_TRIGGER_HANDLER(triggerSpawnStaticToySoldier);   // 900
ZQ_TRIGGER_HANDLER(triggerFireGroup203);            // 901
ZQ_TRIGGER_HANDLER(triggerSpawnCyberReindeer);      // 902
ZQ_TRIGGER_HANDLER(triggerFireGroup29);             // 903
ZQ_TRIGGER_HANDLER(triggerGatekeeperKeyCheck);      // 904
ZQ_TRIGGER_HANDLER(triggerSpawnGatekeeperKey);      // 905
ZQ_TRIGGER_HANDLER(triggerSpawnStageCoach1);        // 906
ZQ_TRIGGER_HANDLER(triggerSpawnStageCoach2);        // 907
ZQ_TRIGGER_HANDLER(triggerKeyCheckLock);            // 908
ZQ_TRIGGER_HANDLER(triggerCoachKeyCheck);           // 909
ZQ_TRIGGER_HANDLER(triggerSpawnNonCombatRabbit);    // 910
ZQ_TRIGGER_HANDLER(triggerSpawnCaterpillarBoss);    // 911
ZQ_TRIGGER_HANDLER(triggerOneThingKeyCheck);        // 912 and 913
ZQ_TRIGGER_HANDLER(triggerForceFieldLock);          // 914
ZQ_TRIGGER_HANDLER(triggerGeneratorKeyCheck1);      // 915
ZQ_TRIGGER_HANDLER(triggerGeneratorKeyCheck4);      // 916
ZQ_TRIGGER_HANDLER(triggerGeneratorKeyCheck2);      // 917
ZQ_TRIGGER_HANDLER(triggerToySoldierKeyCheck);      // 918
ZQ_TRIGGER_HANDLER(triggerClearGatekeeperCount);    // 919
ZQ_TRIGGER_HANDLER(triggerSpawnJerry);              // 920
ZQ_TRIGGER_HANDLER(triggerStaticDeathSound);        // 921
ZQ_TRIGGER_HANDLER(triggerStaticDeathSoundAtFour);  // 922
ZQ_TRIGGER_HANDLER(triggerStaticDeathSoundFire);    // 923
ZQ_TRIGGER_HANDLER(triggerSpawnBillyBobKey);        // 924
