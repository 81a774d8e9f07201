// The spell input on the real critter store: the casting ring and the glyphs' hit effects are
// real effect critters made by the game's combat on definitions shaped like the card's, around
// a card-shaped avatar; the screens' other calls (sounds, the spell table, animations) go to the
// recording screen services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "critters/boss_common.h"
#include "critters/movement.h"
#include "tests/critters/critter_store_fixture.h"
#include "tests/support/card_critters.h"
#include "tests/support/casting_state.h"
#include "tests/support/combat_content.h"
#include "tests/ui/screen_services_recorder.h"
#include "ui/spell_input.h"
#include "ui/world_map.h"

namespace {

constexpr const char* kPipFiles[] = {"data/dynamic/spell_gui_piphit_01.txt", "data/dynamic/spell_gui_piphit_02.txt",
                                     "data/dynamic/spell_gui_piphit_03.txt"};

// Sets up the definitions once a test and lets restart() rebuild the live state, so that table
// tests can begin every row afresh. Presses go through handlePlayButton; the results are read from
// the casting globals, from the critters in the store and from the recorder.
class SpellInputTest : public CritterStoreTest {
protected:
    // Must stay above rec, which refers to a member of it.
    ScopedScreenServices services;
    RecordingScreenServices& rec = services.rec;
    CritterDef* avatarDef = nullptr;
    Critter* player = nullptr;

    void SetUp() override {
        CritterStoreTest::SetUp();
        const CardCritter avatar = cardAvatar();
        for (const auto& [file, text] : avatar.animations) animation(file, text);
        avatarDef = define(kCardAvatarFile, avatar.text);
        // The ring as the card has it: it turns round the avatar until the spell input lets it go.
        animation("spell_gui_loop_turn",
                  DefinitionText::withTexture("spell_gui_loop_turn").set("framecount", 8).set("framerate", 16.0));
        animation("spell_gui_loop_fizzle",
                  DefinitionText::withTexture("spell_gui_loop_fizzle").set("framecount", 4).set("framerate", 16.0));
        animation("spell_gui_loop_fire",
                  DefinitionText::withTexture("spell_gui_loop_fire").set("framecount", 4).set("framerate", 16.0));
        // The diameter of 1.6 matters to the tests: a ring made for a radius of 2 gets the scale 2
        // / 1.6 = 1.25.
        define(kCastRingEffectFile, DefinitionText::withTexture("spell_gui_loop")
                                        .set("diameter", 1.6)
                                        .set("ai_move", "ai_nomove")
                                        .set("ai_close_attack", "ai_noattack")
                                        .line("noshadow")
                                        .anim("spawn", "spell_gui_loop_turn")
                                        .anim("spellFizzle", "spell_gui_loop_fizzle")
                                        .anim("spellFire", "spell_gui_loop_fire"));
        for (const char* file : kPipFiles) {
            const std::string t = CombatContent::baseOf(file);
            animation(t + "_anim", CombatContent::effectAnimationText(t));
            define(file, CombatContent::effectText(t));
        }
        // A few spell rows as the table has them.
        rec.spells[3] = {"spell_speedfreak", "spell_speedfreak.wav", "^^^", 0};
        // Stop enters ^ and Play enters _. Three Stops therefore spell row 3 and three Plays spell
        // this row.
        rec.spells[5] = {"spell_lockandload", "spell_lockload.wav", "___", 0};
        rec.spells[7] = {"spell_greatballsoffire", "spell_greatballs.wav", "^_^", 0};
        rec.spells[25] = {"weapon_spread", "no sound", "PPP", 0};
        // Comes last, as it spawns the avatar from the definitions above.
        restart();
    }
    void TearDown() override {
        // The casting globals may point at a ring critter, so they are reset while the store still
        // holds it.
        resetCastingState();
        CritterStoreTest::TearDown();
    }
    // An empty store but for the avatar, standing at (50, 60) with 30 mana, and the spell input at rest.
    void restart() {
        // Casting state before store, for the same reason as in TearDown.
        resetCastingState();
        resetCritterStore();
        rec.events.clear();
        player = spawnAt(kCardAvatarFile, 50_fx, 60_fx);
        ASSERT_NE(player, nullptr);
        player->mana = 30_fx;
        // The player can be reached through this global and through player() of the services; both
        // have to name the same critter.
        gPlayer = player;
        rec.avatar = player;
    }
    // A press and its release, as the state machine passes them: every release arms the combo.
    bool tap(LogicalButton b) {
        const bool handled = handlePlayButton(b);
        gComboArmed = 1;
        return handled;
    }
    // The glyph hit effects in play that are not in seen.
    static std::vector<Critter*> pipsBut(const std::vector<Critter*>& seen) {
        // Effects of earlier glyphs are still in play when the next glyph is entered, since no
        // time passes between them; leaving out the ones already seen singles out the new one.
        std::vector<Critter*> out;
        for (const char* file : kPipFiles)
            for (Critter* c : CombatContent::liveOf(file))
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) out.push_back(c);
        return out;
    }
};

