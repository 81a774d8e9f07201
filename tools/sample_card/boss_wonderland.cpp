// The bosses of Alice's Blunderland: the caterpillar of 4-1, and the world's last fights on 4-4,
// the Cheshire cat in its den and the Red Queen on her throne. Every animation their behaviours
// ask for by name is here, with the ones every monster has ("idle", "run", "walk", "gethit", "die",
// "spawn"); so are the Queen's cards, the card soldiers they turn into, her card bullets and
// mushroom blast, the cat's body, grin shots and paws, the static object that stands the Queen on
// her spot, the caterpillar's smoke rings and the conversations of the fights.
//
// Drawn as the other monsters are: a round body of the critter's own colour with a white nose the
// way it faces and a dot that walks round it from frame to frame; the Queen's actions each have a
// colour of their own so that a player (and a test) tells them apart.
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
constexpr const char* kHit = "data/Sounds/SoundEffects/monster_hit";
constexpr const char* kDeath = "data/Sounds/SoundEffects/monster_death";
const char* const kLanguages[] = {"English", "French", "Italian", "German", "Spanish"};

struct Colour {
    uint8_t r, g, b;
};

Colour paler(Colour c) {
    return {static_cast<uint8_t>((c.r + 255) / 2), static_cast<uint8_t>((c.g + 255) / 2),
            static_cast<uint8_t>((c.b + 255) / 2)};
}

// How a frame changes over its animation: a dying body shrinks away, a spawning one grows in.
enum class Growth { Steady, Shrinks, Grows };

RgbaImage ball(Colour c, double radius, int frame, int frames, Growth growth) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    const double centre = (kSide - 1) / 2.0;
    const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0;
    if (growth == Growth::Shrinks) radius *= 1.0 - 0.7 * t;
    if (growth == Growth::Grows) radius *= 0.3 + 0.7 * t;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            if (std::hypot(x - centre, y - centre) <= radius) img.set(x, y, c.r, c.g, c.b);
    drawNoseAndFrameDot(img, centre, radius, frame, frames);
    return img;
}

// One animation of a critter of the fights: its line (the name the game asks for, its texture base
// and file in animDefs, the frames, their rate, the frame whose start runs the behaviour's
// callback) and how it looks.
struct CastAnim {
    std::string name;
    std::string texture;
    int frames;
    double rate;
    int cue = 0;  // 0: none
    Colour colour{0, 0, 0};
    Growth growth = Growth::Steady;
    bool deleteOnComplete = false;

    Anim line() const {
        Anim a{name, texture, frames, rate, cueFrameLines(cue)};
        if (deleteOnComplete) a.extra.push_back("DeleteCritterOnAnimComplete 1");
        return a;
    }
};

void still(AnimWriter& sprites, const std::string& texture, Colour c, double radius) {
    sprites.frames(texture, 1, [=](int, int) { return ball(c, radius, 0, 1, Growth::Steady); });
}

void addAnim(AnimWriter& sprites, DefinitionText& def, const CastAnim& a, double radius) {
    sprites.add(def, a.line(),
                [&a, radius](int frame, int frames) { return ball(a.colour, radius, frame, frames, a.growth); });
}

// A critter of the fight: its file, texture base and colour, size, definition lines, and the
// animations beyond the ones every monster has.
struct Cast {
    std::string file;
    std::string texture;
    Colour colour;
    double radius;  // pixels of the 32-pixel frame
    std::vector<std::string> lines;
    std::vector<CastAnim> actions;
};

void writeCast(const CardWriter& card, AnimWriter& sprites, const Cast& c) {
    const std::string t = c.texture;
    still(sprites, t, c.colour, c.radius);
    DefinitionText def = DefinitionText::withTexture(t);
    for (const std::string& line : c.lines) def.line(line);
    std::vector<CastAnim> anims{{"idle", t + "_idle", 4, 4.0, 0, c.colour},
                                {"run", t + "_run", 4, 12.0, 0, c.colour},
                                {"walk", t + "_run", 4, 12.0, 0, c.colour},
                                {"gethit", t + "_gethit", 2, 12.0, 0, paler(c.colour)},
                                {"die", t + "_die", 4, 10.0, 0, c.colour, Growth::Shrinks},
                                {"spawn", t + "_spawn", 3, 12.0, 0, c.colour, Growth::Grows}};
    for (const CastAnim& a : c.actions) anims.push_back(a);
    for (CastAnim a : anims) {
        if (a.colour.r == 0 && a.colour.g == 0 && a.colour.b == 0) a.colour = c.colour;
        addAnim(sprites, def, a, c.radius);
    }
    writeDefinition(card, c.file, def);
}

