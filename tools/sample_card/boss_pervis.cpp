// Pervis, the hollow's last boss, and everything his fight on 3-5 asks for: the form that stands and talks when
// the avatar walks in, the fighting form that blinks around the avatar and throws furniture, the six pieces he
// throws, his portrait, his teleport and throw sounds, and his three conversations in every language folder (the
// greeting, the taunt at half his hit points and the farewell, whose answer carries the avatar on to the next
// world).
#include <cmath>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/anim_writer.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/wav_writer.h"

namespace {

constexpr uint32_t kFrame = 32;  // frame textures: small, a power of two
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kSounds = "data/Sounds/SoundEffects/";

std::string sound(const char* base) { return std::string(kSounds) + base; }

struct Colour {
    uint8_t r, g, b;
};

// What a texture shows. Pervis is a hooded figure in a long coat, seen from above; the furniture is drawn as
// what it is, so a player tells a wardrobe from a chair as it flies.
enum class Shape { Pervis, Chair, Wardrobe, Armoire, Candelabra };

struct Look {
    Shape shape;
    Colour colour;
    bool fades = false;  // the frames of a departure or a death shrink away
    bool grows = false;  // the frames of an arrival build up
};

uint8_t scaled(uint8_t v, double f) { return static_cast<uint8_t>(std::min(255.0, v * f)); }

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Pervis from above, facing the top of the texture: a coat that flares behind him, a hood with a pale face under
// it, and two hands held out; the hands swing with the frame so an animation shows.
void drawPervis(RgbaImage& img, const Colour& c, double scale, int frame, int frames) {
    const double mid = (kFrame - 1) / 2.0;
    const double swing = frames > 1 ? 2.5 * std::sin(2.0 * kPi * frame / frames) : 0.0;
    for (uint32_t y = 0; y < kFrame; ++y) {
        for (uint32_t x = 0; x < kFrame; ++x) {
            const double px = (x - mid) / scale, py = (y - mid) / scale;
            if (inEllipse(px, py, 0, 3, 11, 10)) img.set(x, y, c.r, c.g, c.b);  // coat
            if (inEllipse(px, py, 0, -1, 6.5, 6)) img.set(x, y, scaled(c.r, 0.6), scaled(c.g, 0.6), scaled(c.b, 0.6));
            if (inEllipse(px, py, 0, -4, 3.5, 2.5)) img.set(x, y, 225, 235, 215);  // face
            for (int side = -1; side <= 1; side += 2)
                if (inEllipse(px, py, side * 8.0, -6 + side * swing, 2.2, 2.2)) img.set(x, y, 225, 235, 215);
        }
    }
}

void drawFurniture(RgbaImage& img, const Look& look, double scale, int frame) {
    const double mid = (kFrame - 1) / 2.0;
    const Colour& c = look.colour;
    const Colour dark{scaled(c.r, 0.55), scaled(c.g, 0.55), scaled(c.b, 0.55)};
    // A piece in flight tumbles: its frames turn it round.
    const double turn = frame * kPi / 4.0;
    const double cs = std::cos(turn), sn = std::sin(turn);
    for (uint32_t y = 0; y < kFrame; ++y) {
        for (uint32_t x = 0; x < kFrame; ++x) {
            const double qx = (x - mid) / scale, qy = (y - mid) / scale;
            const double px = qx * cs + qy * sn, py = -qx * sn + qy * cs;
            bool body = false, edge = false, flame = false;
            switch (look.shape) {
            case Shape::Chair:  // a seat with a back along one side and four legs at the corners
                body = std::fabs(px) < 7 && std::fabs(py) < 7;
                edge = body && py < -4;
                edge |= (std::fabs(std::fabs(px) - 6) < 1.5 && std::fabs(std::fabs(py) - 6) < 1.5);
                break;
            case Shape::Wardrobe:  // a tall cupboard with two doors and their handles
                body = std::fabs(px) < 8 && std::fabs(py) < 13;
                edge = body && (std::fabs(px) < 0.8 || std::fabs(px) > 7 || std::fabs(py) > 12 ||
                                (std::fabs(std::fabs(px) - 2) < 1 && std::fabs(py) < 1.5));
                break;
            case Shape::Armoire:  // a broad chest of drawers
                body = std::fabs(px) < 12 && std::fabs(py) < 8;
                edge = body && (std::fmod(py + 8.0, 5.0) < 1.0 || std::fabs(px) > 11);
                break;
            case Shape::Candelabra:  // a stem with three arms and a flame on each
                body = (std::fabs(px) < 1.2 && std::fabs(py) < 10) || (std::fabs(py - 2) < 1.2 && std::fabs(px) < 9);
                for (double ax : {-8.0, 0.0, 8.0}) flame |= inEllipse(px, py, ax, -4, 2, 3);
                break;
            case Shape::Pervis:
                break;
            }
            if (flame)
                img.set(x, y, 255, 210, 60);
            else if (edge)
                img.set(x, y, dark.r, dark.g, dark.b);
            else if (body)
                img.set(x, y, c.r, c.g, c.b);
        }
    }
}

RgbaImage drawFrame(const Look& look, int frame, int frames) {
    RgbaImage img(kFrame, kFrame);
    img.fill(0, 0, 0, 0);
    const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0;
    double scale = 1.0;
    if (look.fades) scale = 1.0 - 0.75 * t;
    if (look.grows) scale = 0.25 + 0.75 * t;
    if (look.shape == Shape::Pervis)
        drawPervis(img, look.colour, scale, frame, look.fades || look.grows ? 1 : frames);
    else
        drawFurniture(img, look, scale, frame);
    return img;
}

// The frames of one look, for the anim writer.
DrawFrame drawn(const Look& look) {
    return [look](int frame, int frames) { return drawFrame(look, frame, frames); };
}

constexpr Colour kCoat{110, 40, 140};

// The animations both forms of Pervis carry: he stands, flinches, arrives and dies.
void addPervisAnims(DefinitionText& def, AnimWriter& sprites, const std::string& t) {
    const Look still{Shape::Pervis, kCoat};
    sprites.add(def, {"idle", t + "_idle", 4, 6.0}, drawn(still));
    sprites.add(def, {"gethit", t + "_gethit", 2, 12.0}, drawn(Look{Shape::Pervis, {200, 160, 220}}));
    sprites.add(def, {"spawn", t + "_spawn", 6, 12.0, {"cueframe 5"}}, drawn(Look{Shape::Pervis, kCoat, false, true}));
    sprites.add(def, {"die", t + "_die", 8, 10.0}, drawn(Look{Shape::Pervis, {80, 30, 100}, true}));
}

// What the fighting form adds: he drifts ("run", the walk a definition's main sprite takes, and "walk"), and his
// behaviours play "tele" (its cue sends him away), "spawn" (its cue brings him back beside the avatar) and
// "fire" (its cue throws the furniture).
void addFightingAnims(DefinitionText& def, AnimWriter& sprites, const std::string& t) {
    const Look still{Shape::Pervis, kCoat};
    const Look throwing{Shape::Pervis, {170, 70, 200}};
    sprites.add(def, {"run", t + "_run", 6, 12.0}, drawn(still));
    sprites.add(def, {"walk", t + "_run", 6, 12.0}, drawn(still));
    sprites.add(def, {"fire", t + "_fire", 4, 12.0, {"cueframe 2"}}, drawn(throwing));
    sprites.add(def, {"melee", t + "_fire", 4, 12.0, {"cueframe 2"}}, drawn(throwing));
    sprites.add(def, {"tele", t + "_tele", 6, 12.0, {"cueframe 4"}}, drawn(Look{Shape::Pervis, kCoat, true}));
}

void writePervis(const CardWriter& card, AnimWriter& sprites) {
    // The fighting form. His hit points set the four stages (80, 60, 40 and 20 percent); he blinks when the avatar
    // comes nearer than about 3 tiles or goes further than 10, and at the latest every 6 seconds (a decision every
    // 250 ms adds 25 to his move timer).
    sprites.frames("pervis", 1, drawn(Look{Shape::Pervis, kCoat}));
    DefinitionText def = DefinitionText::withTexture("pervis");
    // A bolt moves most of a tile a frame: he is broad enough that one on its way to him cannot step past him.
    def.set("hitpoints", 60)
        .set("diameter", 2.0)
        .set("collisionradius", 1.6)
        .set("isboss", 1)
        .set("ai_move", "ai_pervismove")
        .set("ai_close_attack", "ai_pervisattack")
        .set("ai_range_attack", "ai_pervisattack")
        // His face stays to the avatar while he drifts: the furniture flies along his facing, so at the avatar.
        .set("isTrackingAvatar", 1)
        .set("isAlwaysTrackingAvatar", 1)
        .set("moveWhenClose", 3.0)
        .set("moveWhenFar", 6.5)
        .set("moveDelay", 600)
        .set("shootSound", sound("pervis_throw"))
        .set("hitSound", sound("monster_hit"))
        .set("deathSound", sound("monster_death"))
        .set("animOnDestroyed", "data/dynamic/blood_purple.txt")
        .set("sizeOfAnimOnDestroyed", 1.5)
        .set("deathhandler", "pervisDeath");
    addPervisAnims(def, sprites, "pervis");
    addFightingAnims(def, sprites, "pervis");
    writeDefinition(card, "data/dynamic/Pervis.txt", def);

    // The form that greets the avatar: he stands and talks, and nothing hurts him. A critter that never moves
    // never rests in "idle" either: it shows its main sprite, so this one has no walk to take that place and
    // stands still in his own picture.
    DefinitionText talker = DefinitionText::withTexture("pervis");
    talker.set("hitpoints", 1000)
        .set("diameter", 1.2)
        .set("collisionradius", 0.5)
        .set("isStatic", 1)
        .set("invulnerable", 1)
        .set("ai_move", "ai_nomove")
        .set("ai_close_attack", "ai_noattack");
    addPervisAnims(talker, sprites, "pervis");
    writeDefinition(card, "data/dynamic/Pervis_NC.txt", talker);
}

// What he throws: shots that hurt the avatar and burst where they land. The homing piece of a volley is steered
// by the behaviour that chases the player.
struct Piece {
    const char* file;
    const char* texture;
    Shape shape;
    Colour colour;
    int damage;  // percent of the avatar's hit points
    double diameter;
};

void writeFurniture(const CardWriter& card, AnimWriter& sprites) {
    const Piece pieces[] = {
        {"chair_purple", "pervis_chair_purple", Shape::Chair, {150, 60, 200}, 4, 0.6},
        {"chair_red", "pervis_chair_red", Shape::Chair, {210, 50, 50}, 4, 0.6},
        {"chair_green", "pervis_chair_green", Shape::Chair, {50, 180, 70}, 4, 0.6},
        {"wardrobe1", "pervis_wardrobe", Shape::Wardrobe, {130, 85, 50}, 8, 0.9},
        {"ArmoirFly", "pervis_armoire", Shape::Armoire, {160, 110, 60}, 7, 0.9},
        {"CandleabraFly", "pervis_candelabra", Shape::Candelabra, {220, 200, 120}, 5, 0.7},
    };
    for (const Piece& p : pieces) {
        const Look look{p.shape, p.colour};
        sprites.frames(p.texture, 1, drawn(look));
        DefinitionText def = DefinitionText::withTexture(p.texture);
        def.set("isbullet", 1)
            .set("damagepc", p.damage)
            .set("diameter", p.diameter)
            .set("collisionradius", p.diameter / 2)
            .set("mass", 2.0)
            .set("friction", 0)  // it flies its three seconds; the default would drop it at his feet
            .set("animOnHit", "data/dynamic/dust_blast.txt")
            .set("sizeOfAnimOnHit", p.diameter);
        sprites.add(def, {"idle", std::string(p.texture) + "_tumble", 8, 16.0}, drawn(look));
        writeDefinition(card, std::string("data/dynamic/") + p.file + ".txt", def);
    }
}

// His face for the conversations: the hood, the pale face and two glowing eyes.
RgbaImage portrait() {
    RgbaImage img(64, 64);
    img.fill(20, 10, 30);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (inEllipse(px, py, 32, 30, 24, 26) || (py > 48 && std::fabs(px - 32) < 30))
                img.set(x, y, kCoat.r, kCoat.g, kCoat.b);
            if (inEllipse(px, py, 32, 32, 13, 16)) img.set(x, y, 215, 225, 200);
        }
    }
    img.fillRect(24, 28, 29, 32, 250, 60, 30);
    img.fillRect(35, 28, 40, 32, 250, 60, 30);
    img.fillRect(27, 40, 37, 42, 60, 20, 40);
    return img;
}

