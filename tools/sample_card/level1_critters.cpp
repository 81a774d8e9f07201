// The static objects the first level places on its tiles (data/static, found by number): two of
// the first world's monsters drawn as billboards, a present that heals, drawn as a lighted sprite
// whose four sides each have their own colour so that the side the light falls on is plain to see,
// and a wooden crate drawn as a 3DS mesh.
#include <cmath>
#include <string>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/mesh3ds_writer.h"

namespace {

constexpr uint32_t kSide = 32;

void writeTexture(const CardWriter& card, const std::string& name, const RgbaImage& img) {
    card.writeBytes("data/textures/" + name + ".dds", writeDds(img, DdsFormat::Argb4444));
}

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// A gingerbread man seen from above: head, arms and legs, white icing buttons. Head toward the top
// of the texture, the way the sprite faces.
RgbaImage gingerbread() {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const bool head = inEllipse(px, py, 16, 8, 5.5, 5.5);
            const bool body = inEllipse(px, py, 16, 18, 6, 7);
            const bool arms = py > 13 && py < 18 && px > 4 && px < 28;
            const bool legs = py > 20 && py < 30 && ((px > 9 && px < 14.5) || (px > 17.5 && px < 23));
            if (head || body || arms || legs) img.set(x, y, 176, 104, 48);
        }
    }
    for (uint32_t y : {16u, 20u}) img.fillRect(15, y, 17, y + 2, 255, 255, 255);
    img.fillRect(13, 6, 15, 8, 40, 20, 10);
    img.fillRect(17, 6, 19, 8, 40, 20, 10);
    return img;
}

// A nutcracker soldier from above: tall black hat, red coat, blue trousers, a white sword arm.
RgbaImage nutcracker() {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    img.fillRect(11, 1, 21, 8, 20, 20, 30);      // hat
    img.fillRect(12, 8, 20, 12, 240, 200, 160);  // face
    img.fillRect(9, 12, 23, 22, 200, 30, 40);    // coat
    img.fillRect(10, 22, 15, 31, 40, 60, 170);   // trousers
    img.fillRect(17, 22, 22, 31, 40, 60, 170);
    img.fillRect(23, 10, 26, 24, 230, 230, 240);  // sword
    img.fillRect(14, 14, 18, 16, 250, 210, 60);   // belt buckle
    return img;
}

// One side of the present: a box of the side's colour tied with a gold ribbon.
RgbaImage presentSide(uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage img(kSide, kSide);
    img.fill(0, 0, 0, 0);
    img.fillRect(5, 5, 27, 27, r, g, b);
    img.fillRect(14, 5, 18, 27, 250, 210, 60);
    img.fillRect(5, 14, 27, 18, 250, 210, 60);
    return img;
}

// Pale boards with darker gaps and a frame: the crate's faces, all the same.
RgbaImage crateBoards() {
    RgbaImage img(kSide, kSide);
    img.fill(190, 140, 80);
    for (uint32_t y = 0; y < kSide; y += 8) img.fillRect(0, y, kSide, y + 1, 110, 70, 30);
    img.fillRect(0, 0, kSide, 3, 130, 85, 40);
    img.fillRect(0, kSide - 3, kSide, kSide, 130, 85, 40);
    img.fillRect(0, 0, 3, kSide, 130, 85, 40);
    img.fillRect(kSide - 3, 0, kSide, kSide, 130, 85, 40);
    return img;
}