// A shot or an effect: its own frame and, for an effect, the one animation it plays before it goes.
void writeShot(const CardWriter& card, AnimWriter& sprites, const std::string& file, const std::string& texture,
               Colour colour, const std::vector<std::string>& lines) {
    still(sprites, texture, colour, 5.0);
    DefinitionText def = DefinitionText::withTexture(texture);
    def.set("isbullet", 1).set("diameter", 0.35).set("mass", 0.5).set("collisionradius", 0.17);
    def.set("animOnHit", "data/dynamic/flash_red.txt").set("sizeOfAnimOnHit", 0.4);
    def.line("noshadow");
    for (const std::string& line : lines) def.line(line);
    writeDefinition(card, file, def);
}

void writeBlast(const CardWriter& card, AnimWriter& sprites, const char* file, const char* texture, Colour colour) {
    still(sprites, texture, colour, 13.0);
    DefinitionText def = DefinitionText::withTexture(texture);
    def.set("diameter", 3.0).set("hitpoints", 1).set("ai_move", "ai_nomove").set("ai_close_attack", "ai_noattack");
    def.line("noshadow");
    const CastAnim spread{"spawn", std::string(texture) + "_anim", 6, 14.0, 0, colour, Growth::Grows, true};
    addAnim(sprites, def, spread, 13.0);
    writeDefinition(card, file, def);
}

// ---- The Red Queen ----

constexpr Colour kQueenRed{200, 20, 60};

struct Suit {
    const char* name;     // as the files spell it
    const char* handler;  // the thrown card's death handler
    const char* bullet;   // the card bullet of the suit
    Colour colour;
};
const Suit kSuits[4] = {
    {"hearts", "redQueen_cardHearts_deathHandler", "red_queen_heart_bullet_homing", {230, 40, 70}},
    {"clubs", "redQueen_cardClubs_deathHandler", "red_queen_club_bullet_artillery", {40, 40, 40}},
    {"spades", "redQueen_cardSpades_deathHandler", "red_queen_spade_bullet_direct_explosive", {70, 70, 90}},
    {"diamonds", "redQueen_cardDiamonds_deathHandler", "red_queen_diamond_bullet_shotgun", {240, 60, 40}},
};

std::string soundKey(const char* key, const char* base) { return std::string(key) + " " + base; }

void writeRedQueen(const CardWriter& card, AnimWriter& sprites) {
    // She waits on her spot ("default", the definition's own picture) until the player comes near,
    // transforms ("trans") and fights: one-handed throws of four cards near and far, a rapid
    // barrage of card bullets, an overhand card bullet every second, a mushroom thrown
    // ("mushThrow") or eaten ("mushEat": she shrinks and runs) and the growing back ("spawnUp").
    const std::string q = "rq_queen";
    writeCast(card, sprites,
              {"data/dynamic/wonderland/red_queen.txt", q, kQueenRed, 13.0,
               {"hitpoints 60", "diameter 1.4", "collisionradius 0.6", "isboss 1", "movespeed 3",
                "ai_move ai_red_queen_move_stage1", "ai_close_attack ai_red_queen_stage1",
                "ai_range_attack ai_red_queen_stage1", "deathhandler redQueenDeath", soundKey("hitSound", kHit),
                soundKey("deathSound", kDeath), "animOnDestroyed data/dynamic/blood_splat_01_red.txt",
                "sizeOfAnimOnDestroyed 1.4"},
               {{"trans", q + "_trans", 6, 8.0, 5, {255, 120, 160}},
                {"throwOneHand", q + "_throw_one_hand", 4, 6.0, 2, {250, 200, 60}},
                {"throwRapid", q + "_throw_rapid", 4, 8.0, 3, {255, 140, 40}},
                {"throwOverHand", q + "_throw_over_hand", 3, 10.0, 2, {240, 80, 110}},
                {"mushEat", q + "_mush_eat", 4, 8.0, 3, {120, 220, 90}},
                {"mushThrow", q + "_mush_throw", 4, 8.0, 3, {90, 200, 200}},
                {"spawnUp", q + "_spawn_up", 4, 8.0, 3, {255, 255, 160}, Growth::Grows}}});
    // Her spot on 4-4: a static object that is the Queen herself.
    writeDefinition(card, "data/static/744 - red_queen.txt",
                    DefinitionText().link("data/dynamic/Wonderland/red_queen.txt"));

    for (const Suit& s : kSuits) {
        const std::string suit = s.name;
        // The thrown card flies for a second; where it falls (or strikes) a soldier of its suit
        // stands up.
        writeShot(card, sprites, "data/dynamic/wonderland/red_queen_card_" + suit + ".txt", "rq_card_" + suit, s.colour,
                  {"damagepc 4", std::string("deathhandler ") + s.handler});
        // The soldier walks its beat and shoots the card bullet of its suit.
        const std::string soldier = "card_" + suit + "_rq";
        writeCast(card, sprites,
                  {"data/dynamic/wonderland/" + soldier + ".txt", soldier, s.colour, 9.0,
                   {"hitpoints 4", "diameter 1.0", "collisionradius 0.45", "movespeed 3", "ai_move ai_patrol",
                    "ai_range_attack ai_shooter", "ai_close_attack ai_shooter",
                    std::string("missile data/dynamic/wonderland/") + s.bullet + ".txt", "reloadtime 150",
                    "shootrange 7", "bulletspeed 12", "bulletlife 1500", soundKey("hitSound", kHit),
                    soundKey("deathSound", kDeath), "animOnDestroyed data/dynamic/blood_splat_01_red.txt",
                    "sizeOfAnimOnDestroyed 1.0"},
                   {{"fire", soldier + "_fire", 3, 12.0, 2, paler(s.colour)},
                    {"melee", soldier + "_fire", 3, 12.0, 2, paler(s.colour)}}});
    }
    writeShot(card, sprites, "data/dynamic/wonderland/red_queen_heart_bullet_homing.txt", "rq_bullet_heart",
              {255, 90, 120}, {"damagepc 4", "ai_move ai_homingmissile"});
    writeShot(card, sprites, "data/dynamic/wonderland/red_queen_club_bullet_artillery.txt", "rq_bullet_club",
              {30, 30, 30}, {"damagepc 6"});
    writeShot(card, sprites, "data/dynamic/wonderland/red_queen_spade_bullet_direct_explosive.txt", "rq_bullet_spade",
              {90, 90, 120}, {"damagepc 6", "isexplosive 1"});
    writeShot(card, sprites, "data/dynamic/wonderland/red_queen_diamond_bullet_shotgun.txt", "rq_bullet_diamond",
              {255, 80, 40}, {"damagepc 4"});
    // The mushroom's burst: it hurts no one, but near it the world turns upside down.
    writeBlast(card, sprites, "data/dynamic/wonderland/rq_aoe.txt", "rq_aoe", {150, 90, 220});
}

