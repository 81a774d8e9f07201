// Santa, the boss of the first world, with his arms and fists: three bodies that take over from
// one another (the one in the workshop's hall, then one without his right arm, which flies at the
// avatar on its own, then one without either arm, firing rockets), his roar and punch, his words
// and Jerry's when he falls, in every language. Drawn from above, his head toward the top of the
// texture: a red coat, a white beard forward, the red cap with its white bobble in the middle and
// white gloves at his sides.
#include <cmath>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/anim_writer.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/wav_writer.h"

namespace {

constexpr uint32_t kSide = 32;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kEffects = "data/Sounds/SoundEffects/";

std::string effect(const char* base) { return std::string(kEffects) + base; }

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kCoat{200, 30, 35};
constexpr Rgb kFur{245, 245, 245};
constexpr Rgb kGlove{235, 235, 225};
constexpr Rgb kBelt{30, 25, 20};

// How a frame shows the body: standing, walking (gloves swinging), punching (gloves thrust
// forward), flinching (pale), falling (shrinking) or arriving (growing).
enum class Pose { Stand, Walk, Punch, Flinch, Fall, Arrive };

// Which of the three bodies: each later one has lost an arm more, and the last carries rockets.
struct Body {
    bool leftArm, rightArm, rockets;
};

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

Rgb pale(Rgb c) {
    return {static_cast<uint8_t>((c.r + 255) / 2), static_cast<uint8_t>((c.g + 255) / 2),
            static_cast<uint8_t>((c.b + 255) / 2)};
}

void dot(RgbaImage& img, double cx, double cy, double r, Rgb c) {
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            if (inEllipse(x + 0.5, y + 0.5, cx, cy, r, r)) img.set(x, y, c.r, c.g, c.b);
}

// Santa from above; t runs 0..1 over the animation's frames.
RgbaImage santaFrame(const Body& body, Pose pose, double t) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    double scale = 1.0;
    if (pose == Pose::Fall) scale = 1.0 - 0.7 * t;
    if (pose == Pose::Arrive) scale = 0.3 + 0.7 * t;
    const Rgb coat = pose == Pose::Flinch ? pale(kCoat) : kCoat;
    const double c = kSide / 2.0;
    auto at = [&](double v) { return c + v * scale; };

    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (inEllipse(px, py, c, c + 1 * scale, 11 * scale, 10 * scale)) img.set(x, y, coat.r, coat.g, coat.b);
            // The belt shows as a dark band across the back, under the cap.
            if (std::fabs(py - at(5)) < 1.2 * scale && inEllipse(px, py, c, c + 1 * scale, 11 * scale, 10 * scale))
                img.set(x, y, kBelt.r, kBelt.g, kBelt.b);
        }
    // The beard, forward.
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            if (inEllipse(x + 0.5, y + 0.5, c, at(-7), 6 * scale, 4.5 * scale)) img.set(x, y, kFur.r, kFur.g, kFur.b);
    dot(img, c, at(-1), 4.5 * scale, coat);   // the cap
    dot(img, c, at(-1), 1.8 * scale, kFur);   // its bobble
    // The gloves: swinging back and forth while walking, forward while punching.
    double reach = 0.0;
    if (pose == Pose::Walk) reach = 3.0 * std::sin(2.0 * kPi * t);
    if (pose == Pose::Punch) reach = -7.0 * std::sin(kPi * t);
    if (body.leftArm) dot(img, at(-10), at(1 + reach), 2.8 * scale, kGlove);
    if (body.rightArm) dot(img, at(10), at(pose == Pose::Walk ? 1 - reach : 1 + reach), 2.8 * scale, kGlove);
    if (body.rockets) {
        // Two launch tubes on his shoulders, red and green, flashing as they fire.
        const bool flash = pose == Pose::Punch && t > 0.3;
        dot(img, at(-8), at(-2), 2.4 * scale, flash ? Rgb{255, 200, 80} : Rgb{220, 40, 40});
        dot(img, at(8), at(-2), 2.4 * scale, flash ? Rgb{255, 200, 80} : Rgb{40, 180, 60});
    }
    return img;
}

