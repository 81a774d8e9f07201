// The critter definitions: the avatar with every animation the frame plays on it, a few monsters
// of every world under the file names their spawn kinds use, the shots of the
// avatar's five weapons, the effects they leave and two pickups, with their animation files and
// sprite frames. Each object has its own colour; a white nose shows where a sprite faces and a dot
// that walks round the body tells the frames of an animation apart.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"

namespace {

constexpr const char* kSounds = "data/Sounds/SoundEffects/";
constexpr uint32_t kFrameSize = 32;  // every frame texture: small, a power of two
constexpr double kPi = 3.14159265358979323846;

std::string sound(const char* base) { return std::string(kSounds) + base; }

struct Colour {
    uint8_t r, g, b;
};

// How the frames of one texture base look.
struct Look {
    Colour body;
    double radius = 11.0;      // pixels
    bool shrinks = false;      // death and splat animations fade away over their frames
    bool grows = false;        // spawn animations build up
};

// One frame: a round body with a nose toward the top of the texture, a frame dot at an angle that
// advances with the frame and, for the four directions of a lighted sprite, the side the light
// comes from drawn brighter (A left, B top, C right, D bottom).
RgbaImage drawFrame(const Look& look, int frame, int frames, int direction) {
    RgbaImage img(kFrameSize, kFrameSize);
    img.fill(0, 0, 0, 0);
    const double c = (kFrameSize - 1) / 2.0;
    double radius = look.radius;
    const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0;
    if (look.shrinks) radius *= 1.0 - 0.7 * t;
    if (look.grows) radius *= 0.3 + 0.7 * t;
    const double lightX[4] = {-1, 0, 1, 0};
    const double lightY[4] = {0, -1, 0, 1};
    for (uint32_t y = 0; y < kFrameSize; ++y) {
        for (uint32_t x = 0; x < kFrameSize; ++x) {
            const double dx = x - c, dy = y - c;
            if (std::hypot(dx, dy) > radius) continue;
            double shade = 0.8;
            if (direction >= 0) shade = 0.45 + 0.55 * std::max(0.0, (dx * lightX[direction] + dy * lightY[direction]) / radius);
            auto channel = [shade](uint8_t v) { return static_cast<uint8_t>(std::min(255.0, v * shade + 20)); };
            img.set(x, y, channel(look.body.r), channel(look.body.g), channel(look.body.b));
        }
    }
    // The nose: a white wedge from the body's edge toward the top.
    for (int row = 0; row < 5; ++row) {
        const int y = static_cast<int>(c - radius) - 1 + row;
        for (int x = static_cast<int>(c) - row / 2; x <= static_cast<int>(c) + row / 2; ++x)
            if (y >= 0 && x >= 0 && x < static_cast<int>(kFrameSize)) img.set(x, y, 255, 255, 255);
    }
    if (frames > 1) {
        const double a = 2.0 * kPi * frame / frames;
        const double px = c + 0.6 * radius * std::sin(a), py = c - 0.6 * radius * std::cos(a);
        img.fillRect(static_cast<uint32_t>(std::max(0.0, px - 1.5)), static_cast<uint32_t>(std::max(0.0, py - 1.5)),
                     static_cast<uint32_t>(std::min<double>(kFrameSize, px + 2.5)),
                     static_cast<uint32_t>(std::min<double>(kFrameSize, py + 2.5)), 20, 20, 20);
    }
    return img;
}

// One animation line of a definition: its name, the file (and texture base) in animDefs, the
// frames and their rate, and anything else its sprite text says.
struct Anim {
    std::string name;
    std::string texture;
    int frames = 1;
    double rate = 12.0;
    std::vector<std::string> extra;  // whole lines, e.g. "cueframe 2"
};

// Writes sprite frames and animation files once, however many definitions share them.
class SpriteWriter {
public:
    explicit SpriteWriter(const CardWriter& card) : myCard(card) {}

    // The frames of texture base t as the sprite code names them: one frame in data/textures, an
    // animation in data/animations/t/t_0001 on; a lighted single frame as four directions A to D.
    void frames(const std::string& t, int count, const Look& look, bool lighted = false) {
        if (!myTextures.insert(t).second) return;
        if (count == 1 && lighted) {
            for (int d = 0; d < 4; ++d)
                write("data/textures/" + t + static_cast<char>('a' + d) + ".dds", drawFrame(look, 0, 1, d));
        } else if (count == 1) {
            write("data/textures/" + t + ".dds", drawFrame(look, 0, 1, -1));
        } else {
            for (int f = 0; f < count; ++f) {
                char number[16];
                std::snprintf(number, sizeof number, "_%04d", f + 1);
                write("data/animations/" + t + "/" + t + number + ".dds", drawFrame(look, f, count, -1));
            }
        }
    }

