// Content files off the storage card: names relative to the data root, every open file in one
// list, and operations that wait for a pulled card to come back. Also the permanent string arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/string_arena.h"

struct FileHandle {
    std::FILE* filePtr = nullptr;
    int32_t position = 0;
    FileHandle* next = nullptr;
    char mode[3] = {0, 0, 0};
    char name[256] = {};
    uint8_t closed = 0;
};

extern FileHandle* gOpenFiles;
extern char gDataRoot[256];  // ends in a path separator; put in front of every content name
extern uint8_t gCardPresent;
extern uint8_t gCardReady;

// The file whose presence tells a card with the game's data from any other card.
constexpr const char* kCardMarkerFile = "data/QLVR583716.txt";

FileHandle* openFile(const char* name, const char* mode, bool waitForCard);
// name is relative to gDataRoot; on a miss it waits for the card up to three times.
std::FILE* openFileWithRetry(const char* name, const char* mode);
size_t readFile(FileHandle* handle, void* buffer, size_t size, size_t count);
int32_t readFileInt32(FileHandle* handle);
int seekFile(FileHandle* handle, long offset, int whence);
void closeFile(FileHandle* handle);
void sweepClosedFiles();
void closeAllFiles();
bool isFilePresent(const char* name);

// The content names the game tried to read (a file, a sound, a piece of music) that the card does
// not hold, each once in the order first asked for. Kept only while switched on; a presence check
// (isFilePresent) is a question, not a request, and is never counted.
void keepMissingNames(bool on);
const std::vector<std::string>& missingNames();
void noteMissingName(const char* name);
// While one lives, failed reads are not counted: the caller is trying one name of several and
// notes the miss itself when none is there.
struct MissingNameProbe {
    MissingNameProbe();
    ~MissingNameProbe();
    MissingNameProbe(const MissingNameProbe&) = delete;
    MissingNameProbe& operator=(const MissingNameProbe&) = delete;
};
uint32_t getFileSize(const char* name);
void pollStorageCard();
int waitForStorageCard();
