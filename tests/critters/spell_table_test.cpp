// The spell table as the game starts with it, and the common steps of a cast: refusals, mana,
// the running time every cast starts and the timers counting down with the game clock.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/frame_services.h"
#include "tests/critters/spell_fixture.h"

namespace {

// Checks the starting contents of the global spell table, then casts rows through AddSpellEffect
// and counts them down with updateSpellTimers. The first two tests read the table alone. The rest
// use the fixture's player, who starts with 30 mana and 10 of 20 hit points at difficulty 2. A
// second argument of 1 makes the cast a free pickup, which the later tests use to keep cost out of
// the way. Casts write into the table, the player and several globals, so tests that loop over
// cases set that state again before each cast.
TEST(SpellTableTest, RowsAsTheGameStartsWithThem) {
    resetSpellTable();
    struct Row {
        int row;
        const char* name;
        uint32_t cost;
        const char* combo;
        uint32_t duration;
        uint32_t learned;
    };
    const Row rows[] = {
        {0, "Bad Spell", 0, "PPP", 0, 1},
        {3, "spell_speedfreak", 6, "^^^", 5000, 1},
        {6, "spell_surfsup", 12, ">>>", 1000, 1},
        {7, "spell_greatballsoffire", 8, "^_^", 10000, 0},
        {12, "spell_frostbite", 16, "<_<", 7500, 0},
        {15, "spell_itsatwister", 28, "_<>", 10000, 0},
        {21, "spell_mondomana", 48, "_<^", 3000, 0},
        {22, "spell_apesofwrath", 48, "<^>", 10000, 0},
        {23, "Key", 0, "PPP", 0, 1},
        {28, "weapon_laser", 0, "PPP", 0, 1},
        {29, "powerup_shield", 0, "PPP", 100000, 1},
        {30, "powerup_familiar", 0, "PPP", 100000, 1},
        {33, "", 0, "PPP", 0, 0},
        {41, "God Mode", 0, nullptr, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        const SpellDef& s = gSpellTable[r.row];
        EXPECT_STREQ(s.name, r.name);
        EXPECT_EQ(s.manaCost, r.cost);
        // A null combo skips the comparison, since EXPECT_STREQ would fail on null against text;
        // the next test covers that row's combo instead.
        if (r.combo) { EXPECT_STREQ(s.combo, r.combo); }
        EXPECT_EQ(s.durationMs, r.duration);
        EXPECT_EQ(s.learned, r.learned);
        // A starting table has nothing running, even where the duration is long: rows 29 and 30
        // last 100000 ms but start with 0 remaining.
        EXPECT_EQ(s.remainingMs, 0);
    }
    EXPECT_STREQ(gSpellTable[29].sound, "spell_shield.wav");
    EXPECT_STREQ(gSpellTable[1].sound, "no sound");
}

TEST(SpellTableTest, EveryRowIsItsOwnIdAndEveryCastableComboIsDistinct) {
    resetSpellTable();
    std::set<std::string> combos;
    for (int r = 0; r < kSpellRowCount; ++r) {
        SCOPED_TRACE(r);
        const SpellDef& s = gSpellTable[r];
        EXPECT_EQ(s.id, static_cast<uint32_t>(r));
        // Must stop the test on failure, because the loop below reads three characters.
        ASSERT_EQ(std::strlen(s.combo), 3u);
        // Rows 3 to 22 give 20 combos and the rows from 37 on give 5 more, which makes the 25
        // expected at the end. Every other row carries the placeholder PPP, so those repeat and
        // are left out of the set.
        const bool castable = (r >= 3 && r <= 22) || r >= 37;
        if (!castable) {
            EXPECT_STREQ(s.combo, "PPP");
            continue;
        }
        // strchr would also match a terminating zero; the length check above rules that out.
        for (int i = 0; i < 3; ++i) EXPECT_NE(std::strchr("_^<>", s.combo[i]), nullptr);
        // The set compares text, not pointers, and insert reports false in second when an equal
        // combo is already there.
        EXPECT_TRUE(combos.insert(s.combo).second) << s.combo;
    }
    EXPECT_EQ(combos.size(), 25u);
}

TEST_F(SpellTest, RefusalsLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        int row;
        uint8_t free;
        // Runs after the table, mana and timers have been reset, so it only has to state how the
        // case differs from a fresh start.
        void (*prepare)(Critter* player);
        uint8_t result;
        Fixed manaAfter;  // from 30
    };
    // Row 3 costs 6, so 30 mana becomes 24, and row 6 costs 12, so 11.9 is refused while 12 is
    // spent to exactly 0. Rows 200 and -1 lie outside the table: they report success and take no
    // mana.
    const Case cases[] = {
        {"a learned spell costs its mana", 3, 0, [](Critter*) {}, 1, 24_fx},
        {"a pickup is free", 3, 1, [](Critter*) {}, 1, 30_fx},
        {"not learned", 7, 0, [](Critter*) {}, 0, 30_fx},
        {"not learned, even free", 7, 1, [](Critter*) {}, 0, 30_fx},
        {"too little mana", 6, 0, [](Critter* p) { p->mana = 11.9_fx; }, 0, 11.9_fx},
        {"exactly enough mana", 6, 0, [](Critter* p) { p->mana = 12_fx; }, 1, fixedZero},
        {"mondo mana: no mana needed, none taken", 6, 0,
         [](Critter* p) {
             // With the timer running, the cost of 12 is neither required nor subtracted, so mana
             // stays at 0 instead of going negative.
             p->mana = fixedZero;
             p->spellTimers[kSpellMondoMana] = 100;
         },
         1, fixedZero},
        {"apes while they run", 22, 0,
         [](Critter*) {
             gSpellTable[22].learned = 1;
             gSpellTable[22].remainingMs = 5;
         },
         0, 30_fx},
        {"apes while they run, as a pickup", 22, 1,
         [](Critter*) {
             // Row 22 starts unlearned, and a free cast still needs the learned flag, so it is set
             // here. The 5 ms still running do not stop a pickup.
             gSpellTable[22].learned = 1;
             gSpellTable[22].remainingMs = 5;
         },
         1, 30_fx},
        {"bees while they run", 19, 0,
         [](Critter* p) {
             p->mana = 50_fx;
             gSpellTable[19].learned = 1;
             gSpellTable[19].remainingMs = 5;
         },
         0, 50_fx},
        {"healing wind while its timer runs", 20, 0,
         [](Critter* p) {
             // This row's running state is read from the player's own timer, not from remainingMs
             // in the table as for rows 19 and 22.
             p->mana = 50_fx;
             gSpellTable[20].learned = 1;
             p->spellTimers[20] = 1;
         },
         0, 50_fx},
        {"only the low byte of learned counts", 3, 0, [](Critter*) { gSpellTable[3].learned = 0x100; }, 0, 30_fx},
        {"cheat rows are never learned", 41, 0, [](Critter*) {}, 0, 30_fx},
        {"a row past the table is looked up nowhere", 200, 0, [](Critter*) {}, 1, 30_fx},
        {"a negative row likewise", -1, 0, [](Critter*) {}, 1, 30_fx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Successful cases leave time running and mana spent, so everything is put back before
        // prepare makes its changes.
        resetSpellTable();
        player->mana = 30_fx;
        for (int16_t& t : player->spellTimers) t = 0;
        c.prepare(player);
        // -5 is none of the rows cast here, so a refused cast that still recorded itself would
        // show.
        const int32_t lastBefore = gLastSpellCast = -5;
        EXPECT_EQ(AddSpellEffect(c.row, c.free), c.result);
        EXPECT_EQ(player->mana, c.manaAfter);
        if (c.result == 0) { EXPECT_EQ(gLastSpellCast, lastBefore); }
    }
}

TEST_F(SpellTest, NoPlayerNoCast) {
    gPlayer = nullptr;
    EXPECT_EQ(AddSpellEffect(3, 1), 0);
    // With a player, row 200 returns 1; without one it returns 0, so the missing player decides
    // before the row number does.
    EXPECT_EQ(AddSpellEffect(200, 1), 0);
    EXPECT_EQ(gSpellTable[3].remainingMs, 0);
}

TEST_F(SpellTest, ACastStartsTheRowsTimeAndAnnouncesIt) {
    struct Case {
        int row;
        bool popup;
    };
    for (const Case c : {Case{1, false}, Case{3, true}, Case{23, true}, Case{30, true}, Case{0, false}}) {
        SCOPED_TRACE(c.row);
        // Cleared for each case, or the 1 left by row 3 would carry over to the rows that announce
        // nothing.
        gSpellPopupPending = 0;
        ASSERT_EQ(AddSpellEffect(c.row, 1), 1);
        // Row 3 gets 5000 and row 30 gets 100000. Row 23 has a duration of 0, so it has nothing to
        // count down, yet it is still announced.
        EXPECT_EQ(gSpellTable[c.row].remainingMs, static_cast<int32_t>(gSpellTable[c.row].durationMs));
        EXPECT_EQ(gSpellPopupPending, c.popup ? 1 : 0);
        EXPECT_EQ(gLastSpellCast, c.row);
    }
}

TEST_F(SpellTest, TimersCountDownWithTheGameClockAndEndOnce) {
    ASSERT_EQ(AddSpellEffect(kSpellSpeedFreak, 1), 1);
    EXPECT_EQ(player->moveSpeed, 3.0_fx);
    // The duration of row 3. The five frames below take 4155 of it.
    int32_t left = 5000;
    for (int32_t dt : {40, 40, 75, 1000, 3000}) {
        updateSpellTimers(dt);
        left -= dt;
        EXPECT_EQ(gSpellTable[3].remainingMs, left);
        EXPECT_EQ(player->moveSpeed, 3.0_fx);
    }
    // 845 left: a frame of 844 leaves 1 ms running, the next ends it.
    updateSpellTimers(844);
    EXPECT_EQ(gSpellTable[3].remainingMs, 1);
    EXPECT_EQ(player->moveSpeed, 3.0_fx);
    updateSpellTimers(40);
    // The last frame is 39 ms longer than what was left; the time stops at 0 instead of going
    // negative, and the speed returns to the definition's 2.0.
    EXPECT_EQ(gSpellTable[3].remainingMs, 0);
    EXPECT_EQ(player->moveSpeed, 2.0_fx);

    // Ended once: a later change to the speed survives the next frames.
    player->moveSpeed = 7.0_fx;
    updateSpellTimers(40);
    EXPECT_EQ(player->moveSpeed, 7.0_fx);
    EXPECT_EQ(gSpellTable[3].remainingMs, 0);
}

TEST_F(SpellTest, AnEndingPutsTheAvatarLightBackToWhite) {
    gSpellTable[kSpellStElmosFire].learned = 1;
    ASSERT_EQ(AddSpellEffect(kSpellStElmosFire, 1), 1);
    EXPECT_EQ(gAvatarLightColour[1], 160);
    EXPECT_EQ(gAvatarLightColour[2], 100);
    EXPECT_EQ(player->armor, 7.5_fx);
    // One frame long enough to use up the whole running time, so the light and the armor are both
    // restored in it.
    updateSpellTimers(3000);
    EXPECT_EQ(gAvatarLightColour[1], 255);
    EXPECT_EQ(gAvatarLightColour[2], 255);
    EXPECT_EQ(player->armor, 10_fx);
}

TEST_F(SpellTest, HealthAndManaWithTheDifficultyBonusStopAtTheMaximum) {
    struct Case {
        int difficulty;
        int row;
        Fixed before;
        Fixed after;
    };
    // Health gives 6 at difficulty 1 and 4 at 2 and 3; mana gives 8 at difficulty 3 and 4 at 1 and
    // 2. The maximum comes from the player's definition, 20 hit points and 30 mana: 18 + 6 stops
    // at 20 and 25 + 8 stops at 30.
    const Case cases[] = {
        {1, kSpellHealth, 10_fx, 16_fx},  {2, kSpellHealth, 10_fx, 14_fx}, {3, kSpellHealth, 10_fx, 14_fx},
        {1, kSpellHealth, 18_fx, 20_fx},  {3, kSpellMana, 10_fx, 18_fx},   {2, kSpellMana, 10_fx, 14_fx},
        {1, kSpellMana, 10_fx, 14_fx},    {3, kSpellMana, 25_fx, 30_fx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " row " << c.row);
        gDifficulty = c.difficulty;
        // A reference, so the same lines set the player's own field before the cast and read it
        // again afterwards.
        Fixed& value = c.row == kSpellHealth ? player->hitpoints : player->mana;
        value = c.before;
        ASSERT_EQ(AddSpellEffect(c.row, 1), 1);
        EXPECT_EQ(value, c.after);
    }
}

TEST_F(SpellTest, KeysAndWeaponPickups) {
    for (int i = 0; i < 6; ++i) AddSpellEffect(kSpellKey, 1);
    // Six pickups leave four keys: further ones are accepted but not counted.
    EXPECT_EQ(player->keysHeld, 4);

    struct Case {
        int row;
        int32_t typeBefore, shotsBefore;
        int32_t typeAfter, shotsAfter;
    };
    // Picking up the weapon already in use adds shots, so 7 + 100 is 107. Changing weapon discards
    // the old count: 7 shots of type 2 become 100 of type 1. Normal fire only switches the type
    // and leaves the 9 shots as they were.
    const Case cases[] = {
        {kSpellRapidFire, 1, 7, 1, 107},   {kSpellRapidFire, 2, 7, 1, 100}, {kSpellSpreadGun, 0, 0, 2, 30},
        {kSpellSpreadGun, 2, 1, 2, 31},    {kSpellHomingMissile, 4, 9, 3, 20}, {kSpellLaser, 4, 9, 4, 29},
        {kSpellNormalFire, 3, 9, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        player->weaponType = c.typeBefore;
        player->weaponShots = c.shotsBefore;
        ASSERT_EQ(AddSpellEffect(c.row, 1), 1);
        EXPECT_EQ(player->weaponType, c.typeAfter);
        EXPECT_EQ(player->weaponShots, c.shotsAfter);
    }
}

TEST_F(SpellTest, TheGamesFrameCountsSpellsDownAndFiresTheWeapon) {
    GameFrameServices frame;
    ASSERT_EQ(AddSpellEffect(kSpellSpeedFreak, 1), 1);
    frame.updateSpellTimers(1000);
    EXPECT_EQ(gSpellTable[kSpellSpeedFreak].remainingMs, 4000);
    EXPECT_EQ(frame.spellRemainingMs(kSpellSpeedFreak), 4000);
    gShootDown = 1;
    frame.firePlayerWeapon(40);
    EXPECT_EQ(shots().size(), 1u);
    // The fixture's delay of 1000 plus a quarter. The 40 ms passed in are not taken off here.
    EXPECT_EQ(gShotCooldown, 1250);
}

}  // namespace
