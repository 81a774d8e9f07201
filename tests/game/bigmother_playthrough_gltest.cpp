// Big Mother's fight on the last level of Planet X, played by the real game in-process (the
// program's own bindings, the headless window, the main loop's passes on a clock the test moves):
// from a new game the avatar walks onto each way out up to 2-3, steps into the den, and the
// plant's own behaviours, her health generators and the avatar's laser take it from there to her
// death, the farewell conversation and the first level of the hollow.
#include "tests/game/boss_playthrough.h"
#include "world/boss_scripts.h"

namespace {

constexpr int kMotherLevel = 5;  // 2-3 in the level table
constexpr const char* kMother = "data/dynamic/bigmother.txt";
constexpr const char* kGenerator = "data/static/296 - bm_healthgen.txt";
constexpr const char* kSpit = "data/dynamic/mother_bullet_spit.txt";
constexpr const char* kLeaf = "data/dynamic/mother_bullet_leaf.txt";
constexpr const char* kHealBolt = "data/dynamic/planetx/bm_healthgen_bullet.txt";

using BigMotherPlayThroughTest = BossPlayThroughTest;

// The last level of Planet X from its start. Stepping into the den brings Big Mother out of her
// boss entry; she spits fans and throws leaves at the avatar on her own, and the two generators in
// the den's corners heal her with their bolts. Each generator the avatar's laser destroys takes
// three tenths of her hit points; once she falls, the farewell conversation opens and the first
// level of the hollow follows.
TEST_F(BigMotherPlayThroughTest, SheIsFoughtAndBeatenAndHerDeathLeadsToTheNextWorld) {
    playToLevel(kMotherLevel);
    if (HasFatalFailure()) return;
    EXPECT_EQ(liveCritterFrom(kMother), nullptr) << "she waits for the avatar";
    // Out in the open along the top of the level, away from the den: nine tiles east of the start,
    // between the band's two rows.
    const Fixed sx = gPlayer->myPos.x, sy = gPlayer->myPos.y;
    walkTo(sx + 9_fx, sy + 0.5_fx);
    learnShootKeys();
    EXPECT_GE(shootKeys.size(), 3u) << "the shoot keys fire";

    int bx = -1, by = -1;
    ASSERT_TRUE(findKind(201, bx, by)) << "her boss entry is on the map";
    // Down the west side of the level into the corridor below the den, then in across its line
    // of sources.
    walkTo(sx + 0.5_fx, sy + 0.5_fx);
    walkTo(sx + 0.5_fx, sy + 10_fx);
    walkTo(fixedFromInt(bx) - 0.5_fx, sy + 10_fx);
    EXPECT_EQ(liveCritterFrom(kMother), nullptr);
    walkTo(fixedFromInt(bx) - 0.5_fx, fixedFromInt(by + 2) - 0.5_fx);
    Critter* mother = liveCritterFrom(kMother);
    ASSERT_NE(mother, nullptr) << "crossing the den's sources brings her out";
    // Her activation lies beside the entry in its group and fires with it. It wakes a Big Mother
    // made before; this one comes out of her entry already standing to fight.
    int ax = -1, ay = -1;
    ASSERT_TRUE(findKind(203, ax, ay)) << "her activation is in the den";
    EXPECT_EQ(gWorld->rows[ax][ay].triggerGroup, gWorld->rows[bx][by].triggerGroup);
    EXPECT_EQ(mother->moveAi, kAiStationary) << "she comes out awake";
    EXPECT_EQ(mother->deathHandler, &motherDeath);
    EXPECT_NEAR(fixedToFloat(mother->myPos.x), bx - 0.5f, 0.01f);
    EXPECT_NEAR(fixedToFloat(mother->myPos.y), by - 0.5f, 0.01f);
    const Fixed full = fixedFromInt(mother->def->hitpoints);
    EXPECT_EQ(mother->hitpoints, full);

    // Left alone she spits and throws at the avatar, and the generators find her and pulse.
    bool fired = false, threw = false, spitAtAvatar = false, leaves = false, healBolt = false;
    // A shot is new when its record was not live in the pass before (records are reused).
    std::set<const Critter*> before;
    for (int i = 0; i < 1500 && !(fired && threw && spitAtAvatar && leaves && healBolt); ++i) {
        passes(1);
        fired = fired || plays(mother, "fire");
        threw = threw || plays(mother, "throw");
        healBolt = healBolt || liveCritterFrom(kHealBolt) != nullptr;
        std::set<const Critter*> now;
        for (Critter* c = gLiveCritterList; c; c = c->next) {
            now.insert(c);
            if (before.count(c) || c->firedBy != mother) continue;
            if (madeFrom(c, kLeaf)) leaves = true;
            const Fixed tx = gPlayer->myPos.x - mother->myPos.x, ty = gPlayer->myPos.y - mother->myPos.y;
            const float along = (fixedToFloat(c->velocity.x) * fixedToFloat(tx) + fixedToFloat(c->velocity.y) * fixedToFloat(ty)) /
                                (lengthXY(c->velocity.x, c->velocity.y) * lengthXY(tx, ty));
            if (madeFrom(c, kSpit) && along > 0.9f) spitAtAvatar = true;
        }
        before = now;
    }
    EXPECT_TRUE(fired) << "she plays \"fire\" to spit";
    EXPECT_TRUE(spitAtAvatar) << "a fan of spit flies at the avatar";
    EXPECT_TRUE(threw) << "she plays \"throw\" to throw";
    EXPECT_TRUE(leaves) << "leaves fly out of her";
    EXPECT_TRUE(healBolt) << "a generator's healing bolt flies to her";
    EXPECT_EQ(mother->hitpoints, full) << "healing never takes her past her maximum";
    const std::vector<Critter*> generators = liveCrittersFrom(kGenerator);
    ASSERT_EQ(generators.size(), 2u) << "two generators stand in the den";
    for (const Critter* g : generators) EXPECT_EQ(g->owner, mother);

    // The laser hurts her; a pause, and a generator heals her by 16.
    shootAt(mother, 3000, [&] { return mother->hitpoints <= full - 60_fx; });
    ASSERT_TRUE(isLive(mother, kMother));
    const Fixed hurt = mother->hitpoints;
    EXPECT_LT(hurt, full) << "the avatar's shots bring her health down";
    bool healed = false;
    for (int i = 0; i < 150 && !healed; ++i) {
        const Fixed before = mother->hitpoints;
        passes(1);
        if (mother->hitpoints > before) {
            healed = true;
            EXPECT_EQ(mother->hitpoints, before + 16_fx);
        }
    }
    EXPECT_TRUE(healed) << "a generator's pulse heals her";

    // Each generator destroyed takes three tenths of her hit points.
    for (size_t n = 0; n < generators.size(); ++n) {
        Critter* gen = generators[n];
        ASSERT_TRUE(isLive(gen, kGenerator));
        Fixed before = mother->hitpoints;
        shootAt(gen, 8000, [&] {
            if (isLive(gen, kGenerator)) before = mother->hitpoints;
            return !isLive(gen, kGenerator);
        });
        ASSERT_FALSE(isLive(gen, kGenerator)) << "generator " << n << " is destroyed";
        const float left = fixedToFloat(mother->hitpoints), expected = fixedToFloat(before) * 0.7f;
        // A pulse of the other generator may land in the same pass.
        EXPECT_TRUE(std::fabs(left - expected) < 0.01f || std::fabs(left - expected - 16.0f) < 0.01f)
            << "generator " << n << ": " << fixedToFloat(before) << " -> " << left;
        passes(2);
    }
    // Without generators nothing heals her any more.
    const Fixed alone = mother->hitpoints;
    playFor(3000);
    EXPECT_EQ(mother->hitpoints, alone);

    // Brought down, she plays "die"; her death opens the farewell.
    bool died = false;
    // Her leaves take some of the shots, and the shots push her back: the avatar follows her.
    for (int round = 0; round < 8 && isLive(mother, kMother) && gUIState == UIStatePlay; ++round) {
        shootAt(mother, 3000, [&] {
            if (isLive(mother, kMother) && plays(mother, "die")) died = true;
            return !isLive(mother, kMother);
        });
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(died) << "she plays \"die\"";
    for (int i = 0; i < 50 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "her death opens the farewell";
    EXPECT_EQ(liveCritterFrom(kMother), nullptr);
    passes(60);  // the text types out
    EXPECT_STREQ(gNpcTextLines[0], "The mother plant has withered.");
    answerConversation();
    playFor(500);
    EXPECT_EQ(gUIState, UIStatePlay);
    EXPECT_STREQ(gCurrentMapPath, "data/maps/3_1_CH.rux") << "the hollow follows";
    ASSERT_NE(gPlayer, nullptr);
    EXPECT_EQ(liveCritterFrom(kGenerator), nullptr);
    expectEveryNameOnTheCard();
}

}  // namespace
