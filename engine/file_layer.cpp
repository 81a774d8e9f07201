#include "engine/file_layer.h"

#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>

#include "engine/card_screens.h"
#include "engine/ui_seam.h"
#include "platform/card_state.h"
#include "platform/clock.h"
#include "platform/path_resolver.h"
#include "platform/report.h"

FileHandle* gOpenFiles = nullptr;
char gDataRoot[256] = {};
// Assumed in until a poll says otherwise; the first failed operation finds out.
uint8_t gCardPresent = 1;
uint8_t gCardReady = 1;

namespace {

constexpr size_t kMaxNameLength = sizeof(FileHandle::name) - 1;
constexpr int kOpenRetries = 3;
constexpr int kReadRetries = 3;
constexpr int kSeekRetries = 2;
constexpr uint32_t kCardRoundMs = 30;
constexpr uint32_t kCardSettleMs = 1500;  // a card just put back needs a moment before reads succeed

// The device's streams were always binary, so CRLF reaches the parsers untouched.
std::string binaryMode(const char* mode) {
    return std::string(1, mode && mode[0] ? mode[0] : 'r') + "b";
}

bool isRegularFile(std::FILE* f) {
    struct stat st {};
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

bool gKeepMissingNames = false;
int gMissingNameProbes = 0;
std::vector<std::string> gMissingNames;

// One plain open of a content name; sets *outside when the name tries to leave the data root.
std::FILE* openUnderRoot(const char* name, const std::string& mode, bool* outside) {
    *outside = false;
    const bool reading = mode[0] == 'r';
    const ResolvedPath resolved = resolveContentPath(gDataRoot, name ? name : "", !reading);
    if (resolved.status == ResolveStatus::Outside) {
        *outside = true;
        reportVerbose(name ? name : "", "refused: the name leads out of the data root " + std::string(gDataRoot));
        return nullptr;
    }
    if (resolved.path.empty() || (reading && resolved.status != ResolveStatus::Found)) {
        // Misses are part of the game's own searches (the first of several frame names, say), so
        // only --verbose tells of them.
        reportVerbose(name ? name : "", "not found under " + std::string(gDataRoot));
        return nullptr;
    }
    // Linux opens a folder for reading without complaint, and a pipe would hold the game up for
    // good; the card held neither.
    return openContentFile(resolved.path, mode.c_str());
}

long remainingBytes(std::FILE* f) {
    struct stat st {};
    if (fstat(fileno(f), &st) != 0) return 0;
    const long here = std::ftell(f);
    if (here < 0 || st.st_size <= here) return 0;  // a file cut shorter under us has nothing left
    return static_cast<long>(st.st_size - here);
}

// The byte count one readFile call asks for: one item, or as much of the request as the file
// still holds.
size_t blockSize(std::FILE* f, size_t size, size_t count) {
    if (count == 0) return 0;
    if (count == 1) return size;
    const size_t wanted = count > std::numeric_limits<size_t>::max() / size ? std::numeric_limits<size_t>::max()
                                                                              : size * count;
    const size_t left = static_cast<size_t>(remainingBytes(f));
    return wanted < left ? wanted : left;
}

void storePosition(FileHandle* h) {
    const long at = std::ftell(h->filePtr);
    h->position = at < 0 ? 0 : static_cast<int32_t>(at > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : at);
}

void freeHandle(FileHandle* h) {
    if (h->filePtr) std::fclose(h->filePtr);
    delete h;
}

bool markerPresent() {
    if (isFilePresent(kCardMarkerFile)) return true;
    // The listing may predate the marker being copied on: look once more at the real folder.
    dropPathCache();
    return isFilePresent(kCardMarkerFile);
}

// A card without the marker holds someone else's files: it counts as no card at all.
void refreshCardState() {
    const uint8_t ready = isCardPresent() && markerPresent() ? 1 : 0;
    gCardPresent = ready;
    gCardReady = ready;
}

}  // namespace

std::FILE* openFileWithRetry(const char* name, const char* mode) {
    const std::string m = binaryMode(mode);
    bool outside = false;
    std::FILE* f = openUnderRoot(name, m, &outside);
    if (f || outside) return f;
    for (int round = 0; round < kOpenRetries; ++round) {
        // Nothing to wait for means the card is in and the file simply is not there.
        if (waitForStorageCard() == 1) return nullptr;
        f = openUnderRoot(name, m, &outside);
        if (f) return f;
    }
    return nullptr;
}

FileHandle* openFile(const char* name, const char* mode, bool waitForCard) {
    // A cut-down name would open some other file; a name too long for the handle fails instead.
    if (!name || std::strlen(name) > kMaxNameLength) return nullptr;
    const std::string m = binaryMode(mode);
    std::FILE* f = nullptr;
    if (waitForCard) {
        f = openFileWithRetry(name, m.c_str());
    } else {
        bool outside = false;
        f = openUnderRoot(name, m, &outside);
    }
    if (!f) {
        if (m[0] == 'r') noteMissingName(name);
        return nullptr;
    }
    auto* h = new FileHandle;
    h->filePtr = f;
    h->mode[0] = m[0];
    h->mode[1] = m[1];
    std::strcpy(h->name, name);
    h->next = gOpenFiles;
    gOpenFiles = h;
    return h;
}

size_t readFile(FileHandle* h, void* buffer, size_t size, size_t count) {
    if (!h || !h->filePtr || size == 0) return 0;
    const long start = std::ftell(h->filePtr);
    size_t block = 0;
    size_t blocksRead = 0;
    for (int attempt = 0;; ++attempt) {
        block = blockSize(h->filePtr, size, count);
        blocksRead = block > 0 ? std::fread(buffer, block, 1, h->filePtr) : 0;
        if (blocksRead > 0 || attempt == kReadRetries) break;
        waitForStorageCard();
        // Start the retry where this read began, not after whatever part of it got through.
        std::clearerr(h->filePtr);
        if (start >= 0) std::fseek(h->filePtr, start, SEEK_SET);
    }
    storePosition(h);
    return (block / size) * blocksRead;
}

int32_t readFileInt32(FileHandle* h) {
    uint8_t b[4] = {};
    if (readFile(h, b, 4, 1) != 1) return 0;
    const uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return static_cast<int32_t>(v);
}

int seekFile(FileHandle* h, long offset, int whence) {
    if (!h || !h->filePtr) return -1;
    int result = std::fseek(h->filePtr, offset, whence);
    for (int retry = 0; result != 0 && retry < kSeekRetries; ++retry) {
        waitForStorageCard();
        std::clearerr(h->filePtr);
        result = std::fseek(h->filePtr, offset, whence);
    }
    storePosition(h);
    return result;
}

void closeFile(FileHandle* h) {
    if (!h) return;
    h->closed = 1;
    sweepClosedFiles();
}

void sweepClosedFiles() {
    waitForStorageCard();
    FileHandle** link = &gOpenFiles;
    while (*link) {
        FileHandle* h = *link;
        if (h->closed) {
            *link = h->next;
            freeHandle(h);
        } else {
            link = &h->next;
        }
    }
}

void closeAllFiles() {
    if (!gOpenFiles) return;
    waitForStorageCard();
    while (gOpenFiles) {
        FileHandle* h = gOpenFiles;
        gOpenFiles = h->next;
        freeHandle(h);
    }
}

bool isFilePresent(const char* name) {
    bool outside = false;
    std::FILE* f = openUnderRoot(name, "rb", &outside);
    if (!f) return false;
    std::fclose(f);
    return true;
}

uint32_t getFileSize(const char* name) {
    bool outside = false;
    std::FILE* f = openUnderRoot(name, "rb", &outside);
    if (!f) return 0;
    struct stat st {};
    const bool ok = fstat(fileno(f), &st) == 0;
    std::fclose(f);
    if (!ok || st.st_size < 0) return 0;
    return st.st_size > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                              : static_cast<uint32_t>(st.st_size);
}

void pollStorageCard() {
    refreshCardState();
    while (!gCardReady) {
        if (gCardScreenMode == 0) {
            drawCardWaitScreen();
        } else {
            drawCardChoiceScreen();
        }
        platformSleepMs(kCardRoundMs);
        // Whatever card comes back may hold other files than the one that left.
        dropPathCache();
        refreshCardState();
    }
    // Back from a card check in play, the player finds the game paused in its menu.
    if (uiSeam().uiState() == 0) uiSeam().setUIState(4, 0, 0);
}

int waitForStorageCard() {
    int rounds = 0;
    // The folder itself is asked too: no shell notice clears gCardReady on Linux.
    while (!gCardReady || !isCardPresent() || !markerPresent()) {
        pollStorageCard();
        ++rounds;
    }
    if (rounds == 0) return 1;
    platformSleepMs(kCardSettleMs);
    return 0;
}

void keepMissingNames(bool on) {
    gKeepMissingNames = on;
    gMissingNames.clear();
}

const std::vector<std::string>& missingNames() { return gMissingNames; }

MissingNameProbe::MissingNameProbe() { ++gMissingNameProbes; }
MissingNameProbe::~MissingNameProbe() { --gMissingNameProbes; }

void noteMissingName(const char* name) {
    if (!gKeepMissingNames || gMissingNameProbes > 0 || !name) return;
    for (const std::string& known : gMissingNames)
        if (known == name) return;
    gMissingNames.emplace_back(name);
}
