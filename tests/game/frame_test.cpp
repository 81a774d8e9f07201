// The per-frame function against a recording double of everything it calls: the order of one
// frame, the time base, the avatar's control and the scene centre. The critters it hands out are
// real ones in the critter store, made from card-shaped definitions, because the frame's one shot
// (the shield's bolt) goes through the game's own combat; what the frame asks of a critter is
// still answered by the double, from the fake's fields.
#include "game/frame.h"

#include "engine/globals.h"
#include "engine/input.h"
#include "game/frame_services.h"
#include "world/level_load.h"
#include "world/world.h"
#include "world/world_services.h"
#include "engine/camera.h"
#include "critters/critter_store.h"
#include "tests/critters/critter_store_fixture.h"
#include "tests/support/card_critters.h"
#include "tests/support/combat_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// What the double answers for each critter it hands out; the frame passes the critters back and
// never looks inside them.
struct FakeCritter {
    // Shown after the call's name in the log: 0 is the avatar, 1 and 2 the monsters, 99 the
    // critter handed out by a spawn.
    int id = 0;
    Vec3 pos{};
    bool onScreen = true;
    bool door = false;
    bool stance = false;
    bool companion = false;
    const char* texture = nullptr;
    std::array<int32_t, 42> spellTimers{};
    // Raw -1 is neither of the values the pose table expects (0 and 65536), so a frame that never
    // sets the alpha fails that check instead of passing by luck.
    Fixed upperAlpha = Fixed::fromRaw(-1);
    // Holds the last factor passed to scaleSteerVelocity. One means no dash has scaled it, and the
    // dash test looks for 3.0.
    Fixed steerScale = fixedOne;
    Fixed aim = fixedZero;
    // Filled in by makeRealCritters. The pointer is good only until the store is reset, so restart
    // has to make new critters before the next frame.
    Critter* real = nullptr;  // its critter in the store
};
// Each real critter's fake, so that the double can answer for the critter the frame passes back.
std::map<const Critter*, FakeCritter*> gFakeOf;
Critter* asCritter(FakeCritter* f) { return f->real; }
// The way back from the pointer the frame holds to the fields the double answers from. A critter
// must have been entered by makeRealCritters before it goes through here.
FakeCritter* asFake(Critter* c) {
    auto it = gFakeOf.find(c);
    if (it == gFakeOf.end()) ADD_FAILURE() << "the frame passed a critter the double never handed out";
    return it->second;
}
std::string idOf(Critter* c) { return std::to_string(asFake(c)->id); }

// Writes down every call that does something; questions (state, flags, lists) are answered from
// its fields and not written down, so the log reads as the frame's order of work.
struct RecordingFrameServices : FrameServices {
    std::vector<std::string> log;
    // The clock stands still during a frame and moves only in frameAfter, so all reads within one
    // frame agree. The start value comes back in the first test as gLevelStartTick.
    uint32_t now = 1000;
    int32_t ui = 0;
    // waitForStorageCard sets this to true again, so one wait is enough and the frame can go on.
    bool ready = true;
    bool present = true;
    bool fullScreen = false;
    bool covered = false;  // the page hides the whole frame
    bool conversation = false;
    bool castingHeld = false;
    bool mapHeld = false;
    // Copied into the world by initWorld, which runs in the first frame. A test that wants an
    // uninitialised world has to clear it before startGame.
    bool worldReady = true;
    bool spawnSucceeds = true;
    bool doubleTap = false;
    bool dashFound = true;
    int extraWorldSteps = 0;   // drawWorldStep answers false this many times before true
    // One value per spell row, answered by spellRemainingMs. It is separate from a critter's own
    // spellTimers, and a test must fill whichever of the two the frame asks for: the speed row
    // from the critter, the stomp row from here.
    int32_t remainingMs[42]{};
    const char* statusText = nullptr;
    // The same height everywhere on the map. Without a player the scene centre ends half a step
    // below it, at 1.5.
    Fixed groundHeight = 2.0_fx;
    World world;
    FakeCritter* playerCritter = nullptr;
    // Its real critter is made with the others before the game starts. spawnCritter just hands it
    // over, so a second successful spawn would return the same one.
    FakeCritter spawned{99};
    // The passes walk the critters in this order, and the expected logs depend on it.
    std::vector<FakeCritter*> live;
    std::function<void(Critter*)> onMove;    // runs inside moveCritter
    std::function<void(int32_t)> onCamera;   // runs inside updateCamera

    RecordingFrameServices() { constructWorld(world); }
    void note(std::string s) { log.push_back(std::move(s)); }

    bool cardReady() override { return ready; }
    bool cardPresent() override { return present; }
    void waitForStorageCard() override {
        note("waitForStorageCard");
        ready = true;
    }
    void signalUserActivity() override { note("signalUserActivity"); }
    void yieldToOtherThreads() override { note("yield"); }
    // Unsigned and free to wrap: after adding 0xFFFFFF00 to 1000 it reads 744, and the unsigned
    // difference between the two readings is still the full 0xFFFFFF00.
    uint32_t ticksMs() override { return now; }
    void clearFrame() override { note("clearFrame"); }
    void setSceneFilled(bool on) override { note(on ? "fill on" : "fill off"); }
    void enableBackFaceCulling() override { note("enableBackFaceCulling"); }
    void setGameProjection() override { note("setGameProjection"); }
    void cameraLookAt(const Vec3&, int tilt) override { note("cameraLookAt " + std::to_string(tilt)); }
    void updateCamera(int32_t dt) override {
        note("updateCamera " + std::to_string(dt));
        if (onCamera) onCamera(dt);
    }

    void initUI() override { note("initUI"); }
    int32_t uiState() override { return ui; }
    bool isFullScreenUIState() override { return fullScreen; }
    bool uiCoversFrame() override { return covered; }
    void drawUI() override { note("drawUI"); }
    bool isConversationActive() override { return conversation; }
    bool casting() override { return castingHeld; }
    bool mapButtonHeld() override { return mapHeld; }
    void loadGameResources() override { note("loadGameResources"); }

    void registerTriggerKinds() override { note("registerTriggerKinds"); }
    // Hands out the double's own world, so after the first frame gWorld points into the fake and
    // no longer at the base fixture's world.
    World* createWorld() override {
        note("createWorld");
        return &world;
    }
    // The flag set here is what worldInitialised reads in later frames. With worldReady false they
    // stop before the critters and the drawing.
    void initWorld(World& w) override {
        note("initWorld");
        w.bInitialised = worldReady ? 1 : 0;
    }
    void createDefaultMap(World&) override { note("createDefaultMap"); }
    bool worldInitialised(const World* w) override { return w && w->bInitialised; }
    Fixed getGroundHeight(const World*, Fixed, Fixed) override { return groundHeight; }
    void buildLightList(World*, int32_t, bool rebuild) override {
        note(std::string("buildLightList") + (rebuild ? " rebuild" : ""));
    }
    void computeLightGrid(World*, const Vec3&, bool) override { note("computeLightGrid"); }
    // The start call sets the countdown and never finishes the drawing itself. With
    // extraWorldSteps at 2 the next calls see 2, 1 and 0 and answer false, false, true, so the log
    // holds one start and three plain steps. With 0 it is one start and one step.
    bool drawWorldStep(World*, const Vec3&, bool, bool start) override {
        note(start ? "drawWorldStep start" : "drawWorldStep");
        if (start) {
            myStepsLeft = extraWorldSteps;
            return false;
        }
        return myStepsLeft-- <= 0;
    }
    void drawWater(World*, const Vec3&, bool) override { note("drawWater"); }
    void drawCeilings(World*, const Vec3&, bool) override { note("drawCeilings"); }
    // Fixed keeps its fraction in the low 16 bits, so the shift leaves whole milliseconds: 40.0 is
    // 2621440 raw and is logged as 40.
    void updateLightFlashes(Fixed dt) override { note("updateLightFlashes " + std::to_string(dt.raw >> 16)); }
    const char* buildEditorStatusText() override { return statusText; }
    void drawText(int x, int y, const char* text, int style) override {
        note("drawText " + std::to_string(x) + "," + std::to_string(y) + " " + text + " " + std::to_string(style));
    }
    void drawTriggerLabels(World*) override { note("drawTriggerLabels"); }

