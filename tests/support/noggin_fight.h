// The last level's final fight as a player goes through it, for the tests that play the game to
// its end: up into the Noggin's hall with the arrow keys, and the fight with the arrow and fire
// keys. The caller's fixture runs the game (its passes) and answers the conversations.
#pragma once

#include <functional>

struct Critter;

// The map item the Noggin stands on in the last level, and its definition.
inline constexpr int kNogginMapItem = 750;
inline constexpr const char* kNogginDefinition = "data/dynamic/finallevel/noggin.txt";

// The tile (x, y) of the Noggin's map item in the loaded level, or (-1, -1).
void findNogginTile(int& x, int& y);

// The live Noggin, or null.
Critter* liveNoggin();

// Stands the avatar in the hall ten tiles below the Noggin's tile and walks it up with the arrow
// key until the line of sources opens the meeting conversation (or maxPasses go by).
void walkUpToTheNoggin(const std::function<void(int)>& passes, int maxPasses = 300);

// Shoots the Noggin down as a player would: the avatar keeps to its side, out of the fan of its
// spreads (which would meet the shots head on), walking there with the arrow keys and shooting
// at it with the fire keys; a burst that turns the screen over turns both ways. Gives the avatar
// the laser. Runs afterPass after every pass; stops when the Noggin is gone, the game leaves play
// or maxPasses go by; every key is let go at the end.
void shootTheNogginDown(const std::function<void(int)>& passes, const std::function<void()>& afterPass,
                        int maxPasses = 4000);
