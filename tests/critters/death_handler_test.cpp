// What each death handler leaves behind: which definition, where, facing and thrown how, with the
// generator scripted; and that a missing definition leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "critters/boss_noggin.h"
#include "critters/boss_santa.h"
#include "critters/death_handlers.h"
#include "critters/spell_table.h"
#include "tests/critters/boss_fixture.h"
#include "world/level_services.h"

namespace {

// Handlers are mostly called directly with a critter built by dying(), and the tests then read
// what stands in the live list, what was killed or which talk was opened. The spell table and the
// grub count are globals that outlive a test, so both are reset before and after each one, inside
// the base fixture's own set-up and teardown. Draws from the game's generator are scripted where
// the outcome depends on them, in the order in which the handler asks for them.
class DeathHandlerTest : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        resetSpellTable();
        gGrubCount = 0;
    }
    void TearDown() override {
        resetSpellTable();
        gGrubCount = 0;
        BossTest::TearDown();
    }
    // A dying critter at (x, y) moving along (vx, vy), its body drawn facing `drawn`.
    Critter* dying(Fixed x, Fixed y, Fixed vx = fixedZero, Fixed vy = fixedZero, Fixed drawn = fixedZero) {
        // The vertical speed starts at zero, so an upward throw seen later comes from the handler.
        // Only the drawn heading is set here, not `facing`; a test that must tell the two apart
        // sets `facing` itself.
        Critter* c = make(makeDef("data/dynamic/dying.txt"), x, y);
        c->velocity = vec3Set(vx, vy, fixedZero);
        c->lowerLayer.heading = drawn;
        return c;
    }
    // The dead critter is still in the live list, because calling a handler directly does not
    // remove it, so it is skipped by pointer together with the player. The result follows list
    // order, which says nothing about spawn order; callers check the size first or sort.
    static std::vector<Critter*> allBut(const Critter* dead) {
        std::vector<Critter*> out;
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (c != dead && c != gPlayer) out.push_back(c);
        return out;
    }
};

