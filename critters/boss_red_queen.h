// The Wonderland bosses: the Red Queen (waits, transforms, throws cards that become soldiers, fires
// card bullets, flips the screen with a mushroom blast or eats one to shrink and escape) and the
// Cheshire cat (hunts, then strafes invisibly while paws appear beside the player).
#pragma once

#include <cstdint>

#include "engine/fixed.h"

struct Critter;

inline constexpr const char* kQueenCardHearts = "data/dynamic/Wonderland/red_queen_card_hearts.txt";
inline constexpr const char* kQueenCardClubs = "data/dynamic/Wonderland/red_queen_card_clubs.txt";
inline constexpr const char* kQueenCardSpades = "data/dynamic/Wonderland/red_queen_card_spades.txt";
inline constexpr const char* kQueenCardDiamonds = "data/dynamic/Wonderland/red_queen_card_diamonds.txt";
inline constexpr const char* kQueenClubBullet = "data/dynamic/Wonderland/red_queen_club_bullet_artillery.txt";
inline constexpr const char* kQueenDiamondBullet = "data/dynamic/Wonderland/red_queen_diamond_bullet_shotgun.txt";
inline constexpr const char* kQueenSpadeBullet = "data/dynamic/Wonderland/red_queen_spade_bullet_direct_explosive.txt";
inline constexpr const char* kQueenHeartBullet = "data/dynamic/Wonderland/red_queen_heart_bullet_homing.txt";
inline constexpr const char* kQueenBlastFile = "data/dynamic/Wonderland/rq_aoe.txt";
inline constexpr const char* kCheshirePawRight = "data/dynamic/cheshire_attack_right.txt";
inline constexpr const char* kCheshirePawLeft = "data/dynamic/cheshire_attack_left.txt";

// The Queen's cue callbacks and timed steps.
void rqTransformDone(Critter* queen);
void rqCardThrowFast(Critter* queen);
void rqCardThrowSlow(Critter* queen);
void rqThrowRapidStart(Critter* queen);
void rqCardBarrage(Critter* queen);
void rqSpadeShot(Critter* queen);
void rqHeartShots(Critter* queen);
void rqDiamondShotgun(Critter* queen);
void rqClubArtillery(Critter* queen);
void rqMushStart(Critter* queen);
void rqMushBlast(Critter* queen);
void rqMushEatDone(Critter* queen);
void rqSpawnUpDone(Critter* queen);
// Each starts a new scale chain of the Queen, ending the one that runs.
void rqShrink(Critter* queen);
void rqGrow(Critter* queen);
void rqHopBack(Critter* queen, Fixed dx, Fixed dy);
void rqLunge(Critter* queen, Fixed dx, Fixed dy);
void rqCardRotation(Critter* queen);

// The paws' fades (step of the lower layer's alpha every 100 ms).
void cheshirePawFadeIn(Critter* paw, Fixed step);
void cheshirePawFadeOut(Critter* paw, Fixed step);