// Each language's lines. A '#' breaks the NPC text into lines.
struct Lines {
    const char* greet;
    const char* greetAnswer;
    const char* taunt;
    const char* tauntAnswer;
    const char* farewell;
    const char* farewellAnswer;
};

struct Language {
    const char* folder;
    Lines lines;
};

const Language kLanguages[] = {
    {"English",
     {"So the little toy-mender finds my hollow.#Stay a while. Stay forever.", "Not a chance",
      "You hurt me! My furniture will have you yet!", "Keep throwing", "No... my hollow... my lovely chairs...",
      "On to Wonderland"}},
    {"French",
     {"Alors le petit reparateur trouve mon vallon.#Reste un peu. Reste pour toujours.", "Jamais",
      "Tu m'as blesse ! Mes meubles t'auront !", "Lance toujours", "Non... mon vallon... mes jolies chaises...",
      "En route pour le Pays"}},
    {"Italian",
     {"Cosi il piccolo riparatore trova la mia valle.#Resta un po'. Resta per sempre.", "Neanche per sogno",
      "Mi hai ferito! I miei mobili ti avranno!", "Continua a lanciare", "No... la mia valle... le mie sedie...",
      "Verso il Paese"}},
    {"German",
     {"So findet der kleine Spielzeugflicker mein Tal.#Bleib ein wenig. Bleib fuer immer.", "Niemals",
      "Du hast mich verletzt! Meine Moebel kriegen dich!", "Wirf nur weiter", "Nein... mein Tal... meine Stuehle...",
      "Weiter ins Wunderland"}},
    {"Spanish",
     {"Asi que el pequeno reparador encuentra mi hondonada.#Quedate un rato. Quedate para siempre.", "Ni hablar",
      "Me has herido! Mis muebles te atraparan!", "Sigue lanzando", "No... mi hondonada... mis sillas...",
      "Rumbo al Pais"}},
};