// One scripted draw decides the outcome. The rolls sit on both ends of the wider bands, so a limit
// that moves by one fails: 9 still gives the homing pickup while 10 gives the teddy bear.
TEST_F(DeathHandlerTest, PickupBoxBandsChooseTheItemOrNothing) {
    struct Case {
        int roll;
        const char* file;  // null: nothing
    };
    // Rolls 25, 52, 79 and 99 leave nothing, while 26, 53 and 80 are bands of a single value. The
    // last row draws 110, which wraps to 10 and so lands on the first roll of the teddy bear's
    // band.
    const std::vector<Case> cases = {
        {0, "data/static/278 - homing_pickup.txt"},   {9, "data/static/278 - homing_pickup.txt"},
        {10, "data/static/418 - TeddyBear.txt"},      {24, "data/static/418 - TeddyBear.txt"},
        {25, nullptr},                                {26, "data/static/282 - shield_pickup.txt"},
        {27, "data/static/279 - rapid_pickup.txt"},   {36, "data/static/279 - rapid_pickup.txt"},
        {37, "data/static/431 - Doll1.txt"},          {51, "data/static/431 - Doll1.txt"},
        {52, nullptr},                                {53, "data/static/283 - familiar_pickup.txt"},
        {54, "data/static/280 - spread_pickup.txt"},  {63, "data/static/280 - spread_pickup.txt"},
        {64, "data/static/435 - toycar.txt"},         {78, "data/static/435 - toycar.txt"},
        {79, nullptr},                                {80, "data/static/281 - laser_pickup.txt"},
        {89, "data/static/281 - laser_pickup.txt"},   {90, "data/static/419 - doll.txt"},
        {98, "data/static/419 - doll.txt"},           {99, nullptr},
        {110, "data/static/418 - TeddyBear.txt"},  // rand() % 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        // Without this the box and item of the previous roll would still be in the list and be
        // counted again.
        resetCritterStore();
        // All ten definitions are present for each roll, so an empty result can only come from the
        // roll and a wrong band shows up as a wrong name. Lookup uses the lower-cased path, and a
        // definition that is already there is not made twice.
        for (const char* f : {"data/static/278 - homing_pickup.txt", "data/static/418 - TeddyBear.txt",
                              "data/static/282 - shield_pickup.txt", "data/static/279 - rapid_pickup.txt",
                              "data/static/431 - Doll1.txt", "data/static/283 - familiar_pickup.txt",
                              "data/static/280 - spread_pickup.txt", "data/static/435 - toycar.txt",
                              "data/static/281 - laser_pickup.txt", "data/static/419 - doll.txt"})
            if (!findCritterDef(lowerCased(f).c_str())) makeDef(f);
        // The two speeds differ in size and sign, so swapped axes or a lost sign would show. The
        // box is drawn at heading 1 to prove that the item does not take it over.
        Critter* box = dying(20_fx, 30_fx, 4_fx, -8_fx, 1_fx);
        setGameRandScript({c.roll});
        box_pickup_deathHandler(box, 0);
        const auto made = allBut(box);
        if (!c.file) {
            EXPECT_TRUE(made.empty());
            // The checks below read made[0], which does not exist for these rolls.
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        Critter* item = made[0];
        EXPECT_EQ(std::string(item->def->name), lowerCased(c.file));
        EXPECT_EQ(item->myPos.x, 20_fx);
        EXPECT_EQ(item->myPos.y, 30_fx);
        EXPECT_EQ(item->facing, fixedZero);
        EXPECT_EQ(item->lowerLayer.heading, fixedZero);
        // The item keeps a quarter of the box's speed, 4 / 4 = 1 and -8 / 4 = -2, and is thrown
        // upward at a fixed 75.
        EXPECT_EQ(item->velocity.x, 1_fx);
        EXPECT_EQ(item->velocity.y, -2_fx);
        EXPECT_EQ(item->velocity.z, 75_fx);
    }
}

// Both kinds of box use two draws: the first picks what comes out, the second its facing. An elf's
// second draw is in whole degrees, wrapped at 360; a toy's spans the generator's range and is
// spread over a quarter turn centred on zero.
TEST_F(DeathHandlerTest, BoxesThrowOutElvesAndToys) {
    struct Case {
        const char* name;
        DeathHandler handler;
        std::vector<int> rolls;
        const char* file;
        float facing;  // radians
        float vx, vz;  // box moves along +x at 2.0
    };
    const float quarterPi = 0.7853982f;
    // The draw of 719 wraps to 359 degrees, about 6.266 radians. For toys, draw 0 gives -pi/4,
    // 32767 gives +pi/4, and 16384 lies so close to the middle that it counts as 0.
    const std::vector<Case> cases = {
        {"elf02 box, roll 0", box_darkElf02_deathHandler, {0, 90}, "data/dynamic/XMas/dark_elf02_no_balloon.txt",
         90 * 0.0174533f, 2.0f, 100.0f},
        {"elf03 box, roll 4", box_darkElf03_deathHandler, {4, 0}, "data/dynamic/XMas/dark_elf03.txt", 0.0f, 2.0f,
         100.0f},
        {"elf box, roll 2, 719 degrees", box_darkElf02_deathHandler, {2, 719}, "data/dynamic/XMas/dark_elf01.txt",
         359 * 0.0174533f, 2.0f, 100.0f},
        {"toy box: teddy, lowest facing", box_toy_deathHandler, {0, 0}, "data/static/418 - TeddyBear.txt",
         -quarterPi, 4.0f, 75.0f},
        {"toy box: doll, middle facing", box_toy_deathHandler, {5, 16384}, "data/static/431 - Doll1.txt", 0.0f, 4.0f,
         75.0f},
        {"toy box: car", box_toy_deathHandler, {2, 32767}, "data/static/435 - toycar.txt", quarterPi, 4.0f, 75.0f},
        {"toy box: doll", box_toy_deathHandler, {3, 0}, "data/static/419 - doll.txt", -quarterPi, 4.0f, 75.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetCritterStore();
        if (!findCritterDef(lowerCased(c.file).c_str())) makeDef(c.file);
        Critter* box = dying(12_fx, 14_fx, 2_fx);
        // The order matters: the handler takes the choice first and the facing second, so swapping
        // the two numbers would test another row.
        setGameRandScript(c.rolls);
        c.handler(box, 0);
        const auto made = allBut(box);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(std::string(made[0]->def->name), lowerCased(c.file));
        EXPECT_EQ(made[0]->myPos.x, 12_fx);
        // The tolerance covers fixed-point rounding, and also the middle draw 16384, which is not
        // exactly half of 32767.
        EXPECT_NEAR(fx(made[0]->facing), c.facing, 0.002f);
        // Target facing and drawn heading start out equal, so the new critter does not first have
        // to turn into place.
        EXPECT_EQ(made[0]->lowerLayer.heading, made[0]->facing);
        // The sideways speed is compared for toys only: 4.0, twice the box's 2.0. The upward speed
        // is checked for both, 100 for elves and 75 for toys.
        if (c.handler == box_toy_deathHandler) {
            EXPECT_NEAR(fx(made[0]->velocity.x), c.vx, 0.001f);
        }
        EXPECT_NEAR(fx(made[0]->velocity.z), c.vz, 0.001f);
    }
}

// The only definition made here is the dying critter's own, so whatever a handler looks up is
// absent. A handler must then return without spawning and without touching the grub count, and it
// must also accept a null critter.
TEST_F(DeathHandlerTest, MissingDefinitionsLeaveNothing) {
    const std::vector<std::pair<const char*, DeathHandler>> handlers = {
        {"pickup box", box_pickup_deathHandler},   {"elf box", box_darkElf03_deathHandler},
        {"toy box", box_toy_deathHandler},         {"toy soldier", toySoldier_static_deathHandler},
        {"boss soldier", toySoldier_staticBoss_deathHandler}, {"card", redQueen_cardHearts_deathHandler},
        {"noggin egg", nogginEgg_deathHandler},    {"alien egg", alienEgg_deathHandler},
        {"santa 1", santaStage1Death},
    };
    for (const auto& [name, handler] : handlers) {
        SCOPED_TRACE(name);
        resetCritterStore();
        Critter* dead = dying(10_fx, 10_fx);
        // Zeros are chosen because a pickup box that draws 0 would give an item. The empty result
        // is therefore due to the missing definition and not to a roll that leaves nothing. Six
        // draws are provided because the handlers ask for different numbers of them.
        setGameRandScript({0, 0, 0, 0, 0, 0});
        handler(dead, 0);
        EXPECT_TRUE(allBut(dead).empty());
        // The alien egg may raise the count only for grubs that really came into play. A count
        // raised for a failed spawn would use up room under the cap that no grub's death gives
        // back.
        EXPECT_EQ(gGrubCount, 0);
        handler(nullptr, 0);  // never a crash
    }
}

TEST_F(DeathHandlerTest, ToySoldiersStandUpWithTheSoldiersFacing) {
    const std::vector<std::pair<DeathHandler, const char*>> soldiers = {
        {toySoldier_static_deathHandler, "data/dynamic/XMas/toysoldier.txt"},
        {toySoldier_staticBoss_deathHandler, "data/dynamic/XMas/static_toysoldier.txt"}};
    for (const auto& [handler, file] : soldiers) {
        SCOPED_TRACE(file);
        resetCritterStore();
        makeDef(file);
        // Drawn heading 2 and target facing 1.25 differ on purpose. With equal values the test
        // could not tell which of them the handler passes on.
        Critter* soldier = dying(7_fx, 9_fx, fixedZero, fixedZero, 2_fx);
        soldier->facing = 1.25_fx;
        handler(soldier, 0);
        // Looking the soldier up by its file also proves which definition was used: the two
        // handlers leave different ones.
        const auto made = liveOf(file);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->facing, 1.25_fx) << "the target facing, not the drawn one";
        EXPECT_EQ(made[0]->myPos.x, 7_fx);
        EXPECT_EQ(made[0]->myPos.y, 9_fx);
    }
}

// Unlike the toy soldiers, a card hands on its drawn heading. dying() sets 0.75 only there, so the
// new soldier's facing can have no other source.
TEST_F(DeathHandlerTest, CardsBecomeSoldiersOfTheirSuitWhereTheyFell) {
    const std::vector<std::pair<DeathHandler, const char*>> cards = {
        {redQueen_cardClubs_deathHandler, "data/dynamic/Wonderland/card_clubs_rq.txt"},
        {redQueen_cardDiamonds_deathHandler, "data/dynamic/Wonderland/card_diamonds_rq.txt"},
        {redQueen_cardHearts_deathHandler, "data/dynamic/Wonderland/card_hearts_rq.txt"},
        {redQueen_cardSpades_deathHandler, "data/dynamic/Wonderland/card_spades_rq.txt"},
    };
    // All four suits are defined before the first card dies, so a handler that picks the wrong
    // suit leaves its own suit's list empty and fails the size check. The store is not reset
    // between cards; each suit is looked up by its own file.
    for (const auto& [h, f] : cards) makeDef(f);
    for (const auto& [handler, file] : cards) {
        SCOPED_TRACE(file);
        Critter* card = dying(30_fx, 31_fx, fixedZero, fixedZero, 0.75_fx);
        handler(card, 0);
        const auto made = liveOf(file);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->myPos.x, 30_fx);
        EXPECT_EQ(made[0]->myPos.y, 31_fx);
        EXPECT_EQ(made[0]->facing, 0.75_fx);
        EXPECT_EQ(made[0]->lowerLayer.heading, 0.75_fx);
    }
}

