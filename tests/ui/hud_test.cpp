/*
 * Calls the HUD drawing functions directly and checks the quads, texts and events that a recorder
 * collects in place of real drawing. The fixture builds one player with known health and mana,
 * gives the HUD textures small made-up ids, and fills a few spell rows. A test then changes the
 * player, the recorder or a HUD global, calls one draw function and looks at what was recorded.
 * Popup and marker timers live in globals that carry over between draws, so a test that draws
 * several times clears the recorded quads in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/casting_state.h"
#include "tests/ui/screen_services_recorder.h"
#include "ui/conversations.h"
#include "ui/hud.h"
#include "ui/spell_input.h"
#include "ui/world_map.h"
#include "world/level_services.h"

namespace {

// The popup, marker and conversation globals outlive a test, so this runs before and after each
// one. The popup test also calls it per case, because icons or time left from one language would
// otherwise carry into the next.
void resetHudState() {
    resetCastingState();
    gSpellPopupTime = Fixed{};
    for (auto& i : gSpellPopupIcons) i = 0;
    gSmsMarkerStarted = 0;
    gSmsMarkerTime = 0;
    gConversationActive = 0;
}

class HudTest : public ::testing::Test {
protected:
    ScopedScreenServices services;
    // Bound to a member of services, so services has to stay declared above it: members are
    // initialised in declaration order.
    RecordingScreenServices& rec = services.rec;
    CritterDef def;
    Critter player{};

    void SetUp() override {
        resetHudState();
        def.hitpoints = 100;
        // The maximum is 64, yet the mana bar is measured against 63: the first case below expects
        // 32 mana to fill 32 / 63 * 64, about 32.5 pixels. Both 63 and 64 mana give the full 64.
        def.mana = 64;
        player.def = &def;
        player.hitpoints = 100_fx;
        player.mana = 30_fx;
        player.myPos = {50_fx, 60_fx, 0_fx};
        rec.avatar = &player;
        // A few spell rows as the table has them.
        rec.spells[3] = {"spell_speedfreak", "spell_speedfreak.wav", "^^^", 0};
        rec.spells[5] = {"spell_lockandload", "spell_lockload.wav", "___", 0};
        rec.spells[7] = {"spell_greatballsoffire", "spell_greatballs.wav", "^_^", 0};
        rec.spells[25] = {"weapon_spread", "no sound", "PPP", 0};
        // Distinct ids let the tests tell from a quad's texture number alone which part of the HUD
        // it belongs to.
        gHealthBarTexture = 11;
        gManaBarTexture = 12;
        gBossBarTexture = 13;
        gBossFrameTexture = 14;
        gInfiniteAmmoTexture = 15;
        gSmsMarkerTexture = 16;
        gHudFrameTexture = 17;
    }
    void TearDown() override {
        resetHudState();
        gHealthBarTexture = gManaBarTexture = gBossBarTexture = gBossFrameTexture = 0;
        gInfiniteAmmoTexture = gSmsMarkerTexture = gHudFrameTexture = 0;
    }
};

TEST_F(HudTest, BarsShowTheirFractions) {
    struct Case {
        const char* what;
        Fixed hp, mana;
        float healthFilled, manaFilled;  // pixels; -1: not drawn
    };
    const std::vector<Case> cases = {
        {"half health", 50_fx, 32_fx, 32.0f, 32.0f / 63.0f * 64.0f},
        {"health above the maximum is a full bar", 150_fx, 63_fx, 64.0f, 64.0f},
        {"64 mana is a full bar", 100_fx, 64_fx, 64.0f, 64.0f},
        {"no mana, no mana bar", 100_fx, 0_fx, 64.0f, -1.0f},
        {"dead: no bars", 0_fx, 30_fx, -1.0f, -1.0f},
    };
    rec.tick = 1024;  // the textures have scrolled half a repeat
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.quads.clear();
        player.hitpoints = c.hp;
        player.mana = c.mana;
        drawHealthBar();
        drawManaBar();
        // Stays at -1 when no filled quad turns up, which is how a case states that its bar is not
        // drawn.
        float health = -1, mana = -1;
        for (const auto& q : rec.quads) {
            EXPECT_EQ(q.h, 8.0f);
            EXPECT_EQ(q.y, 222.0f);
            // Opaque white together with the bar's texture marks the filled part. Black quads are
            // only checked for a width that is not negative: 150 of 100 health without a clamp
            // would fill 96 pixels and leave -32 for the rest.
            if (q.texture == 11 && q.colour == 0xFFFFFFFFu) {
                health = q.w;
                // The health bar's right edge is fixed, so half health starts at x 113 and full
                // health at 81. The mana bar is fixed at its left edge instead and grows the other
                // way; their textures also scroll in opposite directions, 0.5 against -0.5.
                EXPECT_FLOAT_EQ(q.x + q.w, 145.0f) << "the filled part is toward the centre";
                EXPECT_FLOAT_EQ(q.u0, 0.5f);
                EXPECT_FLOAT_EQ(q.u1 - q.u0, q.w / 64.0f);
            }
            if (q.texture == 12 && q.colour == 0xFFFFFFFFu) {
                mana = q.w;
                EXPECT_FLOAT_EQ(q.x, 177.0f);
                EXPECT_FLOAT_EQ(q.u0, -0.5f);
            }
            if (q.colour == 0xFF000000u) {
                EXPECT_GE(q.w, 0.0f);
            }
        }
        EXPECT_NEAR(health, c.healthFilled, 0.01);
        EXPECT_NEAR(mana, c.manaFilled, 0.01);
    }
}

// The largest health and the largest maximum are found separately, then divided. Boss a has 50 of
// 200 and boss b 90 of 100, so the bar shows 90 / 200 = 0.45, or 28.8 of 64 pixels, and not b's
// own 0.9.
TEST_F(HudTest, BossBarTakesTheLargestOfEveryLivingBoss) {
    CritterDef bossA, bossB, plain;
    bossA.isboss = bossB.isboss = 1;
    bossA.hitpoints = 200;
    bossB.hitpoints = 100;
    plain.hitpoints = 1000;
    Critter a{}, b{}, c{}, dead{};
    a.def = &bossA;
    a.hitpoints = 50_fx;
    a.lifeTimer = kLifeUnlimited;
    b.def = &bossB;
    b.hitpoints = 90_fx;
    b.lifeTimer = kLifeUnlimited;
    c.def = &plain;
    c.hitpoints = 1000_fx;
    c.lifeTimer = kLifeUnlimited;
    dead.def = &bossA;
    dead.hitpoints = 199_fx;
    // A limited life timer takes this boss out of the count; its 199 health would otherwise fill
    // the bar to 0.995.
    dead.lifeTimer = 500_fx;  // on its way out
    rec.live = {&a, &c, &b, &dead};
    drawBossBar();
    ASSERT_EQ(rec.quads.size(), 3u);
    EXPECT_FLOAT_EQ(rec.quads[1].w, 0.45f * 64.0f);
    EXPECT_FLOAT_EQ(rec.quads[1].x + rec.quads[1].w, 192.0f);
    EXPECT_EQ(rec.quads[1].y, 2.0f);
    EXPECT_EQ(rec.quads[2].texture, 14u);
    EXPECT_EQ(rec.quads[2].x, 96.0f);
    rec.quads.clear();
    rec.live = {&c};
    drawBossBar();
    EXPECT_TRUE(rec.quads.empty());
}

TEST_F(HudTest, SpellPopupShowsTheRowsIconsAndSpeaksItsName) {
    struct Case {
        const char* what;
        int language;
        int row;
        std::vector<std::string> icons;  // names per slot, "" for none
        bool spoken;
    };
    const std::vector<Case> cases = {
        {"English: the spell's own icon", 0, 7, {"", "spell_greatballsoffire", ""}, true},
        {"other languages: the buttons of the combination", 1, 7, {"stopbutton", "playbutton", "stopbutton"}, true},
        {"rows that are no spell: their own icon", 3, 25, {"", "weapon_spread", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetHudState();
        rec.events.clear();
        rec.languageIndex = c.language;
        // Showing the same row twice exposes icons that are loaded again without giving up the old
        // reference. The count must match the slots: "^_^" puts stopbutton in two slots, so that
        // texture holds two references, not four.
        for (int cast = 0; cast < 2; ++cast) {
            rec.popupRow = c.row;
            rec.quads.clear();
            drawSpellPopup(8);
        }
        for (int i = 0; i < 3; ++i) {
            const uint32_t id = gSpellPopupIcons[i];
            if (c.icons[i].empty()) {
                EXPECT_EQ(id, 0u) << i;
            } else {
                EXPECT_EQ(id, rec.textureIds["data\\Textures\\UI\\spells\\" + c.icons[i]]) << i;
                const auto slots = std::count(c.icons.begin(), c.icons.end(), c.icons[i]);
                EXPECT_EQ(rec.refs[id], slots) << "each slot holds one reference, however often the popup comes up";
            }
        }
        EXPECT_EQ(rec.has("sound:data/sounds/SpellNames/" + std::string(rec.spells[c.row].sound)), c.spoken);
        // 2048 ms, then 8 ms gone: alpha (2040 / 8) & 255.
        ASSERT_FALSE(rec.quads.empty());
        // The alpha comes from the time before this draw's 8 ms are taken off. The first draw
        // therefore sees 2048, and the next one sees 2040 and gets 255.
        EXPECT_EQ(rec.quads[0].colour >> 24, 0u) << "2048 / 8 is 256: the low byte is 0";
        rec.quads.clear();
        drawSpellPopup(8);
        EXPECT_EQ(rec.quads[0].colour >> 24, 255u);
        EXPECT_EQ(rec.quads[0].y, 175.0f);
    }
}

TEST_F(HudTest, ThreeIconPopupIsLaidOutAroundTheCentre) {
    rec.languageIndex = 2;
    rec.popupRow = 7;
    drawSpellPopup(0);
    ASSERT_EQ(rec.quads.size(), 3u);
    EXPECT_EQ(rec.quads[0].x, 160 - 16 - 32);
    EXPECT_EQ(rec.quads[1].x, 160 - 16);
    EXPECT_EQ(rec.quads[2].x, 160 - 16 + 32);
    // 3000 ms is more than the popup's 2048, and the remaining time must stop at exactly 0 instead
    // of going negative. Quads are cleared afterwards because only the following draw has to be
    // empty.
    drawSpellPopup(3000);
    rec.quads.clear();
    drawSpellPopup(0);
    EXPECT_TRUE(rec.quads.empty()) << "the popup is over";
    EXPECT_EQ(gSpellPopupTime, Fixed{});
}

TEST_F(HudTest, AmmoCounterShowsShotsOrTheEndlessWeapon) {
    drawAmmoCounter();
    ASSERT_EQ(rec.quads.size(), 1u);
    EXPECT_EQ(rec.quads[0].x, 145.0f);
    EXPECT_EQ(rec.quads[0].y, 214.0f);
    EXPECT_EQ(rec.quads[0].w, 32.0f);
    EXPECT_EQ(rec.quads[0].h, 16.0f);
    // Until here the player has the zero weapon type and no shots, which gives the endless-weapon
    // picture. A type with 12 shots gives a number instead.
    player.weaponType = 2;
    player.weaponShots = 12;
    drawAmmoCounter();
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_EQ(rec.texts[0].text, "12");
    EXPECT_EQ(rec.texts[0].x, 156);
    EXPECT_EQ(rec.texts[0].y, 225);
    rec.texts.clear();
    gConversationActive = 1;
    drawAmmoCounter();
    EXPECT_TRUE(rec.texts.empty());
}

// The marker shows below 500 ms and again between 1000 and 1500, with 1000 itself still hidden.
// The clock may reach 600000 exactly; the next millisecond takes it past the limit and back to 0,
// where the marker shows again.
TEST_F(HudTest, TextMessageMarkerBlinksTwiceEveryTenMinutes) {
    struct Step {
        int dt;
        bool shown;
    };
    // The marker's clock after each step: 0, 499, 500, 1000, 1001, 1499, 1500, 600000, then past
    // ten minutes it starts again from 0.
    const std::vector<Step> steps = {{0, true},  {499, true}, {1, false},      {500, false},
                                     {1, true},  {498, true}, {1, false},      {598500, false},
                                     {1, true},  {499, true}, {1, false}};
    rec.sms = true;
    int i = 0;
    for (const Step& s : steps) {
        rec.quads.clear();
        drawSmsMarker(s.dt);
        EXPECT_EQ(!rec.quads.empty(), s.shown) << "step " << i << " at " << gSmsMarkerTime;
        ++i;
    }
}

TEST_F(HudTest, DrawHudDrawsTheFrameAndFreesTheMenuPages) {
    rec.sms = true;
    // A stale clock value with the started flag still 0: the first notice has to discard it before
    // adding the 16 ms.
    gSmsMarkerTime = 12345;
    drawHud(16);
    EXPECT_EQ(gSmsMarkerTime, 16) << "the marker's clock starts with the first notice";
    bool frame = false;
    for (const auto& q : rec.quads) frame |= q.texture == 17 && q.x == 32.0f && q.y == 208.0f;
    EXPECT_TRUE(frame);
    EXPECT_TRUE(rec.has("releasePages"));
}

}  // namespace
