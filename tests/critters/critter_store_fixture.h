// A clean critter store for tests: definitions parsed from texts and registered under their paths
// (so spawnCritter finds them without a card), a world of plain floor, the camera far from the
// middle of the map, an empty card, the random generator seeded, the clock at 0. Everything is put back after.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "critters/animation.h"
#include "world/spawn_generator.h"
#include "critters/critter_store.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/sound_listener.h"
#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tests/support/world_fixture.h"
#include "tools/writers/definition_writer.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "engine/camera.h"

// Every critter out of play and the counts back to zero; records left unplaced are forgotten.
inline void resetCritterStore() {
    gFramePassesAborted = 0;
    removeAllCritters();
    clearCritterMap();
    gLiveCritterCount = 0;
    gPlayer = nullptr;
    gCastRingEffect = nullptr;
}

class CritterStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        setExitThrowsForTests(true);
        mySpriteSetsBefore = gSpriteSets;
        gSpriteSets = nullptr;
        clearDefinitionRegistry();
        definitionRegistryServices().precacheSprite = [](SpriteDef*) {};
        clearTimedEvents();
        resetCritterStore();
        gGameClock = 0;
        gameSrand(1);
        gSpawnGenerator = {};
        gCompanionMade = 0;
        gDetailFade = fixedZero;
        gCameraPullState = 0;
        gCameraFocus = vec3Set(10_fx, 10_fx, fixedZero);
    }
    void TearDown() override {
        resetCritterStore();
        clearTimedEvents();
        clearGameRandScript();
        while (gSpriteSets) {
            CritterDef* def = gSpriteSets;
            gSpriteSets = def->nextSpriteSet;
            deleteSpriteSet(def);
            delete def;
        }
        gSpriteSets = mySpriteSetsBefore;
        clearDefinitionRegistry();
        resetDefinitionRegistryServices();
        gGameClock = 0;
        gDetailFade = fixedZero;
        gCameraPullState = 0;
        setExitThrowsForTests(false);
    }

    // An animation file "data/dynamic/animDefs/<file>.txt" that "anim NAME file" lines load.
    void animation(const std::string& file, const DefinitionText& text) {
        myAnimations["data/dynamic/animdefs/" + file + ".txt"] = text.text();
    }
    // Parses text as the definition at path (lower case) and registers it there.
    CritterDef* define(const std::string& path, const DefinitionText& text) {
        AnimationLoader loader = [this](const char* name, const char* file, SpriteDef* parent,
                                        CritterDef* owner) -> SpriteDef* {
            std::string key = file;
            lowerCaseAZ(key);
            auto it = myAnimations.find(key);
            if (it == myAnimations.end()) return nullptr;
            auto sprite = std::make_unique<SpriteDef>();
            parseSpriteDef(sprite.get(), name, it->second, parent, owner);
            return sprite.release();
        };
        const DefinitionParts parts = splitChildText(text.text());
        CritterDef* child =
            parts.hasChild ? parseCritterDef(new CritterDef, parts.child, path.c_str(), loader) : nullptr;
        CritterDef* def = parseCritterDef(new CritterDef, parts.parent, path.c_str(), loader);
        def->child = child;
        registerCritterDef(path.c_str(), def);
        return def;
    }
    // A plain monster of the given main-sprite height.
    CritterDef* monster(const std::string& path, double height = 1.0) {
        return define(path, DefinitionText::withTexture("monster").set("height", height));
    }
    Critter* spawnAt(const char* path, Fixed x, Fixed y) {
        Critter* cr = spawnCritter(path);
        if (cr) placeCritterXY(cr, x, y);
        return cr;
    }
    // One frame of the store's passes.
    static void runPasses(int32_t dtMs) {
        runCritterLifePass(dtMs);
        runCritterDestroyPass();
        runCritterReleasePass();
    }
    static std::vector<Critter*> liveList() {
        std::vector<Critter*> out;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) out.push_back(cr);
        return out;
    }
    // How many buckets of the whole map hold cr.
    static int bucketsHolding(const Critter* cr) {
        int n = 0;
        for (Critter* head : gLiveCritterMap.buckets)
            for (Critter* o = head; o; o = o->nextInBucket) n += (o == cr);
        return n;
    }

    CardRootFixture card;  // files not defined here are missing on it, never a card wait
    TestWorld world;

private:
    std::map<std::string, std::string> myAnimations;
    CritterDef* mySpriteSetsBefore = nullptr;
};