// The body is reached through the cat's `companion` pointer. Three situations are covered: a live
// body, which dies with the cat; no body at all; and a body that was already taken.
TEST_F(DeathHandlerTest, CheshireTakesItsBodyAlongOrDiesAlone) {
    Critter* cat = dying(10_fx, 10_fx);
    Critter* body = make(makeDef("data/dynamic/cheshire_body.txt"), 10_fx, 10_fx);
    // Any moving AI would do here; it only has to differ from kAiNoMove, so that the check below
    // proves the handler switched it off.
    body->moveAi = 11;
    cat->companion = body;
    cheshire_deathHandler(cat, 0);
    EXPECT_EQ(body->bDying, 1);
    EXPECT_EQ(body->moveAi, kAiNoMove);

    Critter* lonely = dying(20_fx, 20_fx);
    cheshire_deathHandler(lonely, 0);
    // The kill list still holds just the first body, so the cat without a companion killed
    // nothing, and itself is not reported as killed by its handler.
    EXPECT_EQ(killed(), std::vector<Critter*>{body});

    // A body the cat's own kill already took is not killed (and looted) a second time.
    Critter* cat2 = dying(30_fx, 30_fx);
    Critter* taken = make(findCritterDef("data/dynamic/cheshire_body.txt"), 30_fx, 30_fx);
    // The taken state is built by hand: huge hit points and all three AIs switched off, with
    // bDying still 0. The handler has to recognise this from the body's fields, since bDying alone
    // would make it look alive.
    taken->hitpoints = 10000_fx;
    taken->moveAi = kAiNoMove;
    taken->closeAttackAi = taken->rangeAttackAi = kAiNoAttack;
    cat2->companion = taken;
    cheshire_deathHandler(cat2, 0);
    EXPECT_EQ(taken->bDying, 0);
    EXPECT_EQ(killed(), std::vector<Critter*>{body});
}