// ---- The Cheshire cat ----

constexpr Colour kCatPink{200, 80, 200};

void writeCheshire(const CardWriter& card, AnimWriter& sprites) {
    // The grin hunts and spits for ten decisions, then circles the player fast for thirty while its
    // body fades away and paws strike beside the player. Shots hit the grin; the body is a ghost
    // that goes where the grin goes, and neither leaves play off screen.
    writeCast(card, sprites,
              {"data/dynamic/cheshire_face.txt", "cheshire_face", kCatPink, 9.0,
               {"hitpoints 40", "diameter 1.0", "collisionradius 0.45", "movespeed 5", "damagepc 6", "isboss 1",
                "ai_move ai_cheshire_move", "ai_close_attack ai_cheshire_attack",
                "ai_range_attack ai_cheshire_attack", "myChild data/dynamic/cheshire_body.txt",
                "missile data/dynamic/cheshire_grin_shot.txt", "reloadtime 150", "shootrange 8", "isAlwaysShooting 1",
                "bulletspeed 14", "bulletlife 1500", "deathhandler cheshire_deathHandler",
                soundKey("hitSound", kHit), soundKey("deathSound", kDeath),
                "animOnDestroyed data/dynamic/blood_splat_01_mag.txt", "sizeOfAnimOnDestroyed 1.0"},
               {{"fire", "cheshire_face_fire", 3, 12.0, 2, {255, 200, 255}},
                {"melee", "cheshire_face_fire", 3, 12.0, 2, {255, 200, 255}}}});
    writeCast(card, sprites,
              {"data/dynamic/cheshire_body.txt", "cheshire_body", {170, 60, 190}, 15.0,
               {"hitpoints 1000", "diameter 1.8", "collisionradius 0.2", "ethereal 1", "isStatic 1", "ai_move ai_nomove",
                "ai_close_attack ai_noattack", "noshadow"},
               {{"fire", "cheshire_body_run", 4, 12.0, 0, {170, 60, 190}}}});
    writeShot(card, sprites, "data/dynamic/cheshire_grin_shot.txt", "cheshire_grin_shot", {255, 160, 255},
              {"damagepc 5"});
    // A paw comes out of nowhere beside the player, strikes while it is there and fades.
    for (const char* side : {"left", "right"}) {
        const std::string t = std::string("cheshire_attack_") + side;
        writeCast(card, sprites,
                  {"data/dynamic/" + t + ".txt", t, {230, 120, 230}, 8.0,
                   {"hitpoints 1000", "invulnerable 1", "diameter 0.8", "collisionradius 0.35", "damagepc 10",
                    "lifetime 1500", "ai_move ai_stationary", "ai_close_attack ai_cheshire_paw",
                    "ai_range_attack ai_cheshire_paw", "noshadow"},
                   {}});
    }
}