    void tickTimedEvents(int32_t dt) override { note("tickTimedEvents " + std::to_string(dt)); }
    void updateSpellTimers(int32_t dt) override { note("updateSpellTimers " + std::to_string(dt)); }
    int32_t spellRemainingMs(int row) override { return remainingMs[row]; }
    void firePlayerWeapon(int32_t dt) override { note("firePlayerWeapon " + std::to_string(dt)); }
    void playSoundVariant(const Vec3&, const char* base, int, int forced, int) override {
        note(std::string("playSoundVariant ") + base + " forced " + std::to_string(forced));
    }
    bool detectDoubleTap(int32_t x, int32_t y) override {
        note("detectDoubleTap " + std::to_string(x) + "," + std::to_string(y));
        return doubleTap;
    }

    Critter* player() override { return playerCritter ? asCritter(playerCritter) : nullptr; }
    // Keeps the double's answer and the global in step, because the game's own combat code is real
    // here and does not ask the double. It writes no log line.
    void setPlayer(Critter* c) override {
        playerCritter = c ? asFake(c) : nullptr;
        gPlayer = c;
    }
    Critter* spawnCritter(const char* file) override {
        note(std::string("spawnCritter ") + file);
        return spawnSucceeds ? asCritter(&spawned) : nullptr;
    }
    // Moves the fake alone. The real critter stays where the store put it, so position() and the
    // real myPos can differ after this.
    void placeCritter(Critter* c, const Vec3& at) override {
        note("placeCritter " + idOf(c));
        asFake(c)->pos = at;
    }
    Critter* firstLiveCritter() override { return live.empty() ? nullptr : asCritter(live.front()); }
    // Finds the critter by its pointer and gives the one after it, or null after the last and for
    // a critter that is not in the list. Testing i + 1 against the size also keeps an empty list
    // from wrapping the unsigned count.
    Critter* nextLiveCritter(Critter* c) override {
        for (size_t i = 0; i + 1 < live.size(); ++i) {
            if (asCritter(live[i]) == c) return asCritter(live[i + 1]);
        }
        return nullptr;
    }
    // The three store passes are logged and do no work, so nothing leaves the store during a test
    // and the critters fired in it can be counted afterwards.
    void runLifePass(int32_t dt) override { note("runLifePass " + std::to_string(dt)); }
    void runDestroyPass() override { note("runDestroyPass"); }
    void runReleasePass() override { note("runReleasePass"); }

    Vec3 position(Critter* c) override { return asFake(c)->pos; }
    bool isOnScreen(Critter* c) override { return asFake(c)->onScreen; }
    bool isDoor(Critter* c) override { return asFake(c)->door; }
    bool inStance(Critter* c) override { return asFake(c)->stance; }
    void setStance(Critter* c, bool on) override {
        note("setStance " + idOf(c));
        asFake(c)->stance = on;
    }
    int32_t spellTimer(Critter* c, int row) override { return asFake(c)->spellTimers[row]; }
    bool hasCompanion(Critter* c) override { return asFake(c)->companion; }
    Fixed aim(Critter* c) override { return asFake(c)->aim; }
    const char* lowerAnimTexture(Critter* c) override { return asFake(c)->texture; }
    // Succeeds for all names but "dash", whose answer is dashFound. That lets a test have the dash
    // animation missing while the shooting poses still start.
    bool playLowerAnimation(Critter* c, const char* name, int loop, int priority) override {
        note("playLowerAnimation " + idOf(c) + " " + name + " " + std::to_string(loop) + " " +
             std::to_string(priority));
        return std::string(name) != "dash" || dashFound;
    }
    void resetLowerAnimation(Critter* c) override { note("resetLowerAnimation " + idOf(c)); }
    // Kept in the fake and not logged, although it changes something. The pose table reads the
    // field, and the expected logs of whole frames hold no line for it.
    void setUpperLayerAlpha(Critter* c, Fixed alpha) override { asFake(c)->upperAlpha = alpha; }
    void scaleSteerVelocity(Critter* c, Fixed factor) override {
        note("scaleSteerVelocity " + idOf(c));
        asFake(c)->steerScale = factor;
    }
    // The line is logged before the hook runs, so a move whose hook aborts the passes still counts
    // as a move.
    void moveCritter(Critter* c, Fixed dt) override {
        note("moveCritter " + idOf(c) + " " + std::to_string(dt.raw >> 16));
        if (onMove) onMove(c);
    }
    void runCritterAI(Critter* c, int32_t dt) override { note("runCritterAI " + idOf(c) + " " + std::to_string(dt)); }
    // Logs raw values, so a string comparison checks the sign and the last bit of the steering.
    void steerCritter(Critter* c, Fixed dx, Fixed dy) override {
        note("steerCritter " + idOf(c) + " " + std::to_string(dx.raw) + "," + std::to_string(dy.raw));
    }
    void updateCritter(Critter* c, int32_t dt) override {
        note("updateCritter " + idOf(c) + " " + std::to_string(dt));
    }
    void collideCritter(Critter* c, Fixed dt) override {
        note("collideCritter " + idOf(c) + " " + std::to_string(dt.raw >> 16));
    }
    void drawCritterShadow(Critter* c, const Vec3&) override { note("drawCritterShadow " + idOf(c)); }
    void placeCritterSprites(Critter* c) override { note("placeCritterSprites " + idOf(c)); }

private:
    // World steps still to be answered with false; set again by each start call of drawWorldStep.
    int myStepsLeft = 0;
};

