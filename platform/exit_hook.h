// Ending the program. The game never calls exit() directly: tests make these throw instead,
// so an orderly stop or a fatal content error can be checked without ending the test run.
#pragma once

#include <stdexcept>
#include <string>

[[noreturn]] void exitGame(int status);
// Prints "zelqorin: <message>" on standard error and ends with status 1. Content files that break
// a rule name themselves first, as every message about a file does: fatalError("%s: Zero mass is
// NOT valid.", path).
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct ExitRequested : std::runtime_error {
    int status;
    ExitRequested(int s, const std::string& message) : std::runtime_error(message), status(s) {}
};
// When on, exitGame and fatalError throw ExitRequested (with the message) instead of ending.
void setExitThrowsForTests(bool on);

// Work to run before the process ends (sound shut-down, window close); run in reverse order.
void addExitHandler(void (*handler)());
