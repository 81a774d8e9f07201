// The final boss of the temple's last level: the Noggin, the seven tentacles it wakes stage by
// stage, the eggs it throws (they land as alien eggs, which hatch grubs when the avatar comes near),
// its drain blobs, spreads and the egg-bursting bolt. The Noggin stands on its level as a map item
// (static object 750, an alias of its definition), so it is in play before the tentacles' spawn
// tiles look for it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/sample_card/sprite_marks.h"
#include "tools/writers/anim_writer.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"

namespace {

constexpr uint32_t kSide = 32;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kNogginFile = "data/dynamic/finallevel/noggin.txt";

struct Rgb {
    uint8_t r, g, b;
};

// How the frames of one animation change: still, fading away (death) or building up (spawn).
enum class Change { None, Shrink, Grow };

// A round body with a white nose toward the top of the texture (the way it faces) and a dark dot
// that walks round it from frame to frame; a noggin or tentacle has a ring of darker spots too.
RgbaImage frame(Rgb c, int index, int count, Change change, bool spotted) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    const double mid = (kSide - 1) / 2.0;
    const double t = count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
    double radius = 13.0;
    if (change == Change::Shrink) radius *= 1.0 - 0.7 * t;
    if (change == Change::Grow) radius *= 0.3 + 0.7 * t;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const double dx = x - mid, dy = y - mid, d = std::hypot(dx, dy);
            if (d > radius) continue;
            const double shade = 0.55 + 0.45 * (1.0 - d / (radius + 1.0));
            auto ch = [shade](uint8_t v) { return static_cast<uint8_t>(std::min(255.0, v * shade + 25)); };
            img.set(x, y, ch(c.r), ch(c.g), ch(c.b));
            if (spotted && d > radius * 0.55 && d < radius * 0.8 &&
                std::fmod(std::atan2(dy, dx) + kPi, kPi / 3) < kPi / 9)
                img.set(x, y, c.r / 2, c.g / 2, c.b / 2);
        }
    }
    drawNoseAndFrameDot(img, mid, radius, index, count);
    return img;
}

// The frames of one look, for the anim writer.
DrawFrame drawn(Rgb colour, Change change, bool spotted) {
    return [=](int index, int count) { return frame(colour, index, count, change, spotted); };
}

// One animation of a critter of the fight; its texture base is the critter's and its name.
struct CreatureAnim {
    std::string name;
    int frames;
    double rate;
    Change change = Change::None;
    std::vector<std::string> extra;  // more lines of the animation file ("cueframe 2")
};

// The animations every critter of the fight carries, whatever its behaviours ask for.
std::vector<CreatureAnim> usualAnims() {
    return {{"idle", 2, 4.0},
            {"run", 4, 10.0},
            {"walk", 4, 8.0},
            {"gethit", 2, 12.0},
            {"die", 4, 10.0, Change::Shrink},
            {"spawn", 3, 12.0, Change::Grow}};
}

void addAnims(AnimWriter& sprites, DefinitionText& def, const std::string& base, Rgb colour, bool spotted,
              const std::vector<CreatureAnim>& list) {
    for (const CreatureAnim& a : list)
        sprites.add(def, {a.name, base + "_" + a.name, a.frames, a.rate, a.extra}, drawn(colour, a.change, spotted));
}

std::string sound(const char* base) { return std::string("data/Sounds/SoundEffects/") + base; }

// A creature of the fight: the usual animations, those its behaviours play by name, its keys and
// any upper body (the "child" section, which comes last: every line after it is the child's).
void writeCreature(const CardWriter& card, AnimWriter& sprites, const std::string& file, const std::string& texture,
                   Rgb colour, bool spotted, DefinitionText keys, const std::vector<CreatureAnim>& own,
                   const DefinitionText* upper = nullptr) {
    sprites.frames(texture, 1, drawn(colour, Change::None, spotted));
    std::vector<CreatureAnim> list = usualAnims();
    list.insert(list.end(), own.begin(), own.end());
    addAnims(sprites, keys, texture, colour, spotted, list);
    keys.set("hitSound", sound("monster_hit"))
        .set("deathSound", sound("monster_death"))
        .set("animOnDestroyed", "data/dynamic/blood_splat_01_grn.txt")
        .set("sizeOfAnimOnDestroyed", 1.0);
    if (upper) keys.child(*upper);
    writeDefinition(card, file, keys);
}