// A closed box of four vertices a face, so that every face has its own texture corners. The file's
// y axis is the game's height and its z the game's y; 0.007 tile a unit (y x 1.2 on the way in).
MeshSpec crateMesh() {
    const float hx = 57.0f, hz = 48.0f, top = 114.0f;
    MeshSpec m;
    m.objectName = "crate";
    const std::array<std::array<std::array<float, 3>, 4>, 6> faces = {{
        {{{-hx, top, -hz}, {hx, top, -hz}, {hx, top, hz}, {-hx, top, hz}}},  // lid
        {{{-hx, 0, hz}, {hx, 0, hz}, {hx, top, hz}, {-hx, top, hz}}},        // toward +z
        {{{hx, 0, -hz}, {-hx, 0, -hz}, {-hx, top, -hz}, {hx, top, -hz}}},    // toward -z
        {{{hx, 0, hz}, {hx, 0, -hz}, {hx, top, -hz}, {hx, top, hz}}},        // toward +x
        {{{-hx, 0, -hz}, {-hx, 0, hz}, {-hx, top, hz}, {-hx, top, -hz}}},    // toward -x
        {{{-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}}},          // floor
    }};
    for (const auto& face : faces) {
        const auto first = static_cast<uint16_t>(m.vertices.size());
        for (const auto& v : face) m.vertices.push_back(v);
        m.texcoords.insert(m.texcoords.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        m.faces.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
        m.faces.push_back({first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
    }
    return m;
}

// The billboard monsters have one picture each: their animations all show it, standing ("idle"),
// walking ("run"), striking ("melee"), flinching ("gethit") and falling ("die"), each for as long
// as the action it stands for.
void writeMonsterAnims(const CardWriter& card, DefinitionText& def, const std::string& texture) {
    struct Line {
        const char* name;
        double rate;  // frames a second: the one frame lasts 1/rate s, the length of the action
    };
    for (const Line& a : {Line{"idle", 4.0}, Line{"run", 12.0}, Line{"melee", 3.0}, Line{"gethit", 6.0},
                          Line{"die", 2.0}}) {
        const std::string file = texture + "_" + a.name;
        DefinitionText anim = DefinitionText::withTexture(texture);
        anim.set("framecount", 1).set("framerate", a.rate);
        writeDefinition(card, "data/dynamic/animDefs/" + file + ".txt", anim);
        def.anim(a.name, file);
    }
}

void writeMonster(const CardWriter& card, const std::string& file, const std::string& texture, int hitpoints,
                  const char* moveAi, const char* attackAi) {
    DefinitionText def = DefinitionText::withTexture(texture);
    writeMonsterAnims(card, def, texture);
    def.set("hitpoints", hitpoints)
        .set("diameter", 1.0)
        .set("collisionradius", 0.45)
        .set("ai_move", moveAi)
        .set("ai_close_attack", attackAi)
        .set("damagepc", 6)
        .set("movespeed", 5.0);
    writeDefinition(card, "data/static/" + file, def);
}

}  // namespace

SAMPLE_CARD_PART("first level's static objects", 21) {
    const CardWriter& card = ctx.card;

    writeTexture(card, "gingerbread", gingerbread());
    writeMonster(card, "11 - gingerbread.txt", "gingerbread", 10, "ai_wander", "ai_melee");
    writeTexture(card, "nutcracker", nutcracker());
    writeMonster(card, "12 - nutcracker.txt", "nutcracker", 14, "ai_patrol", "ai_melee");

    // Sides A to D: red, green, blue, purple. lightFrom 45 turns the sides to face +x, +y, -x and -y
    // of a present at rest.
    const char letters[] = "abcd";
    const uint8_t sides[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 80, 230}, {170, 60, 200}};
    for (int d = 0; d < 4; ++d)
        writeTexture(card, std::string("present") + letters[d], presentSide(sides[d][0], sides[d][1], sides[d][2]));
    DefinitionText present = DefinitionText::withTexture("present");
    present.set("spellEffectOnTouchPC", 1)
        .set("diameter", 0.7)
        .set("ai_move", "ai_nomove")
        .set("ai_close_attack", "ai_noattack")
        .set("lightFrom", 45);
    present.line("lighted");
    writeDefinition(card, "data/static/13 - present.txt", present);

    writeTexture(card, "crate", crateBoards());
    card.writeBytes("data/meshes/crate.3ds", write3ds(crateMesh()));
    DefinitionText crate = DefinitionText::withTexture("crate");
    crate.set("mesh", "crate.3ds")
        .set("hitpoints", 30)
        .set("mass", 4.0)
        .set("collisionradius", 0.5)
        .set("ai_move", "ai_nomove")
        .set("ai_close_attack", "ai_noattack");
    crate.line("doublesided");
    writeDefinition(card, "data/static/14 - crate.txt", crate);
}

// The static objects the worlds' loading screens read in with the rest of their cast: the key
// and padlocks of the key checks, world 1's toys, world 3's spirit coaches and world 4's mushroom.
// Each is a picture of its own colour with a dark frame, standing still.
SAMPLE_CARD_PART("world static objects", 22) {
    struct Static {
        const char* file;
        const char* texture;
        uint8_t r, g, b;
        int hitpoints;  // 0: cannot be hurt
        int touchEffect;  // spellEffectOnTouchPC, 0 for none
    };
    const Static statics[] = {
        {"600 - autokey.txt", "autokey", 250, 210, 40, 0, 0},
        {"601 - autopadlock.txt", "autopadlock", 160, 160, 170, 0, 0},
        {"602 - autopadlock_open.txt", "autopadlock_open", 200, 200, 210, 0, 0},
        {"431 - doll1.txt", "doll1", 240, 150, 180, 6, 0},
        {"435 - toycar.txt", "toycar", 60, 120, 230, 6, 0},
        {"43 - spirit_coach1.txt", "spirit_coach1", 150, 200, 230, 40, 0},
        {"60 - spirit_coach2.txt", "spirit_coach2", 130, 180, 220, 40, 0},
        {"285 - mushroompickup.txt", "mushroompickup", 220, 60, 60, 0, 1},
    };
    for (const Static& st : statics) {
        RgbaImage img(kSide, kSide);
        img.fill(0, 0, 0, 0);
        img.fillRect(4, 4, kSide - 4, kSide - 4, 40, 40, 40);
        img.fillRect(6, 6, kSide - 6, kSide - 6, st.r, st.g, st.b);
        writeTexture(ctx.card, st.texture, img);
        DefinitionText def = DefinitionText::withTexture(st.texture);
        def.set("diameter", 0.8).set("ai_move", "ai_nomove").set("ai_close_attack", "ai_noattack");
        if (st.hitpoints > 0) def.set("hitpoints", st.hitpoints);
        if (st.touchEffect > 0) def.set("spellEffectOnTouchPC", st.touchEffect);
        writeDefinition(ctx.card, std::string("data/static/") + st.file, def);
    }
}
