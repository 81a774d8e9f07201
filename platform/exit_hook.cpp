/*
 * Funnels both ways of ending the program into one routine, which either throws or runs the
 * registered handlers, flushes standard output and exits.
 */
#include "platform/exit_hook.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
bool gExitThrows = false;
std::vector<void (*)()>& exitHandlers() {
    static std::vector<void (*)()> handlers;
    return handlers;
}
[[noreturn]] void finish(int status, const std::string& message) {
    // Throwing comes first, so the handlers neither run nor leave the list.
    if (gExitThrows) throw ExitRequested(status, message);
    auto& handlers = exitHandlers();
    while (!handlers.empty()) {
        auto h = handlers.back();
        // Removed before it is called, so a handler that itself ends the program continues with
        // the remaining ones instead of running again.
        handlers.pop_back();
        h();
    }
    std::fflush(stdout);
    std::exit(status);
}
}  // namespace

void exitGame(int status) { finish(status, "exit " + std::to_string(status)); }

void fatalError(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (!gExitThrows) std::fprintf(stderr, "zelqorin: %s\n", buffer);
    finish(1, buffer);
}

void setExitThrowsForTests(bool on) { gExitThrows = on; }
void addExitHandler(void (*handler)()) { exitHandlers().push_back(handler); }