// Each stage's handler spawns the next body where the old one fell, plus an arm 2 tiles to one
// side along the drawn heading. Only the second stage opens a conversation.
TEST_F(DeathHandlerTest, SantaStagesBringTheNextBodyItsArmAndTheTalk) {
    for (const char* f : {kSanta2File, kSanta3File, kSantaRightArmFile, kSantaLeftArmFile}) makeDef(f);
    const Fixed drawn = fixedZero;  // cos 0 = 1: the arm stands 2 tiles along x
    Critter* first = dying(40_fx, 41_fx, fixedZero, fixedZero, drawn);
    santaStage1Death(first, 0);
    // These are fatal checks because the lines below index element 0 of the same lists.
    ASSERT_EQ(liveOf(kSanta2File).size(), 1u);
    ASSERT_EQ(liveOf(kSantaRightArmFile).size(), 1u);
    EXPECT_EQ(liveOf(kSanta2File)[0]->myPos.x, 40_fx);
    // The right arm stands at x + 2 * cos(heading): 40 + 2 * 1 = 42.
    EXPECT_NEAR(fx(liveOf(kSantaRightArmFile)[0]->myPos.x), 42.0f, 0.01f);
    EXPECT_EQ(liveOf(kSantaRightArmFile)[0]->myPos.y, 41_fx);
    EXPECT_TRUE(bossConversations().empty());

    // Turning this stage round shows that the left arm uses the opposite sign: 50 - 2 * (-1) = 52.
    // At heading 0 it would stand at 48.
    Critter* second = dying(50_fx, 51_fx, fixedZero, fixedZero, 3.1415927_fx);  // cos pi = -1
    santaStage2Death(second, 0);
    ASSERT_EQ(liveOf(kSanta3File).size(), 1u);
    ASSERT_EQ(liveOf(kSantaLeftArmFile).size(), 1u);
    EXPECT_NEAR(fx(liveOf(kSantaLeftArmFile)[0]->myPos.x), 52.0f, 0.01f);
    EXPECT_NEAR(fx(liveOf(kSanta3File)[0]->facing), 3.14159f, 0.001f);
    // The recorded list is compared as a whole, so the talk must have been opened exactly once.
    EXPECT_EQ(bossConversations(), std::vector<std::string>{"3_3_SS_Santa2.txt"});
}

