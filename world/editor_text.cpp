/*
 * Builds the frame's status line in a static buffer, measuring free memory on the first call in
 * the play layer and using that reading from then on.
 */
#include "world/editor_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/memory_status.h"
#include "world/world_services.h"

namespace {
char gStatusText[256];
// Measured once: the warning reflects the memory the game started with.
bool gMemoryMeasured = false;
int32_t gFreeKilobytes = 0;
}  // namespace

const char* buildEditorStatusText() {
    gStatusText[0] = '\0';
    if (gEditorLayer != kEditorLayerPlay) return gStatusText;
    if (!gMemoryMeasured) {
        gMemoryMeasured = true;
        // Capped before the cast, since 2 TiB free or more would not fit and could turn negative,
        // raising the warning.
        gFreeKilobytes = static_cast<int32_t>(std::min<uint64_t>(availablePhysicalMemory() / 1024, INT32_MAX));
    }
    if (gFreeKilobytes < kLowMemoryKilobytes)
        std::snprintf(gStatusText, sizeof gStatusText, "Low Memory Warning: %dkb\n", gFreeKilobytes);
    return gStatusText;
}

void resetEditorStatusText() {
    gMemoryMeasured = false;
    gFreeKilobytes = 0;
}
