// A flat test world with a player and critters made from definitions built in code, for the AI
// tick and the behaviours. The generator can be scripted; the game clock starts at 0.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "critters/start_conversation.h"
#include "critters/ai_tick.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/movement.h"
#include "critters/movement_behaviours.h"
#include "engine/critter_def.h"
#include "engine/globals.h"
#include "engine/random.h"
#include "engine/sprite_def.h"
#include "game/frame.h"
#include "tests/support/card_root.h"
#include "tests/support/critter_helpers.h"
#include "tests/support/world_fixture.h"
#include "ui/screen_services.h"
#include "world/level_services.h"
#include "engine/timed_events.h"

inline float toFloat(Fixed f) { return fixedToFloat(f); }

// There is no card: conversations the behaviours start find no file instead of waiting for one.
struct NoCardScreenServices : UiScreenServices {
    int readDataFile(const char*, char*, int) override { return -1; }
};

class AiFixture : public ::testing::Test {
protected:
    // Effect and shot files the behaviours name are missing on it, never a card wait.
    CardRootFixture card;

    void SetUp() override {
        removeAllCritters();
        clearTimedEvents();
        clearGameRandScript();
        gameSrand(12345);
        gGameClock = 0;
        gCasting = 0;
        gDifficulty = 2;
        gCyberReindeerTalkDone = 0;
        gCameraFocus = {};
        setUiScreenServices(&myScreenServices);
    }
    void TearDown() override {
        setUiScreenServices(nullptr);
        removeAllCritters();
        clearTimedEvents();
        clearGameRandScript();
        gCasting = 0;
        gGameClock = 0;
    }

    NoCardScreenServices myScreenServices;

public:
    // Definition defaults, moving at 1.0, with the given movement behaviour.
    CritterDef* makeDef(AiId moveAi) {
        myDefs.push_back(std::make_unique<CritterDef>());
        CritterDef* def = myDefs.back().get();
        setCritterDefDefaults(def);
        def->ai_move = moveAi;
        def->movespeed = fixedOne;
        return def;
    }
    // An animation the definition can play: frames at 10 per second, cue at its first frame.
    SpriteDef* addAnimation(CritterDef* def, const char* name, int frames = 4) {
        return addTestAnimation(mySprites, def, name, frames);
    }
    // Made and placed at (x, y); the initialisation's own draw is made before any script.
    Critter* spawnAt(CritterDef* def, Fixed x, Fixed y) { return placeActiveCritter(def, x, y); }
    Critter* makePlayer(Fixed x, Fixed y) {
        CritterDef* def = makeDef(kAiNoMove);
        gPlayer = spawnAt(def, x, y);
        return gPlayer;
    }

    TestWorld myWorld;
    std::vector<std::unique_ptr<CritterDef>> myDefs;
    std::vector<std::unique_ptr<SpriteDef>> mySprites;
};
