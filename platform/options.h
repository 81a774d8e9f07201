// The command line: --card DIR, --scale N, --frames N, --save-dir DIR, --verbose, --help, --version.
#pragma once

#include <filesystem>
#include <string>

struct GameOptions {
    std::filesystem::path card;     // empty: $ZELQORIN_CARD, else the sample card
    int scale = 0;                  // whole-number window scale of the 320 x 240 frame; 0 fits the desktop
    long frames = 0;                // end with status 0 after this many loop passes; 0 runs on
    std::filesystem::path saveDir;  // empty: the save file's usual folder
    bool verbose = false;           // start-up details on standard error
    bool help = false;
    bool version = false;
};

inline constexpr int kMaxWindowScale = 16;
extern const char* const kUsageLine;
extern const char* const kHelpText;  // what --help prints after the usage line
extern const char* const kVersionText;

// Reads argv[1..]. A bad option gives false and a one-line reason in error.
bool parseOptions(int argc, const char* const* argv, GameOptions& out, std::string& error);

// The start-up step: parses and applies the options (card folder, window scale). A bad option
// prints the reason and the usage line and ends with status 2; --help prints the usage line and
// the help, --version the version, both with status 0.
void applyCommandLine(int argc, const char* const* argv);

const GameOptions& gameOptions();  // as applied
bool verboseEnabled();
