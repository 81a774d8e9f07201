// Big Mother, the plant at the end of Planet X, with her health generators and the three shots
// the fight puts in the air: her spit, her leaves and the generators' healing bolts. She is a big
// green flower whose petals open as she spits and swing as she throws; the generators are squat
// pods that glow in the colour of their pulse.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/anim_writer.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"

namespace {

constexpr uint32_t kSide = 32;  // every frame texture
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kSounds = "data/Sounds/SoundEffects/";

std::string sound(const char* base) { return std::string(kSounds) + base; }

struct Colour {
    uint8_t r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// How one animation's frames change over its run (t from 0 to 1).
enum class Motion { Sway, Open, Swing, Wilt, Grow, Flinch, Pulse };

struct Look {
    Colour body;
    Colour petals;
    int petalCount;
    double radius;  // pixels
};

// A flower or pod from above: petals round a round heart, a nose of lighter petal toward the
// top of the texture (the way it faces), and the frame's motion on top.
RgbaImage drawPlant(const Look& look, Motion motion, int frame, int frames) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0;
    const double wave = std::sin(2.0 * kPi * frame / std::max(frames, 1));
    double radius = look.radius, petalReach = 1.0, turn = 0.05 * wave;
    Colour body = look.body, petals = look.petals;
    switch (motion) {
        case Motion::Sway: break;
        case Motion::Open: petalReach = 1.0 + 0.35 * std::sin(kPi * t); break;
        case Motion::Swing: turn = 0.9 * std::sin(kPi * t); break;
        case Motion::Wilt:
            radius *= 1.0 - 0.6 * t;
            body = mix(body, {90, 70, 40}, t);
            petals = mix(petals, {110, 90, 50}, t);
            break;
        case Motion::Grow: radius *= 0.3 + 0.7 * t; break;
        case Motion::Flinch: body = mix(body, {255, 255, 255}, 0.5); petals = mix(petals, {255, 255, 255}, 0.5); break;
        case Motion::Pulse: body = mix(body, {255, 255, 255}, 0.6 * std::sin(kPi * t)); break;
    }
    const double c = (kSide - 1) / 2.0;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const double dx = x - c, dy = y - c;
            const double r = std::hypot(dx, dy);
            // 0 toward the top of the texture, growing clockwise.
            const double a = std::atan2(dx, -dy) - turn;
            const double lobe = 0.5 + 0.5 * std::cos(look.petalCount * a);
            if (r <= radius * 0.55) {
                const double shade = 0.75 + 0.25 * (1.0 - r / (radius * 0.55));
                img.set(x, y, static_cast<uint8_t>(body.r * shade), static_cast<uint8_t>(body.g * shade),
                        static_cast<uint8_t>(body.b * shade));
            } else if (r <= radius * (0.55 + 0.45 * petalReach * lobe)) {
                const bool nose = std::fabs(std::remainder(a + turn, 2.0 * kPi)) < kPi / look.petalCount;
                const Colour p = nose ? mix(petals, {255, 255, 255}, 0.6) : petals;
                img.set(x, y, p.r, p.g, p.b);
            }
        }
    }
    return img;
}

// One animation of a plant; its texture base is the plant's and its name.
struct PlantAnim {
    const char* name;
    Motion motion;
    int frames;
    double rate;
    int cueframe;  // 0: none
};

DefinitionText plantDefinition(AnimWriter& sprites, const std::string& base, const Look& look,
                               const std::vector<PlantAnim>& anims) {
    sprites.frames(base, 1, [&look](int, int) { return drawPlant(look, Motion::Sway, 0, 1); });
    DefinitionText def = DefinitionText::withTexture(base);
    for (const PlantAnim& a : anims)
        sprites.add(def, {a.name, base + "_" + a.name, a.frames, a.rate, cueFrameLines(a.cueframe)},
                    [&](int frame, int frames) { return drawPlant(look, a.motion, frame, frames); });
    return def;
}

// A shot of the fight: flies straight and flashes where it lands.
void writeShot(const CardWriter& card, AnimWriter& sprites, const std::string& file, const std::string& texture,
               const Look& look, int damage, double diameter) {
    sprites.frames(texture, 1, [&look](int, int) { return drawPlant(look, Motion::Sway, 0, 1); });
    DefinitionText def = DefinitionText::withTexture(texture);
    // No friction: a shot keeps its speed to the end of its life.
    def.set("isbullet", 1).set("diameter", diameter).set("mass", 0.5).set("collisionradius", diameter / 2).set("friction", 0);
    if (damage > 0) {
        def.set("damagepc", damage).set("animOnHit", "data/dynamic/flash_red.txt").set("sizeOfAnimOnHit", 0.4);
    } else {
        // The healing bolt only shows the pulse on its way to her: it hurts nothing and passes
        // through whatever stands between.
        def.set("ethereal", 1);
    }
    def.line("noshadow");
    writeDefinition(card, file, def);
}

}  // namespace