// Joins the real critter store of the base fixture to the recording double. A test usually chooses
// the player and the live list, calls startGame, changes globals or fields of the fake, runs
// frameAfter and then reads the log and the globals. State the first frames set up, such as the
// editor layer, has to be changed after startGame.
class FrameTest : public CritterStoreTest {
protected:
    // The order matters: the animations and definitions must be in the store before
    // makeRealCritters spawns from them, and the frame's state comes last, with the critters
    // already there.
    void SetUp() override {
        CritterStoreTest::SetUp();
        const CardCritter body = cardAvatar();
        for (const auto& [file, text] : body.animations) animation(file, text);
        define(kCardAvatarFile, body.text);
        const CardCritter imp = cardMonster("imp");
        for (const auto& [file, text] : imp.animations) animation(file, text);
        define(kImpFile, imp.text);
        // The shield's bolt as the card has it.
        define(kShieldBoltDef, DefinitionText::withTexture("shield_bolt")
                                   .set("isbullet", 1)
                                   .set("damagenpc", 3)
                                   .set("diameter", 0.25)
                                   .set("mass", 0.5)
                                   .set("collisionradius", 0.12)
                                   .set("friction", 0.0)
                                   .line("noshadow"));
        makeRealCritters();
        startFrameState();
    }
    // Takes the double away from the frame and empties the map first, while the critters that are
    // its keys still exist. The base fixture then clears up its own state.
    void TearDown() override {
        stopFrameState();
        gFakeOf.clear();
        CritterStoreTest::TearDown();
    }
    // A fresh double and fresh critters, for the next case of a table.
    void restart() {
        // The services pointer and the map both refer to things replaced below, so they go first.
        // The definitions are not entered again: the new critters are spawned from those SetUp put
        // in.
        stopFrameState();
        gFakeOf.clear();
        resetCritterStore();
        fake = RecordingFrameServices();
        // The same ids and positions as the member initialisers at the end of the class. Change
        // both together, or the first case of a table starts differently from the later ones.
        avatar = FakeCritter{0, {100.0_fx, 120.0_fx, 3.0_fx}};
        monsterA = FakeCritter{1, {104.0_fx, 120.0_fx, 3.0_fx}};
        monsterB = FakeCritter{2, {96.0_fx, 121.0_fx, 3.0_fx}};
        // stopFrameState cleared gWorld, so the base fixture's world is put back before the
        // critters are spawned.
        gWorld = &world.world();
        makeRealCritters();
        startFrameState();
    }
    // Clears what an earlier test or case may have left in the globals, and installs the double
    // last, so no frame can run between the two. The first frame then moves gEditorLayer from 0 to
    // the play layer.
    void startFrameState() {
        resetGameGlobals();
        resetInputState();
        resetFrameState();
        gWorldRebuildRequest = 0;
        gCameraPullState = 0;
        gEditorLayer = 0;
        setFrameServices(&fake);
    }
    // The reverse of the start: the double is detached first, then the globals lose the pointers
    // and values the frames left in them.
    void stopFrameState() {
        setFrameServices(nullptr);
        gWorld = nullptr;
        resetFrameState();
        resetInputState();
        resetGameGlobals();
    }
    // Each fake's critter in the store, where the fake says it stands; the double's avatar to
    // be comes from the avatar's definition, as the game's does.
    void makeRealCritters() {
        // The spawned fake takes the avatar's definition too, since the frame asks for the
        // avatar's file. It has no position of its own yet and stands at the default one until
        // placeCritter.
        for (auto [f, file] : {std::pair{&avatar, kCardAvatarFile}, std::pair{&monsterA, kImpFile},
                               std::pair{&monsterB, kImpFile}, std::pair{&fake.spawned, kCardAvatarFile}}) {
            f->real = spawnAt(file, f->pos.x, f->pos.y);
            ASSERT_NE(f->real, nullptr) << file;
            // From here asFake can turn the store's pointer back into this fake.
            gFakeOf[f->real] = f;
        }
    }
    // The shield's bolts in play, in the store's list.
    static std::vector<Critter*> bolts() { return CombatContent::liveOf(kShieldBoltDef); }

    static constexpr const char* kImpFile = "data/dynamic/imp.txt";

    // The first frame sets up and runs the one-time load; the second starts the time base (its
    // delta is 0), so every later frame measures its delta from the one before.
    void startGame() {
        runFrame();
        runFrame();
        // Drops the lines of the two setup frames, so a test can compare the whole log with what
        // its own frames did.
        fake.log.clear();
    }
    // One frame delta ms after the previous one.
    void frameAfter(uint32_t deltaMs) {
        // Time moves before the frame runs, so deltaMs is what this frame measures. The unsigned
        // sum may wrap.
        fake.now += deltaMs;
        runFrame();
    }
    // Sets the double's player and the global by hand, as setPlayer would. The avatar is also
    // first in the live list, so it leads each pass in the log. Calling this before startGame lets
    // the setup frames already find a player.
    void withPlayerAndTwoMonsters() {
        fake.playerCritter = &avatar;
        gPlayer = avatar.real;
        fake.live = {&avatar, &monsterA, &monsterB};
    }

    RecordingFrameServices fake;
    FakeCritter avatar{0, {100.0_fx, 120.0_fx, 3.0_fx}};
    FakeCritter monsterA{1, {104.0_fx, 120.0_fx, 3.0_fx}};
    FakeCritter monsterB{2, {96.0_fx, 121.0_fx, 3.0_fx}};
};

TEST_F(FrameTest, TheFirstFrameSetsUpAndLoadsOnce) {
    runFrame();
    const std::vector<std::string> setUp = {
        "signalUserActivity",  "setGameProjection", "initUI",      "enableBackFaceCulling",
        "cameraLookAt 1",      "registerTriggerKinds", "createWorld", "setGameProjection",
        "spawnCritter data/dynamic/cadBury.txt", "initWorld", "createDefaultMap", "loadGameResources",
    };
    EXPECT_EQ(fake.log, setUp);
    // The world in use is the very object createWorld returned, not a copy of it.
    EXPECT_EQ(gWorld, &fake.world);
    EXPECT_EQ(gEditorLayer, kEditorLayerPlay);
    EXPECT_EQ(gCameraFocus, (Vec3{128.0_fx, 135.0_fx, 0.0_fx}));
    EXPECT_EQ(gPlayerStart, gCameraFocus);
    EXPECT_EQ(gIndoorDiffuse[1], 1.0_fx);
    EXPECT_EQ(gLevelStartTick, 1000u);

    fake.log.clear();
    runFrame();
    runFrame();
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "loadGameResources"), 0);
    // Three frames have run and two drew the overlay: the first ends after its load, before any
    // drawing, yet the frame counter includes it.
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "drawUI"), 2);
    EXPECT_EQ(gFrameCounter, 3);
}

// The one-time load waits for the language; the choice's frames run whole, its full-screen page
// over a cleared frame.
TEST_F(FrameTest, TheLanguageChoiceIsDrawnWhileTheLoadWaitsForIt) {
    // Has to be set before the first frame, because that frame would otherwise do the load at
    // once, as in the test above.
    fake.ui = kUIStateLanguageChoice;
    fake.fullScreen = true;
    runFrame();
    fake.log.clear();
    runFrame();
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "loadGameResources"), 0);
    const auto at = [&](const char* step) { return std::find(fake.log.begin(), fake.log.end(), step); };
    EXPECT_NE(at("clearFrame"), fake.log.end());
    // A missing clearFrame would give end(), which is not less than anything in the log. A missing
    // drawUI would slip through here and is caught by the check of the last line.
    EXPECT_LT(at("clearFrame"), at("drawUI"));
    EXPECT_EQ(at("drawWorldStep start"), fake.log.end()) << "no world under the full-screen page";
    EXPECT_EQ(fake.log.back(), "drawUI");
    fake.ui = 0;
    fake.fullScreen = false;
    fake.log.clear();
    runFrame();
    // The choice is over, so the load happens now, and the frame that loads ends there without
    // drawing.
    EXPECT_EQ(fake.log, (std::vector<std::string>{"signalUserActivity", "loadGameResources"}));
}

