// Whether the storage card is in: on Linux, whether the card folder (platform/card_folder.h) is a
// readable directory. Tests script removal and return without touching the folder.
#pragma once

#include <vector>

bool isCardPresent();

// Each query takes the next scripted answer (true = present); once they run out, the real folder
// decides again. An empty script hands back to the folder at once.
void scriptCardPresence(std::vector<bool> answers);
// How many times isCardPresent was asked since the last script was set.
int cardPresenceQueries();
