// Critters in the running game: deaths, monsters' and bosses' actions and their cycles, on a card
// whose definitions carry every animation real content has ("idle" above all, which a critter
// standing still plays).
#include "critters/behaviour_maths.h"
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "critters/damage.h"
#include "critters/movement.h"
#include "critters/named_monsters.h"
#include "game/frame.h"
#include "tests/support/live_game.h"

#include <algorithm>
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

double toDouble(Fixed f) { return f.raw / 65536.0; }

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
    gPlayer->hitpoints = 30000_fx;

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

// A shot of the monsters: harmless, slow and long-lived, so that it is still in play when counted.
void writeDart(const CardWriter& card, const std::string& rel) {
    writeCritterWithAnims(card, rel, "dart",
                          DefinitionText().set("isbullet", 1).set("damagepc", 1).set("diameter", 0.2).line("noshadow"),
                          {{"idle", 2, 10.0, {}}});
}

bool plays(const Critter* c, const char* name) {
    const SpriteDef* action = findSpriteDef(c->def, name);
    const SpriteDef* upper = c->def->child ? findSpriteDef(c->def->child, name) : nullptr;
    return (action && c->lowerAnim == action) || (upper && c->upperAnim == upper);
}

TEST_F(LiveFightTest, EveryActionAMonsterDecidesOnStartsOverItsIdle) {
    writeDart(card(), "data/dynamic/dart.txt");
    writeDart(card(), "data/dynamic/mother_bullet_spit.txt");
    writeDart(card(), "data/dynamic/mother_bullet_leaf.txt");
    struct Case {
        const char* what;
        const char* ai;      // close and range attack alike
        const char* action;  // the animation the attack plays
        Fixed dx;            // from the avatar
        bool shoots;         // its shots come out
        bool hits;           // the avatar loses hit points
        std::vector<MonsterAnim> anims;
    };
    const std::vector<Case> cases = {
        {"spiral shot", "ai_spiral_shot", "fire", 3_fx, true, false, {}},
        {"wave shot", "ai_wave_shot", "fire", 3_fx, true, false, {}},
        {"build to aoe", "ai_build_to_aoe", "aoe", 2_fx, false, false, {{"aoe", 6, 12.0, {"cueframe 3"}}}},
        {"build to ranged aoe", "ai_build_to_ranged_aoe", "aoe", 3_fx, false, false,
         {{"aoe", 6, 12.0, {"cueframe 3"}}}},
        {"the charge's build", "ai_charge", "build", 3_fx, false, false,
         {{"build", 6, 12.0, {"cueframe 5"}}, {"charge", 4, 16.0, {}}}},
        {"cone", "ai_cone", "fire", 3_fx, true, false, {}},
        {"multi-shot", "ai_multi_shot", "fire", 3_fx, true, false, {}},
        {"the reindeer's leap", "ai_reindeer", "fire", 6_fx, false, false, {{"charge", 4, 16.0, {}}}},
        {"Fred209's blow", "ai_1_fred209", "melee", 1.2_fx, false, true, {}},
        {"Fred209's volley", "ai_2_fred209", "fire", 3_fx, true, false, {}},
        {"Big Mother's spit and leaves", "ai_bigmotherattack", "fire", 3_fx, true, false,
         {{"throw", 6, 12.0, {"cueframe 3"}}}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const std::string file = "data/dynamic/attacker" + std::to_string(k) + ".txt";
        writeRealMonster(card(), file, "attacker" + std::to_string(k),
                         DefinitionText()
                             .set("hitpoints", 1000)
                             .set("diameter", 0.8)
                             .set("ai_move", "ai_stationary")
                             .set("ai_close_attack", c.ai)
                             .set("ai_range_attack", c.ai)
                             .set("missile", "data/dynamic/dart.txt")
                             .set("bulletspeed", 3.0)
                             .set("bulletlife", 5000)
                             .set("reloadtime", 100)
                             .set("shootrange", 10.0)
                             .set("movespeed", 2.0)
                             .set("isTrackingAvatar", 1),
                         c.anims);
    }
    startNewGame();
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        gPlayer->hitpoints = 30000_fx;
        setCritterPositionXY(gPlayer, kStartX, kStartY);
        const std::string file = "data/dynamic/attacker" + std::to_string(k) + ".txt";
        Critter* monster = spawnAt(file.c_str(), kStartX + c.dx, kStartY);
        ASSERT_NE(monster, nullptr);
        bool acted = false, shot = false, lockedWithoutAction = false;
        for (int pass = 0; pass < 200; ++pass) {
            passes(1);
            acted = acted || plays(monster, c.action);
            for (Critter* o = gLiveCritterList; o; o = o->next) shot = shot || o->firedBy == monster;
            lockedWithoutAction = lockedWithoutAction || (monster->bActing && plays(monster, "idle"));
            if (acted && shot == c.shoots && (!c.hits || gPlayer->hitpoints < 30000_fx)) break;
        }
        EXPECT_TRUE(acted) << "\"" << c.action << "\" never played";
        EXPECT_EQ(shot, c.shoots);
        if (c.hits) {
            EXPECT_LT(gPlayer->hitpoints, 30000_fx);
        }
        EXPECT_FALSE(lockedWithoutAction) << "the action lock is on while it rests";
        // Out of play as the off-screen despawn takes critters, before the next case.
        for (Critter* o = gLiveCritterList; o; o = o->next)
            if (o != gPlayer) o->lifeTimer = kLifeDestroy;
        passes(1);
    }
}

