// Critters in the running game: deaths, monsters' and bosses' actions and their cycles, on a card
// whose definitions carry every animation real content has ("idle" above all, which a critter
// standing still plays).
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "engine/frame.h"
#include "tests/support/live_game.h"

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr Fixed kStartX = fixedFromInt(kFieldStartX) + 0.5_fx;
constexpr Fixed kStartY = fixedFromInt(kFieldStartY) + 0.5_fx;

int countLive(const std::string& path) {
    int n = 0;
    for (Critter* c = gLiveCritterList; c; c = c->next) n += c->def && c->def->name && path == c->def->name;
    return n;
}

bool isLive(const Critter* cr) {
    for (Critter* c = gLiveCritterList; c; c = c->next)
        if (c == cr) return true;
    return false;
}

using LiveFightTest = LiveGameTest;

// Loot every death throws: one mana pickup that stays where it lands, on screen or off.
void writeLoot(const CardWriter& card) {
    writeCritterWithAnims(card, "data/dynamic/mana.txt", "loot_mana",
                          DefinitionText().set("diameter", 0.3).set("ai_move", "ai_nomove").set("isStatic", 1),
                          {{"idle", 4, 8.0, {}}});
}

const DefinitionText kLootOnce = DefinitionText().set("lootDropPercentage", 100).set("lootDropQuantity", 1);

TEST_F(LiveFightTest, ADeathHappensOnceWhateverRouteKillsTheCritter) {
    writeLoot(card());
    writeRealMonster(card(), "data/dynamic/grunt.txt", "grunt",
                     DefinitionText(kLootOnce).set("hitpoints", 30).set("diameter", 0.8).set("ai_move", "ai_nomove"));
    // An effect that ends with its one animation and then fades for a second.
    writeCritterWithAnims(card(), "data/dynamic/puff.txt", "puff",
                          DefinitionText(kLootOnce).set("diameter", 0.5).set("timeToPhaseOut", 1.0).line("noshadow"),
                          {{"spawn", 4, 20.0, {"DeleteCritterOnAnimComplete 1"}}});
    startNewGame();
    gPlayer->hitpoints = 100000_fx;

    struct Case {
        const char* what;
        const char* file;
        Fixed dx, dy;
        std::function<void(Critter*)> route;  // what kills it, run every pass while it is in play
    };
    const std::vector<Case> cases = {
        {"killed again during its die animation", "data/dynamic/grunt.txt", 3_fx, -2_fx,
         [](Critter* c) { killCritter(c, nullptr); }},
        {"off screen: the despawn rule kills it", "data/dynamic/grunt.txt", 40_fx, 40_fx, [](Critter*) {}},
        {"its animation deletes it, then it fades", "data/dynamic/puff.txt", 3_fx, 2_fx, [](Critter*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Critter* victim = spawnAt(c.file, kStartX + c.dx, kStartY + c.dy);
        ASSERT_NE(victim, nullptr);
        const int lootBefore = countLive("data/dynamic/mana.txt");
        const CritterDef* def = victim->def;
        // A record back in the pool may come out again as a pickup.
        auto inPlay = [&] { return isLive(victim) && victim->def == def; };
        for (int pass = 0; pass < 250 && inPlay(); ++pass) {
            c.route(victim);
            passes(1);
        }
        EXPECT_FALSE(inPlay()) << "the critter never left play";
        EXPECT_EQ(countLive("data/dynamic/mana.txt") - lootBefore, 1) << "one death, one pickup";
    }
}

}  // namespace
