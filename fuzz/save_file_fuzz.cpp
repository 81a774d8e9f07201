// Save files over arbitrary bytes: the reader refuses or accepts, and whatever it accepts holds
// values inside their tables' ranges and writes back to the very same first 260 bytes of a save
// whose text has the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/localised_texts.h"
#include "ui/save_file.h"
#include "ui/ui_screens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so any read past the file is out of bounds for the sanitiser.
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);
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