// Scroll handlers are called with a null critter throughout: they work on the global spell table
// and the conversation alone. The second call must leave the row learned and open nothing more.
TEST_F(DeathHandlerTest, SpellScrollsTeachOnceAndOpenTheTutorialOnce) {
    struct Case {
        DeathHandler handler;
        int row;
        const char* tutorial;
    };
    // In each row the number in the tutorial's file name is the spell row minus 6, for example row
    // 7 with Spell_01 and row 22 with Spell_16. The rows are not in numeric order, so a handler
    // bound to its neighbour's row is caught by the check on `learned`.
    const std::vector<Case> scrolls = {
        {spell_flame_aspect_deathHandler, 7, "Spell_01_GreatBallsOfFire.txt"},
        {spell_frost_aspect_deathHandler, 8, "Spell_02_IceScream.txt"},
        {spell_water_aspect_deathHandler, 9, "Spell_03_SuperSoaker.txt"},
        {spell_lightning_aspect_deathHandler, 10, "Spell_04_Electroshock.txt"},
        {spell_metal_aspect_deathHandler, 11, "Spell_05_EveryoneLovesRayguns.txt"},
        {spell_flame_shield_deathHandler, 13, "Spell_07_StElmosFire.txt"},
        {spell_cold_snap_deathHandler, 12, "Spell_06_Frostbite.txt"},
        {spell_tornado_deathHandler, 15, "Spell_09_ItsATwister.txt"},
        {spell_lightning_storm_deathHandler, 14, "Spell_08_StormyWeather.txt"},
        {spell_time_slow_deathHandler, 16, "Spell_10_SloMo.txt"},
        {spell_time_fast_deathHandler, 17, "Spell_11_TimeLapse.txt"},
        {spell_invulnerability_deathHandler, 18, "Spell_12_SuperSizeMe.txt"},
        {spell_nova_deathHandler, 19, "Spell_13_ILuvBs.txt"},
        {spell_healing_wind_deathHandler, 20, "Spell_14_HealingWind.txt"},
        {spell_berserk_deathHandler, 21, "Spell_15_MondoMana.txt"},
        {spell_cry_havoc_deathHandler, 22, "Spell_16_ApesOfWrath.txt"},
    };
    for (const Case& c : scrolls) {
        SCOPED_TRACE(c.tutorial);
        // The recorded talks are cleared for each scroll, so the comparison below sees this
        // scroll's tutorial and no other.
        bossConversations().clear();
        EXPECT_EQ(gSpellTable[c.row].learned & 0xFF, 0u);
        c.handler(nullptr, 0);
        EXPECT_EQ(gSpellTable[c.row].learned, 1u);
        c.handler(nullptr, 0);
        EXPECT_EQ(bossConversations(), std::vector<std::string>{c.tutorial});
    }
    // Only the low byte counts as learned.
    resetSpellTable();
    // The value 0x100 is not zero, but its low byte is, so the spell still counts as unknown and
    // the tutorial opens. A plain test against zero would keep it shut.
    gSpellTable[7].learned = 0x100;
    bossConversations().clear();
    spell_flame_aspect_deathHandler(nullptr, 0);
    EXPECT_EQ(bossConversations().size(), 1u);
}

