/*
 * Builds critters on a temporary copy of the sample card and runs the real game on it, one main
 * loop pass at a time, under a clock that only the test moves. The write functions merge a test's
 * animations into the usual set, then write a texture, the frame pictures, an animation file for
 * each animation and the definition that names them. A test writes its critters and changes the
 * field first, then calls startNewGame, which presses Return until play begins, and after that
 * uses playFor and spawnAt.
 */
#include "tests/support/live_game.h"

#include <algorithm>

#include "critters/critter.h"
#include "game/frame.h"
#include "critters/critter_store.h"
#include "game/main_loop.h"
#include "platform/card_folder.h"
#include "platform/host_keys.h"
#include "tests/support/game_session.h"
#include "tools/writers/dds_writer.h"
#include "ui/save_file.h"
#include "ui/ui_state.h"

namespace fs = std::filesystem;

namespace {

// Clock time for one pass, so 50 passes make a second.
constexpr uint32_t kPassMs = 20;
constexpr uint16_t kStartKind = 81;

// A small round frame in the monster's colour, a dot that tells the frames apart.
RgbaImage monsterFrame(uint32_t seed, int frame) {
    RgbaImage img(16, 16);
    img.fill(0, 0, 0, 0);
    // Each channel stays within 60 to 249 and so fits a byte. Seed 10 gives red 60 + 370 % 190 =
    // 240 and green 60 + 710 % 190 = 200.
    const auto r = static_cast<uint8_t>(60 + seed * 37 % 190), g = static_cast<uint8_t>(60 + seed * 71 % 190);
    for (uint32_t y = 2; y < 14; ++y)
        for (uint32_t x = 2; x < 14; ++x) img.set(x, y, r, g, 120);
    // The dot moves one pixel a frame, from x = 2 to x = 11, and then starts over: frames 0 and 10
    // look the same.
    const auto d = static_cast<uint32_t>(2 + frame % 10);
    img.fillRect(d, 4, d + 2, 6, 20, 20, 20);
    return img;
}

}  // namespace

std::vector<MonsterAnim> usualMonsterAnims() {
    return {
        {"idle", 4, 8.0, {}},   {"walk", 8, 16.0, {}},  {"run", 8, 16.0, {}},
        {"fire", 6, 12.0, {"cueframe 3"}}, {"melee", 6, 12.0, {"cueframe 3"}},
        {"gethit", 2, 10.0, {}}, {"die", 8, 10.0, {}},  {"spawn", 6, 12.0, {}},
    };
}

std::vector<MonsterAnim> usualUpperBodyAnims() {
    return {
        {"idle", 4, 8.0, {}},   {"walk", 8, 16.0, {}},  {"fire", 6, 12.0, {"cueframe 3"}},
        {"melee", 6, 12.0, {"cueframe 3"}}, {"gethit", 2, 10.0, {}}, {"die", 8, 10.0, {}},
        {"spawn", 6, 12.0, {}},
    };
}

namespace {

// The usual animations with those of `anims` in place of the ones of the same name (one of 0
// frames takes the usual one away), and any more.
std::vector<MonsterAnim> mergeAnims(std::vector<MonsterAnim> all, const std::vector<MonsterAnim>& anims) {
    // An entry replaces its namesake in place, so the order of the usual ones holds. {"walk", 0}
    // removes walk; a 0-frame entry with an unknown name does nothing.
    for (const MonsterAnim& a : anims) {
        auto same = std::find_if(all.begin(), all.end(), [&](const MonsterAnim& u) { return u.name == a.name; });
        if (a.frames == 0) {
            if (same != all.end()) all.erase(same);
        } else if (same != all.end()) {
            *same = a;
        } else {
            all.push_back(a);
        }
    }
    return all;
}

// The definition text of a texture and its animations, with the texture and every frame written.
DefinitionText animatedDefinition(const CardWriter& card, const std::string& texture, const DefinitionText& keys,
                                  const std::vector<MonsterAnim>& all) {
    // The colour follows from the texture name, so all frames of one body share it. std::hash may
    // differ between standard libraries, so a test should not expect an exact colour.
    const uint32_t seed = static_cast<uint32_t>(std::hash<std::string>{}(texture) % 1000);
    card.writeBytes("data/textures/" + texture + ".dds", writeDds(monsterFrame(seed, 0), DdsFormat::Argb4444));
    DefinitionText def = DefinitionText::withTexture(texture);
    def.line(keys.text());
    for (const MonsterAnim& a : all) {
        const std::string base = texture + "_" + a.name;
        for (int f = 0; f < a.frames; ++f) {
            char number[16];
            std::snprintf(number, sizeof number, "_%04d", f + 1);
            // A single frame is a plain texture, while longer animations get a folder with numbers
            // from 1: frame 0 of "bug" walking is data/animations/bug_walk/bug_walk_0001.dds.
            const std::string frame = a.frames == 1 ? "data/textures/" + base + ".dds"
                                                    : "data/animations/" + base + "/" + base + number + ".dds";
            card.writeBytes(frame, writeDds(monsterFrame(seed, f), DdsFormat::Argb4444));
        }
        DefinitionText sprite = DefinitionText::withTexture(base);
        sprite.set("framecount", a.frames).set("framerate", a.rate);
        for (const std::string& line : a.extra) sprite.line(line);
        writeDefinition(card, "data/dynamic/animDefs/" + base + ".txt", sprite);
        def.anim(a.name, base);
    }
    return def;
}

}  // namespace