TEST_F(SpellInputTest, SpellInputGestures) {
    struct Case {
        const char* what;
        std::vector<LogicalButton> presses;
        std::vector<bool> handled;
        bool castResult;
        // Above 0 the spell counts as still running, which makes the cast a recast.
        int32_t remainingMs;  // of row 3
        int32_t streakBefore;
        // Rows that reached addSpellEffect, whether it accepted them or not.
        std::vector<int> casts;
        bool fizzle;
        int32_t streakAfter;
    };
    // The left shoulder button starts casting and the third glyph completes the combination. A
    // cast raises the streak by one up to 5, a failure sets it to 0, and recasting a running spell
    // sets it to 1, as from 3 to 1 here. A refused cast still lists row 3 in casts, because the
    // spell was looked up and tried before it failed.
    const std::vector<Case> cases = {
        {"a learned combination casts", {ButtonShoulderLeft, ButtonStop, ButtonStop, ButtonStop},
         {true, true, true, true}, true, 0, 0, {3}, false, 1},
        {"a combination of no row fails", {ButtonShoulderLeft, ButtonPlay, ButtonStop, ButtonRewind},
         {true, true, true, true}, true, 0, 2, {}, true, 0},
        {"a refused cast fails", {ButtonShoulderLeft, ButtonStop, ButtonStop, ButtonStop},
         {true, true, true, true}, false, 0, 2, {3}, true, 0},
        {"recasting a running spell restarts the streak", {ButtonShoulderLeft, ButtonStop, ButtonStop, ButtonStop},
         {true, true, true, true}, true, 500, 3, {3}, false, 1},
        {"glyphs without casting go to the game", {ButtonStop, ButtonPlay}, {false, false}, true, 0, 0, {}, false, 0},
        {"the streak stops growing at five", {ButtonShoulderLeft, ButtonPlay, ButtonPlay, ButtonPlay},
         {true, true, true, true}, true, 0, 5, {5}, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // First in the loop: it resets the casting state, and with it a streak set any earlier.
        restart();
        rec.casts.clear();
        // Written for every case, or the refusal of one would carry over to those after it.
        rec.castResult = c.castResult;
        rec.spells[3].remainingMs = c.remainingMs;
        gComboStreak = c.streakBefore;
        std::vector<bool> handled;
        for (LogicalButton b : c.presses) handled.push_back(tap(b));
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(rec.casts, c.casts);
        // What the ring plays once the combination is in: it fizzles on a failure, flares on a cast.
        const char* ringPlays = gCastRingEffect && gCastRingEffect->lowerAnim ? gCastRingEffect->lowerAnim->name : "";
        // With no ring the name is empty, so both comparisons come out false, as the case that
        // never starts casting needs.
        EXPECT_EQ(std::strcmp(ringPlays, "spellFizzle") == 0, c.fizzle) << ringPlays;
        EXPECT_EQ(rec.has("variant:data/Sounds/SoundEffects/spell_fail"), c.fizzle);
        EXPECT_EQ(std::strcmp(ringPlays, "spellFire") == 0, !c.casts.empty() && !c.fizzle) << ringPlays;
        EXPECT_EQ(gComboStreak, c.streakAfter);
        // At rest the buffer is three blanks, not an empty string.
        EXPECT_STREQ(gComboBuffer, "   ");
    }
}

TEST_F(SpellInputTest, EachGlyphClicksAndHitsBesideThePlayer) {
    // Set directly instead of by the shoulder button, so no ring is made and the first event is
    // that of the glyph.
    gCasting = 1;
    const std::vector<std::pair<LogicalButton, Vec3>> glyphs = {
        {ButtonPlay, {0_fx, 1_fx, 0_fx}}, {ButtonStop, {0_fx, -1_fx, 0_fx}}, {ButtonRewind, {-1_fx, 0_fx, 0_fx}}};
    std::vector<Critter*> seen;
    for (const auto& [b, direction] : glyphs) {
        rec.events.clear();
        EXPECT_TRUE(tap(b));
        ASSERT_FALSE(rec.events.empty());
        // The click comes before any other event of the press.
        EXPECT_EQ(rec.events[0], "sound:data/Sounds/SoundEffects/spell_click.wav");
        const std::vector<Critter*> fresh = pipsBut(seen);
        ASSERT_EQ(fresh.size(), 1u) << "one hit effect a glyph";
        const Critter* pip = fresh[0];
        seen.push_back(fresh[0]);
        // Play puts its effect one tile up in y, Stop one down in y, and Rewind one down in x.
        EXPECT_EQ(pip->myPos.x, player->myPos.x + direction.x);
        EXPECT_EQ(pip->myPos.y, player->myPos.y + direction.y);
        EXPECT_EQ(pip->lowerLayer.scale.x, 0.5_fx) << "half a tile across, on a definition one tile across";
        // The effect is tied to no shooter, not even the player beside whom it appears.
        EXPECT_EQ(pip->firedBy, nullptr);
    }
    // The length returns to 0 after the third glyph although Play, Stop, Rewind spells no row.
    EXPECT_EQ(gComboLength, 0) << "three glyphs were evaluated";
}

TEST_F(SpellInputTest, TheFourthGlyphWaitsForARelease) {
    gCasting = 1;
    handlePlayButton(ButtonStop);
    handlePlayButton(ButtonStop);  // no release between: still armed, nothing re-arms
    handlePlayButton(ButtonStop);
    // The third glyph both casts and disarms the input; from here a press is not taken as a glyph
    // until gComboArmed is set again.
    EXPECT_EQ(rec.casts, std::vector<int>{3});
    EXPECT_FALSE(handlePlayButton(ButtonStop)) << "goes to the game as a shot";
    EXPECT_EQ(gComboLength, 0);
    gComboArmed = 1;
    EXPECT_TRUE(handlePlayButton(ButtonStop));
    // The press after the release opens a new combination.
    EXPECT_EQ(gComboLength, 1);
}

TEST_F(SpellInputTest, StreakPaysManaBackUpToTheMaximum) {
    // With a streak of n before the cast the pay is 1.1 * (1 + ... + n): 3 gives 1.1 * 6 = 6.6,
    // and 5 gives 16.5. The first cast, with a streak of 0, pays 1.1 as well. The streak stops at
    // 5, so the last two are equal.
    const double want[] = {1.1, 1.1, 3.3, 6.6, 11.0, 16.5, 16.5};
    // High enough that the maximum does not cut the payments, which add up to 56.1.
    avatarDef->mana = 1000;
    player->mana = 0_fx;
    // Set once: casting stays on after a combination, so the next three glyphs count without the
    // shoulder button.
    gCasting = 1;
    double total = 0;
    for (double w : want) {
        const Fixed before = player->mana;
        tap(ButtonStop);
        tap(ButtonStop);
        tap(ButtonStop);
        total += w;
        // The tolerance covers the rounding of fixed point.
        EXPECT_NEAR(fixedToFloat(player->mana - before), w, 0.001);
    }
    EXPECT_NEAR(fixedToFloat(player->mana), total, 0.01);
    // Full mana stays full.
    avatarDef->mana = 64;
    // A streak of 5 would pay 16.5 and bring this to 79.5; the definition's 64 is the limit.
    player->mana = 63_fx;
    tap(ButtonStop);
    tap(ButtonStop);
    tap(ButtonStop);
    EXPECT_EQ(player->mana, 64_fx);
}

TEST_F(SpellInputTest, CastingStartsOnlyInPlayWithTheRingDown) {
    struct Case {
        const char* what;
        int state;
        bool card;
        bool withPlayer;
        // A radius above 0 means that an earlier ring is not gone yet.
        Fixed radius;
        bool casting;
    };
    const std::vector<Case> cases = {
        {"in play", 0, true, true, Fixed{}, true},
        {"not in play", 3, true, true, Fixed{}, false},
        {"without the card", 0, false, true, Fixed{}, false},
        {"without a player", 0, true, false, Fixed{}, false},
        {"while the ring is still shrinking", 0, true, true, 5_fx, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the store as well, so the rings counted below belong to this case alone.
        restart();
        rec.state = c.state;
        rec.card = c.card;
        // gPlayer still points at the avatar; it is the answer of the services that has to stop
        // the cast.
        if (!c.withPlayer) rec.avatar = nullptr;
        gCastRingRadius = c.radius;
        // The button is used up in every case, also when casting does not start.
        EXPECT_TRUE(handlePlayButton(ButtonShoulderLeft));
        EXPECT_EQ(gCasting != 0, c.casting);
        const std::vector<Critter*> rings = CombatContent::liveOf(kCastRingEffectFile);
        ASSERT_EQ(rings.size(), c.casting ? 1u : 0u);
        EXPECT_EQ(gCastRingEffect, c.casting ? rings[0] : nullptr);
        if (c.casting) {
            EXPECT_EQ(rings[0]->myPos.x, player->myPos.x);
            EXPECT_EQ(rings[0]->myPos.y, player->myPos.y);
            EXPECT_NEAR(fixedToFloat(rings[0]->lowerLayer.scale.x), 1.25, 0.001)
                << "a blast of radius 2 on a ring 1.6 across";
            // The ring is made as a blast around the avatar, so its hit points are checked to be
            // untouched.
            EXPECT_EQ(player->hitpoints, fixedFromInt(avatarDef->hitpoints)) << "the ring hurts nobody";
        }
    }
}

TEST_F(SpellInputTest, ShoulderRightHoldsTheMapAndMenuOpensTheGameMenu) {
    gCasting = 1;
    EXPECT_TRUE(handlePlayButton(ButtonShoulderRight));
    EXPECT_EQ(rec.state, 3);
    EXPECT_EQ(gMapButtonHeld, 1);
    EXPECT_EQ(gCasting, 1) << "casting goes on under the map";
    // The state is still 3 from the map, and the menu button answers there too.
    EXPECT_TRUE(handlePlayButton(ButtonMenu));
    EXPECT_EQ(rec.state, 4);
    // A button that is not one of the input's own is reported as unhandled.
    EXPECT_FALSE(handlePlayButton(ButtonLeft));
}

TEST_F(SpellInputTest, RingGrowsWhileCastingThenShrinksAwayInQuarterSteps) {
    tap(ButtonShoulderLeft);
    Critter* ring = gCastRingEffect;
    ASSERT_NE(ring, nullptr);
    // Taken before the radius grows. The later checks, measured from these values, show that
    // growing and shrinking the radius leaves the critter's scale alone until the radius reaches
    // 0.
    const Fixed lowerBefore = ring->lowerLayer.scale.x, upperBefore = ring->upperLayer.scale.y;
    // Any streak above 0 will do; it shows at which moment the streak is cleared.
    gComboStreak = 3;
    // Moves the avatar after the ring was made, so the ring has to be carried along by the update.
    setCritterPosition(player, Vec3{52_fx, 61_fx, Fixed{}});
    updateCastRing(100);
    EXPECT_EQ(gCastRingRadius, 100_fx);
    EXPECT_EQ(ring->myPos.x, player->myPos.x) << "the ring follows the avatar";
    EXPECT_EQ(ring->myPos.y, player->myPos.y);
    updateCastRing(100);
    // The radius grows by 1 a millisecond and stops at 127, where 200 ms would have given 200.
    EXPECT_EQ(gCastRingRadius, 127_fx);
    cancelSpellCombo();
    updateCastRing(100);
    // Shrinks at the same rate: 127 - 100 = 27. The streak outlasts the end of casting for as long
    // as some radius is left.
    EXPECT_EQ(gCastRingRadius, 27_fx);
    EXPECT_EQ(gComboStreak, 3);
    updateCastRing(100);
    // 27 - 100 stops at 0. Reaching 0 clears the streak and takes the first quarter off the ring
    // critter at once, from 1.25 to about 1.
    EXPECT_EQ(gCastRingRadius, Fixed{});
    EXPECT_EQ(gComboStreak, 0);
    EXPECT_EQ(ring->lowerLayer.scale.x, lowerBefore - 0.25_fx);
    EXPECT_EQ(ring->lowerLayer.scale.y, lowerBefore - 0.25_fx);
    EXPECT_EQ(ring->upperLayer.scale.y, upperBefore - 0.25_fx);
    // From 1.25 (a hair under, in fixed point) a quarter each 10 ms: four more steps bring it to
    // nothing, the next takes it away.
    for (int step = 0; step < 4; ++step) tickTimedEvents(11);
    EXPECT_LE(ring->lowerLayer.scale.x.raw, 0);
    // The raw values are compared because the rounding leaves the scale at 0 or slightly below it.
    EXPECT_GT(ring->lowerLayer.scale.x.raw, (-0.01_fx).raw);
    EXPECT_FALSE(isCritterDying(ring));
    // 11 ms is just past the 10 ms step, so each call lets one step fall due; this one finds no
    // size left and removes the ring.
    tickTimedEvents(11);
    EXPECT_TRUE(isCritterDying(ring));
    // The dying ring leaves the store over the next passes; the limit of 200, or 4 s, ends the
    // loop if it does not.
    for (int frame = 0; frame < 200 && gCastRingEffect; ++frame) runPasses(20);
    EXPECT_EQ(gCastRingEffect, nullptr) << "the store lets go of the ring it removed";
    EXPECT_TRUE(CombatContent::liveOf(kCastRingEffectFile).empty());
    shrinkCastRingEffect(nullptr);  // nothing to shrink
}

}  // namespace
