// Which definition a critter in play was made from, as the play-through tests ask it: a
// definition's name is the path of the file it was read from.
#pragma once

#include <cstring>
#include <strings.h>

#include "critters/critter.h"
#include "engine/critter_def.h"

// Made from the file, its path exactly as written.
inline bool madeFrom(const Critter* c, const char* file) {
    return c->def && c->def->name && std::strcmp(c->def->name, file) == 0;
}
// Made from the file, its path in letters of either case (a level may name a file otherwise than
// the test does).
inline bool madeFromAnyCase(const Critter* c, const char* file) {
    return c->def && c->def->name && strcasecmp(c->def->name, file) == 0;
}
// The path of the critter's file holds `part`; false for no critter.
inline bool nameHas(const Critter* c, const char* part) {
    return c && c->def && c->def->name && std::strstr(c->def->name, part) != nullptr;
}
