// The critter definitions: the avatar with every animation the frame plays on it, a few monsters
// of every world under the file names their spawn kinds use, the shots of the
// avatar's five weapons, the effects they leave and two pickups, with their animation files and
// sprite frames. Each object has its own colour; a white nose shows where a sprite faces and a dot
// that walks round the body tells the frames of an animation apart.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/sample_card/cast.h"
#include "tools/sample_card/sample_card.h"
#include "tools/sample_card/sprite_marks.h"
#include "tools/writers/anim_writer.h"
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

// What a frame shows: the round body every monster, shot and effect has, or one half of the
// avatar, drawn as a person seen from above so that the player finds themselves at a glance.
enum class Shape { Ball, Legs, Torso };

// How the frames of one texture base look.
struct Look {
    Colour body;
    double radius = 11.0;      // pixels
    bool shrinks = false;      // death and splat animations fade away over their frames
    bool grows = false;        // spawn animations build up
    Shape shape = Shape::Ball;
    double stride = 6.0;       // Legs: how far a foot moves ahead of the hips, in pixels
};

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// The avatar's lower body from above: two dark-trousered legs with boots, striding over the
// frames of a walk (one foot ahead while the other is behind), side by side when it stands.
// The top of the texture is the way it faces.
void drawLegs(RgbaImage& img, double scale, double reach, int frame, int frames) {
    const double c = (kFrameSize - 1) / 2.0;
    const double stride = frames > 1 ? reach * std::sin(2.0 * kPi * frame / frames) : 0.0;
    for (uint32_t y = 0; y < kFrameSize; ++y) {
        for (uint32_t x = 0; x < kFrameSize; ++x) {
            const double px = (x - c) / scale, py = (y - c) / scale;
            for (int side = -1; side <= 1; side += 2) {
                const double footY = -side * stride;
                const bool leg = std::fabs(px - side * 3.5) < 2.6 && py > std::min(0.0, footY) - 1 && py < std::max(0.0, footY) + 1;
                const bool boot = inEllipse(px, py, side * 3.5, footY - 1.0, 2.8, 3.6);
                if (boot) img.set(x, y, 60, 40, 25);
                else if (leg) img.set(x, y, 40, 50, 90);
            }
            if (inEllipse(px, py, 0, 0, 7.5, 3.5)) img.set(x, y, 40, 50, 90);  // hips
        }
    }
}

// The avatar's upper body from above: broad shoulders in the jacket's colour, a head with hair
// and a face, and both arms forward round the gun, whose white barrel points the way it aims.
void drawTorso(RgbaImage& img, const Look& look, double scale, int frame, int frames) {
    const double c = (kFrameSize - 1) / 2.0;
    const double recoil = frames > 1 ? 2.0 * std::sin(kPi * frame / (frames - 1)) : 0.0;
    const Colour j = look.body;
    for (uint32_t y = 0; y < kFrameSize; ++y) {
        for (uint32_t x = 0; x < kFrameSize; ++x) {
            const double px = (x - c) / scale, py = (y - c) / scale;
            if (inEllipse(px, py, 0, 2, 11, 5)) img.set(x, y, j.r, j.g, j.b);              // shoulders
            if (std::fabs(px - 2.5) < 1.6 && py > -12 + recoil && py < -3) img.set(x, y, 240, 240, 240);  // barrel
            for (int side = -1; side <= 1; side += 2)                                          // arms
                if (std::fabs(px - side * 6.0 + side * (py + 4) * 0.35) < 2.0 && py > -7 + recoil && py < 2)
                    img.set(x, y, j.r * 3 / 4, j.g * 3 / 4, j.b * 3 / 4);
            if (inEllipse(px, py, 2.5, -7 + recoil, 2.2, 1.8)) img.set(x, y, 240, 200, 160);  // hands on the grip
            if (inEllipse(px, py, 0, 0.5, 4.6, 4.6)) img.set(x, y, 120, 70, 30);             // hair
            if (inEllipse(px, py, 0, -2.5, 3.4, 2.0)) img.set(x, y, 240, 200, 160);          // face, forward
        }
    }
}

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
    if (look.shape != Shape::Ball) {
        const double scale = radius / look.radius;
        if (look.shape == Shape::Legs) drawLegs(img, scale, look.stride, frame, look.shrinks || look.grows ? 1 : frames);
        else drawTorso(img, look, scale, frame, look.shrinks || look.grows ? 1 : frames);
        return img;
    }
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
    drawNoseAndFrameDot(img, c, radius, frame, frames);
    return img;
}