// Two steps of one chain: a thrown egg leaves an alien egg with its drawn heading, and an alien
// egg hatches grubs while the kept count is below 16. Each grub gets grubDeath as its handler,
// which is what lowers the count again.
TEST_F(DeathHandlerTest, EggsLeaveAlienEggsThatHatchGrubsUnderTheCap) {
    makeDef(kAlienEggFile);
    Critter* thrown = dying(60_fx, 61_fx, fixedZero, fixedZero, 0.5_fx);
    nogginEgg_deathHandler(thrown, 0);
    ASSERT_EQ(liveOf(kAlienEggFile).size(), 1u);
    EXPECT_EQ(liveOf(kAlienEggFile)[0]->facing, 0.5_fx);

    for (int g = 1; g <= 9; ++g) makeDef("data/dynamic/FinalLevel/grub" + std::to_string(g) + ".txt");
    struct Case {
        int32_t grubsBefore;  // live grubs already in play
        std::vector<int> rolls;  // count, then per grub: kind, its lead time, its spawn effect's angle,
                                 // facing, throw angle
        int hatched;
        std::vector<int> kinds;
    };
    // The first draw sets the number: 0 hatches two grubs and 2 hatches four. Five draws per grub
    // follow, so the first row needs 1 + 2 * 5 = 11 numbers. Kind draw 0 gives grub 1 and 6 gives
    // grub 7; draws past 8 are covered too, with 9 giving grub 1 and 17 grub 3. At 15 grubs all
    // four still hatch and the count reaches 19, because the cap is tested once per egg and not
    // per grub; at 16 none do.
    const std::vector<Case> cases = {
        {0, {0, 0, 0, 0, 10, 0, 9, 0, 0, 20, 90}, 2, {1, 1}},
        {15, {2, 6, 0, 0, 0, 0, 7, 0, 0, 0, 0, 8, 0, 0, 0, 0, 17, 0, 0, 0, 0}, 4, {7, 8, 9, 3}},
        {16, {2}, 0, {}},
    };
    // Grubs already in play get a definition of their own, so the new ones can be told apart from
    // them by the `def` pointer.
    CritterDef* oldGrub = makeDef("data/dynamic/FinalLevel/old_grub.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grubsBefore);
        resetCritterStore();
        for (int i = 0; i < c.grubsBefore; ++i) make(oldGrub, 20_fx, 20_fx)->deathHandler = grubDeath;
        // The count is set to agree with the grubs just placed, since the egg reads the count and
        // not the list.
        gGrubCount = c.grubsBefore;
        Critter* egg = dying(70_fx, 71_fx);
        setGameRandScript(c.rolls);
        alienEgg_deathHandler(egg, 0);
        std::vector<Critter*> grubs;
        for (Critter* g : allBut(egg))
            if (g->def != oldGrub) grubs.push_back(g);
        ASSERT_EQ(static_cast<int>(grubs.size()), c.hatched);
        EXPECT_EQ(gGrubCount, c.grubsBefore + c.hatched);
        std::vector<int> kinds;
        for (Critter* grub : grubs) {
            // The kind is the digit just before ".txt", five characters from the end: "grub7.txt"
            // gives '7' - '0' = 7. This works only while the kinds have a single digit.
            kinds.push_back(grub->def->name[std::strlen(grub->def->name) - 5] - '0');
            EXPECT_EQ(grub->deathHandler, grubDeath);
            EXPECT_EQ(grub->velocity.z, 50_fx);
            EXPECT_EQ(grub->myPos.x, 70_fx);
        }
        // Both sides are sorted because the order of the live list is not part of what is
        // promised.
        std::sort(kinds.begin(), kinds.end());
        std::vector<int> expected = c.kinds;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kinds, expected);
        if (!grubs.empty()) {
            // One death must lower the count by exactly one; otherwise the cap would slowly close
            // and eggs would stop hatching.
            grubDeath(grubs[0], 0);
            EXPECT_EQ(gGrubCount, c.grubsBefore + c.hatched - 1);
        }
    }

    // The egg trusts the kept count (grubs leaving play off screen lower it as they go, see the
    // animation tests): at the cap it hatches nothing, whatever stands in play.
    resetCritterStore();
    gGrubCount = 16;
    Critter* egg = dying(70_fx, 71_fx);
    // A first draw of 0 hatched two grubs in the table above, so the empty result here is due to
    // the count alone.
    setGameRandScript({0, 0, 0, 0, 0, 0, 0, 0, 0});
    alienEgg_deathHandler(egg, 0);
    EXPECT_EQ(gGrubCount, 16);
    EXPECT_TRUE(allBut(egg).empty());
}