TEST_F(FrameTest, OnePlayFrameRunsEveryStepInItsOrder) {
    withPlayerAndTwoMonsters();
    startGame();
    // Axes and direction are separate inputs: the axes go to the double-tap check as 1,0 and are
    // kept in gLastMoveDir, while the direction is what the steering multiplies by 5.
    gMoveAxes = {1.0_fx, 0.0_fx, 0.0_fx};
    gMoveDir = {0.03_fx, 0.0_fx, 0.0_fx};
    // Two extra steps show that the frame keeps asking until the world is done: three plain
    // drawWorldStep lines after the start.
    fake.extraWorldSteps = 2;
    frameAfter(40);
    // Computed with the game's own multiplication, so the text has its exact rounding: 0.03 is
    // 1966 raw, and five times that is 9830.
    const std::string steer = "steerCritter 0 " + std::to_string(fixedMul(5.0_fx, 0.03_fx).raw) + ",0";
    // Four walks over the live list: move and think, then update and collide, then shadows, then
    // sprites. The avatar moves but never thinks, and its steering falls between the first two
    // walks, after all critters have moved. Comparing the whole list means an added, lost or
    // swapped call fails the test.
    const std::vector<std::string> order = {
        "signalUserActivity",
        "yield",
        "tickTimedEvents 40",
        "updateSpellTimers 40",
        "playSoundVariant data/Sounds/SoundEffects/cad_feet forced 1",
        "firePlayerWeapon 40",
        "runLifePass 40",
        "runDestroyPass",
        "runReleasePass",
        "updateCamera 40",
        "setGameProjection",
        "clearFrame",
        "buildLightList",
        "computeLightGrid",
        "drawWorldStep start",
        "drawWorldStep",
        "drawWorldStep",
        "drawWorldStep",
        "moveCritter 0 40",
        "moveCritter 1 40",
        "runCritterAI 1 40",
        "moveCritter 2 40",
        "runCritterAI 2 40",
        steer,
        "resetLowerAnimation 0",
        "detectDoubleTap 1,0",
        "updateCritter 0 40",
        "collideCritter 0 40",
        "updateCritter 1 40",
        "collideCritter 1 40",
        "updateCritter 2 40",
        "collideCritter 2 40",
        "drawCritterShadow 0",
        "drawCritterShadow 1",
        "drawCritterShadow 2",
        "placeCritterSprites 0",
        "placeCritterSprites 1",
        "placeCritterSprites 2",
        "updateLightFlashes 40",
        "drawWater",
        "drawCeilings",
        "cameraLookAt 0",
        "drawUI",
    };
    EXPECT_EQ(fake.log, order);
    EXPECT_EQ(gSceneCentre, avatar.pos);
    EXPECT_EQ(gLastMoveDir, gMoveAxes);
}

// A page that hides the whole frame (the start screen's logo) leaves the scene's work as it is:
// every step of it runs, in its order, only with the fill off from the clear to the overlay.
TEST_F(FrameTest, UnderAPageThatHidesTheFrameTheSceneRunsWholeWithTheFillOff) {
    withPlayerAndTwoMonsters();
    startGame();
    fake.covered = true;
    frameAfter(40);
    // Gives the index of the first such line, or the size of the log when there is none.
    const auto at = [&](const std::string& step) {
        return std::find(fake.log.begin(), fake.log.end(), step) - fake.log.begin();
    };
    // Both lines must be there exactly once before their indexes mean anything: a second switch of
    // the fill would go unseen by the index checks below.
    ASSERT_EQ(std::count(fake.log.begin(), fake.log.end(), "fill off"), 1);
    ASSERT_EQ(std::count(fake.log.begin(), fake.log.end(), "fill on"), 1);
    EXPECT_EQ(at("fill off"), at("clearFrame") + 1);
    EXPECT_EQ(at("fill on"), at("drawCeilings") + 1);
    EXPECT_EQ(at("cameraLookAt 0"), at("fill on") + 1) << "the overlay is filled";
    for (const char* step : {"drawWorldStep start", "moveCritter 1 40", "runCritterAI 2 40", "updateCritter 0 40",
                             "drawCritterShadow 1", "placeCritterSprites 2", "drawWater"}) {
        EXPECT_GT(at(step), at("fill off")) << step;
        // Also catches a step that is missing altogether, because its index would be the log's
        // size and lie beyond "fill on".
        EXPECT_LT(at(step), at("fill on")) << step;
    }
}

TEST_F(FrameTest, AFullScreenPageOnlyClearsUnderTheOverlay) {
    withPlayerAndTwoMonsters();
    startGame();
    fake.fullScreen = true;
    // With this state the game's time stands still: the 40 ms frame reaches the timers, the
    // weapon, the store passes and the camera as 0. The calls are still made, and the world, the
    // critters and the water are left out.
    fake.ui = 4;
    fake.statusText = "MEM 12345";
    frameAfter(40);
    const std::vector<std::string> order = {
        "signalUserActivity", "yield", "tickTimedEvents 0", "updateSpellTimers 0", "firePlayerWeapon 0",
        "runLifePass 0", "runDestroyPass", "runReleasePass", "updateCamera 0", "clearFrame", "cameraLookAt 0",
        "drawUI", "drawText 6,12 MEM 12345 0",
    };
    EXPECT_EQ(fake.log, order);
}

TEST_F(FrameTest, AWorldNotYetInitialisedEndsTheFrameAfterTheTimedEvents) {
    fake.worldReady = false;
    withPlayerAndTwoMonsters();
    startGame();
    frameAfter(30);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"signalUserActivity", "yield", "tickTimedEvents 30"}));
    // The clock advances before the world is checked, so it has the whole 30 ms although the frame
    // stopped early. The two setup frames added nothing.
    EXPECT_EQ(gGameClock, 30);
}

TEST_F(FrameTest, AMissingCardIsWaitedForBeforeAnythingElse) {
    startGame();
    fake.ready = false;
    frameAfter(20);
    // Stops the test here if the log is too short for the two indexed reads that follow.
    ASSERT_GE(fake.log.size(), 2u);
    EXPECT_EQ(fake.log[0], "waitForStorageCard");
    EXPECT_EQ(fake.log[1], "signalUserActivity");
}