void writeRealMonster(const CardWriter& card, const std::string& rel, const std::string& texture,
                      const DefinitionText& keys, const std::vector<MonsterAnim>& anims) {
    writeCritterWithAnims(card, rel, texture, keys, mergeAnims(usualMonsterAnims(), anims));
}

void writeRealMonsterWithUpperBody(const CardWriter& card, const std::string& rel, const std::string& texture,
                                   const DefinitionText& keys, const std::vector<MonsterAnim>& bodyAnims,
                                   const std::vector<MonsterAnim>& upperAnims) {
    DefinitionText def = animatedDefinition(card, texture, keys, mergeAnims(usualMonsterAnims(), bodyAnims));
    // The child section runs to the end of the file: it comes after everything of the body.
    def.child(animatedDefinition(card, texture + "_top", DefinitionText(),
                                 mergeAnims(usualUpperBodyAnims(), upperAnims)));
    writeDefinition(card, rel, def);
}

// Takes the list as it is, without merging in the usual animations, so the critter has just those
// given.
void writeCritterWithAnims(const CardWriter& card, const std::string& rel, const std::string& texture,
                           const DefinitionText& keys, const std::vector<MonsterAnim>& all) {
    writeDefinition(card, rel, animatedDefinition(card, texture, keys, all));
}

void LiveGameTest::SetUp() {
    GlTest::SetUp();
    // The game reads this copy, so files a test adds or overwrites never touch the sample card.
    fs::copy(ZELQORIN_SAMPLE_CARD, card().cardRoot(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    myField.at(kFieldStartX, kFieldStartY).triggerId = kStartKind;
    clock.now = 50000;
    attachGameTestDoubles(&clock, &kit, myHome.root());
    // Must follow attachGameTestDoubles, which sets the card folder to the sample card.
    setCardFolder(card().cardRoot());
}

void LiveGameTest::TearDown() {
    detachGame();
    setCardFolder(ZELQORIN_SAMPLE_CARD);  // this card goes with the fixture
}

void LiveGameTest::startNewGame() {
    // Level 1-1 becomes the open field, with nothing in it but the avatar's start and what the
    // test added.
    writeMapFile(card(), "data/maps/1_1_SS.rux", myField);
    resetAndBindGame();
    createSaveFolder();
    resetSaveFile();
    connectKeysAndStartGame();
    passes(11);
    // Each try lets 160 ms go by before the press, longer than the lock, and gives press and
    // release a pass of their own. After four tries the assertion below reports the failure.
    for (int i = 0; i < 4 && gUIState != UIStatePlay; ++i) {
        // A new game precaches behind a loading screen, whose lock swallows presses for 100 ms.
        passes(8);
        postTestKey(HostKeyEvent::Kind::Down, hostkey::Return);
        passes(1);
        postTestKey(HostKeyEvent::Kind::Up, hostkey::Return);
        passes(1);
    }
    // A failed ASSERT returns from this function only; the calling test runs on unless it checks
    // for a fatal failure.
    ASSERT_EQ(gUIState, UIStatePlay);
    ASSERT_NE(gPlayer, nullptr);
    playFor(1000);  // the avatar's arrival
}

void LiveGameTest::passes(int n) {
    for (int i = 0; i < n; ++i) {
        // The clock moves before the pass, so the pass already sees the new time.
        clock.now += kPassMs;
        mainLoopPass();
    }
}

// Counts game time, not the test clock, and may run past the target by part of a pass. If the game
// clock stands still, the guard ends the loop after 100000 passes and the function returns without
// an error.
void LiveGameTest::playFor(int32_t ms) {
    const int32_t until = gGameClock + ms;
    for (int guard = 0; gGameClock < until && guard < 100000; ++guard) passes(1);
}

// Returns null when nothing was spawned, so callers should check. Unlike placeActiveCritter it
// leaves bActing alone, so any action lock from spawning still holds.
Critter* LiveGameTest::spawnAt(const char* path, Fixed x, Fixed y) {
    Critter* cr = spawnCritter(path);
    if (cr) placeCritterXY(cr, x, y);
    return cr;
}
