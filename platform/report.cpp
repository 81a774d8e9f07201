/*
 * Prints each message as one stderr line; the verbose form passes through the same printer once
 * verboseEnabled() allows it.
 */
#include "platform/report.h"

#include <cstdio>

#include "platform/options.h"

void reportFileProblem(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "zelqorin: %s: %s\n", file.c_str(), why.c_str());
}

void reportVerbose(const std::string& file, const std::string& what) {
    if (verboseEnabled()) reportFileProblem(file, what);
}