// An action whose animation the upper body plays with the action lock on: the lock must come off
// when that animation ends, or the monster stands locked (no thinking, no steering) until something
// else plays on its body. Each monster has to act again and again, is never found locked while both
// its layers rest, and keeps the lock for as long as the action plays.
TEST_F(LiveFightTest, AnUpperBodyActionLiftsTheActionLockWhenItsAnimationEnds) {
    writeDart(card(), "data/dynamic/dart.txt");
    for (const char* piece : {"santa_fist_left", "santa_fist_right", "Wonderland/red_queen_card_hearts",
                              "Wonderland/red_queen_card_clubs", "Wonderland/red_queen_card_spades",
                              "Wonderland/red_queen_card_diamonds"})
        writeDart(card(), std::string("data/dynamic/") + piece + ".txt");
    for (const char* file : {"data/dynamic/blast.txt", "data/dynamic/Wonderland/rq_aoe.txt"})
        writeCritterWithAnims(card(), file, "blast",
                              DefinitionText().set("diameter", 1.0).set("ai_move", "ai_nomove").line("noshadow"),
                              {{"spawn", 4, 20.0, {"DeleteCritterOnAnimComplete 1"}}});
    // Half a second, its blow or shot at the fourth frame.
    auto anim = [](const char* name) { return MonsterAnim{name, 6, 12.0, {"cueframe 3"}}; };
    struct Case {
        const char* what;
        DefinitionText keys;
        std::vector<std::string> actions;     // the upper body's action animations
        std::vector<MonsterAnim> bodyAnims;   // the body's own beyond the usual
        std::vector<MonsterAnim> upperAnims;  // the upper body's beyond the usual
        Fixed dx;                             // from the avatar
        bool lockedToTheEnd;                  // the lock lasts as long as the animation
    };
    auto monster = [](const char* move, const char* attack, double diameter = 0.8,
                      const char* missile = "data/dynamic/dart.txt") {
        return DefinitionText()
            .set("hitpoints", 1000)
            .set("diameter", diameter)
            .set("ai_move", move)
            .set("ai_close_attack", attack)
            .set("ai_range_attack", attack)
            .set("missile", missile)
            .set("bulletspeed", 3.0)
            .set("bulletlife", 3000)
            .set("reloadtime", 100)
            .set("shootrange", 10.0)
            .set("effectRadius", 1.0)
            .set("movespeed", 2.0)
            .set("isTrackingAvatar", 1);
    };
    const char* blast = "data/dynamic/blast.txt";
    const std::vector<Case> cases = {
        {"a ranged area blast", monster("ai_stationary", "ai_build_to_ranged_aoe", 0.8, blast), {"aoe"}, {},
         {anim("aoe")}, 3_fx, true},
        // It floats in from the sky instead of a spawn, and lands with its upper body.
        {"a ranged area blast after floating down", monster("ai_stationary", "ai_build_to_ranged_aoe", 0.8, blast),
         {"aoe"}, {{"spawn", 0, 0.0, {}}, {"float", 4, 8.0, {}}}, {anim("aoe"), anim("land")}, 3_fx, true},
        {"an area blast", monster("ai_stationary", "ai_build_to_aoe", 0.8, blast), {"aoe"}, {}, {anim("aoe")}, 2_fx,
         true},
        // The charge itself, on the body, takes the lock off at the build's cue: the monster runs.
        {"the charge's build", monster("ai_stationary", "ai_charge"), {"build"}, {{"charge", 4, 16.0, {}}},
         {{"build", 6, 12.0, {"cueframe 5"}}}, 3_fx, false},
        {"a shooter's shot", monster("ai_intercept", "ai_shooter").set("isAlwaysShooting", 1), {"fire"}, {}, {}, 4_fx,
         true},
        {"a blow", monster("ai_stationary", "ai_melee", 1.5), {"melee"}, {}, {}, 1.2_fx, true},
        {"Santa's punch", monster("ai_stationary", "ai_santa_stage1").set("isboss", 1), {"fire"}, {}, {}, 3_fx, true},
        {"a tentacle's bolt ring", monster("ai_stationary", "ai_tentacle_6_attack").set("isboss", 1), {"fire"}, {},
         {}, 3_fx, true},
        {"the Red Queen's throws and mushrooms",
         monster("ai_red_queen_move_stage2", "ai_noattack", 1.0).set("isboss", 1),
         {"throwOneHand", "throwRapid", "mushEat", "mushThrow", "spawnUp"}, {},
         {anim("throwOneHand"), anim("throwRapid"), anim("mushEat"), anim("mushThrow"), anim("spawnUp")}, 1.2_fx,
         true},
    };
    for (size_t k = 0; k < cases.size(); ++k)
        writeRealMonsterWithUpperBody(card(), "data/dynamic/upper" + std::to_string(k) + ".txt",
                                      "upper" + std::to_string(k), cases[k].keys, cases[k].bodyAnims,
                                      cases[k].upperAnims);
    startNewGame();
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        gPlayer->hitpoints = 30000_fx;
        setCritterPositionXY(gPlayer, kStartX, kStartY);
        const std::string file = "data/dynamic/upper" + std::to_string(k) + ".txt";
        Critter* m = spawnAt(file.c_str(), kStartX + c.dx, kStartY);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->def->child, nullptr) << "the definition has an upper body";
        auto upperAction = [&] {
            for (const std::string& a : c.actions)
                if (m->upperAnim && m->upperAnim == findSpriteDef(m->def->child, a.c_str())) return true;
            return false;
        };
        // Both layers rest: the upper body on its default or "idle", the body on a loop of its own
        // that holds no lock.
        auto rests = [&] {
            const SpriteDef* idle = findSpriteDef(m->def->child, "idle");
            const bool upperRests = m->upperAnim == m->def->child->mainSprite || m->upperAnim == idle;
            return upperRests && m->bLowerAnimLoops && m->lowerAnim != findSpriteDef(m->def, "float");
        };
        int starts = 0, lockedAtRest = 0, unlockedInAction = 0;
        bool wasActing = false;
        for (int pass = 0; pass < 1200 && starts < 4; ++pass) {
            passes(1);
            const bool acting = upperAction();
            starts += acting && !wasActing;
            wasActing = acting;
            lockedAtRest += m->bActing && rests();
            unlockedInAction += acting && !m->bActing;
            // The avatar stands its ground, whatever hits or pushes it.
            gPlayer->hitpoints = 30000_fx;
            setCritterPositionXY(gPlayer, kStartX, kStartY);
        }
        EXPECT_GE(starts, 4) << "the upper body's action started " << starts << " times";
        EXPECT_EQ(lockedAtRest, 0) << "passes the monster stood locked with both layers at rest";
        if (c.lockedToTheEnd) {
            EXPECT_EQ(unlockedInAction, 0) << "passes the monster thought in the middle of its action";
        }
        for (Critter* o = gLiveCritterList; o; o = o->next)
            if (o != gPlayer) o->lifeTimer = kLifeDestroy;
        passes(1);
    }
}

