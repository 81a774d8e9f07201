// The registry file over arbitrary bytes: the backlight level read from it stays a level, and a
// write of another value keeps every value the file held (the backlight's among them) and reads
// back itself. The first byte picks the value written; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_card.h"
#include "platform/registry_file.h"
#include "platform/user_files.h"
#include "ui/device_settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setSettingsFolderForTests(fuzzCard().root() / "settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    {
        std::filesystem::create_directories(settingsFolder());
        std::ofstream out(settingsFolder() / "registry.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const int level = getBacklightLevel();
    if (level < 0 || level > kBacklightLevelMax) std::abort();
    uint32_t before = 0;
    const bool hadBacklight = readRegistryDword("ControlPanel\\Backlight", "OnLevel", before);

    const uint32_t written = data[0] * 0x01010101u;
    if (!writeRegistryDword("Zelqorin\\Fuzz", "Value", written)) std::abort();
    uint32_t after = 0;
    if (!readRegistryDword("Zelqorin\\Fuzz", "Value", after) || after != written) std::abort();
    const bool hasBacklight = readRegistryDword("ControlPanel\\Backlight", "OnLevel", after);
    if (hasBacklight != hadBacklight || (hadBacklight && after != before)) std::abort();
    return 0;
}