// ---- The caterpillar of 4-1 ----

void writeCaterpillar(const CardWriter& card, AnimWriter& sprites) {
    // The boss grows its body behind its head piece by piece ("body" on every other piece,
    // "tail" on the last), crawls and rushes at the player and blows smoke rings; a piece whose
    // leader is shot down stands up ("standup") as the head of the rest. The last piece of the
    // last caterpillar leaves the mushroom behind.
    const std::string t = "caterpillar_boss";
    writeCast(card, sprites,
              {"data/dynamic/wonderland/caterpillar_boss.txt", t, {90, 200, 80}, 10.0,
               {"hitpoints 10", "diameter 1.0", "collisionradius 0.45", "movespeed 3", "snakeLength 4", "damagepc 6",
                "ai_move ai_snake", "ai_range_attack ai_shooter", "ai_close_attack ai_shooter",
                "missile data/dynamic/wonderland/caterpillar_smoke_ring.txt", "reloadtime 150", "shootrange 8",
                "isAlwaysShooting 1", "bulletspeed 10", "bulletlife 1500", "deathhandler caterpillarDeath",
                soundKey("hitSound", kHit), soundKey("deathSound", kDeath),
                "animOnDestroyed data/dynamic/blood_splat_01_grn.txt", "sizeOfAnimOnDestroyed 1.0"},
               {{"fire", t + "_fire", 3, 12.0, 2, {160, 240, 120}},
                {"melee", t + "_fire", 3, 12.0, 2, {160, 240, 120}},
                {"body", t + "_body", 4, 10.0, 0, {70, 170, 60}},
                {"legs", t + "_legs", 4, 12.0, 0, {60, 150, 60}},
                {"tail", t + "_tail", 4, 10.0, 0, {120, 220, 100}},
                {"standup", t + "_standup", 4, 10.0, 0, {200, 255, 160}, Growth::Grows}}});
    writeShot(card, sprites, "data/dynamic/wonderland/caterpillar_smoke_ring.txt", "caterpillar_smoke_ring",
              {200, 200, 230}, {"damagepc 4"});
}

// ---- The conversations ----

std::string lines(std::initializer_list<const char*> ls) {
    std::string s;
    for (const char* l : ls) (s += l) += "\n";
    return s;
}

// One page and a single answer that ends it.
std::string onePage(const char* npcText, const char* answer) {
    const std::string npc = std::string("NPCText=") + npcText;
    const std::string pc = std::string("PCText1=") + answer;
    return lines({"PCPortrait=data/Textures/UI/Conv/pc_portrait", "NPCPosX=4", "NPCPosY=8", "PCPosX=252", "PCPosY=80",
                  "ID=1", "NPCPortrait=data/Textures/UI/Conv/kahuna", npc.c_str(), "NPCOpCode=0", "NPCDataCode=",
                  pc.c_str(), "PCDest1=-1", "PCOpCode1=0", "PCDataCode1=", "PCText2=", "PCDest2=0", "PCOpCode2=0",
                  "PCDataCode2=", "PCText3=", "PCDest3=0", "PCOpCode3=0", "PCDataCode3="});
}

void writeConversations(const CardWriter& card) {
    for (const char* language : kLanguages) {
        const std::string folder = std::string("data/Localized/") + language + "/";
        card.writeCrlfText(folder + "4_4_AB_Alice1.txt",
                           onePage("Off with your head! says the Queen.#Mind her cards, and keep your distance.",
                                   "I am not afraid"));
        card.writeCrlfText(folder + "4_4_AB_Alice2.txt",
                           onePage("She is tiring! Her crown is slipping.#Keep at it!", "On it"));
        card.writeCrlfText(folder + "4_1_AB_Kahuna2.txt",
                           onePage("The caterpillar's mushroom! One bite and the world turns over.#Hold on tight.",
                                   "Here goes"));
        card.writeCrlfText(folder + "4_4_AB_Alice3.txt",
                           onePage("The Queen is beaten and her cards are only paper.#The temple waits beyond.",
                                   "On to the temple"));
    }
}

}  // namespace

SAMPLE_CARD_PART("the bosses of Alice's Blunderland", 21) {
    AnimWriter sprites(ctx.card);
    writeRedQueen(ctx.card, sprites);
    writeCheshire(ctx.card, sprites);
    writeCaterpillar(ctx.card, sprites);
    writeConversations(ctx.card);
}