TEST_F(LiveFightTest, TheReindeerAndAdolfLeapAgainAfterEveryLanding) {
    struct Case {
        const char* what;
        const char* move;  // backs off from the player while ready, follows the leap after
        const char* ai;
        int stateByte;
    };
    const std::vector<Case> cases = {{"the reindeer", "ai_dive_reindeer", "ai_reindeer", 75},
                                     {"Adolf", "ai_dive_adolf", "ai_adolf", 77}};
    for (size_t k = 0; k < cases.size(); ++k)
        writeRealMonster(card(), "data/dynamic/leaper" + std::to_string(k) + ".txt", "leaper" + std::to_string(k),
                         DefinitionText()
                             .set("hitpoints", 1000)
                             .set("diameter", 0.8)
                             .set("ai_move", cases[k].move)
                             .set("ai_close_attack", cases[k].ai)
                             .set("ai_range_attack", cases[k].ai)
                             .set("reloadtime", 50)
                             .set("movespeed", 6.0)
                             .set("isTrackingAvatar", 1),
                         {{"charge", 4, 16.0, {}}});
    startNewGame();
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        gPlayer->hitpoints = 30000_fx;
        setCritterPositionXY(gPlayer, kStartX, kStartY);
        Critter* leaper = spawnAt(("data/dynamic/leaper" + std::to_string(k) + ".txt").c_str(), kStartX + 7_fx, kStartY);
        ASSERT_NE(leaper, nullptr);
        int landings = 0, readyAgain = 0;
        uint8_t last = leaper->aiState[c.stateByte];
        for (int pass = 0; pass < 1500 && readyAgain < 2; ++pass) {
            passes(1);
            const uint8_t now = leaper->aiState[c.stateByte];
            if (now != last && now == kLeapLanded) {
                ++landings;
                // The player runs off, out of the leap's reach, as one does in the fight: the next
                // leap can start as soon as the critter is ready.
                const Fixed side = leaper->myPos.x < gPlayer->myPos.x ? 7_fx : -7_fx;
                setCritterPositionXY(gPlayer, leaper->myPos.x + side, leaper->myPos.y);
            }
            if (now != last && now == kLeapReady && landings > readyAgain) ++readyAgain;
            last = now;
        }
        EXPECT_EQ(readyAgain, 2) << "landed " << landings << " times, stuck in state " << int(last);
        leaper->lifeTimer = kLifeDestroy;
        passes(1);
    }
}

