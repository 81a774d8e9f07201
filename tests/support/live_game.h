// The real game in-process on a card of the test's own: a copy of the sample card with an open
// field for level 1-1 and the test's critters written as real content has them (every animation a
// monster of the game carries: "idle", "walk", "fire", "melee", "die", "spawn" and the rest). The
// program's own bindings, the headless window and the main loop's passes run it on a clock the
// test moves; only the sound kit is a recorder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fixed.h"
#include "platform/clock.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/recording_sound_kit.h"
#include "tools/writers/card_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/map_writer.h"

struct Critter;

// One animation of a monster: the name its behaviours ask for, frames and their rate, any more lines
// of its sprite text ("cueframe 3").
struct MonsterAnim {
    std::string name;
    int frames = 4;
    double rate = 10.0;
    std::vector<std::string> extra;
};

// The animations nearly every monster of the game carries.
std::vector<MonsterAnim> usualMonsterAnims();

// Writes the definition at rel ("data/dynamic/elf.txt") with keys, the usual animations (an entry
// of `anims` of the same name replaces the usual one, one of 0 frames leaves it out) and the sprite frames of each, under texture
// bases that start with `texture`.
void writeRealMonster(const CardWriter& card, const std::string& rel, const std::string& texture,
                      const DefinitionText& keys, const std::vector<MonsterAnim>& anims = {});

// The animations an upper body (a definition's "child" section: a turret, a torso, arms) carries:
// it rests, walks, shoots and strikes, flinches, comes in and dies with the body under it.
std::vector<MonsterAnim> usualUpperBodyAnims();

// A monster with an upper body: the body as writeRealMonster writes it, and a "child" section with
// the usual upper-body animations (an entry of `upperAnims` of the same name replaces the usual
// one), under texture bases that start with `texture` + "_top".
void writeRealMonsterWithUpperBody(const CardWriter& card, const std::string& rel, const std::string& texture,
                                   const DefinitionText& keys, const std::vector<MonsterAnim>& bodyAnims,
                                   const std::vector<MonsterAnim>& upperAnims);

// The same with exactly the animations given: an effect, a pickup or a prop has only its own.
void writeCritterWithAnims(const CardWriter& card, const std::string& rel, const std::string& texture,
                           const DefinitionText& keys, const std::vector<MonsterAnim>& anims);

// Tile (x, y) of the field's start: the avatar arrives here, open floor all round.
inline constexpr int kFieldStartX = 128;
inline constexpr int kFieldStartY = 128;

class LiveGameTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CardWriter& card() { return myCard.writer(); }
    // Level 1-1: plain floor with the avatar's start at (kFieldStartX, kFieldStartY); a test may
    // add tiles before the game starts.
    MapGrid& field() { return myField; }
    // Writes the field, then goes from the start screen through the title menu into level 1-1,
    // as the player goes.
    void startNewGame();
    void passes(int n);
    void playFor(int32_t ms);
    // A critter from the card, placed at (x, y); null when the file gives none.
    Critter* spawnAt(const char* path, Fixed x, Fixed y);

    ManualClock clock;
    RecordingSoundKit kit;

private:
    MapGrid myField;
    TempCard myCard{false};
    TempCard myHome{false};
};
