// Combat on the store's clean fixture: a player and critters made from definition texts, the
// difficulty at 2 (no scaling), the spell table at rest (tests set rows running), trigger firings,
// UI state changes and light flashes recorded.
#pragma once

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "critters/damage.h"
#include "critters/movement.h"
#include "critters/projectiles.h"
#include "critters/spell_table.h"
#include "critters/status_effects.h"
#include "engine/lighting.h"
#include "engine/ui_seam.h"
#include "tests/critters/critter_store_fixture.h"
#include "world/trigger_fire.h"
#include "world/trigger_registry.h"

inline std::vector<std::tuple<int, int, Critter*, int>> gRecordedTileFires;
inline std::vector<int> gRecordedUiStates;

class CombatTest : public CritterStoreTest {
protected:
    void SetUp() override {
        CritterStoreTest::SetUp();
        gDifficulty = 2;
        gDoorsShut = 1;
        resetSpellTable();
        clearTriggerDefs();
        gRecordedTileFires.clear();
        gRecordedUiStates.clear();
        gFireTriggerAtHook = [](int x, int y, Critter* who, int event) { gRecordedTileFires.emplace_back(x, y, who, event); };
        mySavedUiSeam = uiSeam();
        uiSeam().setUIState = [](int state, int, int) { gRecordedUiStates.push_back(state); };
        clearLightFlashes();
    }
    void TearDown() override {
        resetSpellTable();
        clearTriggerDefs();
        gFireTriggerAtHook = nullptr;
        uiSeam() = mySavedUiSeam;
        clearLightFlashes();
        gDifficulty = 2;
        gDoorsShut = 1;
        CritterStoreTest::TearDown();
    }

    // The player: 100 hit points, armour 100 (no scaling), nothing that hurts.
    Critter* makePlayer(Fixed x = 50.5_fx, Fixed y = 50.5_fx, const DefinitionText& extra = DefinitionText()) {
        define("data/dynamic/player.txt",
               DefinitionText::withTexture("cadbury").set("hitpoints", 100).set("mana", 50).line(extra.text()));
        gPlayer = spawnAt("data/dynamic/player.txt", x, y);
        return gPlayer;
    }
    // A definition at data/dynamic/<name>.txt from the given keys.
    CritterDef* defineAs(const std::string& name, const DefinitionText& keys) {
        return define("data/dynamic/" + name + ".txt", DefinitionText::withTexture(name).line(keys.text()));
    }
    Critter* make(const std::string& name, Fixed x, Fixed y) {
        return spawnAt(("data/dynamic/" + name + ".txt").c_str(), x, y);
    }
    // A hostile monster: hurts the player by damagepc, has the given hit points.
    Critter* hostile(const std::string& name, Fixed x, Fixed y, int hitpoints = 50, int damagepc = 10,
                     const DefinitionText& extra = DefinitionText()) {
        defineAs(name, DefinitionText().set("hitpoints", hitpoints).set("damagepc", damagepc).line(extra.text()));
        return make(name, x, y);
    }
    static int countLive(const char* defName) {
        int n = 0;
        for (Critter* c = gLiveCritterList; c; c = c->next) n += c->def->name && std::string(c->def->name) == defName;
        return n;
    }
    static double toDouble(Fixed f) { return f.raw / 65536.0; }

private:
    UiSeam mySavedUiSeam{};
};