// One page with Pervis's portrait and one answer: its op-code and data run when it is chosen.
std::string onePage(const std::string& npcText, const std::string& answer, int opCode, const std::string& data) {
    const std::vector<std::string> lines = {"PCPortrait=data/Textures/UI/Conv/pc_portrait",
                                            "NPCPosX=4",
                                            "NPCPosY=8",
                                            "PCPosX=252",
                                            "PCPosY=80",
                                            "ID=1",
                                            "NPCPortrait=data/Textures/UI/Conv/pervis",
                                            "NPCText=" + npcText,
                                            "NPCOpCode=0",
                                            "NPCDataCode=",
                                            "PCText1=" + answer,
                                            "PCDest1=-1",
                                            "PCOpCode1=" + std::to_string(opCode),
                                            "PCDataCode1=" + data,
                                            "PCText2=",
                                            "PCDest2=0",
                                            "PCOpCode2=0",
                                            "PCDataCode2=",
                                            "PCText3=",
                                            "PCDest3=0",
                                            "PCOpCode3=0",
                                            "PCDataCode3="};
    std::string s;
    for (const std::string& l : lines) (s += l) += "\n";
    return s;
}

// The farewell's answer loads the next world's first level (op-code 2); the hollow's level change stays for a
// player who walks past the fight.
constexpr int kLoadLevelOpCode = 2;
constexpr const char* kNextWorld = "data/maps/4_1_AB.rux";

