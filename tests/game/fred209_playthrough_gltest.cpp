// Fred209's fight on the first level of Planet X, played by the real game in-process: from a new
// game the avatar walks onto each way out up to 2-1 and steps into the yard, where Fred209 stomps
// out of his boss entry with Billy Bob's warning; his own behaviours walk him at the avatar, fire
// his twin muzzles and swing his arm until the avatar's laser brings him down, and his death fires
// the group whose conversation target opens the Kahuna's word. The way out then leads on to 2-2.
#include "tests/game/boss_playthrough.h"

namespace {

constexpr int kFredLevel = 3;  // 2-1 in the level table
constexpr const char* kFred = "data/dynamic/planetx/fred209.txt";
constexpr const char* kFredShot = "data/dynamic/machine_gun.txt";

using Fred209PlayThroughTest = BossPlayThroughTest;

TEST_F(Fred209PlayThroughTest, HeIsFoughtAndBeatenAndHisDeathOpensTheWayOn) {
    playToLevel(kFredLevel);
    if (HasFatalFailure()) return;
    const Fixed sx = gPlayer->myPos.x, sy = gPlayer->myPos.y;
    // In the open in front of the start, away from the yard.
    walkTo(sx + 2.5_fx, sy + 1.5_fx);
    learnShootKeys();
    EXPECT_GE(shootKeys.size(), 3u) << "the shoot keys fire";
    EXPECT_EQ(liveCritterFrom(kFred), nullptr) << "he waits for the avatar";

    int fx = -1, fy = -1;
    ASSERT_TRUE(findKind(204, fx, fy)) << "his boss entry is on the map";
    // Along the level's third row and in through the yard's doorway, across its line of sources.
    walkTo(sx, sy + 2_fx);
    walkTo(sx + 10_fx, sy + 2_fx);
    ASSERT_EQ(gUIState, UIStateConversation) << "Billy Bob's warning opens as he comes out";
    Critter* fred = liveCritterFrom(kFred);
    ASSERT_NE(fred, nullptr) << "the yard's sources bring him out";
    EXPECT_EQ(fred->deathHandler, &fredDeath);
    EXPECT_EQ(fred->moveAi, 11) << "he hunts the avatar";
    EXPECT_NEAR(fixedToFloat(fred->myPos.x), fx - 0.5f, 0.01f);
    EXPECT_NEAR(fixedToFloat(fred->myPos.y), fy - 0.5f, 0.01f);
    passes(60);  // the text types out
    EXPECT_STREQ(gNpcTextLines[0], "Billy Bob here! Fred209 is loose in the yard.");
    answerConversation();
    ASSERT_EQ(gUIState, UIStatePlay);
    ASSERT_TRUE(isLive(fred, kFred));
    const Fixed full = fixedFromInt(fred->def->hitpoints);
    EXPECT_EQ(fred->hitpoints, full);

    // Three tiles on into the yard, then the avatar waits for him.
    walkTo(gPlayer->myPos.x + 3_fx, gPlayer->myPos.y);
    // Left alone he walks at the avatar, fires volleys of both muzzles at it from afar and swings
    // his arm at it in reach, which throws the avatar back.
    const float startDistance = lengthXY(fred->myPos.x - gPlayer->myPos.x, fred->myPos.y - gPlayer->myPos.y);
    bool fired = false, volleyAtAvatar = false, swung = false, pushed = false, closer = false;
    int shots = 0;
    std::set<const Critter*> before;
    for (int i = 0; i < 1500 && !(fired && volleyAtAvatar && swung && pushed && closer); ++i) {
        const Vec3 was = gPlayer->myPos;
        passes(1);
        fired = fired || plays(fred, "fire");
        swung = swung || plays(fred, "melee");
        const float d = lengthXY(fred->myPos.x - gPlayer->myPos.x, fred->myPos.y - gPlayer->myPos.y);
        closer = closer || d < startDistance - 1.0f;
        // The avatar stands still; he stands still while he swings: only the blow moves it then.
        pushed = pushed || (plays(fred, "melee") && lengthXY(gPlayer->myPos.x - was.x, gPlayer->myPos.y - was.y) > 0.05f);
        std::set<const Critter*> now;
        for (Critter* c = gLiveCritterList; c; c = c->next) {
            now.insert(c);
            if (before.count(c) || c->firedBy != fred || !madeFrom(c, kFredShot)) continue;
            ++shots;
            const Fixed tx = gPlayer->myPos.x - fred->myPos.x, ty = gPlayer->myPos.y - fred->myPos.y;
            const float along = (fixedToFloat(c->velocity.x) * fixedToFloat(tx) + fixedToFloat(c->velocity.y) * fixedToFloat(ty)) /
                                (lengthXY(c->velocity.x, c->velocity.y) * lengthXY(tx, ty));
            if (along > 0.7f) volleyAtAvatar = true;
        }
        before = now;
    }
    EXPECT_TRUE(closer) << "he walks at the avatar";
    EXPECT_TRUE(fired) << "he plays \"fire\" for a volley";
    EXPECT_TRUE(volleyAtAvatar) << "his shots fly at the avatar";
    EXPECT_GE(shots, 8) << "a volley is four shots from each muzzle";
    EXPECT_TRUE(swung) << "he plays \"melee\" in reach";
    EXPECT_TRUE(pushed) << "his blow throws the avatar back";
    EXPECT_EQ(fred->hitpoints, full);

    // The laser brings him down as he comes on; he plays "die".
    bool hurt = false, died = false;
    shootAtTheComer(fred, 20000, [&] {
        if (!isLive(fred, kFred)) return true;
        hurt = hurt || fred->hitpoints < full;
        died = died || plays(fred, "die");
        return false;
    });
    EXPECT_TRUE(hurt) << "the avatar's shots bring his health down";
    EXPECT_TRUE(died) << "he plays \"die\"";
    for (int i = 0; i < 50 && gUIState == UIStatePlay; ++i) passes(1);
    ASSERT_EQ(gUIState, UIStateConversation) << "his death fires the group of the Kahuna's word";
    EXPECT_EQ(liveCritterFrom(kFred), nullptr);
    passes(60);
    EXPECT_STREQ(gNpcTextLines[0], "Fred209 is scrap.");
    answerConversation();
    EXPECT_EQ(gUIState, UIStatePlay);

    walkOntoTheWayOut();
    EXPECT_STREQ(gCurrentMapPath, "data/maps/2_2_PX.rux") << "the way on";
    expectEveryNameOnTheCard();
}

}  // namespace
