// Damage, death and drops: contact damage and touch effects of a touching pair (keys, locks,
// elemental contagion, pickups), bullet hits, damageCritter turning an attack into lost hit points
// or a death, killCritter staging a death (crater, splat, "die" animation, fade, drops, sound, the
// spawn tile's death trigger, the spawn generator's refill). The frame's life pass then removes
// the critter; the player's death goes to the user interface instead.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

// One attack; extra, when non-zero, replaces the computed damage.
void damageCritter(Critter* attacker, Critter* victim, Fixed extra);
// killer may be null. The victim must be in play (in the list and the map).
void killCritter(Critter* victim, Critter* killer);

// b's contact damage to a.
void applyContactDamage(Critter* a, Critter* b);
// Effects of b on a, and of a as an item or lock on b.
void applyTouchEffects(Critter* a, Critter* b);
// A bullet of the pair hit a harmless critter (and was used up).
bool applyBulletHit(Critter* a, Critter* b);

// damage x (100 / armour). An armour below 1 counts as 1.
Fixed scaleDamageByArmor(int32_t damage, int32_t armour);
// The two bosses' mid-fight conversations, once each, on the hit that brings them to half.
void checkBossConversation(Critter* attacker, Critter* victim, Fixed extra);
// The end of the player's hit flash (timed, 500 ms after the hit): opaque and hittable again.
void endHitFlash(void* player, uint32_t, uint32_t);

enum class SplatColour { Red, Orange, Blue, Green, Cyan, Magenta, Yellow, White };
// A splat effect of the colour at the critter (one of three files at random); yellow and white
// follow the player's weapon. The effect, or null.
Critter* spawnSplat(Critter* critter, SplatColour colour, Fixed size, Fixed force);

// Loot thrown around a dead critter, each with its own draw.
void dropManaDust(Critter* dead);
void dropHealth(Critter* dead);
void dropSpellPickup(Critter* dead);
void dropWeaponPickup(Critter* dead);
void dropRandomWeaponPickup(Critter* dead);
// A throw in a random whole-degree direction: (16 s cos t, 16 s sin t, 16 s); s = 0.5 is the
// loot's (8 cos t, 8 sin t, 8).
Vec3 randomThrowVector(Fixed strength);
