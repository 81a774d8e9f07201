// The drawn cast the card's parts share: a round body of the critter's own colour with the
// animations real content gives every monster ("idle", "run", "fire", "melee", "gethit", "die",
// "spawn") and any its behaviours play by name.
#pragma once

#include <string>
#include <vector>

#include "tools/writers/card_writer.h"

struct CastMember {
    std::string file;                     // "data/dynamic/jack.txt", "data/static/701 - hinge_door.txt"
    int hitpoints;
    std::vector<std::string> lines;       // behaviour and other definition lines, verbatim
    std::vector<std::string> extraAnims;  // action animations beyond the common set, e.g. "pop", "tele"
    // Lines every animation file of the critter carries as well: a door reads its hinge side and
    // the cell it blocks from whichever animation it is playing.
    std::vector<std::string> animLines = {};
};

void writeCastMembers(const CardWriter& card, const std::vector<CastMember>& cast);