// A thrown or fired thing: flies, hurts the avatar on touch, flashes where it ends.
DefinitionText shotKeys(const std::string& texture, int damage, const char* hitEffect) {
    DefinitionText def = DefinitionText::withTexture(texture);
    def.set("isbullet", 1)
        .set("damagepc", damage)
        .set("diameter", 0.45)
        .set("mass", 0.5)
        .set("collisionradius", 0.2)
        .set("friction", 0.0)  // the default friction would stop a shot within a tile
        .set("ai_move", "ai_nomove")
        .set("ai_close_attack", "ai_noattack")
        .set("animOnHit", hitEffect)
        .set("sizeOfAnimOnHit", 0.6);
    def.line("noshadow");
    return def;
}

void writeShot(const CardWriter& card, AnimWriter& sprites, const std::string& file, const std::string& texture,
               Rgb colour, DefinitionText def) {
    sprites.frames(texture, 1, drawn(colour, Change::None, false));
    addAnims(sprites, def, texture, colour, false, {{"idle", 2, 12.0}});
    writeDefinition(card, file, def);
}

std::string crlfLines(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) (s += l) += "\n";
    return s;
}

// One page of the Noggin's portrait speaking and two answers that both run the same op-code.
std::string nogginConversation(const char* npcText, const char* answer1, const char* answer2, const char* opCode,
                               const char* data) {
    const std::string op = std::string("PCOpCode1=") + opCode, op2 = std::string("PCOpCode2=") + opCode;
    const std::string d1 = std::string("PCDataCode1=") + data, d2 = std::string("PCDataCode2=") + data;
    const std::string a1 = std::string("PCText1=") + answer1, a2 = std::string("PCText2=") + answer2;
    const std::string npc = std::string("NPCText=") + npcText;
    return crlfLines({"PCPortrait=data/Textures/UI/Conv/pc_portrait", "NPCPosX=4", "NPCPosY=8", "PCPosX=252",
                      "PCPosY=80", "ID=1", "NPCPortrait=data/Textures/UI/Conv/noggin", npc.c_str(), "NPCOpCode=0",
                      "NPCDataCode=", a1.c_str(), "PCDest1=-1", op.c_str(), d1.c_str(), a2.c_str(), "PCDest2=-1",
                      op2.c_str(), d2.c_str(), "PCText3=", "PCDest3=0", "PCOpCode3=0", "PCDataCode3="});
}

// The Noggin's portrait on the conversation page: its spotted body, larger.
RgbaImage portrait() {
    RgbaImage img(64, 64);
    img.fill(30, 20, 40);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const double dx = x - 31.5, dy = y - 34.0, d = std::hypot(dx, dy);
            if (d < 26) img.set(x, y, 120, 70, 150);
            if (d < 26 && d > 14 && std::fmod(std::atan2(dy, dx) + kPi, kPi / 3) < kPi / 9) img.set(x, y, 60, 35, 75);
        }
    img.fillRect(20, 26, 27, 32, 250, 240, 90);  // eyes
    img.fillRect(37, 26, 44, 32, 250, 240, 90);
    img.fillRect(22, 42, 42, 46, 40, 10, 20);  // mouth
    return img;
}

const char* const kLanguageFolders[] = {"English", "French", "Italian", "German", "Spanish"};
constexpr uint8_t kTentacleGroup = 10;  // the boss room's spawn tiles, fired by the first conversation

struct Tentacle {
    int n;
    const char* file;
    const char* attackAnim;  // what its attack plays: "fire", "melee" or "cannon"
    std::vector<std::pair<const char*, std::string>> keys;
};

}  // namespace

