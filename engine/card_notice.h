// What a player is told when the card folder holds no game data: one line on standard error at
// start, and the same in plain text on the card screens, since a card that is not there cannot
// supply the screens' own pictures.
#pragma once

#include <string>
#include <vector>

// Why there is no game data to read, naming the folder searched; empty when the card folder is a
// readable folder whose data root holds the marker file.
std::string cardProblem();
// After the data-root search: prints "zelqorin: <problem>" once when there is one.
void reportCardProblem();
// For the card screens, after begin2D: while there is a problem, the frame is cleared to black and
// the problem drawn at its top (the screens' pictures, when the card ever gave them, cover it).
void drawCardProblem();
// The problem cut into lines no wider than width pixels, by the text renderer's measure.
std::vector<std::string> wrapCardProblem(const std::string& text, int width);