// An arm flying on its own: a red sleeve with its fur cuff and the glove forward.
RgbaImage armFrame(bool right, Pose pose, double t) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    double scale = 1.0;
    if (pose == Pose::Fall) scale = 1.0 - 0.7 * t;
    if (pose == Pose::Arrive) scale = 0.3 + 0.7 * t;
    const Rgb sleeve = pose == Pose::Flinch ? pale(kCoat) : kCoat;
    const double c = kSide / 2.0;
    const double bend = (right ? 1.0 : -1.0) * (pose == Pose::Walk ? 1.5 * std::sin(2.0 * kPi * t) : 0.0);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (inEllipse(px, py, c + bend, c + 4 * scale, 4 * scale, 9 * scale)) img.set(x, y, sleeve.r, sleeve.g, sleeve.b);
            if (inEllipse(px, py, c, c - 4 * scale, 5 * scale, 2 * scale)) img.set(x, y, kFur.r, kFur.g, kFur.b);
        }
    dot(img, c, c - 8 * scale, 4 * scale, kGlove);
    return img;
}

// A glove flung as a punch.
RgbaImage fistFrame(bool right) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    dot(img, 16, 14, 7, kGlove);
    dot(img, right ? 20 : 12, 10, 3, kGlove);  // the thumb
    for (uint32_t x = 9; x < 23; ++x)
        for (uint32_t y = 21; y < 25; ++y) img.set(x, y, kFur.r, kFur.g, kFur.b);
    for (uint32_t x = 10; x < 22; ++x)
        for (uint32_t y = 25; y < 29; ++y) img.set(x, y, kCoat.r, kCoat.g, kCoat.b);
    return img;
}

// A rocket from above, nose toward the top: a coloured body, a white tip and dark fins.
RgbaImage rocketFrame(Rgb body) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            if (inEllipse(x + 0.5, y + 0.5, 16, 16, 3.5, 11)) img.set(x, y, body.r, body.g, body.b);
    dot(img, 16, 6, 2.5, kFur);
    img.fillRect(10, 22, 13, 28, 40, 40, 40);
    img.fillRect(19, 22, 22, 28, 40, 40, 40);
    return img;
}

// Santa's face for the conversations: cap, face, beard.
RgbaImage portrait(Rgb cap, Rgb skin, Rgb beard) {
    RgbaImage img(64, 64);
    img.fill(0, 0, 0, 0);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (inEllipse(px, py, 32, 30, 16, 15)) img.set(x, y, skin.r, skin.g, skin.b);
            if (py < 22 && inEllipse(px, py, 32, 22, 18, 14)) img.set(x, y, cap.r, cap.g, cap.b);
            if (py > 34 && inEllipse(px, py, 32, 40, 18, 20)) img.set(x, y, beard.r, beard.g, beard.b);
        }
    img.fillRect(12, 18, 52, 23, 245, 245, 245);  // the cap's fur
    img.fillRect(25, 26, 29, 30, 20, 20, 20);    // eyes
    img.fillRect(35, 26, 39, 30, 20, 20, 20);
    return img;
}

// A single frame drawn already, for the anim writer.
DrawFrame drawnAs(const RgbaImage& img) {
    return [img](int, int) { return img; };
}

// The animations a body or an arm carries, each drawn by frameOf(pose, t): standing, walking
// ("run" is the walk the game draws, "walk" the same for content that asks by that name),
// punching ("fire", whose cue on frame 2 lets the punch or the rockets go), a swing in close
// ("melee"), flinching, falling and arriving.
template <typename FrameOf>
void addBodyAnims(AnimWriter& sprites, DefinitionText& def, const std::string& t, FrameOf frameOf) {
    struct Line {
        const char* name;
        const char* suffix;
        Pose pose;
        int frames;
        double rate;
        std::vector<std::string> extra;
    };
    const std::vector<Line> lines{
        {"idle", "idle", Pose::Stand, 2, 4.0, {}},          {"run", "run", Pose::Walk, 4, 12.0, {}},
        {"walk", "run", Pose::Walk, 4, 12.0, {}},           {"fire", "fire", Pose::Punch, 4, 10.0, {"cueframe 2"}},
        {"melee", "fire", Pose::Punch, 4, 10.0, {"cueframe 2"}}, {"gethit", "gethit", Pose::Flinch, 2, 12.0, {}},
        {"die", "die", Pose::Fall, 5, 8.0, {}},             {"spawn", "spawn", Pose::Arrive, 4, 10.0, {}},
    };
    for (const Line& l : lines)
        sprites.add(def, {l.name, t + "_" + l.suffix, l.frames, l.rate, l.extra}, [&](int frame, int frames) {
            return frameOf(l.pose, frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0);
        });
}

