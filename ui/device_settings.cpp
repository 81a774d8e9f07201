#include "ui/device_settings.h"

#include <algorithm>

#include "platform/registry_file.h"
#include "platform/window.h"

int32_t gBacklightLevel = 0;
int32_t gSystemVolume = 0;
int32_t gMusicVolume = kVolumeLevelMax;

namespace {
constexpr const char* kBacklightKey = "ControlPanel\\Backlight";
constexpr const char* kBacklightValue = "OnLevel";
}  // namespace

void setBacklightLevel(int level) {
    // On the device a named event ("BackLightChangeEvent") then made the shell apply the value;
    // a desktop has no backlight to drive, so the window dims the picture it shows instead.
    writeRegistryDword(kBacklightKey, kBacklightValue, static_cast<uint32_t>(level * 10 + 1));
    setShownBacklight(level);
}

int getBacklightLevel() {
    uint32_t value = 0;
    if (!readRegistryDword(kBacklightKey, kBacklightValue, value)) value = 0;
    // Signed, so that 0 and 1 both give level 0.
    const int64_t level = (static_cast<int64_t>(value) - 1) / 10;
    return static_cast<int>(std::clamp<int64_t>(level, 0, kBacklightLevelMax));
}