// The bolt bursts at (101, 100), one tile from the player. Around it stand one egg it must hurt
// and three critters it must spare, each for a different reason: too far away, ethereal, or not an
// egg.
TEST_F(DeathHandlerTest, NogginBoltBurstHurtsEggsAndThePlayerAndFlipsTheScreen) {
    Critter* player = makePlayer(100_fx, 100_fx);
    CritterDef* eggDef = makeDef("data/dynamic/FinalLevel/alien_egg.txt");
    eggDef->damagepc = 1;
    CritterDef* monsterDef = makeDef("data/dynamic/monster.txt");
    monsterDef->damagepc = 5;
    Critter* nearEgg = make(eggDef, 102_fx, 100_fx);
    // The alien egg's AI is set by hand on the three eggs. The monster goes without it, though it
    // stands as near the bolt as the egg that dies.
    nearEgg->moveAi = kAiAlienEgg;
    Critter* farEgg = make(eggDef, 105_fx, 100_fx);  // d2 16 from the bolt: out of reach
    farEgg->moveAi = kAiAlienEgg;
    // It shares the bolt's exact position, so distance cannot be what saves it.
    Critter* ghostEgg = make(eggDef, 101_fx, 100_fx);
    ghostEgg->moveAi = kAiAlienEgg;
    ghostEgg->bEthereal = 1;
    Critter* monster = make(monsterDef, 101_fx, 101_fx);  // hostile but not an egg
    Critter* bolt = make(makeDef("data/dynamic/noggin_bolt.txt"), 101_fx, 100_fx);

    // Every draw 1000: the flip's time, and whatever the blast's effect and the egg's death draw.
    setGameRandScript(std::vector<int>(40, 1000));
    nogginBolt_deathHandler(bolt, 0);
    const std::vector<Critter*> burst = effectsOf("data/dynamic/noggin_bullet_eggburster_hit_01.txt");
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(burst[0]->myPos.x, 101_fx);
    EXPECT_EQ(burst[0]->lowerLayer.scale.x, 7_fx);  // radius 7 on an effect of diameter 1
    // 12 to the egg in reach (more than its 10 hit points: it dies) and to the player.
    EXPECT_EQ(nearEgg->bDying, 1);
    EXPECT_EQ(lostHitpoints(player), 12_fx);
    for (Critter* spared : {farEgg, ghostEgg, monster}) {
        EXPECT_EQ(spared->bDying, 0);
        EXPECT_EQ(lostHitpoints(spared), fixedZero);
    }
    EXPECT_EQ(gScreenFlipTarget, fixedOne) << "the player was within 1.5";
    // The flip lasts 3000 ms plus the drawn 1000. At 3995 ms it must still hold, and 20 ms later,
    // at 4015, it must be over, which pins the end to a narrow window.
    runTimed(3995);
    EXPECT_EQ(gScreenFlipTarget, fixedOne);
    runTimed(20);
    EXPECT_EQ(gScreenFlipTarget, fixedZero) << "back after 3000 + 1000 ms";

    // Farther than 1.5 from the player: hurt, no flip.
    Critter* bolt2 = make(makeDef("data/dynamic/noggin_bolt2.txt"), 102_fx, 101_fx);
    nogginBolt_deathHandler(bolt2, 0);
    EXPECT_EQ(gScreenFlipTarget, fixedZero);
    EXPECT_EQ(lostHitpoints(player), 24_fx);
}

// The generator finds its mother through `owner`. The expected loss is 30 of 100 hit points, not
// 33.3. With no owner the handler must do nothing, so the second call leaves the 70 as it is.
TEST_F(DeathHandlerTest, GeneratorDeathTakesAThirdOffBigMother) {
    Critter* mother = make(makeDef("data/dynamic/bigmother.txt"), 10_fx, 10_fx);
    mother->hitpoints = 100_fx;
    Critter* generator = make(makeDef("data/dynamic/bm_gen.txt"), 12_fx, 10_fx);
    generator->owner = mother;
    BMGenDeathHandler(generator, 0);
    EXPECT_NEAR(fx(mother->hitpoints), 70.0f, 0.001f);
    generator->owner = nullptr;
    BMGenDeathHandler(generator, 0);
    EXPECT_NEAR(fx(mother->hitpoints), 70.0f, 0.001f);
}

