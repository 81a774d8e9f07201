#include "ui/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/globals.h"
#include "platform/report.h"
#include "platform/user_files.h"
#include "ui/localised_texts.h"
#include "ui/ui_screens.h"
#include "world/map_file.h"

int32_t gCurrentLevel = 0;
int32_t gHighestLevel = 0;

namespace {

constexpr int kDefaultDifficulty = 2;
constexpr int kLastDefaultSpellRow = 6;   // rows 3 to 6 are known from the start

// After an erase the map still loaded must not bring its level back into the progress: levels
// are recorded again from the next level load on.
bool gProgressErased = false;

// A save that is there but could not be read (no permission, an I/O error, not a plain file) may
// still hold the player's progress: nothing is written over it for the rest of the run.
bool gSaveKept = false;

enum class SaveRead { Read, None, Unreadable };

// The save's bytes, at most 260 of them. Only a save that does not exist counts as none; every
// other failure is Unreadable with the reason in why. A folder, a pipe or a device under the save's
// name is never read from: opened without blocking and refused unless it is a plain file.
SaveRead readSaveBytes(uint8_t* bytes, size_t& size, std::string& why) {
    size = 0;
    const int fd = ::open(saveFilePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: a plain file where the save's folder would be, so no save either.
        if (errno == ENOENT || errno == ENOTDIR) return SaveRead::None;
        why = std::strerror(errno);
        return SaveRead::Unreadable;
    }
    struct stat st {};
    SaveRead result = SaveRead::Read;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = SaveRead::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a plain file";
        result = SaveRead::Unreadable;
    }
    while (result == SaveRead::Read && size < kSaveFileBytes) {
        const ssize_t n = ::read(fd, bytes + size, kSaveFileBytes - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            result = SaveRead::Unreadable;
        }
        if (n <= 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    return result;
}

int32_t signedByteSum(const uint8_t* block) {
    int32_t sum = 0;
    for (size_t i = 0; i < kSaveBlockBytes; ++i) sum += static_cast<int8_t>(block[i]);
    return sum;
}

// The next decimal integer of text (blanks before it skipped, as the C library reads one);
// false when there is none.
bool readInteger(const char*& text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    if (end == text) return false;
    text = end;
    return true;
}

SaveData currentSaveData() {
    SaveData data;
    data.highestLevel = gHighestLevel;
    data.currentLevel = gCurrentLevel;
    data.language = gLanguage;
    data.difficulty = gDifficulty;
    for (int i = 0; i < kSavedSpellCount; ++i) data.learned[i] = isSpellLearned(kFirstSavedSpellRow + i) ? 1 : 0;
    return data;
}

void recordLevelReached() {
    for (int i = 0; i < kLevelCount; ++i) {
        const char* path = levelMapPath(i);
        if (path && std::strcmp(path, gCurrentMapPath) == 0) {
            if (i > gHighestLevel) gHighestLevel = i;
            gCurrentLevel = i;
            return;
        }
    }
}

int writeSave() {
    if (gSaveKept) return 0;
    const auto bytes = encodeSaveFile(currentSaveData());
    createSaveFolder();  // made on first use, should the start-up not have made it
    std::string error;
    if (!writeFileWhole(saveFilePath(), bytes.data(), bytes.size(), error)) return 0;
    return kSaveItemsWritten;
}

}  // namespace

std::array<uint8_t, kSaveFileBytes> encodeSaveFile(const SaveData& data) {
    std::array<uint8_t, kSaveFileBytes> bytes{};
    char* block = reinterpret_cast<char*>(bytes.data() + 4);
    // At most 255 characters, so the block always ends in a zero.
    int n = std::snprintf(block, kSaveBlockBytes, "%d\n%d\n%d\n%d\n%d\n", kSaveMagic, data.highestLevel,
                          data.currentLevel, data.language, data.difficulty);
    for (int i = 0; i < kSavedSpellCount && n >= 0 && n < static_cast<int>(kSaveBlockBytes); ++i)
        n += std::snprintf(block + n, kSaveBlockBytes - static_cast<size_t>(n), "%d\n", data.learned[i] ? 1 : 0);
    const uint32_t sum = static_cast<uint32_t>(signedByteSum(bytes.data() + 4));
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(sum >> (8 * i));
    return bytes;
}

std::string decodeSaveFile(const uint8_t* bytes, size_t size, SaveData& out) {
    // Zero-filled first, with room for a terminator: a short file reads as zeros, and a block
    // without a zero byte still ends.
    uint8_t file[kSaveFileBytes + 1] = {};
    std::memcpy(file, bytes, size < kSaveFileBytes ? size : kSaveFileBytes);
    const uint32_t stored = file[0] | (uint32_t{file[1]} << 8) | (uint32_t{file[2]} << 16) | (uint32_t{file[3]} << 24);
    if (static_cast<int32_t>(stored) != signedByteSum(file + 4)) return "the checksum does not match";
    const char* text = reinterpret_cast<const char*>(file + 4);
    long values[kSaveValueCount] = {};
    for (int i = 0; i < kSaveValueCount; ++i) {
        if (!readInteger(text, values[i])) return i == 0 ? "it is not a save file" : "values are missing";
        if (i == 0 && values[0] != kSaveMagic) return "it is not a save file";
    }
    // A value out of range would index the level and language tables past their ends.
    const auto inRange = [](long v, long low, long high) { return v >= low && v <= high; };
    if (!inRange(values[1], 0, kLevelCount - 1) || !inRange(values[2], 0, kLevelCount - 1))
        return "a level is out of range";
    // Play continues at the current level; one never reached would open a level the player has
    // not earned and that the level select does not offer.
    if (values[2] > values[1]) return "the current level is above the highest reached";
    if (!inRange(values[3], 0, kLanguageCount - 1)) return "the language is out of range";
    if (!inRange(values[4], 1, 3)) return "the difficulty is out of range";
    out.highestLevel = static_cast<int32_t>(values[1]);
    out.currentLevel = static_cast<int32_t>(values[2]);
    out.language = static_cast<int32_t>(values[3]);
    out.difficulty = static_cast<int32_t>(values[4]);
    for (int i = 0; i < kSavedSpellCount; ++i) out.learned[i] = values[5 + i] != 0 ? 1 : 0;
    return {};
}

std::filesystem::path saveFilePath() { return saveFolder() / kSaveFileName; }

void createSaveFolder() {
    std::error_code ec;
    std::filesystem::create_directories(saveFolder(), ec);
}

bool saveFileExists() {
    struct stat st {};
    return ::stat(saveFilePath().c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

int writeSaveFile() {
    // The file holds the level reached; a write that fails records nothing, so the progress kept
    // in the game never runs ahead of the progress on disk.
    const int32_t highest = gHighestLevel;
    const int32_t current = gCurrentLevel;
    if (!gProgressErased) recordLevelReached();
    const int written = writeSave();
    if (written == 0) {
        gHighestLevel = highest;
        gCurrentLevel = current;
    }
    return written;
}

bool readSaveFile() {
    uint8_t bytes[kSaveFileBytes] = {};
    size_t size = 0;
    std::string why;
    const SaveRead read = readSaveBytes(bytes, size, why);
    gSaveKept = read == SaveRead::Unreadable;
    if (read == SaveRead::None) return true;
    if (read == SaveRead::Unreadable) {
        reportFileProblem(saveFilePath().string(),
                          "save file cannot be read: " + why + "; it is left as it is and nothing is saved this run");
        loadLocalisedTexts();
        return false;
    }
    SaveData data;
    const std::string problem = decodeSaveFile(bytes, size, data);
    if (!problem.empty()) {
        reportFileProblem(saveFilePath().string(), "save file refused: " + problem + "; the progress starts afresh");
        resetSaveFile();
        loadLocalisedTexts();
        return false;
    }
    gHighestLevel = data.highestLevel;
    gCurrentLevel = data.currentLevel;
    gLanguage = data.language;
    gDifficulty = data.difficulty;
    for (int i = 0; i < kSavedSpellCount; ++i) setSpellLearned(kFirstSavedSpellRow + i, data.learned[i] != 0);
    loadLocalisedTexts();
    return true;
}

int resetSaveFile() {
    gHighestLevel = 0;
    gCurrentLevel = 0;
    gDifficulty = kDefaultDifficulty;
    for (int row = kFirstSavedSpellRow; row <= kLastSavedSpellRow; ++row)
        setSpellLearned(row, row <= kLastDefaultSpellRow);
    gProgressErased = true;
    return writeSave();
}

void autosaveAfterLevelLoad() {
    gProgressErased = false;
    writeSaveFile();
}
