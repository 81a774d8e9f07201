/*
 * Draws the level's minimap and, over it, a marker for the player. The marker is placed on the
 * first frame drawn after clearWorldMapMarker and then kept, so it does not follow the player
 * until it is cleared again.
 */
#include "ui/world_map.h"

#include "critters/critter.h"
#include "ui/level_table.h"
#include "ui/screen_services.h"

int32_t gWorldMapMarkerX = 0;
int32_t gWorldMapMarkerY = 0;
uint32_t gMapMarkerTexture = 0;

namespace {
// The marker texture's own corner sits this far from the point it marks.
constexpr float kMarkerOffsetX = 28.0f;
constexpr float kMarkerOffsetY = -12.0f;
// Opaque with no red: the white marker comes out cyan.
constexpr uint32_t kMarkerColour = 0xFFFFFF00u;
}  // namespace

void computeWorldMapMarker(const char* mapPath, int32_t tileX, int32_t tileY, int32_t& x, int32_t& y) {
    int row = findLevelIndex(mapPath);
    if (row < 0) row = 0;
    const WorldMapCalibration& c = gWorldMapCalibration[row];
    // The calibration tile itself lands at screenX0 + 28, screenY0 - 12; other tiles are scaled by
    // their distance from it. The casts below cut toward zero: 99.9 becomes 99.
    const float fx = static_cast<float>(tileX - c.tileX0) * c.scaleX + static_cast<float>(c.screenX0) + kMarkerOffsetX;
    const float fy = static_cast<float>(tileY - c.tileY0) * c.scaleY + static_cast<float>(c.screenY0) + kMarkerOffsetY;
    x = static_cast<int32_t>(fx);
    y = static_cast<int32_t>(fy);
}

void drawWorldMapScreen(int) {
    UiScreenServices& ui = uiScreenServices();
    const uint32_t minimap = ui.minimapTexture();
    if (minimap) ui.drawQuad(minimap, 32.0f, -8.0f, 256.0f, 256.0f, 0xFFFFFFFFu);
    // (0, 0) doubles as "not placed", so a marker that really falls there is worked out again each
    // frame.
    if (gWorldMapMarkerX == 0 && gWorldMapMarkerY == 0) {
        int32_t px = 0, py = 0;
        if (const Critter* player = ui.player()) {
            px = fixedToInt(player->myPos.x);
            py = fixedToInt(player->myPos.y);
        }
        computeWorldMapMarker(ui.currentMapPath(), px, py, gWorldMapMarkerX, gWorldMapMarkerY);
    }
    if (gMapMarkerTexture) {
        ui.drawQuad(gMapMarkerTexture, static_cast<float>(gWorldMapMarkerX), static_cast<float>(gWorldMapMarkerY), 8.0f,
                    8.0f, kMarkerColour);
    }
}

void clearWorldMapMarker() {
    gWorldMapMarkerX = 0;
    gWorldMapMarkerY = 0;
}