// Definition files name their handler as text, and this table turns the name into a function. A
// sample of ten names is looked up; a name that is absent leaves `bound` null and fails with the
// name in the message.
TEST_F(DeathHandlerTest, TheTableBindsEveryHandlerByName) {
    const std::vector<std::pair<const char*, DeathHandler>> names = {
        {"santaStage1Death", santaStage1Death},
        {"santaStage2Death", santaStage2Death},
        {"redQueen_cardClubs_deathHandler", redQueen_cardClubs_deathHandler},
        {"cheshire_deathHandler", cheshire_deathHandler},
        {"alienEgg_deathHandler", alienEgg_deathHandler},
        {"nogginBolt_deathHandler", nogginBolt_deathHandler},
        {"BMGenDeathHandler", BMGenDeathHandler},
        {"box_pickup_deathHandler", box_pickup_deathHandler},
        {"toySoldier_staticBoss_deathHandler", toySoldier_staticBoss_deathHandler},
        {"spell_cry_havoc_deathHandler", spell_cry_havoc_deathHandler},
    };
    for (const auto& [name, handler] : names) {
        DeathHandler bound = nullptr;
        for (const DeathHandlerRow& row : DeathHandlerTable)
            if (std::string(row.name) == name) bound = row.handler;
        EXPECT_EQ(bound, handler) << name;
    }
}

}  // namespace

namespace {

// From definition text to the next stage: the handler named in the file is bound, and the store's
// life pass runs it when the stage's life ends.
TEST_F(DeathHandlerTest, SantaChainRunsFromDefinitionsThroughTheLifePass) {
    makePlayer(100_fx, 100_fx);
    // The handler is given by name in the definition text, so this test also covers the binding
    // that the direct calls above skip. The paths have to be the ones the handlers spawn, or the
    // chain would stop without a next body.
    define("data/dynamic/santa1.txt",
           DefinitionText::withTexture("santa").set("deathhandler", "santaStage1Death").set("hitpoints", 40));
    define("data/dynamic/santa2.txt",
           DefinitionText::withTexture("santa").set("deathhandler", "santaStage2Death").set("hitpoints", 40));
    // The third body names no death handler, so the chain ends with it.
    define("data/dynamic/santa3.txt", DefinitionText::withTexture("santa"));
    define("data/dynamic/santa_arm_right.txt", DefinitionText::withTexture("arm"));
    define("data/dynamic/santa_arm_left.txt", DefinitionText::withTexture("arm"));

    Critter* first = spawnAt("data/dynamic/santa1.txt", 90_fx, 90_fx);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->deathHandler, santaStage1Death);
    // The life is ended through its timer rather than by damage, so the store's own pass has to
    // notice it and call the handler.
    first->lifeTimer = kLifeExpireNext;
    runPasses(16);
    ASSERT_EQ(liveOf("data/dynamic/santa2.txt").size(), 1u);
    EXPECT_EQ(liveOf("data/dynamic/santa_arm_right.txt").size(), 1u);
    EXPECT_TRUE(liveOf("data/dynamic/santa1.txt").empty());
    EXPECT_TRUE(bossConversations().empty());

    // This body was spawned by the first stage's handler, not by the test, so its own handler must
    // have been bound from its definition during that spawn.
    liveOf("data/dynamic/santa2.txt")[0]->lifeTimer = kLifeExpireNext;
    runPasses(16);
    EXPECT_EQ(liveOf("data/dynamic/santa3.txt").size(), 1u);
    EXPECT_EQ(liveOf("data/dynamic/santa_arm_left.txt").size(), 1u);
    // The right arm dates from the first stage and is still in play: the second body's death does
    // not take it along.
    EXPECT_EQ(liveOf("data/dynamic/santa_arm_right.txt").size(), 1u);
    EXPECT_EQ(bossConversations(), std::vector<std::string>{"3_3_SS_Santa2.txt"});
}

}  // namespace
