// The program's lines on standard error, in one form so that a player (or a script) can find the
// file a message is about: "zelqorin: <file>: <why>".
#pragma once

#include <string>

void reportFileProblem(const std::string& file, const std::string& why);
// With --verbose only: "zelqorin: <file>: <what>", for the paths searched and the like.
void reportVerbose(const std::string& file, const std::string& what);
