#include "platform/options.h"

#include "platform/card_folder.h"
#include "platform/exit_hook.h"
#include "platform/window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

const char* const kUsageLine =
    "usage: zelqorin [--card DIR] [--scale N] [--frames N] [--save-dir DIR] [--verbose] [--help]";

namespace {
GameOptions gOptions;

bool parseWhole(std::string_view text, long low, long high, long& out) {
    if (text.empty()) return false;
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < low || v > high) return false;
    out = v;
    return true;
}
}  // namespace

bool parseOptions(int argc, const char* const* argv, GameOptions& out, std::string& error) {
    GameOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasValue = false;
        // Both "--scale 2" and "--scale=2".
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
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
            value = argv[++i];
        } else if (!takesValue && hasValue) {
            error = std::string(arg) + " takes no value";
            return false;
        }

        long number = 0;
        if (arg == "--card" || arg == "--save-dir") {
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
            if (!parseWhole(value, 1, 1000000000L, number)) {
                error = "--frames wants a whole number of at least 1, not \"" + std::string(value) + "\"";
                return false;
            }
            o.frames = number;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else {
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    out = o;
    return true;
}

void applyCommandLine(int argc, const char* const* argv) {
    GameOptions o;
    std::string error;
    if (!parseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "zelqorin: %s\n%s\n", error.c_str(), kUsageLine);
        exitGame(2);
    }
    if (o.help) {
        std::printf("%s\n", kUsageLine);
        exitGame(0);
    }
    gOptions = o;
    if (!o.card.empty()) setCardFolder(o.card);
    setWindowScale(o.scale);
    if (o.verbose) std::fprintf(stderr, "zelqorin: card folder %s\n", cardFolder().c_str());
}

const GameOptions& gameOptions() { return gOptions; }
bool verboseEnabled() { return gOptions.verbose; }
void setVerboseForTests(bool on) { gOptions.verbose = on; }