void writeConversations(const CardWriter& card) {
    for (const Language& language : kLanguages) {
        const std::string folder = std::string("data/Localized/") + language.folder + "/";
        const Lines& l = language.lines;
        card.writeCrlfText(folder + "1_5_CH_Pervis2.txt", onePage(l.greet, l.greetAnswer, 0, ""));
        card.writeCrlfText(folder + "1_5_CH_Pervis3.txt", onePage(l.taunt, l.tauntAnswer, 0, ""));
        card.writeCrlfText(folder + "1_5_CH_Pervis4.txt",
                           onePage(l.farewell, l.farewellAnswer, kLoadLevelOpCode, kNextWorld));
    }
}

std::string variant(const char* base) { return sound(base) + "_01.wav"; }

void writeSounds(const CardWriter& card) {
    // The teleport: a rising shimmer over a hiss.
    PcmSamples tele = toneBurst(kWavDefaultRate, 350, 300.0, 1400.0, 0.35, 5.0);
    mixInto(tele, noiseBurst(kWavDefaultRate, 300, 0.2, 7.0, 0.2, 7700u));
    writeWav(card, variant("pervis_teleport"), tele);
    // The throw: a heavy whoosh.
    writeWav(card, variant("pervis_throw"), noiseBurst(kWavDefaultRate, 250, 0.45, 9.0, 0.6, 7710u));
}

}  // namespace

SAMPLE_CARD_PART("Pervis and his furniture", 21) {
    const CardWriter& card = ctx.card;
    // Each form of Pervis writes the animation files it carries: those both carry are written again.
    AnimWriter sprites(card, AnimWriter::AnimFiles::EveryTime);
    writePervis(card, sprites);
    writeFurniture(card, sprites);
    card.writeBytes("data/textures/ui/conv/pervis.dds", writeDds(portrait(), DdsFormat::Argb4444));
    writeConversations(card);
    writeSounds(card);
}
