/*
 * Hands scripted draws to the platform generator; an empty script clears them.
 */
#include "engine/random.h"

#include <deque>

void setGameRandScript(const std::vector<int>& values) {
    scriptGameRand(std::deque<int>(values.begin(), values.end()));
}

void clearGameRandScript() { scriptGameRand({}); }