struct Stage {
    const char* file;
    const char* texture;
    Body body;
    int hitpoints;
    const char* move;
    const char* attack;
    const char* deathHandler;
    int reload;  // the attack's wait, counted in the AI's steps: 25 a decision, 4 decisions a second
    double bulletSpeed;
    int bulletLifeMs;
};

void writeStage(const CardWriter& card, AnimWriter& sprites, const Stage& s) {
    sprites.frames(s.texture, 1, drawnAs(santaFrame(s.body, Pose::Stand, 0.0)));
    DefinitionText def = DefinitionText::withTexture(s.texture);
    def.set("hitpoints", s.hitpoints)
        .set("isboss", 1)
        .set("diameter", 1.6)
        .set("collisionradius", 0.7)
        .set("mass", 20.0)
        .set("movespeed", 16.0)
        .set("damagepc", 10)
        .set("isAlwaysTrackingAvatar", 1)  // he keeps his eyes on the avatar as he dashes past
        .set("ai_move", s.move)
        .set("ai_close_attack", s.attack)
        .set("ai_range_attack", s.attack)  // near or far, he fights the same way
        .set("deathhandler", s.deathHandler)
        .set("reloadtime", s.reload)
        .set("bulletspeed", s.bulletSpeed)
        .set("bulletlife", s.bulletLifeMs)
        .set("meleeSound", effect("santa_roar"))
        .set("shootSound", effect("santa_punch"))
        .set("hitSound", effect("monster_hit"))
        .set("deathSound", effect("monster_death"))
        .set("animOnHit", "data/dynamic/energy_splat_01_red_03.txt")
        .set("sizeOfAnimOnHit", 0.8)
        .set("animOnDestroyed", "data/dynamic/blood_red.txt")
        .set("sizeOfAnimOnDestroyed", 2.0);
    addBodyAnims(sprites, def, s.texture, [&](Pose pose, double t) { return santaFrame(s.body, pose, t); });
    writeDefinition(card, s.file, def);
}

void writeArm(const CardWriter& card, AnimWriter& sprites, const char* file, const char* texture, bool right) {
    sprites.frames(texture, 1, drawnAs(armFrame(right, Pose::Stand, 0.0)));
    DefinitionText def = DefinitionText::withTexture(texture);
    def.set("hitpoints", 30)
        .set("diameter", 0.9)
        .set("collisionradius", 0.4)
        .set("mass", 3.0)
        .set("movespeed", 14.0)
        .set("damagepc", 8)
        .set("ai_move", "ai_santa_arm_move")
        .set("ai_close_attack", "ai_noattack")
        .set("hitSound", effect("monster_hit"))
        .set("deathSound", effect("monster_death"))
        .set("animOnDestroyed", "data/dynamic/blood_red.txt")
        .set("sizeOfAnimOnDestroyed", 1.0);
    addBodyAnims(sprites, def, texture, [&](Pose pose, double t) { return armFrame(right, pose, t); });
    writeDefinition(card, file, def);
}

// A rocket of the last body's salvo: thrown up as it leaves the launcher, it flies on without
// slowing (friction 0) and comes down on the avatar trailing smoke.
void writeRocket(const CardWriter& card, AnimWriter& sprites, const char* file, const char* texture, Rgb body) {
    sprites.frames(texture, 1, drawnAs(rocketFrame(body)));
    DefinitionText def = DefinitionText::withTexture(texture);
    def.set("isbullet", 1)
        .set("damagepc", 8)
        .set("diameter", 0.45)
        .set("mass", 0.5)
        .set("collisionradius", 0.2)
        .set("friction", 0.0)
        .set("hasmissiletrail", 1)
        .set("animMissileTrail", "data/dynamic/smoke_puff.txt")
        .set("animOnHit", "data/dynamic/flash_red.txt")
        .set("sizeOfAnimOnHit", 0.6);
    def.line("noshadow");
    writeDefinition(card, file, def);
}

