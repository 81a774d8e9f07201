#include "platform/card_state.h"

#include <deque>
#include <dirent.h>

#include "platform/card_folder.h"

namespace {
std::deque<bool> gScript;
int gQueries = 0;
}  // namespace

bool isCardPresent() {
    ++gQueries;
    if (!gScript.empty()) {
        const bool answer = gScript.front();
        gScript.pop_front();
        return answer;
    }
    // Opening it for listing is the test: a folder that exists but cannot be read is no card.
    DIR* dir = opendir(cardFolder().c_str());
    if (!dir) return false;
    closedir(dir);
    return true;
}

void scriptCardPresence(std::vector<bool> answers) {
    gScript.assign(answers.begin(), answers.end());
    gQueries = 0;
}

int cardPresenceQueries() { return gQueries; }
