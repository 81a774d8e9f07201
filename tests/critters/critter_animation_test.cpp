/*
 * Plays critters through short, hand-stepped frames and checks which animation each layer shows,
 * when cue callbacks fire, and what happens when an animation completes. Definitions are written
 * as text, spawned into a test world, and then advanced either by frame(), which moves the clock,
 * timed events and animations together, or by updateCritter, which covers despawning and
 * companions. Callbacks report through the global string lists cues and handlersRun, which tests
 * clear before the step they measure. Table-driven tests empty the critter store before each case,
 * while the definitions made earlier stay usable. Expected times follow from frame count and rate,
 * so changing either in a definition shifts the step at which an expectation holds.
 */
#include "tests/critters/critter_store_fixture.h"

#include "critters/attack_behaviours.h"
#include "critters/boss_noggin.h"
#include "critters/damage.h"
#include "engine/camera.h"
#include "critters/movement.h"

#include <string>
#include <vector>

namespace {

// Plain function pointers cannot capture a test's locals, so the cue callbacks record into this
// global; a test must clear it itself before the frame it wants to observe.
std::vector<std::string> cues;
void lowerCue(Critter*) { cues.push_back("lower"); }
void upperCue(Critter*) { cues.push_back("upper"); }

class AnimationTest : public CritterStoreTest {
protected:
    // One frame of play for one critter: the clock, the timed queue and the animations.
    void frame(Critter* cr, int32_t dtMs) {
        // The clock moves first, so timed events and animations that read gGameClock see the end
        // of the step. Timed events run before the animations, so an event's effect is already in
        // place when the layers advance. AI and movement are not run here.
        gGameClock += dtMs;
        tickTimedEvents(dtMs);
        advanceCritterAnimations(cr, dtMs);
    }
    // A body with a 4-frame idle loop at 20 fps and the named animations, each `frames` frames at
    // 8 fps: 125 ms a frame, a time the frame clock holds exactly.
    CritterDef* body(const std::string& path, const std::vector<std::string>& anims, int frames = 5,
                     const DefinitionText& extra = DefinitionText(), bool withChild = false) {
        // Animations are registered under path + name, so body("imp", {"spawn"}) creates
        // "impspawn" and refers to it as "spawn". The critter definition itself lands at
        // data/dynamic/imp.txt, the path the tests spawn from.
        DefinitionText text = DefinitionText::withTexture("body").set("framecount", 4).set("framerate", 20);
        for (const std::string& a : anims) {
            animation(path + a, DefinitionText::withTexture(a).set("framecount", frames).set("framerate", 8));
            text.anim(a, path + a);
        }
        // The extra settings go in before the child block is added, so they belong to the body and
        // not to its arms.
        text.line(extra.text());
        if (withChild) {
            DefinitionText arms = DefinitionText::withTexture("arms");
            // The arms get the same animation names as the body, but from separate "arms_"
            // definitions, so one name can be requested on either layer and each layer finds its
            // own sprite.
            for (const std::string& a : anims) {
                animation(path + "arms_" + a,
                          DefinitionText::withTexture(a).set("framecount", frames).set("framerate", 8));
                arms.anim(a, path + "arms_" + a);
            }
            text.child(arms);
        }
        return define("data/dynamic/" + path + ".txt", text);
    }
};

TEST_F(AnimationTest, ASpawnedCritterPlaysSpawnReturnsToDefaultFadesInAndCarriesItsKey) {
    // The definition of the key must exist before the imp is placed, since the placement is what
    // produces the carried item.
    define("data/static/600 - autokey.txt", DefinitionText::withTexture("key"));
    CritterDef* def =
        body("imp", {"spawn"}, 5, DefinitionText().set("timeToPhaseIn", 0.5).set("ai_close_attack", "ai_melee"));
    ASSERT_NE(def->ai_close_attack, kAiNoAttack);
    // The marker lies one tile to the side of the imp's position (40, 20) and carries the same
    // group number, 2, as the imp. Placement hands over the key and sets the marker's triggerId to
    // 0, so it is used up.
    world.tile(41, 20).triggerId = kGiveKeyMarkerKind;
    world.tile(41, 20).triggerGroup = 2;

    Critter* imp = spawnCritter("data/dynamic/imp.txt");
    // Both fields are set before placeCritterXY, because the key, the spawn animation and the
    // first fade step are all expected as soon as that call returns.
    imp->bSpawned = 1;
    imp->group = 2;
    placeCritterXY(imp, 40_fx, 20_fx);

    ASSERT_NE(imp->carriedItem, nullptr);
    EXPECT_EQ(imp->carriedItem->carrier, imp);
    EXPECT_EQ(world.tile(41, 20).triggerId, 0);
    EXPECT_STREQ(imp->lowerAnim->name, "spawn");
    EXPECT_EQ(imp->bLowerAnimLoops, 0);
    EXPECT_EQ(imp->lowerAnimPriority, kAnimPrioritySpawn);
    EXPECT_EQ(imp->bActing, 1);
    // Fading in: 0.1 / 0.5 s a step, the first at once; no attacks until fully there.
    EXPECT_EQ(imp->lowerLayer.alpha, 0.1_fx / 0.5_fx);
    // The definition does have a close attack, as asserted above; only the critter's own copy is
    // held back, and it is restored from the definition once alpha reaches 1.
    EXPECT_EQ(imp->closeAttackAi, kAiNoAttack);

    // Five frames of 125 ms end at 625 ms, so the spawn animation must still show after the step
    // to 500 ms. The fade needs five steps of 0.2 and has to be over by then, which shows that the
    // two run independently.
    for (int t = 125; t <= 500; t += 125) {
        frame(imp, 125);
        EXPECT_STREQ(imp->lowerAnim->name, "spawn") << t;
    }
    EXPECT_EQ(imp->lowerLayer.alpha, fixedOne);
    EXPECT_EQ(imp->closeAttackAi, def->ai_close_attack);
    EXPECT_EQ(imp->bEthereal, 0);
    frame(imp, 125);  // 625 ms: the five frames have run
    EXPECT_EQ(imp->lowerAnim, def->mainSprite);
    EXPECT_EQ(imp->lowerAnimPriority, 0);
    EXPECT_EQ(imp->bLowerAnimLoops, 1);
    EXPECT_EQ(imp->bActing, 0);
}

// A request plays only if its priority is strictly above the layer's current one and the name
// exists. The table runs the same request on both layers, with 10 against 10 refused and 11
// against 10 accepted.
TEST_F(AnimationTest, PrioritiesDecideWhichRequestPlays) {
    body("grunt", {"walk", "hit", "die"}, 5, DefinitionText(), true);
    struct Case {
        const char* name;
        int32_t current;
        const char* anim;
        int32_t priority;
        bool lowerPlays;
        bool upperPlays;
    };
    const std::vector<Case> cases{
        {"any positive priority after a reset", 0, "walk", 1, true, true},
        {"the same priority is refused", 10, "hit", 10, false, false},
        {"a higher one passes", 10, "hit", 11, true, true},
        {"a lower one is refused", 101, "die", 100, false, false},
        {"priority 0 never plays", 0, "walk", 0, false, false},
        {"an unknown name plays nothing", 0, "dance", 50, false, false},
    };
    for (const Case& c : cases) {
        // The reset removes the critters but not the grunt definition, which was made once before
        // the loop and is spawned again for each case.
        resetCritterStore();
        Critter* cr = spawnAt("data/dynamic/grunt.txt", 50_fx, 50_fx);
        resetLowerAnimation(cr);
        resetUpperAnimation(cr);
        cr->lowerAnimPriority = c.current;
        cr->upperAnimPriority = c.current;
        // All three locks start at 1, so a request that lifts them can be told from one that
        // leaves them alone.
        cr->bBusy = cr->bStance = cr->bActing = 1;
        cr->onLowerAnimEvent = lowerCue;
        cr->onUpperAnimEvent = upperCue;
        // The sprites are remembered before the request because a refusal must leave exactly the
        // same pointer in place, not merely a sprite of the same name.
        SpriteDef* lowerBefore = cr->lowerAnim;
        SpriteDef* upperBefore = cr->upperAnim;

        EXPECT_EQ(playLowerAnimation(cr, c.anim, false, c.priority), c.lowerPlays) << c.name;
        EXPECT_EQ(playUpperAnimation(cr, c.anim, false, c.priority), c.upperPlays) << c.name;
        if (c.lowerPlays) {
            EXPECT_STREQ(cr->lowerAnim->name, c.anim) << c.name;
            EXPECT_EQ(cr->lowerAnimPriority, c.priority) << c.name;
            EXPECT_EQ(cr->onLowerAnimEvent, nullptr) << c.name;  // a pending cue goes with the old one
        } else {
            EXPECT_EQ(cr->lowerAnim, lowerBefore) << c.name;
            EXPECT_EQ(cr->lowerAnimPriority, c.current) << c.name;
        }
        if (c.upperPlays) {
            EXPECT_STREQ(cr->upperAnim->name, c.anim) << c.name;
            EXPECT_EQ(cr->onUpperAnimEvent, nullptr) << c.name;
        } else {
            EXPECT_EQ(cr->upperAnim, upperBefore) << c.name;
            // This also covers "dance" at priority 50: it passes the priority test and lifts the
            // locks, but since no sprite is found the pending upper cue stays where it was.
            EXPECT_EQ(cr->onUpperAnimEvent, upperCue) << c.name;
        }
        // A request that passes the priority test lifts the action locks, found or not.
        const bool passed = c.current < c.priority;
        EXPECT_EQ(cr->bBusy, passed ? 0 : 1) << c.name;
        EXPECT_EQ(cr->bActing, passed ? 0 : 1) << c.name;
        EXPECT_EQ(cr->bStance, passed ? 0 : 1) << c.name;
    }
}

TEST_F(AnimationTest, WithoutAChildTheUpperLayerPlaysNothing) {
    body("slime", {"hit"});
    Critter* cr = spawnAt("data/dynamic/slime.txt", 50_fx, 50_fx);
    // The slime has no child definition, so there is no sprite for an upper layer, and a request
    // there fails whatever its priority.
    EXPECT_EQ(cr->upperAnim, nullptr);
    EXPECT_FALSE(playUpperAnimation(cr, "hit", false, 50));
    // The callback goes to whichever layer plays.
    EXPECT_TRUE(playAnimationWithCallback(cr, lowerCue, "hit", false, 50));
    EXPECT_EQ(cr->onLowerAnimEvent, lowerCue);
    // Priority 60 beats the 50 already playing, so this refusal is due to the missing name and not
    // to the priority.
    EXPECT_FALSE(playAnimationWithCallback(cr, lowerCue, "dance", false, 60));
    body("knight", {"hit"}, 5, DefinitionText(), true);
    Critter* knight = spawnAt("data/dynamic/knight.txt", 52_fx, 50_fx);
    EXPECT_TRUE(playAnimationWithCallback(knight, upperCue, "hit", false, 50));
    EXPECT_EQ(knight->onUpperAnimEvent, upperCue);
    EXPECT_EQ(knight->onLowerAnimEvent, nullptr);
    // With a child present the upper layer takes the request and the body is left alone: its
    // priority stays 0 and it gets no callback.
    EXPECT_EQ(knight->lowerAnimPriority, 0);
}

TEST_F(AnimationTest, ACompanionOrItsOwnerMirrorsTheBody) {
    CritterDef* master = body("queen", {"walk"});
    CritterDef* cat = body("cat", {"die", "walk"});
    Critter* queen = spawnAt("data/dynamic/queen.txt", 50_fx, 50_fx);
    Critter* pet = spawnAt("data/dynamic/cat.txt", 50_fx, 50_fx);
    // Mirroring needs the link in both directions: the master's companion and the companion's
    // owner. The pod further down has only the second half.
    queen->companion = pet;
    pet->owner = queen;
    // The master lacks "die": the companion plays it anyway, and the request counts as played.
    queen->lowerAnim->flags = static_cast<uint16_t>(queen->lowerAnim->flags & ~kSpriteCastsShadow);
    SpriteDef* petDie = findSpriteDef(cat, "die");
    // The master's flag was just cleared and the companion's is set here, so the two differ and
    // the copying can be seen on the companion's sprite.
    petDie->flags |= kSpriteCastsShadow;
    pet->lowerAnimPriority = 500;  // not tested for the mirror
    EXPECT_TRUE(playLowerAnimation(queen, "die", false, 100));
    // The queen keeps her main sprite because she has no "die", yet the call returned true: the
    // result tells whether either of the two played, not whether the requested critter did.
    EXPECT_EQ(queen->lowerAnim, master->mainSprite);
    EXPECT_EQ(pet->lowerAnim, petDie);
    EXPECT_EQ(pet->lowerAnimPriority, 100);
    EXPECT_EQ(petDie->flags & kSpriteCastsShadow, 0);  // takes the master's shadow flag

    // From the companion's side the owner mirrors it.
    EXPECT_TRUE(playLowerAnimation(pet, "walk", true, 600));
    EXPECT_STREQ(queen->lowerAnim->name, "walk");
    EXPECT_EQ(queen->bLowerAnimLoops, 1);

    // An owner whose companion is another critter (a generator's Big Mother) keeps her own.
    Critter* pod = spawnAt("data/dynamic/cat.txt", 51_fx, 50_fx);
    pod->owner = queen;
    // The queen is put back to her main sprite and priority 0 first; otherwise the "walk" left
    // from the previous step would hide whether the pod's request reached her.
    resetLowerAnimation(queen);
    EXPECT_TRUE(playLowerAnimation(pod, "walk", true, 700));
    EXPECT_EQ(queen->lowerAnim, master->mainSprite);
    EXPECT_EQ(queen->lowerAnimPriority, 0);

    // The player is never mirrored into.
    Critter* hero = spawnAt("data/dynamic/cat.txt", 60_fx, 60_fx);
    gPlayer = hero;
    Critter* shadow = spawnAt("data/dynamic/queen.txt", 60_fx, 60_fx);
    shadow->owner = hero;
    // The shadow uses the queen's definition, which lacks "die", while the hero's has it. A true
    // result could therefore only come from playing it on the hero.
    EXPECT_FALSE(playLowerAnimation(shadow, "die", false, 100));
    EXPECT_EQ(hero->lowerAnimPriority, 0);
}

// The upper cue fires only in a step whose frame matches and in which no lower cue is still
// waiting. With the upper cue at frame 1 it is due at 125 ms, but the lower one is pending until
// 250 ms; by then the upper layer shows frame 2 and its cue is gone.
TEST_F(AnimationTest, CueCallbacksFireOnceAndTheLowerHoldsBackTheUpper) {
    // Lower "attack" cues at frame 2 (250 ms at 8 fps); the child's at the frame given per case.
    struct Case {
        const char* name;
        bool lower, upper, player;
        int upperCueFrame;
        std::vector<std::string> expected;  // what fired in each of six 125 ms frames, "-" for none
    };
    const std::vector<Case> cases{
        {"lower alone at its cue", true, false, true, 3, {"-", "lower", "-", "-", "-", "-"}},
        {"upper alone at its cue", false, true, true, 3, {"-", "-", "upper", "-", "-", "-"}},
        {"upper waits for the lower", true, true, true, 3, {"-", "lower", "upper", "-", "-", "-"}},
        {"an upper cue passed while the lower waited is lost", true, true, true, 1, {"-", "lower", "-", "-", "-", "-"}},
        {"without a player only the upper runs", true, true, false, 3, {"-", "-", "upper", "-", "-", "-"}},
        {"cue frame 0 fires as the animation starts", false, true, true, 0, {"upper", "-", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        resetCritterStore();
        // The case's index makes the path unique ("cue0", "cue1" and so on). Definitions outlive
        // the store reset, and the cue frame differs between cases, so a shared name would mix
        // them up.
        const std::string path = "cue" + std::to_string(&c - cases.data());
        animation(path + "_attack",
                  DefinitionText::withTexture("atk").set("framecount", 6).set("framerate", 8).set("cueframe", 2));
        animation(path + "_arms", DefinitionText::withTexture("arm")
                                      .set("framecount", 6)
                                      .set("framerate", 8)
                                      .set("cueframe", c.upperCueFrame));
        define("data/dynamic/" + path + ".txt",
               DefinitionText::withTexture("b")
                   .anim("attack", path + "_attack")
                   .child(DefinitionText::withTexture("a").anim("attack", path + "_arms")));
        Critter* cr = spawnAt(("data/dynamic/" + path + ".txt").c_str(), 50_fx, 50_fx);
        // The second critter serves only as the player. Without one the lower cue neither fires
        // nor holds back the upper, which is what the fifth case relies on.
        gPlayer = c.player ? spawnAt(("data/dynamic/" + path + ".txt").c_str(), 60_fx, 60_fx) : nullptr;
        resetLowerAnimation(cr);
        resetUpperAnimation(cr);
        ASSERT_TRUE(playLowerAnimation(cr, "attack", false, 50)) << c.name;
        ASSERT_TRUE(playUpperAnimation(cr, "attack", false, 50)) << c.name;
        // The callbacks are attached after the animations have started, because starting one
        // clears the pending callback of its layer.
        if (c.lower) cr->onLowerAnimEvent = lowerCue;
        if (c.upper) cr->onUpperAnimEvent = upperCue;
        std::vector<std::string> fired;
        for (int i = 0; i < 6; ++i) {
            // Clearing before each frame ties a cue to the step in which it fired; a callback that
            // fired twice or on both layers at once would show up as "both", which no case
            // expects.
            cues.clear();
            frame(cr, 125);
            fired.push_back(cues.empty() ? "-" : cues.size() == 1 ? cues[0] : "both");
        }
        EXPECT_EQ(fired, c.expected) << c.name;
    }
}

TEST_F(AnimationTest, CompletedAnimationsReturnToTheDefaultOrEndTheCritter) {
    animation("puff_anim", DefinitionText::withTexture("puff")
                               .set("framecount", 3)
                               .set("framerate", 8)
                               .set("DeleteCritterOnAnimComplete", 1));
    // The two-frame "hit" ends after 250 ms and is an ordinary animation, while "puff" is taken
    // from the definition above that ends its critter.
    body("guard", {"hit"}, 2, DefinitionText().anim("puff", "puff_anim"), true);
    Critter* cr = spawnAt("data/dynamic/guard.txt", 50_fx, 50_fx);
    resetLowerAnimation(cr);
    resetUpperAnimation(cr);
    ASSERT_TRUE(playLowerAnimation(cr, "hit", false, 30));
    ASSERT_TRUE(playUpperAnimation(cr, "hit", false, 30));
    frame(cr, 125);
    EXPECT_STREQ(cr->lowerAnim->name, "hit");
    frame(cr, 125);  // two frames at 8 fps: done
    EXPECT_EQ(cr->lowerAnim, cr->def->mainSprite);
    EXPECT_EQ(cr->lowerAnimPriority, 0);
    EXPECT_EQ(cr->upperAnim, cr->def->child->mainSprite);
    EXPECT_EQ(cr->upperAnimPriority, 0);
    EXPECT_EQ(cr->bUpperAnimLoops, 1);
    // Finishing an ordinary animation must not touch the critter's life; -1 here contrasts with
    // the value after "puff" below.
    EXPECT_EQ(cr->lifeTimer, -1_fx);

    // Priority 30 is accepted a second time only because completion has set the layer's priority
    // back to 0.
    ASSERT_TRUE(playLowerAnimation(cr, "puff", false, 30));
    for (int i = 0; i < 3; ++i) frame(cr, 125);
    EXPECT_EQ(cr->lifeTimer, kLifeExpireNext);  // killed, by nobody

    // A definition whose main sprite ends its critter starts without a loop.
    define("data/dynamic/flash.txt", DefinitionText::withTexture("flash").set("DeleteCritterOnAnimComplete", 1));
    Critter* flash = spawnAt("data/dynamic/flash.txt", 50_fx, 50_fx);
    // A looping sprite would never complete, so the critter would never be removed; that is why
    // this one must not loop.
    EXPECT_EQ(flash->bLowerAnimLoops, 0);
}

TEST_F(AnimationTest, LowDetailHurriesEffectsThatEndTheirCritter) {
    animation("smoke_anim", DefinitionText::withTexture("smoke")
                                .set("framecount", 10)
                                .set("framerate", 10)
                                .set("DeleteCritterOnAnimComplete", 1));
    body("stack", {"hit"}, 10, DefinitionText().anim("smoke", "smoke_anim"));
    Critter* cr = spawnAt("data/dynamic/stack.txt", 50_fx, 50_fx);
    resetLowerAnimation(cr);
    ASSERT_TRUE(playLowerAnimation(cr, "smoke", false, 30));
    gDetailFade = 0.5_fx;
    frame(cr, 100);
    // 100 ms of play counts as 100 x (1 + 0.5) = 150 ms for a sprite that deletes its critter. At
    // 10 frames of 100 ms neither animation completes within this test.
    EXPECT_EQ(cr->lowerLayer.animTime, 150_fx);
    // The new animation starts from time 0, so 100 after the next frame is its own unhurried time
    // and not a remainder of the smoke's.
    ASSERT_TRUE(playLowerAnimation(cr, "hit", false, 40));  // an ordinary one keeps its pace
    frame(cr, 100);
    EXPECT_EQ(cr->lowerLayer.animTime, 100_fx);
}

TEST_F(AnimationTest, FadeOutOnCompletionAlsoForLongAnimations) {
    struct Case {
        int frames;
        Fixed expectedAlpha;  // after one 1000 ms step from 0
    };
    // f = 1000 / (frames x 1000) with the short-animation factors; alpha = 1 - f.
    const std::vector<Case> cases{
        {40, fixedOne - Fixed::fromRaw(65536000 / 40000)},
        {20, fixedOne - Fixed::fromRaw(65536000 / 20000)},
        {12, fixedOne - Fixed::fromRaw(65536000 / 12000) * 1.5_fx},
        {8, fixedOne - Fixed::fromRaw(65536000 / 8000) * 1.5_fx * 2_fx},
        {4, fixedZero},  // 1/4 x 1.5 x 2 x 2.5 is above 1: never below 0
    };
    for (const Case& c : cases) {
        resetCritterStore();
        const std::string path = "fade" + std::to_string(c.frames);
        animation(path + "_run", DefinitionText::withTexture("f").set("framecount", c.frames).set("framerate", 1));
        define("data/dynamic/" + path + ".txt",
               DefinitionText::withTexture("f").set("bFadeOutCritterOnAnimComplete", 1).anim("go", path + "_run"));
        Critter* cr = spawnAt(("data/dynamic/" + path + ".txt").c_str(), 50_fx, 50_fx);
        resetLowerAnimation(cr);
        ASSERT_TRUE(playLowerAnimation(cr, "go", false, 30));
        // The time is set by hand and the step below is 0 ms, so exactly one fade is computed at a
        // known time. At 1 fps none of the animations is finished yet at 1000 ms.
        cr->lowerLayer.animTime = 1000_fx;
        cr->lowerLayer.alpha = fixedOne;
        advanceCritterAnimations(cr, 0);
        EXPECT_EQ(cr->lowerLayer.alpha, c.expectedAlpha) << c.frames;
    }
}

TEST_F(AnimationTest, LoopsKeepInStepWithTheClockWithoutEverGoingNegative) {
    struct Case {
        int rate, frames;
    };
    const std::vector<Case> cases{{20, 8}, {7, 3}, {30, 1}, {15, 16}, {12, 7}};
    for (const Case& c : cases) {
        SpriteDef sprite;
        sprite.framerate = fixedFromInt(c.rate);
        sprite.framecount = static_cast<uint8_t>(c.frames);
        // The middle of frame n of an endless loop, far past the 32.8 s a Fixed holds.
        for (int64_t n : {0LL, 1LL, 655LL, 100000LL, 123457LL, 3000000LL}) {
            // The middle of a frame keeps the rounding of the division from tipping into a
            // neighbouring one. For rate 20 and n = 655 this gives 1311 x 1000 / 40 = 32775 ms,
            // just past the range of a Fixed. The product needs 64 bits: for n = 3000000 it is
            // above six thousand million.
            const int64_t clock = (2 * n + 1) * 1000 / (2 * c.rate);
            const Fixed t = loopAnimationTime(&sprite, static_cast<int32_t>(clock));
            ASSERT_GE(t, fixedZero) << c.rate << " " << clock;
            EXPECT_LT(t, 30001_fx);
            // Only the position within the loop has to agree, so both sides are reduced by the
            // frame count; for n = 655 and 8 frames that is frame 7.
            EXPECT_EQ(spriteFrameAt(sprite, t) % c.frames, n % c.frames)
                << c.rate << "/" << c.frames << " at " << clock;
        }
    }
    // Odd rates, no rate and no sprite stay in range too.
    SpriteDef odd;
    odd.framerate = 0.3_fx;
    odd.framecount = 5;
    SpriteDef still;
    still.framerate = fixedZero;
    // 32768 is the first whole number a signed 16.16 value cannot hold, and INT32_MAX is the
    // largest clock. A rate of 0 and a null sprite have no frame length to divide by, yet must
    // still give a time in range.
    for (int32_t clock : {0, 32768, 40000, 1000000, INT32_MAX}) {
        for (const SpriteDef* s : {static_cast<const SpriteDef*>(&odd), static_cast<const SpriteDef*>(&still),
                                   static_cast<const SpriteDef*>(nullptr)}) {
            const Fixed t = loopAnimationTime(s, clock);
            EXPECT_GE(t, fixedZero) << clock;
            EXPECT_LE(t, 30000_fx) << clock;
        }
    }
}

TEST_F(AnimationTest, LayerTimesStayValidAfterLongPlay) {
    animation("stuck_anim", DefinitionText::withTexture("stuck").set("framerate", 0));
    body("idler", {"hit"}, 5, DefinitionText().anim("stuck", "stuck_anim"), true);
    Critter* cr = spawnAt("data/dynamic/idler.txt", 50_fx, 50_fx);
    resetLowerAnimation(cr);
    resetUpperAnimation(cr);
    ASSERT_TRUE(playUpperAnimation(cr, "hit", true, 5));
    // At rate 0 the animation never reaches an end, so its layer time goes on growing for the
    // whole run, unlike the looping upper one.
    ASSERT_TRUE(playLowerAnimation(cr, "stuck", false, 5));  // never completes
    // The clock starts just below 32.768 s, so the first few frames cross the limit of a Fixed.
    // The 500 frames of 75 ms add 37.5 s, enough to carry an unbounded layer time past it as well.
    gGameClock = 32000;
    for (int i = 0; i < 500; ++i) {
        frame(cr, 75);
        ASSERT_GE(cr->lowerLayer.animTime, fixedZero) << gGameClock;
        ASSERT_GE(cr->upperLayer.animTime, fixedZero) << gGameClock;
        ASSERT_GE(spriteFrameAt(*cr->upperAnim, cr->upperLayer.animTime), 0) << gGameClock;
    }
    EXPECT_STREQ(cr->lowerAnim->name, "stuck");
}

// The limits are strict: a count equal to the limit changes nothing, and one millisecond more
// does. Critters lifted from a map object follow their own rule, going back to their tile after
// 2000 ms if it is free and out of view, and staying even at 40000 ms if it is taken.
TEST_F(AnimationTest, OffScreenCrittersDespawnByTheirRules) {
    // A missile: a still bullet (ai_move 1) is killed like any still critter instead.
    define("data/dynamic/bolt.txt",
           DefinitionText::withTexture("bolt").set("isbullet", 1).set("ai_move", "ai_homingmissile"));
    define("data/dynamic/boss.txt", DefinitionText::withTexture("boss").set("isboss", 1));
    define("data/dynamic/statue.txt", DefinitionText::withTexture("statue").set("isStatic", 1));
    define("data/dynamic/turret.txt", DefinitionText::withTexture("turret").set("ai_move", "ai_nomove"));
    define("data/dynamic/walker.txt", DefinitionText::withTexture("walker").set("ai_move", "ai_wander"));
    ASSERT_NE(findCritterDef("data/dynamic/walker.txt")->ai_move, 1);
    ASSERT_NE(findCritterDef("data/dynamic/walker.txt")->ai_move, 8);

    // Removed and BackOnTheMap both end in kLifeDestroy and differ only in the tile's item; Killed
    // goes through the ordinary expiry instead.
    enum class Outcome { Stays, Removed, Killed, BackOnTheMap, CountsAgain };
    struct Case {
        const char* name;
        const char* def;
        uint32_t offscreen;  // after this frame
        bool seen = false;
        bool lowDetail = false;
        bool carrying = false;
        bool cameraPull = false;
        uint16_t mapObject = 0;
        uint16_t tileItem = 0;
        bool spawnTileInView = false;
        Outcome outcome = Outcome::Stays;
    };
    const std::vector<Case> cases{
        {"a walker's grace time", "data/dynamic/walker.txt", 2000},
        {"unseen walker after 30 s", "data/dynamic/walker.txt", 30001, false, false, false, false, 0, 0, false,
         Outcome::Removed},
        {"unseen walker at 30 s", "data/dynamic/walker.txt", 30000},
        {"seen walker after 20 s", "data/dynamic/walker.txt", 20001, true, false, false, false, 0, 0, false,
         Outcome::Removed},
        {"seen walker in low detail after 5 s", "data/dynamic/walker.txt", 5001, true, true, false, false, 0, 0, false,
         Outcome::Removed},
        {"unseen walker in low detail", "data/dynamic/walker.txt", 5001, false, true},
        {"unseen bullet after 500 ms", "data/dynamic/bolt.txt", 501, false, false, false, false, 0, 0, false,
         Outcome::Removed},
        {"unseen bullet at 500 ms", "data/dynamic/bolt.txt", 500},
        {"seen bullet after 101 ms", "data/dynamic/bolt.txt", 101, true, false, false, false, 0, 0, false,
         Outcome::Removed},
        {"seen bullet at 100 ms", "data/dynamic/bolt.txt", 100, true},
        {"a still critter dies after the grace time", "data/dynamic/turret.txt", 2001, false, false, false, false, 0, 0,
         false, Outcome::Killed},
        {"but not before", "data/dynamic/turret.txt", 2000},
        {"bosses never go", "data/dynamic/boss.txt", 40000},
        {"static critters never go", "data/dynamic/statue.txt", 40000},
        {"item carriers never go", "data/dynamic/walker.txt", 40000, true, false, true},
        {"nor while the camera is pulled away", "data/dynamic/bolt.txt", 40000, true, false, false, true},
        {"a lifted map object goes back", "data/dynamic/walker.txt", 2001, false, false, false, false, 7, 0, false,
         Outcome::BackOnTheMap},
        {"not within the grace time", "data/dynamic/walker.txt", 2000, false, false, false, false, 7},
        {"its tile in view: the count starts again", "data/dynamic/walker.txt", 2001, false, false, false, false, 7, 0,
         true, Outcome::CountsAgain},
        {"its tile taken: it stays", "data/dynamic/walker.txt", 40000, false, false, false, false, 7, 9, false},
    };
    monster("data/dynamic/orc.txt");
    for (const Case& c : cases) {
        resetCritterStore();
        gDetailFade = c.lowDetail ? 0.5_fx : fixedZero;
        gCameraPullState = c.cameraPull ? 1 : 0;
        // The camera looks 100 tiles away on both axes, so the critter at (100, 100) is off screen
        // unless a case moves the view.
        gCameraFocus = vec3Set(200_fx, 200_fx, fixedZero);
        Critter* cr = spawnAt(c.def, 100_fx, 100_fx);
        cr->bSeen = c.seen ? 1 : 0;
        cr->mapObjectId = c.mapObject;
        world.tile(100, 100).item = c.tileItem;
        if (c.carrying) attachCarriedItem(cr, spawnAt("data/dynamic/orc.txt", 100_fx, 100_fx));
        if (c.spawnTileInView) {
            // The camera sees the spawn tile; the critter has wandered out of view.
            gCameraFocus = vec3Set(100_fx, 100_fx, fixedZero);
            // Ten tiles from the focus is out of view, while the tile the critter came from is in
            // the middle of it. Putting the object back now would make it appear before the
            // player's eyes, so the count restarts.
            setCritterPosition(cr, vec3Set(100_fx, 110_fx, fixedZero));
        }
        // The update adds its own 40 ms, so the count reaches the table's value within this call:
        // 2001 starts at 1961. The field is unsigned, so a case below 40 would wrap around.
        cr->offscreenTime = c.offscreen - 40;
        updateCritter(cr, 40);

        Outcome got = Outcome::Stays;
        // The lifeTimer is tested before the count, since a critter on its way out is settled
        // whatever its count. The extra check for a nonzero mapObject keeps an empty tile, item 0,
        // from passing for a returned object.
        if (cr->lifeTimer == kLifeDestroy)
            got = world.tile(100, 100).item == c.mapObject && c.mapObject ? Outcome::BackOnTheMap : Outcome::Removed;
        else if (cr->lifeTimer == kLifeExpireNext)
            got = Outcome::Killed;
        else if (cr->offscreenTime == 1)
            got = Outcome::CountsAgain;
        EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.outcome)) << c.name;
        // The tile belongs to the world and not to the critter store, so an item left here would
        // occupy it for the next case.
        world.tile(100, 100).item = 0;
    }
    gDetailFade = fixedZero;
    gCameraPullState = 0;

    // On screen the count is 0 again.
    gCameraFocus = vec3Set(50_fx, 50_fx, fixedZero);
    Critter* near = spawnAt("data/dynamic/walker.txt", 51_fx, 51_fx);
    near->offscreenTime = 1234;
    updateCritter(near, 40);
    EXPECT_EQ(near->offscreenTime, 0u);
}

// The arms' action takes the lock for the whole critter, so its end may release it only if the
// body has nothing of its own running. In the second case "swing" starts at 125 ms and lasts until
// 375 ms, so at 250 ms the lock must still be held.
TEST_F(AnimationTest, AnEndedUpperActionReleasesTheActionLockUnlessTheBodyHoldsIt) {
    // "fire" on the arms, two frames at 8 fps: over after 250 ms.
    body("gunner", {"fire", "swing"}, 2, DefinitionText(), true);
    body("floater", {"fire", "float"}, 2, DefinitionText(), true);
    struct Case {
        const char* name;
        const char* def;
        bool floats;                // placed in the air: locked until it lands
        const char* lowerAfter125;  // a body one-shot started in the middle of the action
        uint8_t actingAtTheEnd;
    };
    const std::vector<Case> cases{
        {"the body at rest", "data/dynamic/gunner.txt", false, nullptr, 0},
        {"the body plays a one-shot of its own: its end releases", "data/dynamic/gunner.txt", false, "swing", 1},
        {"floating down: the landing releases", "data/dynamic/floater.txt", true, nullptr, 1},
    };
    for (const Case& c : cases) {
        resetCritterStore();
        Critter* cr = spawnAt(c.def, 50_fx, 50_fx);
        resetUpperAnimation(cr);
        ASSERT_TRUE(playUpperAnimation(cr, "fire", false, 95)) << c.name;
        if (c.floats) {
            ASSERT_STREQ(cr->lowerAnim->name, "float") << c.name;
        } else {
            // The lock is set after playUpperAnimation because an accepted request lifts it. The
            // floater needs no such line: the lock asserted below is the one its floating took.
            cr->bActing = 1;  // as the action start takes it
        }
        ASSERT_EQ(cr->bActing, 1) << c.name;
        frame(cr, 125);
        if (c.lowerAfter125) {
            ASSERT_TRUE(playLowerAnimation(cr, c.lowerAfter125, false, 50)) << c.name;
            // The accepted "swing" request has just lifted the lock, so it is taken again here on
            // behalf of the body.
            cr->bActing = 1;
        }
        frame(cr, 125);
        EXPECT_EQ(cr->upperAnim, cr->def->child->mainSprite) << c.name;
        EXPECT_EQ(cr->bActing, c.actingAtTheEnd) << c.name;
    }
    // The body's own one-shot ends 125 ms later and takes the lock with it.
    resetCritterStore();
    Critter* cr = spawnAt("data/dynamic/gunner.txt", 50_fx, 50_fx);
    ASSERT_TRUE(playLowerAnimation(cr, "swing", false, 50));
    cr->bActing = 1;
    frame(cr, 250);
    EXPECT_EQ(cr->bActing, 0);
}

// Records a run of the scripted handler, so that its absence can be checked after the critter has
// left play.
std::vector<std::string> handlersRun;
void scriptedDeath(Critter*, int32_t) { handlersRun.push_back("script"); }

// A child that wanders out of play must free its place in the generator's or the grubs' count, yet
// no death may be played out. The known counting handlers are therefore accounted for, while a
// handler of another kind is simply not called.
TEST_F(AnimationTest, LeavingPlayOffScreenCountsALiveChildGoneButRunsNoDeath) {
    define("data/dynamic/walker.txt", DefinitionText::withTexture("walker").set("ai_move", "ai_wander"));
    struct Case {
        const char* name;
        void (*handler)(Critter*, int32_t);
        int32_t childrenLeft;
        int32_t grubsLeft;
    };
    const std::vector<Case> cases{
        {"a generator's child", generatorChildDeath, 2, 5},
        {"a hatched grub", grubDeath, 3, 4},
        {"a scripted death does not run", scriptedDeath, 3, 5},
    };
    for (const Case& c : cases) {
        resetCritterStore();
        handlersRun.clear();
        gGrubCount = 5;
        gCameraFocus = vec3Set(200_fx, 200_fx, fixedZero);
        // The player and the generator stand at the camera's focus, well away from the child,
        // which is the only critter updated here.
        gPlayer = spawnAt("data/dynamic/walker.txt", 200_fx, 200_fx);
        Critter* generator = spawnAt("data/dynamic/walker.txt", 199_fx, 199_fx);
        generator->childCount = 3;
        Critter* child = spawnAt("data/dynamic/walker.txt", 100_fx, 100_fx);
        child->firedBy = generator;
        child->deathHandler = c.handler;
        // One update of 40 ms brings the count to 30001, just past the 30 s allowed to a critter
        // that has not been seen.
        child->offscreenTime = 30001 - 40;
        updateCritter(child, 40);
        EXPECT_EQ(child->lifeTimer, kLifeDestroy) << c.name;
        EXPECT_TRUE(handlersRun.empty()) << c.name;
        EXPECT_EQ(generator->childCount, c.childrenLeft) << c.name;
        EXPECT_EQ(gGrubCount, c.grubsLeft) << c.name;
        // A kill before the destroy pass does not count it a second time.
        if (c.handler == scriptedDeath) continue;
        // The child is still in the store, marked for destruction, so a kill can reach it in the
        // same frame. The count was already lowered, and the life pass must leave it at 2 for the
        // generator and 4 for the grubs.
        killCritter(child, nullptr);
        runCritterLifePass(40);
        EXPECT_EQ(generator->childCount, c.childrenLeft) << c.name;
        EXPECT_EQ(gGrubCount, c.grubsLeft) << c.name;
    }
    gPlayer = nullptr;
    gGrubCount = 0;
}

TEST_F(AnimationTest, OnlyOneCompanionIsEverMade) {
    define("data/dynamic/cheshire_body.txt", DefinitionText::withTexture("grin"));
    define("data/dynamic/cheshire.txt",
           DefinitionText::withTexture("cat").set("myChild", "data/dynamic/cheshire_body.txt"));
    Critter* cat = spawnAt("data/dynamic/cheshire.txt", 50_fx, 50_fx);
    // The facing and the drawn heading are given different values to show which of them the new
    // companion copies.
    cat->facing = 1_fx;
    cat->lowerLayer.heading = 0.5_fx;
    // Spawning alone makes no companion; the master's first update does.
    updateCritter(cat, 10);
    Critter* grin = cat->companion;
    ASSERT_NE(grin, nullptr);
    EXPECT_EQ(grin->owner, cat);
    EXPECT_EQ(grin->facing, 0.5_fx);  // the master's drawn facing, taken at once
    EXPECT_EQ(grin->lowerLayer.heading, 0.5_fx);
    EXPECT_EQ(grin->bAreWeInTheCritterList, 1);

    // It keeps at its master's side.
    setCritterPosition(cat, vec3Set(60_fx, 61_fx, fixedZero));
    updateCritter(cat, 10);
    EXPECT_EQ(grin->myPos.x, 60_fx);
    EXPECT_EQ(grin->facing, 1_fx);

    // Gone, and a new master before the level is loaded again: no second companion.
    grin->lifeTimer = kLifeDestroy;
    // The pass removes the grin and must also clear the master's pointer to it, which would
    // otherwise refer to a critter no longer in play.
    runPasses(0);
    EXPECT_EQ(cat->companion, nullptr);
    updateCritter(cat, 10);
    EXPECT_EQ(cat->companion, nullptr);
    resetCritterStore();
    Critter* again = spawnAt("data/dynamic/cheshire.txt", 50_fx, 50_fx);
    // Emptying the critter store does not lift the restriction, so even a freshly spawned master
    // gets no companion on its first update.
    updateCritter(again, 10);
    EXPECT_EQ(again->companion, nullptr);
}

TEST_F(AnimationTest, ReciprocalOr8000) {
    struct Case {
        Fixed v, expected;
    };
    // Zero gives the fixed value 8000 in place of a division by zero, and the sign of the input is
    // kept, as in -4 giving -0.25.
    const std::vector<Case> cases{{fixedZero, 8000_fx}, {2_fx, 0.5_fx}, {-4_fx, -0.25_fx}, {0.5_fx, 2_fx}};
    for (const Case& c : cases) EXPECT_EQ(reciprocalOr8000(c.v), c.expected) << c.v.raw;
}

}  // namespace