void writeFist(const CardWriter& card, AnimWriter& sprites, const char* file, const char* texture, bool right,
               const char* splat) {
    sprites.frames(texture, 1, drawnAs(fistFrame(right)));
    DefinitionText def = DefinitionText::withTexture(texture);
    def.set("isbullet", 1)
        .set("damagepc", 10)
        .set("diameter", 0.5)
        .set("mass", 0.5)
        .set("collisionradius", 0.25)
        .set("friction", 0.0)
        .set("animOnHit", splat)
        .set("sizeOfAnimOnHit", 0.6);
    def.line("noshadow");
    writeDefinition(card, file, def);
}

// A deep "ho ho ho": three falling hums over a breath of noise.
PcmSamples roar(int n) {
    PcmSamples s;
    for (int ho = 0; ho < 3; ++ho) {
        PcmSamples h = toneBurst(kWavDefaultRate, 200, 150.0 + 10.0 * n - 12.0 * ho, 105.0 + 8.0 * n, 0.5, 6.0);
        mixInto(h, noiseBurst(kWavDefaultRate, 200, 0.08, 8.0, 0.9, 7000u + static_cast<uint32_t>(n * 3 + ho)));
        mixInto(s, h, 1.0, static_cast<size_t>(kWavDefaultRate) * 26 * ho / 100);
    }
    return s;
}

// A gloved punch: a whoosh and a soft thud.
PcmSamples punch(int n) {
    PcmSamples s = noiseBurst(kWavDefaultRate, 160, 0.35, 18.0, 0.5 + 0.1 * n, 7100u + static_cast<uint32_t>(n));
    mixInto(s, toneBurst(kWavDefaultRate, 120, 140.0 + 15.0 * n, 70.0, 0.45, 30.0), 1.0,
            static_cast<size_t>(kWavDefaultRate) * 8 / 100);
    return s;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) (s += l) += "\n";
    return s;
}

// One page and one answer that ends the talk.
std::string onePage(const std::string& portrait, const std::string& npcText, const std::string& answer) {
    return crlf({"PCPortrait=data/Textures/UI/Conv/pc_portrait", "NPCPosX=4", "NPCPosY=8", "PCPosX=252", "PCPosY=80",
                 "ID=1", "NPCPortrait=" + portrait, "NPCText=" + npcText, "NPCOpCode=0", "NPCDataCode=",
                 "PCText1=" + answer, "PCDest1=-1", "PCOpCode1=0", "PCDataCode1=", "PCText2=", "PCDest2=0",
                 "PCOpCode2=0", "PCDataCode2=", "PCText3=", "PCDest3=0", "PCOpCode3=0", "PCDataCode3="});
}

struct Words {
    const char* folder;
    const char* greeting;  // when he first meets the avatar
    const char* greetingAnswer;
    const char* armLost;  // when his second body falls
    const char* armLostAnswer;
    const char* jerry;  // Jerry, once Santa is beaten
    const char* jerryAnswer;
};

// Latin-1, as the game's texts are.
const Words kWords[] = {
    {"English", "Ho ho ho! So you are the one breaking my toys.#Have a taste of my Christmas punch!", "Bring it on",
     "You cost me my arms!#No matter: I have rockets for naughty children.", "Hold still",
     "Santa is beaten and the workshop is free!#A ship waits to carry you to Planet X.", "To Planet X"},
    {"French", "Ho ho ho ! C'est donc toi qui casses mes jouets.#Go\xFBte \xE0 mon coup de poing de No\xEBl !",
     "Viens donc", "Tu m'as co\xFBt\xE9 mes bras !#Peu importe : j'ai des fus\xE9" "es pour les vilains.",
     "Ne bouge pas", "Le P\xE8re No\xEBl est vaincu, l'atelier est libre !#Un vaisseau t'attend pour la Plan\xE8te X.",
     "Vers la Plan\xE8te X"},
    {"Italian", "Oh oh oh! Sei tu che rompi i miei giocattoli.#Assaggia il mio pugno di Natale!", "Fatti sotto",
     "Mi sei costato le braccia!#Non importa: ho razzi per i bambini cattivi.", "Stai fermo",
     "Babbo Natale \xE8 sconfitto, il laboratorio \xE8 libero!#Una nave ti aspetta per il Pianeta X.",
     "Al Pianeta X"},
    {"German", "Ho ho ho! Du also zerbrichst mein Spielzeug.#Koste meinen Weihnachtshieb!", "Nur zu",
     "Du hast mich die Arme gekostet!#Egal: ich habe Raketen f\xFCr unartige Kinder.", "Halt still",
     "Der Weihnachtsmann ist besiegt, die Werkstatt ist frei!#Ein Schiff bringt dich zum Planeten X.",
     "Zum Planeten X"},
    {"Spanish", "\xA1Jo jo jo! As\xED que t\xFA rompes mis juguetes.#\xA1Prueba mi pu\xF1" "etazo navide\xF1o!",
     "Adelante", "\xA1Me has costado los brazos!#No importa: tengo cohetes para los ni\xF1os malos.", "Quieto",
     "\xA1Pap\xE1 Noel ha ca\xED" "do y el taller es libre!#Una nave te espera para ir al Planeta X.",
     "Al Planeta X"},
};

}  // namespace

