// Do-nothing death handlers until the boss scripts and the critter code fill them in: remove a
// line here when its handler is written elsewhere.
#include "critters/death_handlers.h"

// Provides empty bodies for the 33 handlers that are not the level scripts' boss deaths, so that
// references to them link before the real ones exist. With these in place a critter's handler call
// returns at once: nothing is spawned, no count or hit points change. The signatures must match
// the header exactly, or a body would become a separate overload and leave the declared one
// undefined. A handler may have only one definition in a program, so a body here cannot be linked
// alongside death_handlers.cpp's.
void santaStage1Death(Critter*, int32_t) {}
void santaStage2Death(Critter*, int32_t) {}
void redQueen_cardClubs_deathHandler(Critter*, int32_t) {}
void redQueen_cardDiamonds_deathHandler(Critter*, int32_t) {}
void redQueen_cardHearts_deathHandler(Critter*, int32_t) {}
void redQueen_cardSpades_deathHandler(Critter*, int32_t) {}
void cheshire_deathHandler(Critter*, int32_t) {}
void alienEgg_deathHandler(Critter*, int32_t) {}
void nogginEgg_deathHandler(Critter*, int32_t) {}
void nogginBolt_deathHandler(Critter*, int32_t) {}
void BMGenDeathHandler(Critter*, int32_t) {}
void box_darkElf02_deathHandler(Critter*, int32_t) {}
void box_darkElf03_deathHandler(Critter*, int32_t) {}
void box_toy_deathHandler(Critter*, int32_t) {}
void box_pickup_deathHandler(Critter*, int32_t) {}
void toySoldier_static_deathHandler(Critter*, int32_t) {}
void toySoldier_staticBoss_deathHandler(Critter*, int32_t) {}
// Through these empty scroll handlers no spell is marked learned and no tutorial opens.
void spell_flame_aspect_deathHandler(Critter*, int32_t) {}
void spell_frost_aspect_deathHandler(Critter*, int32_t) {}
void spell_water_aspect_deathHandler(Critter*, int32_t) {}
void spell_lightning_aspect_deathHandler(Critter*, int32_t) {}
void spell_metal_aspect_deathHandler(Critter*, int32_t) {}
void spell_flame_shield_deathHandler(Critter*, int32_t) {}
void spell_cold_snap_deathHandler(Critter*, int32_t) {}
void spell_tornado_deathHandler(Critter*, int32_t) {}
void spell_lightning_storm_deathHandler(Critter*, int32_t) {}
void spell_time_slow_deathHandler(Critter*, int32_t) {}
void spell_time_fast_deathHandler(Critter*, int32_t) {}
void spell_invulnerability_deathHandler(Critter*, int32_t) {}
void spell_nova_deathHandler(Critter*, int32_t) {}
void spell_healing_wind_deathHandler(Critter*, int32_t) {}
void spell_berserk_deathHandler(Critter*, int32_t) {}
void spell_cry_havoc_deathHandler(Critter*, int32_t) {}