    void anim(const Anim& a, const Look& look) {
        frames(a.texture, a.frames, look);
        if (!myAnimFiles.insert(a.texture).second) return;
        DefinitionText text = DefinitionText::withTexture(a.texture);
        text.set("framecount", a.frames).set("framerate", a.rate);
        for (const std::string& line : a.extra) text.line(line);
        writeDefinition(myCard, "data/dynamic/animDefs/" + a.texture + ".txt", text);
    }

private:
    void write(const std::string& rel, const RgbaImage& img) { myCard.writeBytes(rel, writeDds(img, DdsFormat::Argb4444)); }

    const CardWriter& myCard;
    std::set<std::string> myTextures;
    std::set<std::string> myAnimFiles;
};

DefinitionText& addAnims(DefinitionText& def, SpriteWriter& sprites, const std::vector<Anim>& anims, const Look& look) {
    for (const Anim& a : anims) {
        sprites.anim(a, look);
        def.anim(a.name, a.texture);
    }
    return def;
}

const std::string kDeleteOnComplete = "DeleteCritterOnAnimComplete 1";

// Speeds: a movespeed m walks m x 0.6 x 0.775 x 3 x 0.2 tiles a second, so the avatar (10) covers about
// 2.8 tiles a second and dashes at three times that; the monsters are slower.
// The avatar: the lower body walks, stands, dashes, dies and spawns; its child, the upper body,
// aims and shoots. The frame looks for the lower textures cad_lwalk1 and cad_shootstill by name.
void writeAvatar(const CardWriter& card, SpriteWriter& sprites) {
    const Look lower{{70, 90, 220}};
    const Look upper{{150, 170, 255}, 8.0};
    const Look dying{{70, 90, 220}, 11.0, true};
    const Look arriving{{70, 90, 220}, 11.0, false, true};

    sprites.frames("cad_idle", 1, lower);
    DefinitionText body = DefinitionText::withTexture("cad_idle");
    body.set("hitpoints", 100)
        .set("mana", 100)
        .set("diameter", 0.9)
        .set("collisionradius", 0.45)
        .set("movespeed", 10.0)
        .set("deathSound", sound("cadbury_death"))
        .set("playerweapondelay1", 400)
        .set("playerweapondelay2", 150)
        .set("playerweapondelay3", 600)
        .set("playerweapondelay4", 700)
        .set("playerweapondelay5", 500);
    addAnims(body, sprites,
             {{"run", "cad_run", 8, 16.0},
              {"idle", "cad_stand", 4, 4.0},
              {"fire", "cad_lwalk1", 8, 16.0},
              {"still", "cad_shootstill", 1},
              {"dash", "cad_dash", 4, 16.0}},
             lower);
    addAnims(body, sprites, {{"die", "cad_die", 8, 10.0}}, dying);
    addAnims(body, sprites, {{"spawn", "cad_spawn", 6, 12.0}}, arriving);

    sprites.frames("cad_upper", 1, upper);
    DefinitionText top = DefinitionText::withTexture("cad_upper");
    top.set("diameter", 0.9);
    addAnims(top, sprites, {{"fire", "cad_ufire", 4, 20.0}}, upper);
    addAnims(top, sprites, {{"spawn", "cad_uspawn", 6, 12.0}}, Look{{150, 170, 255}, 8.0, false, true});
    body.child(top);
    writeDefinition(card, "data/dynamic/cadBury.txt", body);
}

// A splat or flash that plays once where it was spawned and is gone.
void writeEffect(const CardWriter& card, SpriteWriter& sprites, const std::string& file, const std::string& texture,
                 Colour colour, int frames) {
    const Look look{colour, 12.0, true};
    sprites.frames(texture, 1, look);
    DefinitionText def = DefinitionText::withTexture(texture);
    def.set("diameter", 1.0).set("hitpoints", 1).set("ai_move", "ai_nomove").set("ai_close_attack", "ai_noattack");
    def.line("noshadow");
    addAnims(def, sprites, {{"spawn", texture + "_anim", frames, 18.0, {kDeleteOnComplete}}}, look);
    writeDefinition(card, "data/dynamic/" + file + ".txt", def);
}

// The spell-buff looks a shot of the avatar takes on (the world-of-hurt glow and the five aspects,
// each plain and with world of hurt).
std::vector<Anim> buffAnims() {
    std::vector<Anim> anims{{"buffnormal", "bolt_buffnormal", 2, 12.0}};
    for (const char* aspect : {"flame", "frost", "water", "lightning", "metal"}) {
        anims.push_back({aspect, std::string("bolt_") + aspect, 2, 12.0});
        anims.push_back({std::string("buff") + aspect, std::string("bolt_buff") + aspect, 2, 12.0});
    }
    return anims;
}

Colour buffColour(const std::string& texture) {
    if (texture.find("flame") != std::string::npos) return {255, 90, 20};
    if (texture.find("frost") != std::string::npos) return {190, 240, 255};
    if (texture.find("water") != std::string::npos) return {40, 110, 255};
    if (texture.find("lightning") != std::string::npos) return {255, 255, 90};
    if (texture.find("metal") != std::string::npos) return {160, 160, 170};
    return {255, 60, 200};
}

struct Shot {
    const char* file;
    const char* texture;
    Colour colour;
    int damage;
    double diameter;
    std::vector<std::string> extra;  // key lines of this weapon only
};

void writePlayerShots(const CardWriter& card, SpriteWriter& sprites) {
    const std::vector<Anim> buffs = buffAnims();
    for (const Anim& a : buffs) sprites.anim(a, Look{buffColour(a.texture), 6.0});
    const std::vector<Shot> shots{
        {"bolt", "bolt", {255, 230, 60}, 4, 0.35, {}},
        {"bolt_r", "bolt_r", {255, 50, 50}, 3, 0.3, {}},
        {"bolt_g", "bolt_g", {50, 255, 50}, 3, 0.3, {}},
        {"bolt_b", "bolt_b", {60, 90, 255}, 3, 0.3, {}},
        {"shotbolt", "shotbolt", {255, 150, 40}, 3, 0.3, {}},
        {"homingbolt", "homingbolt", {255, 120, 200}, 6, 0.4,
         {"ai_move ai_homingmissile", "hasmissiletrail 1", "animMissileTrail data/dynamic/smoke_puff.txt"}},
        {"laserbolt", "laserbolt", {60, 255, 255}, 5, 0.25, {}},
    };
    for (const Shot& s : shots) {
        sprites.frames(s.texture, 1, Look{s.colour, 6.0});
        DefinitionText def = DefinitionText::withTexture(s.texture);
        def.set("isbullet", 1)
            .set("damagenpc", s.damage)
            .set("diameter", s.diameter)
            .set("mass", 0.5)
            .set("collisionradius", s.diameter / 2)
            .set("animOnHit", "data/dynamic/flash_purple.txt")
            .set("sizeOfAnimOnHit", 0.5)
            .set("spawnSound", sound("cad_shoot"));
        def.line("noshadow");
        for (const std::string& line : s.extra) def.line(line);
        for (const Anim& a : buffs) def.anim(a.name, a.texture);
        writeDefinition(card, std::string("data/dynamic/") + s.file + ".txt", def);
    }
}

// A monster: walks (run), dies and attacks with the animation its behaviour looks for.
struct Monster {
    const char* file;
    const char* texture;
    Colour colour;
    int hitpoints;
    std::vector<std::string> lines;  // behaviour, damage, missile ...
    Anim attack;
    const char* splat;
};

void writeMonsters(const CardWriter& card, SpriteWriter& sprites) {
    const std::vector<Monster> monsters{
        {"reindeer", "reindeer", {150, 90, 40}, 12,
         {"ai_move ai_wander", "ai_close_attack ai_reindeer", "damagepc 10", "movespeed 7"},
         {"charge", "reindeer_charge", 4, 16.0},
         "blood_splat_01_yel"},
        {"toysoldier", "toysoldier", {220, 40, 40}, 8,
         {"ai_move ai_patrol", "ai_range_attack ai_shooter", "missile data/dynamic/toy_bullet.txt", "reloadtime 1500",
          "shootrange 7", "movespeed 4"},
         {"fire", "toysoldier_fire", 4, 12.0, {"cueframe 2"}},
         "blood_splat_01_grn"},
        {"snowman", "snowman", {240, 240, 250}, 20,
         {"ai_move ai_distance", "ai_range_attack ai_shooter", "missile data/dynamic/snowball.txt", "reloadtime 2500",
          "movespeed 2.5"},
         {"fire", "snowman_fire", 4, 10.0, {"cueframe 3"}},
         "blood_splat_01_yel"},
        {"dark_elf02", "dark_elf02", {40, 160, 60}, 10,
         {"ai_move ai_intercept", "ai_close_attack ai_melee", "damagepc 8", "movespeed 6"},
         {"melee", "dark_elf02_melee", 6, 14.0, {"cueframe 3"}},
         "blood_splat_01_grn"},
        // One or two monsters of each later world, under the files their spawn kinds name, so
        // that every level has its own kind of trouble.
        {"blue_alien", "blue_alien", {60, 110, 230}, 10,
         {"ai_move ai_patrol", "ai_range_attack ai_shooter", "missile data/dynamic/toy_bullet.txt", "reloadtime 1800",
          "shootrange 7", "movespeed 4.5"},
         {"fire", "blue_alien_fire", 4, 12.0, {"cueframe 2"}},
         "blood_splat_01_grn"},
        {"grey_alien", "grey_alien", {150, 150, 160}, 12,
         {"ai_move ai_intercept", "ai_close_attack ai_melee", "damagepc 8", "movespeed 5.5"},
         {"melee", "grey_alien_melee", 6, 14.0, {"cueframe 3"}},
         "blood_splat_01_grn"},
        {"skeleton", "skeleton", {225, 220, 200}, 10,
         {"ai_move ai_intercept", "ai_close_attack ai_melee", "damagepc 8", "movespeed 5"},
         {"melee", "skeleton_melee", 6, 14.0, {"cueframe 3"}},
         "blood_splat_01_yel"},
        {"ghost1", "ghost1", {170, 210, 230}, 8,
         {"ai_move ai_wander", "ai_range_attack ai_shooter", "missile data/dynamic/snowball.txt", "reloadtime 2200",
          "movespeed 3.5"},
         {"fire", "ghost1_fire", 4, 10.0, {"cueframe 3"}},
         "blood_splat_01_yel"},
        {"Wonderland/card_clubs_wee", "card_clubs_wee", {30, 30, 30}, 8,
         {"ai_move ai_patrol", "ai_close_attack ai_melee", "damagepc 6", "movespeed 5"},
         {"melee", "card_clubs_wee_melee", 6, 14.0, {"cueframe 3"}},
         "blood_splat_01_grn"},
        {"Wonderland/card_diamonds_wee", "card_diamonds_wee", {210, 30, 50}, 8,
         {"ai_move ai_distance", "ai_range_attack ai_shooter", "missile data/dynamic/toy_bullet.txt", "reloadtime 2000",
          "movespeed 4"},
         {"fire", "card_diamonds_wee_fire", 4, 12.0, {"cueframe 2"}},
         "blood_splat_01_yel"},
        {"FinalLevel/shambling_mound", "shambling_mound", {70, 110, 50}, 24,
         {"ai_move ai_intercept", "ai_close_attack ai_melee", "damagepc 12", "movespeed 3"},
         {"melee", "shambling_mound_melee", 6, 10.0, {"cueframe 3"}},
         "blood_splat_01_grn"},
        {"FinalLevel/bottom_dweller", "bottom_dweller", {120, 60, 140}, 14,
         {"ai_move ai_distance", "ai_range_attack ai_shooter", "missile data/dynamic/snowball.txt", "reloadtime 2000",
          "movespeed 4"},
         {"fire", "bottom_dweller_fire", 4, 10.0, {"cueframe 3"}},
         "blood_splat_01_grn"},
    };
    for (const Monster& m : monsters) {
        const Look look{m.colour};
        const std::string t = m.texture;
        sprites.frames(t, 1, look);
        DefinitionText def = DefinitionText::withTexture(t);
        def.set("hitpoints", m.hitpoints).set("diameter", 1.0).set("collisionradius", 0.45);
        for (const std::string& line : m.lines) def.line(line);
        def.set("hitSound", sound("monster_hit"))
            .set("deathSound", sound("monster_death"))
            .set("animOnDestroyed", std::string("data/dynamic/") + m.splat + ".txt")
            .set("sizeOfAnimOnDestroyed", 1.0);
        addAnims(def, sprites, {{"run", t + "_run", 6, 12.0}, m.attack}, look);
        addAnims(def, sprites, {{"die", t + "_die", 6, 12.0}}, Look{m.colour, 11.0, true});
        addAnims(def, sprites, {{"spawn", t + "_spawn", 4, 12.0}}, Look{m.colour, 11.0, false, true});
        writeDefinition(card, std::string("data/dynamic/") + m.file + ".txt", def);
    }
    // The balloon-less elf of the first world is the same elf.
    writeDefinition(card, "data/dynamic/XMas/dark_elf02_no_balloon.txt", DefinitionText().link("data/dynamic/dark_elf02.txt"));
    // The Bottom Dweller kind draws one of three forms; the sample card has one.
    for (const char* form : {"bottom_dweller2", "bottom_dweller3"})
        writeDefinition(card, std::string("data/dynamic/FinalLevel/") + form + ".txt",
                        DefinitionText().link("data/dynamic/FinalLevel/bottom_dweller.txt"));

    for (const char* bullet : {"toy_bullet", "snowball"}) {
        const bool snow = std::string(bullet) == "snowball";
        sprites.frames(bullet, 1, Look{snow ? Colour{230, 245, 255} : Colour{90, 60, 30}, 5.0});
        DefinitionText def = DefinitionText::withTexture(bullet);
        def.set("isbullet", 1)
            .set("damagepc", snow ? 6 : 4)
            .set("diameter", 0.3)
            .set("mass", 0.5)
            .set("collisionradius", 0.15)
            .set("animOnHit", "data/dynamic/flash_purple.txt")
            .set("sizeOfAnimOnHit", 0.4);
        def.line("noshadow");
        writeDefinition(card, std::string("data/dynamic/") + bullet + ".txt", def);
    }
}

// Health heals on touch, mana refills it: both float and bob where they were dropped. The heart is
// lit from its four sides, so it is a lighted sprite of four directions.
void writePickups(const CardWriter& card, SpriteWriter& sprites) {
    sprites.frames("pickup_health", 1, Look{{230, 30, 60}, 9.0}, true);
    DefinitionText health = DefinitionText::withTexture("pickup_health");
    health.set("spellEffectOnTouchPC", 1)
        .set("diameter", 0.6)
        .set("ai_move", "ai_nomove")
        .set("ai_close_attack", "ai_noattack")
        .set("bob frequency", 2.0)
        .set("bob amplitude", 0.1);
    health.line("lighted");
    writeDefinition(card, "data/dynamic/floatingHealth.txt", health);

    const Look mana{{40, 80, 255}, 9.0};
    sprites.frames("pickup_mana", 1, mana);
    DefinitionText def = DefinitionText::withTexture("pickup_mana");
    def.set("spellEffectOnTouchPC", 2)
        .set("diameter", 0.6)
        .set("ai_move", "ai_nomove")
        .set("ai_close_attack", "ai_noattack")
        .set("bob frequency", 2.0)
        .set("bob amplitude", 0.1);
    addAnims(def, sprites, {{"run", "pickup_mana_spin", 4, 8.0}}, mana);
    writeDefinition(card, "data/dynamic/floatingMana.txt", def);
}

// A glowing orb whose frames come from the packed library data/libraries/packed_orb.ruxlib
// (written with the library sprites), not from numbered files.
void writePackedOrb(const CardWriter& card) {
    DefinitionText def = DefinitionText::withTexture("packed_orb");
    def.set("framecount", 4)
        .set("framerate", 8.0)
        .set("diameter", 0.6)
        .set("ai_move", "ai_nomove")
        .set("ai_close_attack", "ai_noattack");
    writeDefinition(card, "data/dynamic/packedOrb.txt", def);
}

// A sliding door, placed by no level: it stands shut on its cell, slides 1.5 tiles along x when a
// lock-door target on its cell releases it, and slides back once the player has gone.
void writeSlidingDoor(const CardWriter& card, SpriteWriter& sprites) {
    const Look look{{120, 90, 60}, 14.0};
    DefinitionText def = DefinitionText::withTexture("slide_door");
    def.set("pivotx", 0.3)
        .set("diameter", 1)
        .set("collisionradius", 0.45)
        .set("isdoor", 1)
        .set("isnonmoveable", 1)
        .set("ai_move", "ai_door_slide")
        .set("ai_close_attack", "ai_noattack")
        .set("movespeed", 4);
    sprites.frames("slide_door", 1, look);
    addAnims(def, sprites, {{"idle", "slide_door_idle", 2, 4.0}, {"die", "slide_door_die", 4, 12.0}}, look);
    writeDefinition(card, "data/dynamic/slide_door.txt", def);
}

}  // namespace

SAMPLE_CARD_PART("critter definitions", 20) {
    const CardWriter& card = ctx.card;
    SpriteWriter sprites(card);
    writeAvatar(card, sprites);
    writePlayerShots(card, sprites);
    writeMonsters(card, sprites);
    writePickups(card, sprites);
    writePackedOrb(card);
    writeSlidingDoor(card, sprites);
    writeEffect(card, sprites, "flash_purple", "flash_purple", {200, 60, 255}, 4);
    writeEffect(card, sprites, "blood_splat_01_grn", "splat_grn", {40, 200, 40}, 6);
    writeEffect(card, sprites, "blood_splat_01_yel", "splat_yel", {230, 220, 40}, 6);
    writeEffect(card, sprites, "smoke_puff", "smoke_puff", {150, 150, 150}, 4);
}