SAMPLE_CARD_PART("Santa and his arms", 25) {
    const CardWriter& card = ctx.card;
    AnimWriter sprites(card);

    // The first body stands in the workshop's hall as a map object (number 440); the later two
    // come out of the death of the one before.
    const std::vector<Stage> stages{
        {"data/static/440 - santa.txt", "santa1", {true, true, false}, 40, "ai_santa_move_stage1",
         "ai_santa_stage1", "santaStage1Death", 250, 14.0, 450},
        {"data/dynamic/santa2.txt", "santa2", {true, false, false}, 40, "ai_santa_move_stage2", "ai_santa_stage2",
         "santaStage2Death", 200, 14.0, 450},
        {"data/dynamic/santa3.txt", "santa3", {false, false, true}, 50, "ai_santa_move_stage3", "ai_santa_stage3",
         "santaDeath", 250, 12.0, 1500},
    };
    for (const Stage& s : stages) writeStage(card, sprites, s);
    writeArm(card, sprites, "data/dynamic/santa_arm_right.txt", "santa_arm_right", true);
    writeArm(card, sprites, "data/dynamic/santa_arm_left.txt", "santa_arm_left", false);
    writeFist(card, sprites, "data/dynamic/santa_fist_left.txt", "santa_fist_left", false,
              "data/dynamic/energy_splat_01_red_01.txt");
    writeFist(card, sprites, "data/dynamic/santa_fist_right.txt", "santa_fist_right", true,
              "data/dynamic/energy_splat_01_red_02.txt");

    // Brainiacs and the temple's tentacles fire the same rockets.
    writeRocket(card, sprites, "data/dynamic/santa_rocket_r.txt", "santa_rocket_r", {220, 40, 40});
    writeRocket(card, sprites, "data/dynamic/santa_rocket_g.txt", "santa_rocket_g", {40, 180, 60});

    for (int n = 1; n <= 2; ++n) {
        writeWav(card, effect("santa_roar") + "_0" + std::to_string(n) + ".wav", roar(n));
        writeWav(card, effect("santa_punch") + "_0" + std::to_string(n) + ".wav", punch(n));
    }

    card.writeBytes("data/textures/ui/conv/santa.dds",
                    writeDds(portrait(kCoat, {240, 200, 170}, kFur), DdsFormat::Argb4444));
    card.writeBytes("data/textures/ui/conv/jerry.dds",
                    writeDds(portrait({40, 150, 60}, {250, 205, 160}, {250, 205, 160}), DdsFormat::Argb4444));
    for (const Words& w : kWords) {
        const std::string folder = std::string("data/Localized/") + w.folder + "/";
        card.writeCrlfText(folder + "3_3_SS_Santa1.txt",
                           onePage("data/Textures/UI/Conv/santa", w.greeting, w.greetingAnswer));
        card.writeCrlfText(folder + "3_3_SS_Santa2.txt", onePage("data/Textures/UI/Conv/santa", w.armLost, w.armLostAnswer));
        card.writeCrlfText(folder + "3_3_SS_Jerry2.txt", onePage("data/Textures/UI/Conv/jerry", w.jerry, w.jerryAnswer));
    }
}
