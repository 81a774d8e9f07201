// A World for tests: initialised, every tile the writer's default floor (height 100, no walls),
// the null services and the camera globals at their start values; tiles set with tile(x, y).
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "engine/definition_registry.h"
#include "engine/file_layer.h"
#include "tools/writers/map_writer.h"
#include "world/world.h"

class TestWorld {
public:
    TestWorld() : myWorld(std::make_unique<World>()) {
        constructWorld(*myWorld);
        initWorld(*myWorld);
        fill(defaultMapTile());
        gCameraFocus = {};
        gCameraViewOffsetY = 3.2_fx;
        gRoofFade = fixedOne;
        gCheckpointActive = 0;
        gEditorLayer = kEditorLayerPlay;
        gPrecachedWorld = 1;
        gWorld = myWorld.get();
    }
    ~TestWorld() {
        if (gWorld == myWorld.get()) gWorld = nullptr;
        setWorldServices(nullptr);
    }
    void fill(const MapTile& t) {
        for (int i = 0; i < kMapTileCount; ++i) myWorld->tiles[i] = t;
    }
    World& world() { return *myWorld; }
    MapTile& tile(int x, int y) { return myWorld->rows[x][y]; }

private:
    std::unique_ptr<World> myWorld;
};

// Points the file layer at a card folder's data root.
inline void useDataRoot(const std::filesystem::path& dataRoot) {
    const std::string root = dataRoot.string() + "/";
    std::strncpy(gDataRoot, root.c_str(), sizeof gDataRoot - 1);
}