TEST_F(FrameTest, ALevelResetDuringAPassStopsEveryLaterPass) {
    withPlayerAndTwoMonsters();
    startGame();
    fake.onMove = [](Critter* c) {
        // Stands in for a level reset in the middle of the first walk, while monster 1 moves and
        // monster 2 is still to come.
        if (asFake(c)->id == 1) gFramePassesAborted = 1;
    };
    frameAfter(20);
    auto count = [&](const std::string& prefix) {
        // Searching backwards from position 0 can match only at the start, so this counts the
        // lines that begin with the prefix, whatever id and time follow.
        return std::count_if(fake.log.begin(), fake.log.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    // The avatar and monster 1 have moved; monster 2 is no longer reached.
    EXPECT_EQ(count("moveCritter"), 2);
    EXPECT_EQ(count("runCritterAI"), 1);  // the critter whose move reset the level still thinks
    EXPECT_EQ(count("updateCritter"), 0);
    EXPECT_EQ(count("drawCritterShadow"), 0);
    EXPECT_EQ(count("placeCritterSprites"), 0);
    // The abort ends the walks over critters, not the frame: water and overlay are still drawn.
    EXPECT_EQ(count("drawWater"), 1);
    EXPECT_EQ(count("drawUI"), 1);
    // The next frame walks the lists again.
    fake.onMove = nullptr;
    fake.log.clear();
    frameAfter(20);
    // The test never clears gFramePassesAborted, so three sprites here show that the frame clears
    // the flag itself.
    EXPECT_EQ(count("placeCritterSprites"), 3);
}

TEST_F(FrameTest, OutsidePlayOrDuringACameraPullTheCrittersStandStill) {
    struct Case {
        const char* what;
        int32_t ui;
        bool present;
        int32_t pull;
        bool monsterIsDoor;
        // Calls expected in one frame with three critters. In play there are two thoughts for
        // three moves, because the avatar is moved without thinking.
        int moves, thoughts, collisions;
    };
    const std::vector<Case> cases = {
        {"in play", 0, true, 0, false, 3, 2, 3},
        {"a menu over the game", 2, true, 0, false, 0, 0, 0},
        {"no card", 0, false, 0, false, 0, 0, 0},
        {"camera pull: only doors think", 0, true, 1, false, 3, 0, 3},
        {"camera pull with a door", 0, true, 1, true, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        withPlayerAndTwoMonsters();
        monsterA.door = c.monsterIsDoor;
        startGame();
        fake.ui = c.ui;
        fake.present = c.present;
        // Set after startGame, because restart puts it back to 0.
        gCameraPullState = c.pull;
        frameAfter(20);
        auto count = [&](const std::string& prefix) {
            return std::count_if(fake.log.begin(), fake.log.end(),
                                 [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
        };
        EXPECT_EQ(count("moveCritter"), c.moves);
        EXPECT_EQ(count("runCritterAI"), c.thoughts);
        EXPECT_EQ(count("collideCritter"), c.collisions);
        // The update runs for all three in each case, even when nothing moves or collides.
        EXPECT_EQ(count("updateCritter"), 3);
        // A camera pull is what stops the steering. A menu or a missing card does not: the avatar
        // is still steered once.
        EXPECT_EQ(count("steerCritter"), c.pull == 0 ? 1 : 0);
    }
}

// The time base: each case runs frames of one length in one state and checks where it settles.
TEST_F(FrameTest, TheTimeBaseAsATable) {
    struct Case {
        const char* what;
        uint32_t frameMs;
        int frames;
        int32_t ui;
        bool present;
        bool casting;
        int32_t slowMotionMs;  // the avatar's slow-motion timer
        // A negative value means not checked here too. The cases that run 200 frames to settle the
        // scale use it.
        int32_t clockAdvance;  // over all the frames
        int32_t timeScaleRaw;  // -1: not checked
    };
    // The scales are raw values with 65536 as 1.0, so 26214 is 0.4, 32768 is 0.5, 39322 is 0.6 and
    // 45875 is 0.7. Casting aims at 0.2, which is 13107, and comes to rest a few raw above it at
    // 13115.
    const std::vector<Case> cases = {
        {"a 500 ms frame is capped at 75", 500, 1, 0, true, false, 0, 75, 65536},
        {"75 ms passes whole", 75, 1, 0, true, false, 0, 75, 65536},
        {"a 40 s frame", 40000, 1, 0, true, false, 0, 75, 65536},
        {"a frame of nearly 50 days", 0xFFFFFF00u, 1, 0, true, false, 0, 75, 65536},
        {"no play state: a menu", 500, 3, 4, true, false, 0, 0, -1},
        {"no play state: the card is out", 30, 3, 0, false, false, 0, 0, -1},
        {"casting converges to 0.2", 20, 200, 0, true, true, 0, -1, 13115},
        {"slow motion above 8 s", 20, 200, 0, true, false, 9000, -1, 26214},
        {"slow motion above 6 s", 20, 200, 0, true, false, 7000, -1, 32768},
        {"slow motion above 4 s", 20, 200, 0, true, false, 5000, -1, 39322},
        {"slow motion above 2 s", 20, 200, 0, true, false, 3000, -1, 45875},
        {"slow motion at 1.5 s is over", 20, 200, 0, true, false, 1500, -1, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        withPlayerAndTwoMonsters();
        // The double's updateSpellTimers only writes a log line, so the timer keeps this value for
        // all 200 frames and the case stays in one band of slow motion.
        avatar.spellTimers[kSpellRowSlowMotion] = c.slowMotionMs;
        startGame();
        fake.ui = c.ui;
        fake.present = c.present;
        fake.castingHeld = c.casting;
        // Taken after the setup, so the difference is the clock time of the measured frames alone:
        // 75 for one frame of 500 ms.
        const int32_t before = gGameClock;
        for (int i = 0; i < c.frames; ++i) frameAfter(c.frameMs);
        if (c.clockAdvance >= 0) {
            EXPECT_EQ(gGameClock - before, c.clockAdvance);
        }
        // The smoothing's rounding settles a few raw from the target itself.
        if (c.timeScaleRaw >= 0) {
            EXPECT_NEAR(gTimeScale.raw, c.timeScaleRaw, 12);
        }
        // Checked in each case, menus and missing card included: the average frame time and the
        // rate stay positive even when the game's clock stands still.
        EXPECT_GT(gAvgFrameMs, fixedZero);
        EXPECT_GT(gFrameRate, fixedZero);
    }
}

TEST_F(FrameTest, CastingDimsTheAvatarLightAndSlowsTheClock) {
    withPlayerAndTwoMonsters();
    startGame();
    fake.castingHeld = true;
    // The light and the time scale move a little each frame; 200 frames let them settle, and the
    // tolerances below cover the rounding they settle with.
    for (int i = 0; i < 200; ++i) frameAfter(20);
    EXPECT_EQ(gAvatarLightColour[0], 255);
    EXPECT_EQ(gAvatarLightColour[1], 91);
    EXPECT_EQ(gAvatarLightColour[2], 255);
    EXPECT_NEAR(gAvatarLightRadius.raw, 54583, 8);
    EXPECT_NEAR(gSlowMotionBlend.raw, fixedMul(0.8_fx, 0.6_fx).raw, 8);
    // A 20 ms frame at a time scale of 0.2 is 4 game ms (13115 raw x 20, rounded down).
    const int32_t before = gGameClock;
    frameAfter(20);
    EXPECT_EQ(gGameClock - before, 4);
    fake.castingHeld = false;
    int frames = 0;
    // The bound of 500 ends the loop if the scale never gets back. The way up has to reach exactly
    // 1.0, not just come near it, and to do so in under 120 frames of 20 ms.
    while (gTimeScale != 1.0_fx && frames < 500) {
        frameAfter(20);
        ++frames;
    }
    EXPECT_EQ(gTimeScale, 1.0_fx);
    EXPECT_LT(frames, 120);
}

TEST_F(FrameTest, TheFrameRateFollowsTheAverageFrameTime) {
    startGame();
    for (int i = 0; i < 200; ++i) frameAfter(33);
    // With frames of one length the average becomes that length, and the rate is 1000 divided by
    // it: 1000 / 33 is 30.30.
    EXPECT_NEAR(fixedToFloat(gAvgFrameMs), 33.0f, 0.01f);
    EXPECT_NEAR(fixedToFloat(gFrameRate), 30.30f, 0.02f);
    // A long stall moves the average but never wraps it.
    frameAfter(100000);
    // The average is nine tenths of the old one and one tenth of the new frame. 100000 ms does not
    // fit a Fixed, so the frame counts as 32767: 3276.7 plus 29.7 gives about 3306.4.
    EXPECT_NEAR(fixedToFloat(gAvgFrameMs), 3276.7f + 0.9f * 33.0f, 0.5f);
    EXPECT_GT(gFrameRate, fixedZero);
}

TEST_F(FrameTest, TheDetailFadeHalvesTowardItsTarget) {
    startGame();
    // 16 fps: low detail, once the last conversation is 2 s past.
    for (int i = 0; i < 100; ++i) frameAfter(62);
    EXPECT_EQ(gDetailFadeTarget, 1.0_fx);
    EXPECT_EQ(gDetailFade, 1.0_fx);

    restart();
    startGame();
    // Rate and average start at their slow values, so low detail does not have to wait for the
    // average to climb. What delays the fade is then the time since a conversation.
    gFrameRate = 16.0_fx;
    gAvgFrameMs = 62.5_fx;
    gGameClock = 0;
    std::vector<int32_t> fades;
    fake.conversation = false;
    // 60 frames of 62 ms are 3720 ms: past the 2000 ms wait, with enough frames left for the five
    // values of the climb.
    for (int i = 0; i < 60; ++i) {
        frameAfter(62);
        fades.push_back(gDetailFade.raw);
    }
    // The first 2000 game ms after start count as just after a conversation.
    EXPECT_EQ(fades[0], 0);
    // The climb is looked for by its first value above 0, so the test does not fix the frame in
    // which it begins.
    const auto firstUp = std::find_if(fades.begin(), fades.end(), [](int32_t f) { return f != 0; });
    ASSERT_NE(firstUp, fades.end());
    const std::vector<int32_t> climb(firstUp, firstUp + 5);
    // Each step covers half the distance left to 65536. After 61440 half of the remaining 4096
    // would give 63488, but the fade goes straight to its target and so ends there exactly.
    EXPECT_EQ(climb, (std::vector<int32_t>{32768, 49152, 57344, 61440, 65536}));
}

TEST_F(FrameTest, AConversationHoldsTheScreenFlip) {
    startGame();
    gScreenFlip = 0.5_fx;
    gScreenFlipTarget = fixedZero;
    fake.conversation = true;
    for (int i = 0; i < 10; ++i) frameAfter(20);
    // Ten frames leave the flip untouched although its target is zero.
    EXPECT_EQ(gScreenFlip, 0.5_fx);
    // The conversation is still on, so this state has to override the hold: the flip takes one
    // step to 0.92 of its value, from 0.5 to 0.46.
    fake.ui = kUIStateDeathDelay;
    frameAfter(20);
    EXPECT_EQ(gScreenFlip, fixedMul(0.92_fx, 0.5_fx));
    fake.ui = 0;
    fake.conversation = false;
    for (int i = 0; i < 300; ++i) frameAfter(20);
    // Exact zero: the shrinking steps must not stop at a small remainder.
    EXPECT_EQ(gScreenFlip, fixedZero);
}

TEST_F(FrameTest, ANegativeFlipTargetRunsAwayButStaysInRange) {
    startGame();
    gScreenFlip = 0.4_fx;
    gScreenFlipTarget = -1.0_fx;
    // Puts the clock beyond the first 2000 ms, which count as just after a conversation.
    gGameClock = 5000;
    Fixed last = gScreenFlip;
    for (int i = 0; i < 200; ++i) {
        frameAfter(20);
        // Less or equal, because the value stays the same once it is at the bottom. A wrap would
        // show as a sudden rise to a large positive number.
        EXPECT_LE(gScreenFlip, last);
        last = gScreenFlip;
    }
    EXPECT_EQ(gScreenFlip.raw, INT32_MIN);
}

TEST_F(FrameTest, FootstepsEveryIntervalWithTheRightSound) {
    struct Case {
        const char* what;
        int32_t speedTimer;
        int32_t stompRemaining;
        // 65 frames of 20 ms make the 1300 ms. Two steps in that time put the interval somewhere
        // above 433 ms and at most about 650.
        int steps;  // over 1300 game ms of walking in 20 ms frames
        const char* sound;
    };
    const std::vector<Case> cases = {
        {"walking", 0, 0, 2, "cad_feet"},
        {"speed freak: twice as often", 30000, 0, 4, "cad_feet"},
        {"stomping", 0, 3000, 2, "cad_stomp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        withPlayerAndTwoMonsters();
        avatar.spellTimers[kSpellRowSpeed] = c.speedTimer;
        // The stomp is read through spellRemainingMs and the speed through the avatar's own timer,
        // hence two different places to fill.
        fake.remainingMs[kSpellRowStomp] = c.stompRemaining;
        startGame();
        frameAfter(20);  // the clock starts
        gMoveDir = {0.03_fx, 0.0_fx, 0.0_fx};
        fake.log.clear();
        // Starts the interval at this moment, so the first step comes one whole interval after the
        // walk begins and not at once.
        gLastFootstepClock = gGameClock;
        for (int i = 0; i < 65; ++i) frameAfter(20);
        const std::string want = std::string("playSoundVariant data/Sounds/SoundEffects/") + c.sound + " forced 1";
        // The whole line is compared, so steps with the wrong sound are not counted and the case
        // fails.
        EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), want), c.steps);
    }
}

TEST_F(FrameTest, TheShootingPoseAsATable) {
    struct Case {
        const char* what;
        Vec3 axes;
        bool shoot;
        const char* texture;
        bool stance, casting;
        std::vector<std::string> calls;  // animation calls of the avatar control
        // 65536 is full alpha, expected while the shooting pose holds; 0 is expected when there is
        // no pose.
        int32_t upperAlphaRaw;
    };
    // Moving or standing picks "fire" or "still" for the legs. The running animation is reset
    // first only when its texture belongs to the other pose, so "cad_shootstill" is reset for a
    // walk and "cad_lwalk1" for a stand.
    const std::vector<Case> cases = {
        {"walking and shooting", {1.0_fx, 0_fx, 0_fx}, true, "cad_lwalk1", false, false,
         {"playLowerAnimation 0 fire 1 15"}, 65536},
        {"walking and shooting from the standing pose", {0_fx, -1.0_fx, 0_fx}, true, "cad_shootstill", false, false,
         {"resetLowerAnimation 0", "playLowerAnimation 0 fire 1 15"}, 65536},
        {"standing and shooting", {}, true, "cad_idle", false, false,
         {"playLowerAnimation 0 still 1 15"}, 65536},
        {"standing and shooting from the walk", {}, true, "cad_lwalk1", false, false,
         {"resetLowerAnimation 0", "playLowerAnimation 0 still 1 15"}, 65536},
        {"no shot: the pose ends", {}, false, "cad_shootstill", false, false, {"resetLowerAnimation 0"}, 0},
        {"no shot, another pose", {}, false, "cad_idle", false, false, {}, 0},
        {"dashing: no shooting pose", {1.0_fx, 0_fx, 0_fx}, true, "cad_dash", true, false, {}, 0},
        {"casting: no shooting pose", {1.0_fx, 0_fx, 0_fx}, true, "cad_lwalk1", false, true,
         {"resetLowerAnimation 0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        withPlayerAndTwoMonsters();
        // Only the avatar is live, so no monster's line can get into the calls collected below.
        fake.live = {&avatar};
        startGame();
        gMoveAxes = c.axes;
        gShootDown = c.shoot ? 1 : 0;
        // Set after startGame, so the setup frames run without a texture and the measured frame is
        // the first to see this one.
        avatar.texture = c.texture;
        avatar.stance = c.stance;
        fake.castingHeld = c.casting;
        frameAfter(20);
        // The avatar control's calls come between the spell timers and the weapon.
        std::vector<std::string> calls;
        bool inControl = false;
        for (const std::string& s : fake.log) {
            if (s.rfind("updateSpellTimers", 0) == 0) {
                inControl = true;
            } else if (s.rfind("firePlayerWeapon", 0) == 0) {
                // Must stop here: when the avatar moves, the steering later in the frame resets
                // the lower animation as well, and that line would be taken for one of the pose's.
                break;
            } else if (inControl && s.find("Animation") != std::string::npos) {
                calls.push_back(s);
            }
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(avatar.upperAlpha.raw, c.upperAlphaRaw);
    }
}

TEST_F(FrameTest, TheShieldFiresInWholePeriodsWhileAShotIsHeld) {
    struct Case {
        int32_t cooldown;
        int32_t after;  // before the frame's own countdown
    };
    // Whole periods of 333 are added until the cooldown is above 0. From -10 one gives 323; from
    // -333 one gives 0, which is not enough, so a second makes 333; from -400 two give 266. The 0
    // beside INT32_MIN is not compared: that case is checked as a range.
    const std::vector<Case> cases = {{0, 333}, {-10, 323}, {-333, 333}, {-400, 266}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cooldown);
        restart();
        withPlayerAndTwoMonsters();
        avatar.companion = true;
        avatar.spellTimers[kSpellRowShield] = 5000;
        avatar.aim = 0.5_fx;
        startGame();
        gShootRight = 1;
        // However far overdue the cooldown is, one frame fires one bolt, as the count of shots
        // below shows.
        gShieldBoltCooldown = c.cooldown;
        fake.ui = 4;  // dt 0, so the countdown leaves the new value as it is
        frameAfter(20);
        // A real shot of the bolt's definition, the avatar's, along its aim at 25 tiles a second
        // for 750 ms, a hundredth of a second's flight ahead of the avatar.
        const std::vector<Critter*> shots = bolts();
        // Ends the test before shots[0] is read from an empty list.
        ASSERT_EQ(shots.size(), 1u);
        const Critter* bolt = shots[0];
        EXPECT_EQ(bolt->firedBy, avatar.real);
        EXPECT_EQ(bolt->facing, 0.5_fx);
        EXPECT_EQ(bolt->lifeTimer, 750_fx);
        const double along = 0.5 + 3 * 0.78539816;  // a heading h moves along h + 3 pi / 4
        EXPECT_NEAR(fixedToFloat(bolt->velocity.x), 25.0 * std::cos(along), 0.01);
        EXPECT_NEAR(fixedToFloat(bolt->velocity.y), 25.0 * std::sin(along), 0.01);
        // Measured from the real avatar's place in the store. A speed of 25 for a hundredth of a
        // second is the 0.25.
        EXPECT_NEAR(fixedToFloat(bolt->myPos.x - avatar.real->myPos.x), 0.25 * std::cos(along), 0.01);
        EXPECT_NEAR(fixedToFloat(bolt->myPos.y - avatar.real->myPos.y), 0.25 * std::sin(along), 0.01);
        if (c.cooldown != INT32_MIN) {
            EXPECT_EQ(gShieldBoltCooldown, c.after);
        } else {
            EXPECT_GT(gShieldBoltCooldown, 0);
            EXPECT_LE(gShieldBoltCooldown, 333);
        }
    }
    // Held for two seconds of game time: the first bolt at once, then one on the first frame after
    // each further 333 ms (the last would be due at 2018 ms). The double's life pass removes
    // nothing, so every bolt fired is still in the list.
    restart();
    withPlayerAndTwoMonsters();
    avatar.companion = true;
    avatar.spellTimers[kSpellRowShield] = 30000;
    startGame();
    gShootRight = 1;
    for (int i = 0; i < 100; ++i) frameAfter(20);
    // Counting from the first frame at 20 ms, bolts are due at 20, 353, 686, 1019, 1352 and 1685
    // ms. The time left over from each late frame is carried on, so the delays do not add up.
    EXPECT_EQ(bolts().size(), 6u);
    // Without the companion, or without a shot held, none.
    for (const bool companion : {false, true}) {
        restart();
        withPlayerAndTwoMonsters();
        avatar.companion = companion;
        avatar.spellTimers[kSpellRowShield] = 30000;
        startGame();
        // Each pass lacks one condition: first the shot is held without a companion, then the
        // companion is there with no shot.
        gShootRight = companion ? 0 : 1;
        for (int i = 0; i < 20; ++i) frameAfter(20);
        EXPECT_TRUE(bolts().empty()) << companion;
    }
}

TEST_F(FrameTest, ACooldownNothingResetsRestsAtTheBottom) {
    withPlayerAndTwoMonsters();
    startGame();
    // Ten above the lowest value, so taking away 75 would wrap to a large positive cooldown. The
    // frame must stop at the bottom, and the second frame must leave it there.
    gShotCooldown = INT32_MIN + 10;
    frameAfter(75);
    EXPECT_EQ(gShotCooldown, INT32_MIN);
    frameAfter(75);
    EXPECT_EQ(gShotCooldown, INT32_MIN);
}

TEST_F(FrameTest, AShootPressWithoutAnAvatarCreatesItAtTheFocus) {
    // Set before startGame, because the first frame spawns the avatar too. With that spawn
    // failing, the game starts without one.
    fake.spawnSucceeds = false;
    startGame();
    frameAfter(20);
    // No avatar and no shot held: the frame does not try to spawn.
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "spawnCritter data/dynamic/cadBury.txt"), 0);
    gShootUp = 1;
    frameAfter(20);
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "spawnCritter data/dynamic/cadBury.txt"), 1);
    // A failed spawn leaves the player empty. gShootUp stays held, so the next frame tries again.
    EXPECT_EQ(fake.playerCritter, nullptr);
    fake.spawnSucceeds = true;
    // Well inside the limits the focus is kept to, so the expected position is the focus as set
    // here.
    gCameraFocus = {50.0_fx, 60.0_fx, 0.0_fx};
    fake.log.clear();
    frameAfter(20);
    EXPECT_EQ(fake.playerCritter, &fake.spawned);
    EXPECT_EQ(fake.spawned.pos, (Vec3{50.0_fx, 60.0_fx, 0.0_fx}));
    EXPECT_NE(std::find(fake.log.begin(), fake.log.end(), "placeCritter 99"), fake.log.end());
}

TEST_F(FrameTest, ADoubleTapDashesOnlyWhenTheDashAnimationStarts) {
    struct Case {
        const char* what;
        bool stance, found, dashes;
    };
    const std::vector<Case> cases = {
        {"dash", false, true, true},
        {"already dashing", true, true, false},
        {"no dash animation", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        withPlayerAndTwoMonsters();
        startGame();
        avatar.stance = c.stance;
        // When the dash animation does not start, neither the triple steering nor the stance may
        // follow.
        fake.dashFound = c.found;
        fake.doubleTap = true;
        gMoveAxes = {1.0_fx, 0.0_fx, 0.0_fx};
        gMoveDir = {0.03_fx, 0.0_fx, 0.0_fx};
        // The last step lies far in the clock's future, so no ordinary step falls due and a
        // cad_feet line can come only from the dash.
        gLastFootstepClock = 1 << 30;  // keep the footsteps out of the log
        frameAfter(20);
        EXPECT_EQ(avatar.steerScale == 3.0_fx, c.dashes);
        // A stance that was already on stays on; otherwise the dash alone turns it on.
        EXPECT_EQ(avatar.stance, c.stance || c.dashes);
        EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(),
                             "playSoundVariant data/Sounds/SoundEffects/cad_feet forced 1"),
                  c.dashes ? 1 : 0);
    }
}

TEST_F(FrameTest, TheScreenFlipReversesTheSteering) {
    withPlayerAndTwoMonsters();
    startGame();
    gMoveDir = {0.03_fx, -0.03_fx, 0.0_fx};
    gScreenFlip = 0.75_fx;
    // The target equals the value, so the frame does not move the flip before the steering uses
    // it.
    gScreenFlipTarget = 0.75_fx;
    frameAfter(20);
    // The factor is -5 where the unflipped frame has 5, on both axes: a positive x becomes
    // negative and a negative y positive.
    const std::string want = "steerCritter 0 " + std::to_string(fixedMul(-5.0_fx, 0.03_fx).raw) + "," +
                             std::to_string(fixedMul(-5.0_fx, -0.03_fx).raw);
    EXPECT_NE(std::find(fake.log.begin(), fake.log.end(), want), fake.log.end());
}

TEST_F(FrameTest, TheDrawnWindowIsRebuiltOnlyWhenItChanges) {
    startGame();
    struct Step {
        const char* what;
        Vec3 focus;
        Fixed roofFade;
        bool request;
        bool rebuild;
    };
    // The steps depend on their order, since each is compared with the window the one before left.
    // In x the left edge is focus + 0.5 - 3.4 cut to a whole tile: 100.0 gives 97 and 100.2 gives
    // 97 again, while 101.0 gives 98. The roof counts when the fade first drops below 1.0, not on
    // each further change.
    const std::vector<Step> steps = {
        {"first frame", {100.0_fx, 100.0_fx, 0_fx}, 1.0_fx, false, true},
        {"the same window", {100.2_fx, 100.3_fx, 0_fx}, 1.0_fx, false, false},
        {"one tile right", {101.0_fx, 100.0_fx, 0_fx}, 1.0_fx, false, true},
        {"under a roof", {101.0_fx, 100.0_fx, 0_fx}, 0.8_fx, false, true},
        {"still under it", {101.0_fx, 100.0_fx, 0_fx}, 0.5_fx, false, false},
        {"a tile changed", {101.0_fx, 100.0_fx, 0_fx}, 0.5_fx, true, true},
        {"a tile down", {101.0_fx, 101.0_fx, 0_fx}, 0.5_fx, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        gCameraFocus = s.focus;
        gRoofFade = s.roofFade;
        gWorldRebuildRequest = s.request ? 1 : 0;
        fake.log.clear();
        frameAfter(20);
        EXPECT_EQ(gWorldRebuild != 0, s.rebuild);
        // Whole lines are compared, so the plain "buildLightList" is not found in a log that has
        // just the rebuild form.
        EXPECT_NE(std::find(fake.log.begin(), fake.log.end(), s.rebuild ? "buildLightList rebuild" : "buildLightList"),
                  fake.log.end());
        // One frame uses the request up, so it does not force a rebuild in the next one.
        EXPECT_EQ(gWorldRebuildRequest, 0);
    }
    EXPECT_EQ(gDrawnWindowX, fixedToInt(101.0_fx + 0.5_fx - 3.4_fx));
    EXPECT_EQ(gDrawnWindowY, fixedToInt(101.0_fx + 0.5_fx - gCameraViewOffsetY));
}

// The camera double raises the centre by 1.0 every frame, as the real camera does.
TEST_F(FrameTest, TheSceneCentreIsRaisedFromTheLastPlayerPositionEveryFrame) {
    withPlayerAndTwoMonsters();
    Fixed centreZSeenByCamera;
    fake.onCamera = [&](int32_t) {
        gSceneCentre.z += 1.0_fx;
        centreZSeenByCamera = gSceneCentre.z;
    };
    startGame();
    frameAfter(20);
    // The raise does not outlast the drawing: by the end of the frame the centre is the avatar's
    // position again.
    EXPECT_EQ(gSceneCentre, avatar.pos);
    frameAfter(20);
    EXPECT_EQ(centreZSeenByCamera, avatar.pos.z + 1.0_fx);

    // A full-screen page for a long while: the centre stays one step above the last position.
    fake.fullScreen = true;
    // No world is drawn under the page, so nothing sets the centre back from the avatar. If the
    // raises added up, 500 frames would lift it by 500.
    for (int i = 0; i < 500; ++i) frameAfter(20);
    EXPECT_EQ(gSceneCentre.z, avatar.pos.z + 1.0_fx);
    fake.fullScreen = false;
    // The next camera update still sees the old height of 3, raised to 4. The new position becomes
    // the centre later in that frame.
    avatar.pos = {110.0_fx, 115.0_fx, 4.0_fx};
    frameAfter(20);
    EXPECT_EQ(centreZSeenByCamera, 3.0_fx + 1.0_fx);  // lit from where the world was last drawn
    EXPECT_EQ(gSceneCentre, avatar.pos);

    // Without a player the centre is the focus's ground point, half a step down.
    fake.playerCritter = nullptr;
    gCameraFocus = {50.0_fx, 60.0_fx, 0.0_fx};
    frameAfter(20);
    EXPECT_EQ(gSceneCentre, (Vec3{50.0_fx, 60.0_fx, 2.0_fx - 0.5_fx}));
}

TEST_F(FrameTest, TheFocusIsKeptInsideTheMap) {
    struct Case {
        Vec3 focus, want;
    };
    // One focus below both limits, one above both and one inside. x stays within 10 to 245 and y
    // within 9 to 246, so the margins differ by axis and side.
    const std::vector<Case> cases = {
        {{0.0_fx, 0.0_fx, 0_fx}, {10.0_fx, 9.0_fx, 0_fx}},
        {{250.0_fx, 250.0_fx, 0_fx}, {245.0_fx, 246.0_fx, 0_fx}},
        {{100.0_fx, 100.0_fx, 0_fx}, {100.0_fx, 100.0_fx, 0_fx}},
    };
    startGame();
    for (const Case& c : cases) {
        gCameraFocus = c.focus;
        // The camera double leaves the focus alone, so any change to it comes from the limits.
        frameAfter(20);
        EXPECT_EQ(gCameraFocus, c.want);
    }
}

TEST_F(FrameTest, TheEditorLayerPicksTheOverlay) {
    startGame();
    // Must come after startGame, because the first frame sets the play layer. On this layer the
    // trigger labels take the place of the overlay and are the last thing drawn.
    gEditorLayer = kEditorLayerLabels;
    fake.statusText = "";
    frameAfter(20);
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "drawUI"), 0);
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "drawTriggerLabels"), 1);
    EXPECT_EQ(fake.log.back(), "drawTriggerLabels");
}

}  // namespace
