/*
 * Turns the command line into a GameOptions and puts it into effect at start-up. applyCommandLine
 * has parseOptions fill a local copy, deals with a bad option, help or version by ending the game,
 * and only then stores the copy in gOptions and passes the card folder and window scale on. The
 * frame count and save folder are merely kept here for callers to read. Until applyCommandLine has
 * run, gameOptions and verboseEnabled answer with the defaults.
 */
#include "platform/options.h"

#include "platform/card_folder.h"
#include "platform/exit_hook.h"
#include "platform/rasteriser_threads.h"
#include "platform/window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#ifndef ZELQORIN_VERSION
// Has to be a string literal, quotes included, because kVersionText joins it to the name by
// literal concatenation.
#define ZELQORIN_VERSION "unknown"
#endif

const char* const kUsageLine =
    "usage: zelqorin [--card DIR] [--scale N] [--frames N] [--save-dir DIR]\n"
    "                [--verbose] [--help] [--version]";

const char* const kVersionText = "zelqorin " ZELQORIN_VERSION;

// The help is one fixed literal, so its "up to 3" under LP_NUM_THREADS cannot follow the constant;
// a changed constant stops the build here until both are brought into line.
static_assert(kMostRasteriserThreads == 3, "the help below gives the count");

// The same as the manual page and the README's "how to play": keep the three in step.
const char* const kHelpText = R"(A top-down action game with spells, for the Linux desktop.

Options:
  --card DIR      the folder that stands for the storage card (else $ZELQORIN_CARD, else the
                  sample card built with the game); the game finds its data folder inside it
  --scale N       show the 320x240 picture N times its size, 1 to 16 (default: the largest
                  whole factor up to 3 that fits the desktop; a larger N is cut to what fits)
  --frames N      end after N frames with status 0, also while waiting for a card
  --save-dir DIR  keep the save file in DIR (default $XDG_DATA_HOME/zelqorin)
  --verbose       also print the card folder, the folders searched and the files not found
                  (content that fails to load is always named: "zelqorin: <file>: <why>")
  -h, --help      print this help and end
  -V, --version   print the version and end

Keys (device button: desktop key / controller button: in play; in menus):
  direction pad   arrows, W A S D / d-pad, left stick: walk (tap twice to dash); move the cursor
  play            Enter / A (bottom): shoot down; select
  stop            Ctrl / Y (top): shoot up; back, or "keep waiting" on the card screen
  rewind          Shift / X (left): shoot left
  fast forward    Space / B (right): shoot right
  left shoulder   Tab, F9, Q / left shoulder: hold to cast, then press three of play, stop,
                  rewind, fast forward for a spell's glyphs (the spell book lists them);
                  the page to the left
  right shoulder  M, E / right shoulder: hold to see the world map; the page to the right
  menu            Esc, F1, Z / Start: pause with the game menu; back to play
  volume          F2 / Back: a tap opens the options on the volume, a hold (half a second)
                  mutes or unmutes
  options         F3: the options page
  power           F11: hand over to the shell (returns at once: there is none)
  fullscreen      Alt+Enter: fullscreen on and off (the window can also be resized)

Files:
  card            DIR/QLVR583716/data/QLVR583716.txt marks the data folder (searched for
                  anywhere in the card folder when it is not there)
  save            $XDG_DATA_HOME/zelqorin/QLVR583716.txt (~/.local/share/zelqorin/), or --save-dir
  registry        $XDG_CONFIG_HOME/zelqorin/registry.txt (~/.config/zelqorin/): the backlight
                  and the master volume

Environment:
  ZELQORIN_CARD     the card folder when --card is not given
  XDG_DATA_HOME     where the save file's folder is
  XDG_CONFIG_HOME   where the registry file's folder is
  XDG_RUNTIME_DIR   where the lock file that keeps to one game at a time is
  ZELQORIN_NO_LOCK  set to 1: no lock file, several games may run
  SDL_VIDEODRIVER   offscreen runs without a display; SDL_AUDIODRIVER=dummy without sound
  LP_NUM_THREADS    threads of Mesa's software rasteriser: unset, one a core up to 3; 0 draws
                    on the game's own thread

