// Save files whose text block is arbitrary: the harness writes the checksum the block needs, so
// that every input reaches the numbers behind it. The reader refuses or accepts, and whatever it
// accepts holds values inside their tables' ranges and writes back to a save with the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/localised_texts.h"
#include "ui/save_file.h"
#include "ui/ui_screens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The checksum, then the block as given (a short file reads as if zeros followed), in an
    // exact-size copy so that any read past the file is out of bounds for the sanitiser.
    if (size > kSaveBlockBytes) size = kSaveBlockBytes;
    int32_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum += static_cast<int8_t>(data[i]);
    size += 4;
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size));
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(sum) >> (8 * i));
    std::memcpy(bytes + 4, data, size - 4);
    SaveData save;
    const bool accepted = decodeSaveFile(bytes, size, save).empty();
    if (accepted) {
        if (save.highestLevel < 0 || save.highestLevel >= kLevelCount || save.currentLevel < 0 ||
            save.currentLevel >= kLevelCount || save.language < 0 || save.language >= kLanguageCount ||
            save.difficulty < 1 || save.difficulty > 3)
            std::abort();
        SaveData again;
        const auto written = encodeSaveFile(save);
        if (!decodeSaveFile(written.data(), written.size(), again).empty()) std::abort();
        if (again.highestLevel != save.highestLevel || again.currentLevel != save.currentLevel ||
            again.language != save.language || again.difficulty != save.difficulty || again.learned != save.learned)
            std::abort();
    }
    std::free(bytes);
    return 0;
}
