// Shared set-up of the scripted trigger kinds' tests: a TestWorld, an avatar, definitions
// registered under their paths (the card holds no files), the kinds under test registered by hand, timed
// tile re-fires routed to the tile's registered kind, and a recorder in place of conversations,
// level loads, blasts, kills and sounds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "critters/damage.h"
#include "critters/projectiles.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tests/support/critter_helpers.h"
#include "tests/support/world_fixture.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/trigger_kind_services.h"
#include "world/trigger_registry.h"

struct RecordingTriggerKindServices : TriggerKindServices {
    struct Blast {
        Critter* critter;
        Fixed radius;
        std::string file;
    };
    struct Sound {
        Vec3 position;
        std::string name;
    };
    std::vector<std::string> conversations;
    std::vector<std::string> levels;
    std::vector<Blast> blasts;
    std::vector<Critter*> kills;
    std::vector<Sound> sounds;  // plain sounds and variant bases alike

    void startConversation(const char* file) override { conversations.emplace_back(file); }
    void loadLevel(const char* mapPath) override { levels.emplace_back(mapPath); }
    void explodeAtCritter(Critter* critter, Fixed radius, Fixed, Fixed, const char* file) override {
        blasts.push_back({critter, radius, file});
    }
    void killCritter(Critter* critter, Critter* killer) override {
        kills.push_back(critter);
        ::killCritter(critter, killer);
    }
    void playSound(const Vec3& position, const char* name, int, int) override { sounds.push_back({position, name}); }
    void playSoundVariant(const Vec3& position, const char* base) override { sounds.push_back({position, base}); }
};

class TriggerKindTest : public ::testing::Test {
protected:
    void SetUp() override {
        setExitThrowsForTests(true);
        removeAllCritters();
        clearTimedEvents();
        installTimedTriggerRefires();
        clearDefinitionRegistry();
        clearTriggerDefs();
        savedPrecache = definitionRegistryServices().precacheSprite;
        definitionRegistryServices().precacheSprite = [](SpriteDef*) {};
        setTriggerKindServices(&services);
        // A timed re-fire or a step reaches the tile's registered kind, as the firing walk would;
        // a step reaches sources only.
        gFireTriggerAtHook = [](int x, int y, Critter* who, int event) {
            if (!gWorld || !isInsideMap(x, y)) return;
            const MapTile& t = gWorld->rows[x][y];
            const TriggerDef* def = getTriggerDef(t.triggerId);
            if (!def || !def->handler || (event == kTriggerEntered && !def->bSource)) return;
            def->handler(def->id, t.triggerGroup, x, y, who, event);
        };
        gFramePassesAborted = 0;
        gWorldRebuildRequest = 0;
        gCheckpointActive = 0;

        avatarDef = makeDef("data/dynamic/avatar.txt");
        gPlayer = spawnCritterFromDef(avatarDef);
        placeCritterXY(gPlayer, 150.5_fx, 150.5_fx);
    }
    void TearDown() override {
        removeAllCritters();
        forgetPooledCritters();
        clearTimedEvents();
        setTriggerRefires(nullptr, nullptr);
        clearDefinitionRegistry();
        clearTriggerDefs();
        definitionRegistryServices().precacheSprite = savedPrecache;
        setTriggerKindServices(nullptr);
        gFireTriggerAtHook = nullptr;
        gFireTriggerGroupHook = nullptr;
    }

    // A definition registered under path (any case: the registry keys on lower case).
    CritterDef* makeDef(const std::string& path) {
        auto def = std::make_unique<CritterDef>();
        setCritterDefDefaults(def.get());
        names.push_back(std::make_unique<std::string>(path));
        for (char& c : *names.back())
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        def->name = names.back()->data();
        def->mass = fixedOne;
        def->ai_move = kAiNoMove;
        registerCritterDef(def->name, def.get());
        defs.push_back(std::move(def));
        return defs.back().get();
    }
    // A live critter of def standing at (x, y); its spawn tile is (x + 0.5, y + 0.5) truncated.
    static Critter* placeAt(CritterDef* def, Fixed x, Fixed y) {
        Critter* cr = spawnCritterFromDef(def);
        placeCritterXY(cr, x, y);
        return cr;
    }
    static int liveCountOf(const CritterDef* def) {
        int n = 0;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) n += cr->def == def;
        return n;
    }
    static Critter* firstOf(const CritterDef* def) {
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (cr->def == def) return cr;
        return nullptr;
    }
    void putKind(int x, int y, uint16_t id, uint8_t group) {
        world.tile(x, y).triggerId = id;
        world.tile(x, y).triggerGroup = group;
    }
    static void target(uint16_t id, TriggerHandler handler) {
        defineTargetTrigger(id, "T", "target", handler, triggerColour(0, 0, 127));
    }
    static void source(uint16_t id, TriggerHandler handler) {
        defineSourceTrigger(id, "S", "source", handler, triggerColour(127, 0, 0));
    }
    // Game time in 1 ms ticks, so every event runs in the millisecond it falls due.
    static void advance(int ms) {
        for (int i = 0; i < ms; ++i) tickTimedEvents(1);
    }

    CardRootFixture card;  // a card is in: a definition file it lacks is simply missing
    TestWorld world;
    RecordingTriggerKindServices services;
    CritterDef* avatarDef = nullptr;
    std::vector<std::unique_ptr<CritterDef>> defs;
    std::vector<std::unique_ptr<std::string>> names;
    std::function<void(SpriteDef*)> savedPrecache;
};