// The frames of one look, for the anim writer.
DrawFrame drawn(const Look& look) {
    return [look](int frame, int frames) { return drawFrame(look, frame, frames, -1); };
}

DefinitionText& addAnims(DefinitionText& def, AnimWriter& sprites, const std::vector<Anim>& anims, const Look& look) {
    for (const Anim& a : anims) sprites.add(def, a, drawn(look));
    return def;
}

const std::string kDeleteOnComplete = "DeleteCritterOnAnimComplete 1";

// Speeds: a movespeed m walks m x 0.6 x 0.775 x 3 x 0.2 tiles a second, so the avatar (10) covers about
// 2.8 tiles a second and dashes at three times that; the monsters are slower.
// The avatar: the lower body walks, stands, dashes, dies and spawns; its child, the upper body,
// aims and shoots. The frame looks for the lower textures cad_lwalk1 and cad_shootstill by name.
void writeAvatar(const CardWriter& card, AnimWriter& sprites) {
    const Look lower{{70, 90, 220}, 11.0, false, false, Shape::Legs};
    const Look upper{{40, 150, 230}, 11.0, false, false, Shape::Torso};
    const Look dying{{70, 90, 220}, 11.0, true, false, Shape::Legs};
    const Look arriving{{70, 90, 220}, 11.0, false, true, Shape::Legs};

    sprites.frames("cad_idle", 1, drawn(lower));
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
    // Standing, the weight shifts a little from foot to foot.
    addAnims(body, sprites, {{"idle", "cad_stand", 4, 4.0}}, Look{lower.body, 11.0, false, false, Shape::Legs, 1.0});
    addAnims(body, sprites,
             {{"run", "cad_run", 8, 16.0},
              {"fire", "cad_lwalk1", 8, 16.0},
              {"still", "cad_shootstill", 1},
              {"dash", "cad_dash", 4, 16.0}},
             lower);
    addAnims(body, sprites, {{"die", "cad_die", 8, 10.0}}, dying);
    addAnims(body, sprites, {{"spawn", "cad_spawn", 6, 12.0}}, arriving);

    sprites.frames("cad_upper", 1, drawn(upper));
    DefinitionText top = DefinitionText::withTexture("cad_upper");
    top.set("diameter", 0.9);
    addAnims(top, sprites, {{"fire", "cad_ufire", 4, 20.0}}, upper);
    addAnims(top, sprites, {{"spawn", "cad_uspawn", 6, 12.0}}, Look{upper.body, 11.0, false, true, Shape::Torso});
    body.child(top);
    writeDefinition(card, "data/dynamic/cadBury.txt", body);
}