TEST_F(LiveFightTest, PervisComesBackFromEveryTeleportHoweverLongHisTeleLasts) {
    for (const char* piece : {"chair_purple", "chair_green", "chair_red", "wardrobe1", "ArmoirFly", "CandleabraFly"})
        writeDart(card(), std::string("data/dynamic/") + piece + ".txt");
    writeCritterWithAnims(card(), "data/dynamic/pervis_aoe.txt", "pervis_aoe",
                          DefinitionText().set("diameter", 1.0).set("ai_move", "ai_nomove").line("noshadow"),
                          {{"spawn", 4, 20.0, {"DeleteCritterOnAnimComplete 1"}}});
    // His "tele" runs on for two seconds after its cue, well past the moment he is due back.
    writeRealMonster(card(), "data/dynamic/Pervis.txt", "pervis",
                     DefinitionText()
                         .set("hitpoints", 100)
                         .set("diameter", 1.0)
                         .set("isboss", 1)
                         .set("ai_move", "ai_pervismove")
                         .set("ai_close_attack", "ai_pervisattack")
                         .set("ai_range_attack", "ai_pervisattack")
                         .set("moveWhenClose", 4.0)
                         .set("moveWhenFar", 12.0)
                         .set("moveDelay", 1500)
                         .set("isTrackingAvatar", 1),
                     {{"tele", 26, 12.0, {"cueframe 2"}}, {"spawn", 6, 12.0, {"cueframe 5"}}});
    startNewGame();
    gPlayer->hitpoints = 30000_fx;
    Critter* pervis = spawnAt("data/dynamic/Pervis.txt", kStartX + 3_fx, kStartY);
    ASSERT_NE(pervis, nullptr);
    constexpr int kHidden = 28;
    int hides = 0, returns = 0;
    bool hit = false;
    uint8_t last = 0;
    int32_t hiddenSince = 0, longestHidden = 0;
    for (int pass = 0; pass < 1500 && returns < 3; ++pass) {
        passes(1);
        const uint8_t now = pervis->aiState[kHidden];
        if (now && !last) {
            ++hides;
            hiddenSince = gGameClock;
        }
        if (!now && last) {
            ++returns;
            longestHidden = std::max(longestHidden, gGameClock - hiddenSince);
            const int64_t d2 = distance2XY(pervis->myPos, gPlayer->myPos);
            EXPECT_LT(d2, squareWide(7_fx)) << "back beside the player";
            // The second time he is back, the player's hit takes him below four fifths: he
            // retreats for five seconds, and from that too he comes back.
            if (returns == 2 && !hit) {
                damageCritter(gPlayer, pervis, 25_fx);
                hit = true;
            }
        }
        last = now;
    }
    EXPECT_TRUE(hit);
    EXPECT_EQ(returns, 3) << "hidden " << hides << " times, at (" << toDouble(pervis->myPos.x) << ", "
                          << toDouble(pervis->myPos.y) << ")";
    EXPECT_GE(longestHidden, 5000) << "the retreat lasts five seconds";
}

}  // namespace
