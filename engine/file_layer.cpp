// Interim file layer: plain opens below the data root, no card wait yet.
#include "engine/file_layer.h"

#include <cstdlib>
#include <cstring>
#include <string>

FileHandle* gOpenFiles = nullptr;
char gDataRoot[256] = {};
uint8_t gCardPresent = 1;
uint8_t gCardReady = 1;

static std::string fullPath(const char* name) { return std::string(gDataRoot) + name; }

FileHandle* openFile(const char* name, const char* mode, bool) {
    char m[3] = {mode[0], 'b', 0};
    std::FILE* f = std::fopen(fullPath(name).c_str(), m);
    if (!f) return nullptr;
    auto* h = new FileHandle;
    h->filePtr = f;
    std::memcpy(h->mode, m, 3);
    std::strncpy(h->name, name, 255);
    h->next = gOpenFiles;
    gOpenFiles = h;
    return h;
}

size_t readFile(FileHandle* h, void* buffer, size_t size, size_t count) {
    if (!h || !h->filePtr || size == 0) return 0;
    size_t n = std::fread(buffer, 1, size * count, h->filePtr);
    h->position = static_cast<int32_t>(std::ftell(h->filePtr));
    return n / size;
}

int32_t readFileInt32(FileHandle* h) {
    uint8_t b[4] = {};
    if (readFile(h, b, 4, 1) != 1) return 0;
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

int seekFile(FileHandle* h, long offset, int whence) {
    if (!h || !h->filePtr) return -1;
    int r = std::fseek(h->filePtr, offset, whence);
    h->position = static_cast<int32_t>(std::ftell(h->filePtr));
    return r;
}

void closeFile(FileHandle* h) {
    if (!h) return;
    h->closed = 1;
    sweepClosedFiles();
}

void sweepClosedFiles() {
    FileHandle** link = &gOpenFiles;
    while (*link) {
        FileHandle* h = *link;
        if (h->closed) {
            *link = h->next;
            if (h->filePtr) std::fclose(h->filePtr);
            delete h;
        } else {
            link = &h->next;
        }
    }
}

void closeAllFiles() {
    while (gOpenFiles) {
        FileHandle* h = gOpenFiles;
        gOpenFiles = h->next;
        if (h->filePtr) std::fclose(h->filePtr);
        delete h;
    }
}

bool isFilePresent(const char* name) {
    std::FILE* f = std::fopen(fullPath(name).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

uint32_t getFileSize(const char* name) {
    std::FILE* f = std::fopen(fullPath(name).c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fclose(f);
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

void* allocFromArena(size_t size) { return std::calloc(1, size + 1); }
void pollStorageCard() {}
int waitForStorageCard() { return 1; }