SIGINT or SIGTERM ends the game as closing its window does.
)";

namespace {
GameOptions gOptions;

// Accepts text only if all of it is a decimal number within low..high, both ends included; out is
// left alone on failure.
bool parseWhole(std::string_view text, long low, long high, long& out) {
    if (text.empty()) return false;
    // strtol needs a terminating zero, which a string_view does not promise; the copy supplies it.
    const std::string s(text);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale value would make a good number
    // fail.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // For "2x" end stops at the x, and for "abc" at the a, so both are refused.
    if (errno != 0 || *end != 0 || v < low || v > high) return false;
    out = v;
    return true;
}
}  // namespace

bool parseOptions(int argc, const char* const* argv, GameOptions& out, std::string& error) {
    // Filled apart from out, so an error in a later argument leaves the caller's options
    // untouched.
    GameOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasValue = false;
        // Both "--scale 2" and "--scale=2".
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            // The value is cut before arg is shortened, since afterwards eq + 1 would lie past
            // arg's end. The first '=' splits: "--card=a=b" gives the folder "a=b".
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const bool takesValue = arg == "--card" || arg == "--scale" || arg == "--frames" || arg == "--save-dir";
        if (takesValue && !hasValue) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--frames -5" gets as far as
            // the range check; advancing i keeps the loop from reading it again as an option.
            value = argv[++i];
        } else if (!takesValue && hasValue) {
            error = std::string(arg) + " takes no value";
            return false;
        }

        long number = 0;
        if (arg == "--card" || arg == "--save-dir") {
            // "--card=" gets here. An empty path in GameOptions means the option was not given, so
            // accepting one would silently select the default folder.
            if (value.empty()) {
                error = std::string(arg) + " needs a folder";
                return false;
            }
            (arg == "--card" ? o.card : o.saveDir) = std::filesystem::path(value);
        } else if (arg == "--scale") {
            if (!parseWhole(value, 1, kMaxWindowScale, number)) {
                error = "--scale wants a whole number from 1 to " + std::to_string(kMaxWindowScale) + ", not \"" +
                        std::string(value) + "\"";
                return false;
            }
            o.scale = static_cast<int>(number);
        } else if (arg == "--frames") {
            // 0 is refused because in GameOptions it means run on without end; the upper bound
            // fits even a 32-bit long.
            if (!parseWhole(value, 1, 1000000000L, number)) {
                error = "--frames wants a whole number of at least 1, not \"" + std::string(value) + "\"";
                return false;
            }
            o.frames = number;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version" || arg == "-V") {
            o.version = true;
        } else {
            // Bare words end here too, as does "-h=1", which is not split because it lacks the
            // double dash.
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    // A repeated option has overwritten its earlier value by now: "--scale 2 --scale 3" leaves 3.
    out = o;
    return true;
}

void applyCommandLine(int argc, const char* const* argv) {
    GameOptions o;
    std::string error;
    if (!parseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "zelqorin: %s\n%s\n", error.c_str(), kUsageLine);
        // Nothing returns after this call or the two below, so the function relies on exitGame not
        // coming back.
        exitGame(2);
    }
    // The whole line is parsed first, so a bad option anywhere beats --help, and --help beats
    // --version.
    if (o.help) {
        std::printf("%s\n%s", kUsageLine, kHelpText);
        exitGame(0);
    }
    if (o.version) {
        std::printf("%s\n", kVersionText);
        exitGame(0);
    }
    gOptions = o;
    // Without --card the folder is not set here, which leaves the choice to cardFolder.
    if (!o.card.empty()) setCardFolder(o.card);
    setWindowScale(o.scale);
    // Comes after setCardFolder so that it names the folder just chosen.
    if (o.verbose) std::fprintf(stderr, "zelqorin: card folder %s\n", cardFolder().c_str());
}

const GameOptions& gameOptions() { return gOptions; }
bool verboseEnabled() { return gOptions.verbose; }
