// Fred209, the walking gun of Planet X's first level, with his shots and the two talks around his
// fight: Billy Bob's warning when he stomps in and the Kahuna's word once he is scrap. He is a grey
// box on legs with two muzzles forward; his muzzles flash as he fires and his arm swings as he hits.
#include <cmath>
#include <string>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/anim_writer.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"

namespace {

constexpr uint32_t kSide = 32;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kSounds = "data/Sounds/SoundEffects/";
const char* const kLanguageFolders[] = {"English", "French", "Italian", "German", "Spanish"};

std::string sound(const char* base) { return std::string(kSounds) + base; }

enum class Pose { Stand, Step, Fire, Swing, Flinch, Fall, Build };

// From above: a square hull, two barrels toward the top of the texture (the way he faces), a
// round sensor, and the pose of the frame on top.
RgbaImage drawFred(Pose pose, int frame, int frames) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0;
    double scale = 1.0;
    uint8_t r = 150, g = 150, b = 170;
    if (pose == Pose::Fall) scale = 1.0 - 0.6 * t, r = 110, g = 90, b = 80;
    if (pose == Pose::Build) scale = 0.3 + 0.7 * t;
    if (pose == Pose::Flinch) r = 230, g = 200, b = 200;
    const double c = (kSide - 1) / 2.0;
    const double sway = pose == Pose::Step ? 2.0 * std::sin(2.0 * kPi * frame / frames) : 0.0;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const double px = (x - c) / scale, py = (y - c) / scale;
            if (std::fabs(px) < 9 && std::fabs(py - 2) < 8) img.set(x, y, r, g, b);                    // hull
            for (int side = -1; side <= 1; side += 2) {
                if (std::fabs(px - side * 6) < 2 && py > -14 && py < -4) img.set(x, y, 60, 60, 70);  // barrels
                if (std::fabs(px - side * 11) < 2 && std::fabs(py - 4 - side * sway) < 4)
                    img.set(x, y, 90, 90, 100);  // feet
            }
            if (std::hypot(px, py - 2) < 3) img.set(x, y, 230, 40, 40);  // sensor
            if (pose == Pose::Fire && std::sin(kPi * t) > 0.3)
                for (int side = -1; side <= 1; side += 2)
                    if (std::hypot(px - side * 6, py + 14) < 2.5) img.set(x, y, 255, 230, 90);  // muzzle flash
            if (pose == Pose::Swing) {
                const double a = -kPi / 2 + kPi * t;  // the arm sweeps across the front
                if (std::fabs(px * std::sin(a) - py * std::cos(a)) < 1.5 && px * std::cos(a) + py * std::sin(a) > 0 &&
                    std::hypot(px, py) < 14)
                    img.set(x, y, 200, 200, 210);
            }
        }
    }
    return img;
}

// One animation of his; its texture base is fred209_ and its name.
struct FredAnim {
    const char* name;
    Pose pose;
    int frames;
    double rate;
    int cueframe;
};

std::string talk(const char* npcText, const char* reply) {
    std::string s;
    for (const std::string& line :
         {std::string("PCPortrait=data/Textures/UI/Conv/pc_portrait"), std::string("NPCPosX=4"), std::string("NPCPosY=8"),
          std::string("PCPosX=252"), std::string("PCPosY=80"), std::string("ID=1"),
          std::string("NPCPortrait=data/Textures/UI/Conv/kahuna"), std::string("NPCText=") + npcText,
          std::string("NPCOpCode=0"), std::string("NPCDataCode="), std::string("PCText1=") + reply,
          std::string("PCDest1=-1"), std::string("PCOpCode1=0"), std::string("PCDataCode1="), std::string("PCText2="),
          std::string("PCDest2=0"), std::string("PCOpCode2=0"), std::string("PCDataCode2="), std::string("PCText3="),
          std::string("PCDest3=0"), std::string("PCOpCode3=0"), std::string("PCDataCode3=")})
        (s += line) += "\n";
    return s;
}

}  // namespace

SAMPLE_CARD_PART("Fred209 and his talks", 26) {
    const CardWriter& card = ctx.card;

    AnimWriter sprites(card);
    sprites.frames("fred209", 1, [](int, int) { return drawFred(Pose::Stand, 0, 1); });
    DefinitionText def = DefinitionText::withTexture("fred209");
    const FredAnim anims[] = {{"idle", Pose::Stand, 2, 4.0, 0},   {"walk", Pose::Step, 4, 8.0, 0},
                              {"run", Pose::Step, 4, 8.0, 0},     {"fire", Pose::Fire, 6, 12.0, 2},
                              {"melee", Pose::Swing, 6, 12.0, 3}, {"gethit", Pose::Flinch, 2, 12.0, 0},
                              {"die", Pose::Fall, 6, 8.0, 0},     {"spawn", Pose::Build, 4, 12.0, 0}};
    for (const FredAnim& a : anims)
        sprites.add(def, {a.name, std::string("fred209_") + a.name, a.frames, a.rate, cueFrameLines(a.cueframe)},
                    [&a](int frame, int frames) { return drawFred(a.pose, frame, frames); });
    // He walks at the avatar; in reach (1.5 tiles) he swings his arm, further off he fires both
    // muzzles, four shots each. His reload time counts in the AI's steps of 25 per decision of
    // 250 ms: 50 is a blow or a volley every 0.75 s at most.
    def.set("hitpoints", 100)
        .set("diameter", 1.6)
        .set("collisionradius", 0.7)
        .set("mass", 30.0)
        .set("isboss", 1)
        .set("damagepc", 10)
        .set("ai_move", "ai_intercept")
        .set("ai_close_attack", "ai_1_fred209")
        .set("ai_range_attack", "ai_2_fred209")
        .set("attackAIBound", 1.5)
        .set("movespeed", 6.0)
        .set("effectForce", 2.0)
        .set("missile", "data/dynamic/machine_gun.txt")
        .set("bulletspeed", 20.0)
        .set("bulletlife", 1500)
        .set("reloadtime", 50)
        .set("shootSound", sound("cad_shoot"))
        .set("hitSound", sound("monster_hit"))
        .set("deathSound", sound("monster_death"))
        .set("animOnDestroyed", "data/dynamic/bazooka_blast.txt")
        .set("sizeOfAnimOnDestroyed", 2.0)
        .set("deathhandler", "fredDeath");
    // The level's map places him under his Planet X name; his boss entry spawns him by the plain
    // one, so that the activation kind finds the one its entry brought.
    writeDefinition(card, "data/dynamic/planetx/fred209.txt", def);
    writeDefinition(card, "data/dynamic/fred209.txt", DefinitionText().link("data/dynamic/planetx/fred209.txt"));

    for (const char* language : kLanguageFolders) {
        const std::string folder = std::string("data/Localized/") + language + "/";
        card.writeCrlfText(folder + "2_1_PX_BillyBob1.txt",
                           talk("Billy Bob here! Fred209 is loose in the yard.#Shoot him before he flattens you.",
                                "I will stop him"));
        card.writeCrlfText(folder + "2_1_PX_Kahuna1.txt",
                           talk("Fred209 is scrap.#The way on to the saucer fields is open.", "On I go"));
    }
}
