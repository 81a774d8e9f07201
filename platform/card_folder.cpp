/*
 * Holds one process-wide path, chosen on first use and replaceable later; changing the environment
 * variable after that has no effect.
 */
#include "platform/card_folder.h"

#include <cstdlib>

namespace {
std::filesystem::path& folder() {
    static std::filesystem::path f = [] {
        const char* env = std::getenv("ZELQORIN_CARD");
        // An empty variable counts as unset.
        return std::filesystem::path(env && *env ? env : ZELQORIN_SAMPLE_CARD);
    }();
    return f;
}
}  // namespace

const std::filesystem::path& cardFolder() { return folder(); }
void setCardFolder(const std::filesystem::path& f) { folder() = f; }