SAMPLE_CARD_PART("Big Mother and her generators", 25) {
    const CardWriter& card = ctx.card;
    AnimWriter sprites(card);

    // She stands where she came out and never walks, but the game asks every monster for a walk
    // and a run. "fire" spits at its cue, "throw" lets the leaves go at its. Her reload time
    // counts in the AI's steps of 25 per decision of 250 ms: 75 is an attack every second.
    const Look mother{{200, 60, 110}, {60, 170, 50}, 6, 15.0};
    DefinitionText def = plantDefinition(sprites, "bigmother", mother,
                                         {{"idle", Motion::Sway, 4, 4.0, 0},
                                          {"walk", Motion::Sway, 4, 8.0, 0},
                                          {"run", Motion::Sway, 4, 8.0, 0},
                                          {"fire", Motion::Open, 6, 12.0, 3},
                                          {"throw", Motion::Swing, 6, 10.0, 4},
                                          {"melee", Motion::Swing, 4, 12.0, 2},
                                          {"gethit", Motion::Flinch, 2, 12.0, 0},
                                          {"die", Motion::Wilt, 8, 8.0, 0},
                                          {"spawn", Motion::Grow, 6, 12.0, 0}});
    def.set("hitpoints", 200)
        .set("diameter", 2.2)
        .set("collisionradius", 0.9)
        .set("mass", 50.0)
        .set("isboss", 1)
        .set("damagepc", 10)
        .set("ai_move", "ai_stationary")
        .set("ai_close_attack", "ai_bigmotherattack")
        .set("ai_range_attack", "ai_bigmotherattack")
        .set("missile", "data/dynamic/mother_bullet_spit.txt")
        .set("reloadtime", 75)
        .set("hitSound", sound("monster_hit"))
        .set("deathSound", sound("monster_death"))
        .set("animOnDestroyed", "data/dynamic/blood_splat_01_pur.txt")
        .set("sizeOfAnimOnDestroyed", 2.0)
        .set("deathhandler", "motherDeath");
    writeDefinition(card, "data/dynamic/bigmother.txt", def);

    // A generator pulses every 2 s (175 in the AI's steps): a green flash, and while she lives a
    // healing bolt to her.
    // Destroying one costs her three tenths of her hit points. Placed on the map as object 296;
    // static, so that one at the edge of the screen stays a critter and keeps its pulse.
    const Look pod{{90, 200, 120}, {40, 110, 70}, 4, 10.0};
    DefinitionText gen = plantDefinition(sprites, "bm_healthgen", pod,
                                         {{"idle", Motion::Pulse, 4, 4.0, 0},
                                          {"walk", Motion::Pulse, 4, 4.0, 0},
                                          {"run", Motion::Pulse, 4, 4.0, 0},
                                          {"gethit", Motion::Flinch, 2, 12.0, 0},
                                          {"die", Motion::Wilt, 6, 10.0, 0},
                                          {"spawn", Motion::Grow, 4, 12.0, 0}});
    gen.set("hitpoints", 20)
        .set("diameter", 1.0)
        .set("collisionradius", 0.45)
        .set("mass", 20.0)
        .set("isStatic", 1)
        .set("damagepc", 2)
        .set("ai_move", "ai_stationary")
        .set("ai_close_attack", "ai_motherBeacon")
        .set("ai_range_attack", "ai_motherBeacon")
        .set("reloadtime", 175)
        .set("flash_R", 80)
        .set("flash_G", 255)
        .set("flash_B", 120)
        .set("hitSound", sound("monster_hit"))
        .set("deathSound", sound("monster_death"))
        .set("animOnDestroyed", "data/dynamic/blood_splat_01_grn.txt")
        .set("sizeOfAnimOnDestroyed", 1.0)
        .set("deathhandler", "BMGenDeathHandler");
    writeDefinition(card, "data/static/296 - bm_healthgen.txt", gen);

    writeShot(card, sprites, "data/dynamic/mother_bullet_spit.txt", "mother_bullet_spit",
              {{230, 240, 60}, {150, 200, 40}, 3, 5.0}, 5, 0.35);
    writeShot(card, sprites, "data/dynamic/mother_bullet_leaf.txt", "mother_bullet_leaf",
              {{60, 160, 40}, {40, 200, 60}, 2, 7.0}, 6, 0.45);
    writeShot(card, sprites, "data/dynamic/planetx/bm_healthgen_bullet.txt", "bm_healthgen_bullet",
              {{120, 255, 150}, {200, 255, 210}, 4, 5.0}, 0, 0.3);
}