SAMPLE_CARD_PART("the Noggin, its tentacles, eggs and grubs", 25) {
    const CardWriter& card = ctx.card;
    AnimWriter sprites(card);
    const std::string cue = "cueframe 2";

    // The Noggin: 300 hit points, so each 5-percent retreat comes after 15 points of damage. It
    // sits still (no movespeed: every critter starts out heading for the middle of the map) until
    // its first retreat sets its pace, and attacks at every distance (both attack slots). Its throws ("egg": eggs and drain blobs) and
    // shots ("fire": the bolt and the spreads) play on its upper body: every animation a tentacle
    // starts on its own body is mirrored onto the body of its owner, which would cut an attack
    // played there short before its cue.
    {
        DefinitionText def = DefinitionText::withTexture("noggin");
        def.set("hitpoints", 300)
            .set("diameter", 2.4)
            .set("collisionradius", 1.4)
            .set("mass", 50.0)
            .set("movespeed", 0.0)
            .set("isboss", 1)
            .set("damagepc", 10)
            .set("ai_move", "ai_noggin_move")
            .set("ai_close_attack", "ai_noggin_attack")
            .set("ai_range_attack", "ai_noggin_attack")
            .set("missile", "data/dynamic/finallevel/noggin_eggburster.txt")
            .set("deathhandler", "shubnogginsplitterDeath");
        const Rgb crown{170, 110, 200};
        sprites.frames("noggin_top", 1, drawn(crown, Change::None, true));
        DefinitionText top = DefinitionText::withTexture("noggin_top");
        top.set("diameter", 2.0);
        addAnims(sprites, top, "noggin_top", crown, true,
                 {{"idle", 2, 4.0},
                  {"fire", 3, 12.0, Change::None, {cue}},
                  {"egg", 4, 12.0, Change::None, {cue}},
                  {"gethit", 2, 12.0},
                  {"spawn", 3, 12.0, Change::Grow}});
        writeCreature(card, sprites, kNogginFile, "noggin", {120, 70, 150}, true, def, {}, &top);
    }
    // On the level the Noggin is map item 750.
    writeDefinition(card, "data/static/750 - noggin.txt", DefinitionText().link("data/dynamic/FinalLevel/noggin.txt"));

    // The meeting: either answer wakes the tentacles (op-code 5 fires their group). The fall: either
    // answer ends the game into the outro (op-code 7).
    card.writeBytes("data/textures/ui/conv/noggin.dds", writeDds(portrait(), DdsFormat::Argb4444));
    const std::string group = std::to_string(kTentacleGroup);
    for (const char* language : kLanguageFolders) {
        const std::string folder = std::string("data/Localized/") + language + "/";
        card.writeCrlfText(folder + "5_1_CT_Nogginsplitter1.txt",
                           nogginConversation("So the little toymaker's friend comes at last.#My tentacles will "
                                              "split your noggin!",
                                              "Try it", "I will stop you", "5", group.c_str()));
        card.writeCrlfText(folder + "5_1_CT_Nogginsplitter2.txt",
                           nogginConversation("The Nogginsplitter has fallen.#The toys are safe at last.", "Go home",
                                              "Rest a while", "7", ""));
    }

    // The Noggin's shots. The egg-burster bursts where it ends, hurting eggs and the avatar.
    writeShot(card, sprites, "data/dynamic/finallevel/noggin_eggburster.txt", "noggin_eggburster", {255, 120, 40},
              shotKeys("noggin_eggburster", 8, "data/dynamic/noggin_bullet_energy_hit_01.txt")
                  .set("deathhandler", "nogginBolt_deathHandler"));
    writeShot(card, sprites, "data/dynamic/finallevel/noggin_spread.txt", "noggin_spread", {200, 255, 120},
              shotKeys("noggin_spread", 4, "data/dynamic/noggin_bullet_ioncannon_hit_01.txt"));
    writeShot(card, sprites, "data/dynamic/finallevel/noggin_lsdrain.txt", "noggin_lsdrain", {120, 40, 200},
              shotKeys("noggin_lsdrain", 6, "data/dynamic/noggin_bullet_artillery_hit_01.txt"));
    // A thrown egg lands where its flight ends and leaves an alien egg.
    writeShot(card, sprites, "data/dynamic/finallevel/noggin_egg.txt", "noggin_egg", {235, 230, 190},
              shotKeys("noggin_egg", 4, "data/dynamic/blood_dust.txt").set("deathhandler", "nogginEgg_deathHandler"));

    // The alien egg hatches when the avatar comes near; a little damagepc makes it a target of the
    // egg-burster's burst.
    {
        DefinitionText def = DefinitionText::withTexture("alien_egg");
        def.set("hitpoints", 12)
            .set("diameter", 0.8)
            .set("collisionradius", 0.35)
            .set("damagepc", 1)
            .set("ai_move", "ai_alien_egg")
            .set("ai_close_attack", "ai_noattack")
            .set("deathhandler", "alienEgg_deathHandler");
        writeCreature(card, sprites, "data/dynamic/finallevel/alien_egg.txt", "alien_egg", {235, 230, 190}, false, def,
                      {});
    }

    // Nine grubs, each its own colour and way of moving; all bite.
    const char* const grubMoves[9] = {"ai_intercept", "ai_wander",   "ai_erratic", "ai_intercept", "ai_erratic",
                                      "ai_wander",    "ai_intercept", "ai_erratic", "ai_wander"};
    for (int n = 1; n <= 9; ++n) {
        const std::string t = "grub" + std::to_string(n);
        DefinitionText def = DefinitionText::withTexture(t);
        def.set("hitpoints", 6)
            .set("diameter", 0.6)
            .set("collisionradius", 0.28)
            .set("damagepc", 4)
            .set("reloadtime", 100)
            .set("movespeed", 5.0)
            .set("ai_move", grubMoves[n - 1])
            .set("ai_close_attack", "ai_melee");
        const Rgb colour{static_cast<uint8_t>(150 + n * 10), static_cast<uint8_t>(220 - n * 8), 120};
        writeCreature(card, sprites, "data/dynamic/finallevel/" + t + ".txt", t, colour, false, def,
                      {{"melee", 3, 12.0, Change::None, {cue}}});
    }

    // The seven tentacles (a reload time counts 25 for every decision, four a second). Each waits on its spawn spot in "default" until a stage of the Noggin
    // wakes it, then guards its spot and attacks at any distance.
    const std::vector<Tentacle> tentacles{
        {1, "tentacle_1_machinegun", "fire",
         {{"missile", "data/dynamic/machine_gun.txt"}, {"reloadtime", "100"}, {"bulletspeed", "14"}}},
        {2, "tentacle_2_missilelauncher", "fire",
         {{"missile", "data/dynamic/santa_rocket_g.txt"}, {"reloadtime", "250"}, {"bulletspeed", "10"}}},
        {3, "tentacle_3_charge", "melee", {{"damagepc", "10"}, {"reloadtime", "100"}}},
        {4, "tentacle_4_dblshot", "cannon",
         {{"reloadtime", "200"},
          {"hasLeftWeapon", "1"},
          {"hasRightWeapon", "1"},
          {"leftMissile", "data/dynamic/finallevel/noggin_spread.txt"},
          {"rightMissile", "data/dynamic/finallevel/noggin_spread.txt"},
          {"leftWeaponAngle", "60"},
          {"rightWeaponAngle", "-60"},
          {"leftWeaponHypotenuse", "0.5"},
          {"rightWeaponHypotenuse", "0.5"},
          {"leftWeaponBulletSpeed", "12"},
          {"rightWeaponBulletSpeed", "12"},
          {"leftWeaponBulletLife", "1500"},
          {"rightWeaponBulletLife", "1500"},
          {"leftIsTrajectoryOnTarget", "1"},
          {"rightIsTrajectoryOnTarget", "1"}}},
        {5, "tentacle_5_triplehoming", "fire",
         {{"missile", "data/dynamic/wonderland/red_queen_heart_bullet_homing.txt"},
          {"reloadtime", "200"},
          {"bulletspeed", "9"},
          {"spread", "3"},
          {"spreadAngle", "40"}}},
        {6, "tentacle_6_360_spinshot", "fire",
         {{"missile", "data/dynamic/machine_gun.txt"}, {"reloadtime", "200"}, {"bulletspeed", "12"}}},
        {7, "tentacle_7_artillery", "fire",
         {{"missile", "data/dynamic/santa_rocket_r.txt"},
          {"reloadtime", "300"},
          {"bulletspeed", "10"},
          {"bulletUpwardForce", "150"}}},
    };
    for (const Tentacle& tc : tentacles) {
        const std::string n = std::to_string(tc.n);
        const std::string t = std::string("tentacle") + n;
        DefinitionText def = DefinitionText::withTexture(t);
        def.set("hitpoints", 40)
            .set("diameter", 1.1)
            .set("collisionradius", 0.5)
            .set("mass", 20.0)
            .set("movespeed", 2.0)
            .set("defendrange", 2.0)
            .set("damagepc", 6)
            .set("bulletlife", 1500)
            .set("shootrange", 14.0)
            .set("ai_move", "ai_tentacle_" + n + "_move")
            .set("ai_close_attack", "ai_tentacle_" + n + "_attack")
            .set("ai_range_attack", "ai_tentacle_" + n + "_attack");
        for (const auto& [key, value] : tc.keys) def.set(key, value);
        writeCreature(card, sprites, std::string("data/dynamic/finallevel/") + tc.file + ".txt", t, {70, 150, 110},
                      true, def, {{"default", 2, 3.0}, {tc.attackAnim, 3, 12.0, Change::None, {cue}}});
    }
}