// A splat or flash that plays once where it was spawned and is gone. It is ethereal: a solid
// splat would stop the next shot where the last one hit, and a stream of shots would never get
// past its own splats.
void writeEffect(const CardWriter& card, AnimWriter& sprites, const std::string& file, const std::string& texture,
                 Colour colour, int frames) {
    const Look look{colour, 12.0, true};
    sprites.frames(texture, 1, drawn(look));
    DefinitionText def = DefinitionText::withTexture(texture);
    def.set("diameter", 1.0).set("hitpoints", 1).set("ai_move", "ai_nomove").set("ai_close_attack", "ai_noattack");
    def.set("ethereal", 1);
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

void writePlayerShots(const CardWriter& card, AnimWriter& sprites) {
    const std::vector<Anim> buffs = buffAnims();
    for (const Anim& a : buffs) sprites.anim(a, drawn(Look{buffColour(a.texture), 6.0}));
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
        sprites.frames(s.texture, 1, drawn(Look{s.colour, 6.0}));
        DefinitionText def = DefinitionText::withTexture(s.texture);
        // Shots keep their speed: with the ground's friction they would stop within a tile.
        def.set("isbullet", 1)
            .set("damagenpc", s.damage)
            .set("diameter", s.diameter)
            .set("mass", 0.5)
            .set("friction", 0)  // the default friction stops a shot within two tiles of the muzzle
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

// A monster: stands (idle), walks (run), flinches (gethit), dies and attacks with the animation its
// behaviour looks for.
struct Monster {
    const char* file;
    const char* texture;
    Colour colour;
    int hitpoints;
    std::vector<std::string> lines;  // behaviour, damage, missile ...
    Anim attack;
    const char* splat;
};

void writeMonsters(const CardWriter& card, AnimWriter& sprites) {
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
        sprites.frames(t, 1, drawn(look));
        DefinitionText def = DefinitionText::withTexture(t);
        def.set("hitpoints", m.hitpoints).set("diameter", 1.0).set("collisionradius", 0.45);
        for (const std::string& line : m.lines) def.line(line);
        def.set("hitSound", sound("monster_hit"))
            .set("deathSound", sound("monster_death"))
            .set("animOnDestroyed", std::string("data/dynamic/") + m.splat + ".txt")
            .set("sizeOfAnimOnDestroyed", 1.0);
        // Standing still a monster plays "idle" (a slow turn of its frame dot), walking "run"; a
        // blow that hurts it flashes it pale for "gethit".
        addAnims(def, sprites, {{"idle", t + "_idle", 4, 4.0}, {"run", t + "_run", 6, 12.0}, m.attack}, look);
        addAnims(def, sprites, {{"gethit", t + "_gethit", 2, 12.0}},
                 Look{{static_cast<uint8_t>((m.colour.r + 255) / 2), static_cast<uint8_t>((m.colour.g + 255) / 2),
                       static_cast<uint8_t>((m.colour.b + 255) / 2)}});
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
        sprites.frames(bullet, 1, drawn(Look{snow ? Colour{230, 245, 255} : Colour{90, 60, 30}, 5.0}));
        DefinitionText def = DefinitionText::withTexture(bullet);
        def.set("isbullet", 1)
            .set("damagepc", snow ? 6 : 4)
            .set("diameter", 0.3)
            .set("mass", 0.5)
            .set("collisionradius", 0.15)
            .set("friction", 0)  // as the avatar's shots: the default friction drops a shot within two tiles
            .set("animOnHit", "data/dynamic/flash_purple.txt")
            .set("sizeOfAnimOnHit", 0.4);
        def.line("noshadow");
        writeDefinition(card, std::string("data/dynamic/") + bullet + ".txt", def);
    }
}

// Health heals on touch, mana refills it: both float and bob where they were dropped. The heart is
// lit from its four sides, so it is a lighted sprite of four directions.
void writePickups(const CardWriter& card, AnimWriter& sprites) {
    const Look heart{{230, 30, 60}, 9.0};
    sprites.lighted("pickup_health", [&heart](int side) { return drawFrame(heart, 0, 1, side); });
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
    sprites.frames("pickup_mana", 1, drawn(mana));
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
void writeSlidingDoor(const CardWriter& card, AnimWriter& sprites) {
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
    sprites.frames("slide_door", 1, drawn(look));
    addAnims(def, sprites, {{"idle", "slide_door_idle", 2, 4.0}, {"die", "slide_door_die", 4, 12.0}}, look);
    writeDefinition(card, "data/dynamic/slide_door.txt", def);
}

// ---- The rest of every world's cast ----
// Each world's loading screen reads in every definition its levels may spawn, so all of them are
// on the card, drawn as the monsters above are: a round body of the monster's own colour with the
// animations real content gives it.

Colour colourOfName(const std::string& name) {
    static const std::pair<const char*, Colour> kWords[] = {
        {"red", {220, 40, 40}},      {"grn", {40, 200, 60}},     {"green", {40, 200, 60}},  {"blu", {50, 90, 240}},
        {"yel", {240, 220, 40}},     {"org", {250, 140, 30}},    {"orange", {250, 140, 30}}, {"pur", {150, 60, 200}},
        {"purple", {150, 60, 200}},  {"mag", {230, 40, 200}},    {"cyn", {40, 220, 230}},   {"cyan", {40, 220, 230}},
        {"wht", {245, 245, 245}},    {"blk", {30, 30, 30}},      {"spirit", {190, 230, 255}}, {"dust", {170, 150, 120}},
        {"fire", {255, 110, 20}},    {"elec", {255, 255, 120}},  {"ion", {120, 200, 255}},  {"ufo", {120, 255, 160}},
        {"teleport", {200, 120, 255}}, {"gift", {230, 60, 80}},  {"dirt", {120, 90, 60}},   {"santa", {210, 30, 30}},
        {"mother", {120, 160, 60}},  {"fred", {150, 150, 170}},  {"pervis", {110, 40, 140}}, {"cheshire", {200, 80, 200}},
        {"queen", {200, 20, 60}},    {"noggin", {60, 120, 100}}, {"tentacle", {70, 140, 110}}, {"grub", {200, 200, 150}},
        {"egg", {230, 230, 200}},    {"card", {240, 240, 240}},  {"reindeer", {150, 90, 40}}, {"saucer", {170, 180, 200}},
        {"zombie", {110, 150, 90}},  {"golem", {170, 120, 110}}, {"grim", {40, 40, 50}},    {"ghost", {200, 220, 240}},
        {"chair", {150, 100, 60}},   {"wardrobe", {120, 80, 50}}, {"caterpillar", {90, 200, 80}}, {"jabberwock", {90, 60, 140}},
        {"rabbit", {250, 250, 250}}, {"hatter", {120, 60, 40}},  {"tweedle", {240, 200, 60}}, {"turtle", {60, 140, 90}},
        {"hare", {190, 150, 110}},   {"brainiac", {240, 150, 200}}, {"elf", {40, 160, 60}}, {"jerry", {250, 200, 150}},
    };
    for (const auto& [word, colour] : kWords)
        if (name.find(word) != std::string::npos) return colour;
    return {180, 180, 180};
}

std::string baseName(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    std::string base = file.substr(slash == std::string::npos ? 0 : slash + 1);
    return base.substr(0, base.size() - 4);  // ".txt"
}

// A splat, flash, impact or blast: plays once where it was spawned and is gone.
void writeOneShot(const CardWriter& card, AnimWriter& sprites, const std::string& file) {
    const std::string t = baseName(file);
    writeEffect(card, sprites, file.substr(std::string("data/dynamic/").size(), file.size() - 17), t, colourOfName(t), 4);
}

// A monster shot: flies straight, hurts the avatar, flashes where it hits.
void writeMonsterShot(const CardWriter& card, AnimWriter& sprites, const std::string& file,
                      const std::vector<std::string>& extra = {}) {
    const std::string t = baseName(file);
    sprites.frames(t, 1, drawn(Look{colourOfName(t), 5.0}));
    DefinitionText def = DefinitionText::withTexture(t);
    def.set("isbullet", 1)
        .set("damagepc", 5)
        .set("diameter", 0.35)
        .set("mass", 0.5)
        .set("collisionradius", 0.17)
        .set("friction", 0)
        .set("animOnHit", "data/dynamic/flash_red.txt")
        .set("sizeOfAnimOnHit", 0.4);
    def.line("noshadow");
    for (const std::string& line : extra) def.line(line);
    writeDefinition(card, file, def);
}

// A creature of the later worlds: its behaviour lines and any animations its behaviours play by
// name beyond the ones every monster has.
using Creature = CastMember;

void writeCreature(const CardWriter& card, AnimWriter& sprites, const Creature& c) {
    const std::string t = baseName(c.file);
    const Colour colour = colourOfName(t);
    const Look look{colour};
    sprites.frames(t, 1, drawn(look));
    DefinitionText def = DefinitionText::withTexture(t);
    def.set("hitpoints", c.hitpoints).set("diameter", 1.0).set("collisionradius", 0.45);
    for (const std::string& line : c.lines) def.line(line);
    def.set("hitSound", sound("monster_hit"))
        .set("deathSound", sound("monster_death"))
        .set("animOnDestroyed", "data/dynamic/blood_splat_01_grn.txt")
        .set("sizeOfAnimOnDestroyed", 1.0);
    std::vector<Anim> anims{{"idle", t + "_idle", 2, 4.0},
                            {"run", t + "_run", 4, 12.0},
                            {"fire", t + "_fire", 3, 12.0, {"cueframe 2"}},
                            {"melee", t + "_melee", 3, 12.0, {"cueframe 2"}}};
    for (const std::string& extra : c.extraAnims) anims.push_back({extra, t + "_act_" + extra, 3, 10.0, {"cueframe 2"}});
    for (Anim& a : anims) a.extra.insert(a.extra.end(), c.animLines.begin(), c.animLines.end());
    addAnims(def, sprites, anims, look);
    const Colour pale{static_cast<uint8_t>((colour.r + 255) / 2), static_cast<uint8_t>((colour.g + 255) / 2),
                      static_cast<uint8_t>((colour.b + 255) / 2)};
    addAnims(def, sprites, {{"gethit", t + "_gethit", 2, 12.0, c.animLines}}, Look{pale});
    addAnims(def, sprites, {{"die", t + "_die", 4, 10.0, c.animLines}}, Look{colour, 11.0, true});
    addAnims(def, sprites, {{"spawn", t + "_spawn", 3, 12.0, c.animLines}}, Look{colour, 11.0, false, true});
    writeDefinition(card, c.file, def);
}

const char* const kOneShots[] = {
    "blood_dust", "dirt1", "ion_blast", "blood_spirit", "blood_splat_01_red", "blood_splat_01_blu",
    "blood_splat_01_pur", "blood_splat_01_org", "blood_splat_01_mag", "blood_splat_01_cyn", "blood_splat_01_blk",
    "blood_purple", "blood_red", "blood_green", "blood_blue", "blood_orange", "fire_impact", "blood_dust_impact",
    "blood_yellow_sparks_impact", "arrow_impact", "blood_red_impact", "blood_green_impact", "blood_purple_impact",
    "blood_blue_sparks_impact", "blood_orange_impact", "blood_spirit_impact", "gift_explode", "explosion_antinpc",
    "dust_blast", "ufo_blast", "muzzle_flash_cyan", "teleport2", "teleport3", "elec_blast", "bazooka_blast",
    "grim_spawn_effect", "flash_red", "pervis_aoe", "noggin_bullet_eggburster_hit_01", "noggin_bullet_energy_hit_01",
    "noggin_bullet_ioncannon_hit_01", "noggin_bullet_artillery_hit_01", "spell_gui_piphit_01", "spell_gui_piphit_02",
    "spell_gui_piphit_03", "plasma_splat_01_red", "plasma_splat_01_grn", "plasma_splat_01_yel",
    "plasma_splat_01_pur", "plasma_splat_01_org", "plasma_splat_01_blu",
};

void writeWorldCasts(const CardWriter& card, AnimWriter& sprites) {
    for (const char* name : kOneShots) writeOneShot(card, sprites, std::string("data/dynamic/") + name + ".txt");
    for (const char* colour : {"red", "blu", "org", "yel", "wht", "grn", "cyn", "mag", "pur"})
        for (int n = 1; n <= 3; ++n)
            writeOneShot(card, sprites, std::string("data/dynamic/energy_splat_01_") + colour + "_0" +
                                            std::to_string(n) + ".txt");

    // The ring that turns round the avatar while a spell is being cast.
    {
        const Look look{{120, 200, 255}, 14.0};
        sprites.frames("spell_gui_loop", 1, drawn(look));
        DefinitionText def = DefinitionText::withTexture("spell_gui_loop");
        def.set("diameter", 1.6).set("ai_move", "ai_nomove").set("ai_close_attack", "ai_noattack");
        def.line("noshadow");
        // It fizzles when a combination fails and flares when one casts.
        addAnims(def, sprites,
                 {{"spawn", "spell_gui_loop_turn", 8, 16.0},
                  {"spellFizzle", "spell_gui_loop_fizzle", 4, 16.0},
                  {"spellFire", "spell_gui_loop_fire", 4, 16.0}},
                 look);
        writeDefinition(card, "data/dynamic/spell_gui_loop.txt", def);
    }

    for (const char* shot : {"data/dynamic/machine_gun.txt"})
        writeMonsterShot(card, sprites, shot);

    // Pickups: health and mana as the spawn kinds bring them, and the five spell scrolls.
    for (const auto& [file, effect] : std::vector<std::pair<std::string, int>>{
             {"data/dynamic/health.txt", 1}, {"data/dynamic/mana.txt", 2}, {"data/dynamic/spell_pickup1.txt", 3},
             {"data/dynamic/spell_pickup2.txt", 4}, {"data/dynamic/spell_pickup3.txt", 5},
             {"data/dynamic/spell_pickup5.txt", 6}}) {
        const std::string t = baseName(file);
        const Look look{effect == 1 ? Colour{230, 30, 60} : effect == 2 ? Colour{40, 80, 255} : Colour{250, 220, 90}, 8.0};
        sprites.frames(t, 1, drawn(look));
        DefinitionText def = DefinitionText::withTexture(t);
        def.set("spellEffectOnTouchPC", effect)
            .set("diameter", 0.6)
            .set("ai_move", "ai_nomove")
            .set("ai_close_attack", "ai_noattack")
            .set("bob frequency", 2.0)
            .set("bob amplitude", 0.1);
        addAnims(def, sprites, {{"idle", t + "_spin", 4, 8.0}}, look);
        writeDefinition(card, file, def);
    }

    const std::string melee = "ai_close_attack ai_melee";
    const std::vector<Creature> creatures{
        // World 1.
        {"data/dynamic/dark_elf01.txt", 10, {"ai_move ai_intercept", melee, "damagepc 8", "movespeed 6"}, {}},
        {"data/dynamic/xmas/dark_elf03_balloon.txt", 10, {"ai_move ai_wander", melee, "damagepc 8", "movespeed 5"}, {"land"}},
        {"data/dynamic/xmas/static_toysoldier.txt", 8,
         {"ai_move ai_stationary", "ai_range_attack ai_shooter", "missile data/dynamic/toy_bullet.txt", "reloadtime 1500",
          "deathhandler toySoldier_static_deathHandler"},
         {}},
        {"data/dynamic/xmas/jerry_nc.txt", 1000, {"ai_move ai_nc_jerry", "ai_close_attack ai_noattack", "movespeed 4"}, {}},
        {"data/dynamic/xmas/cyber_reindeer.txt", 60,
         {"ai_move ai_strafe_cyber_reindeer", "ai_close_attack ai_cyber_reindeer", "ai_range_attack ai_cyber_reindeer",
          "missile data/dynamic/santa_rocket_r.txt", "damagepc 12", "movespeed 7"},
         {"charge", "land"}},
        {"data/dynamic/xmas/cyber_reindeer_blade_left.txt", 1000, {"ai_move ai_nomove", "ai_close_attack ai_noattack"}, {}},
        {"data/dynamic/xmas/cyber_reindeer_blade_right.txt", 1000, {"ai_move ai_nomove", "ai_close_attack ai_noattack"}, {}},
        // World 2.
        {"data/dynamic/brainiac.txt", 12,
         {"ai_move ai_distance", "ai_range_attack ai_shooter", "missile data/dynamic/machine_gun.txt", "reloadtime 1500"}, {}},
        {"data/dynamic/brainiac2.txt", 14,
         {"ai_move ai_distance", "ai_range_attack ai_bazooka", "missile data/dynamic/santa_rocket_r.txt", "reloadtime 2500"},
         {"cannon"}},
        {"data/dynamic/planetx/small_saucer1.txt", 10,
         {"ai_move ai_circle_strafe", "ai_range_attack ai_shooter", "missile data/dynamic/machine_gun.txt", "reloadtime 1800"},
         {}},
        {"data/dynamic/planetx/small_saucer2.txt", 10,
         {"ai_move ai_erratic", "ai_range_attack ai_wave_shot", "missile data/dynamic/machine_gun.txt", "reloadtime 2200"},
         {}},
        {"data/dynamic/planetx/large_saucer.txt", 30,
         {"ai_move ai_circle_strafe", "ai_range_attack ai_spiral_shot", "missile data/dynamic/machine_gun.txt",
          "reloadtime 3000"},
         {}},
        // World 3.
        {"data/dynamic/creepyhollow/crypt.txt", 120,
         {"ai_move ai_stationary", "ai_range_attack ai_generator", "ai_close_attack ai_generator",
          "missile data/dynamic/zombie.txt", "creaturesGenerated 3", "generateAtRand 1", "shootrange 6",
          "reloadtime 1000"},
         {}},
        {"data/dynamic/zombie.txt", 12, {"ai_move ai_intercept", melee, "damagepc 8", "movespeed 3"}, {}},
        {"data/dynamic/flesh_golem.txt", 30, {"ai_move ai_intercept", "ai_close_attack ai_build_to_aoe", "damagepc 14"}, {"aoe", "build"}},
        {"data/dynamic/grim1.txt", 20, {"ai_move ai_teleport", melee, "damagepc 12"}, {"tele"}},
        {"data/dynamic/ghost2.txt", 8,
         {"ai_move ai_wander", "ai_range_attack ai_shooter", "missile data/dynamic/snowball.txt", "reloadtime 2200"}, {}},
        // World 4.
        {"data/dynamic/wonderland/card_diamonds.txt", 14, {"ai_move ai_patrol", "ai_range_attack ai_multi_shot",
                                                           "missile data/dynamic/toy_bullet.txt", "reloadtime 2000"}, {}},
        {"data/dynamic/wonderland/card_hearts.txt", 14, {"ai_move ai_intercept", melee, "damagepc 8"}, {}},
        {"data/dynamic/wonderland/card_clubs.txt", 14, {"ai_move ai_intercept", melee, "damagepc 8"}, {}},
        {"data/dynamic/wonderland/card_spades.txt", 14, {"ai_move ai_intercept", "ai_close_attack ai_charge", "damagepc 10"}, {"charge"}},
        {"data/dynamic/wonderland/card_spades_wee.txt", 8, {"ai_move ai_patrol", melee, "damagepc 6"}, {}},
        {"data/dynamic/wonderland/card_hearts_wee.txt", 8, {"ai_move ai_patrol", melee, "damagepc 6"}, {}},
        {"data/dynamic/hatter.txt", 18, {"ai_move ai_distance", "ai_range_attack ai_cone", "missile data/dynamic/toy_bullet.txt"}, {}},
        {"data/dynamic/tweedledee.txt", 16, {"ai_move ai_defend", melee, "damagepc 8"}, {}},
        {"data/dynamic/tweedledum.txt", 16, {"ai_move ai_defend", melee, "damagepc 8"}, {}},
        {"data/dynamic/mock_turtle.txt", 20, {"ai_move ai_wander", "ai_close_attack ai_suicide", "damagepc 15"}, {}},
        {"data/dynamic/marchhare.txt", 14, {"ai_move ai_dive_reindeer", "ai_close_attack ai_reindeer", "damagepc 8"}, {"charge", "land"}},
        {"data/dynamic/wonderland/wee_caterpillar.txt", 8, {"ai_move ai_snake", melee, "damagepc 5"}, {"body", "legs", "tail"}},
        {"data/dynamic/wonderland/caterpillar_not_so_wee.txt", 30, {"ai_move ai_snake", melee, "damagepc 8"}, {"body", "legs", "tail"}},
        {"data/dynamic/wonderland/jabberwocky_not_so_wee.txt", 40, {"ai_move ai_intercept", "ai_close_attack ai_build_to_charge", "ai_range_attack ai_build_to_charge", "damagepc 12"}, {"build", "charge"}},
        {"data/dynamic/wonderland/wee_jabberwocky.txt", 12, {"ai_move ai_intercept", melee, "damagepc 6"}, {}},
        {"data/dynamic/jabberwocky.txt", 60, {"ai_move ai_intercept", "ai_close_attack ai_build_to_ranged_charge", "damagepc 14"}, {"build", "charge"}},
        {"data/dynamic/wonderland/white_rabbit.txt", 1000, {"ai_move ai_nc_white_rabbit", "ai_close_attack ai_noattack", "movespeed 6"}, {}},
    };
    for (const Creature& c : creatures) writeCreature(card, sprites, c);
}

}  // namespace

void writeCastMembers(const CardWriter& card, const std::vector<CastMember>& cast) {
    AnimWriter sprites(card);
    for (const CastMember& c : cast) writeCreature(card, sprites, c);
}

SAMPLE_CARD_PART("critter definitions", 20) {
    const CardWriter& card = ctx.card;
    AnimWriter sprites(card);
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
    writeWorldCasts(card, sprites);
}
