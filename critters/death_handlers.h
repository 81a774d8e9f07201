// The death handlers that definitions name with their "deathhandler" key. Each is called with
// the dying critter and a code (always 0 from the critter's expiry).
#pragma once

#include <cstdint>

struct Critter;

// Boss stages: each spawns or scripts what follows the boss.
void caterpillarDeath(Critter* critter, int32_t code);
void pervisDeath(Critter* critter, int32_t code);
void motherDeath(Critter* critter, int32_t code);
void fredDeath(Critter* critter, int32_t code);
void santaDeath(Critter* critter, int32_t code);
void redQueenDeath(Critter* critter, int32_t code);
void shubnogginsplitterDeath(Critter* critter, int32_t code);
// Bosses' parts, eggs, boxes, toys and spell familiars.
void santaStage1Death(Critter* critter, int32_t code);
void santaStage2Death(Critter* critter, int32_t code);
void redQueen_cardClubs_deathHandler(Critter* critter, int32_t code);
void redQueen_cardDiamonds_deathHandler(Critter* critter, int32_t code);
void redQueen_cardHearts_deathHandler(Critter* critter, int32_t code);
void redQueen_cardSpades_deathHandler(Critter* critter, int32_t code);
void cheshire_deathHandler(Critter* critter, int32_t code);
void alienEgg_deathHandler(Critter* critter, int32_t code);
void nogginEgg_deathHandler(Critter* critter, int32_t code);
void nogginBolt_deathHandler(Critter* critter, int32_t code);
void BMGenDeathHandler(Critter* critter, int32_t code);
void box_darkElf02_deathHandler(Critter* critter, int32_t code);
void box_darkElf03_deathHandler(Critter* critter, int32_t code);
void box_toy_deathHandler(Critter* critter, int32_t code);
void box_pickup_deathHandler(Critter* critter, int32_t code);
void toySoldier_static_deathHandler(Critter* critter, int32_t code);
void toySoldier_staticBoss_deathHandler(Critter* critter, int32_t code);
void spell_flame_aspect_deathHandler(Critter* critter, int32_t code);
void spell_frost_aspect_deathHandler(Critter* critter, int32_t code);
void spell_water_aspect_deathHandler(Critter* critter, int32_t code);
void spell_lightning_aspect_deathHandler(Critter* critter, int32_t code);
void spell_metal_aspect_deathHandler(Critter* critter, int32_t code);
void spell_flame_shield_deathHandler(Critter* critter, int32_t code);
void spell_cold_snap_deathHandler(Critter* critter, int32_t code);
void spell_tornado_deathHandler(Critter* critter, int32_t code);
void spell_lightning_storm_deathHandler(Critter* critter, int32_t code);
void spell_time_slow_deathHandler(Critter* critter, int32_t code);
void spell_time_fast_deathHandler(Critter* critter, int32_t code);
void spell_invulnerability_deathHandler(Critter* critter, int32_t code);
void spell_nova_deathHandler(Critter* critter, int32_t code);
void spell_healing_wind_deathHandler(Critter* critter, int32_t code);
void spell_berserk_deathHandler(Critter* critter, int32_t code);
void spell_cry_havoc_deathHandler(Critter* critter, int32_t code);

// Whether a handler only keeps the count of live critters of its kind (a generator's children,
// hatched grubs): such a count must also drop when its critter leaves play without dying.
bool keepsLiveCount(void (*handler)(Critter* critter, int32_t code));
