// What the spells and power-ups leave in the world: the auras that follow the player or a critter
// they hit, the one-shot blasts, the summoned bees and havoc monkeys, the orbiting shield with its
// bolt and the familiar, and the weapon and power-up pickups found on the levels. Each effect is a
// translucent ring of its own colour whose frames turn, so that overlapping auras tell apart.
#include <cmath>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/anim_writer.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/definition_writer.h"

namespace {

constexpr uint32_t kSize = 32;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    uint8_t r, g, b;
};

// A ring (or a filled disc) with a gap that turns with the frame.
RgbaImage ring(Rgb c, int frame, int frames, bool filled) {
    RgbaImage img(kSize, kSize);
    img.fill(0, 0, 0, 0);
    const double centre = (kSize - 1) / 2.0;
    const double gap = 2.0 * kPi * frame / std::max(frames, 1);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double r = std::hypot(dx, dy);
            if (r > 14.5 || (!filled && r < 10.0)) continue;
            double a = std::atan2(dy, dx) - gap;
            a = std::remainder(a, 2.0 * kPi);
            if (!filled && std::fabs(a) < 0.5) continue;
            img.set(x, y, c.r, c.g, c.b);
        }
    }
    return img;
}

class EffectWriter {
public:
    explicit EffectWriter(const CardWriter& card) : myCard(card), mySprites(card) {}

    // An animation of `frames` frames in data/animations/<t>/<t>_0001... and its file in animDefs.
    void animation(const std::string& t, Rgb c, int frames, double rate, bool filled,
                   const std::vector<std::string>& extra = {}) {
        mySprites.anim({"", t, frames, rate, extra},
                       [c, filled](int frame, int count) { return ring(c, frame, count, filled); });
    }
    void still(const std::string& t, Rgb c, bool filled) {
        mySprites.frames(t, 1, [c, filled](int, int) { return ring(c, 0, 1, filled); });
    }

    // Follows its host while its timer runs: passes through everything and casts no shadow.
    void aura(const std::string& file, Rgb c) {
        const std::string t = "fx_" + file;
        still(t, c, false);
        animation(t + "_run", c, 4, 10.0, false);
        DefinitionText def = DefinitionText::withTexture(t);
        def.set("diameter", 1.0)
            .set("hitpoints", 1)
            .set("ispersistentaoe", 1)
            .set("ethereal", 1)
            .set("ai_move", "ai_nomove")
            .set("ai_close_attack", "ai_noattack")
            .set("alpha", 0.6);
        def.line("noshadow");
        def.anim("run", t + "_run");
        writeDefinition(myCard, "data/dynamic/" + file + ".txt", def);
    }

    // Plays once where it was set off and is gone.
    void blast(const std::string& file, Rgb c) {
        const std::string t = "fx_" + file;
        still(t, c, true);
        animation(t + "_spawn", c, 5, 18.0, true, {"DeleteCritterOnAnimComplete 1"});
        DefinitionText def = DefinitionText::withTexture(t);
        def.set("diameter", 1.0)
            .set("hitpoints", 1)
            .set("ethereal", 1)
            .set("ai_move", "ai_nomove")
            .set("ai_close_attack", "ai_noattack");
        def.line("noshadow");
        def.anim("spawn", t + "_spawn");
        writeDefinition(myCard, "data/dynamic/" + file + ".txt", def);
    }

    // A pickup that gives its spell-table row on touch.
    void pickup(const std::string& rel, const std::string& texture, Rgb c, int row) {
        still(texture, c, true);
        animation(texture + "_spin", c, 4, 8.0, false);
        DefinitionText def = DefinitionText::withTexture(texture);
        def.set("spellEffectOnTouchPC", row)
            .set("diameter", 0.6)
            .set("ai_move", "ai_nomove")
            .set("ai_close_attack", "ai_noattack")
            .set("bob frequency", 2.0)
            .set("bob amplitude", 0.1);
        def.anim("run", texture + "_spin");
        writeDefinition(myCard, rel, def);
    }

    void raw(const std::string& rel, const DefinitionText& def) { writeDefinition(myCard, rel, def); }

private:
    const CardWriter& myCard;
    AnimWriter mySprites;
};

// An ally of the player: hurts monsters, never the player, and goes when its time is up.
DefinitionText ally(EffectWriter& fx, const std::string& t, Rgb c, int damage, double lifetimeMs, const char* moveAi,
                    int hitpoints = 5) {
    fx.still(t, c, true);
    fx.animation(t + "_run", c, 4, 14.0, true);
    DefinitionText def = DefinitionText::withTexture(t);
    def.set("hitpoints", hitpoints)
        .set("damagenpc", damage)
        .set("diameter", 0.5)
        .set("collisionradius", 0.25)
        .set("movespeed", 8.0)
        .set("ischild", 1)
        .set("lifetime", lifetimeMs)
        .set("ai_move", moveAi)
        .set("ai_close_attack", "ai_noattack");
    def.anim("run", t + "_run");
    return def;
}

}  // namespace

SAMPLE_CARD_PART("spell effects and power-ups", 22) {
    EffectWriter fx(ctx.card);

    const struct {
        const char* file;
        Rgb colour;
    } auras[] = {
        {"sf", {255, 255, 120}},
        {"woh", {255, 40, 40}},
        {"lal", {255, 160, 40}},
        {"flame_aspect_buff_aura", {255, 90, 20}},
        {"frost_aspect_buff_aura", {190, 240, 255}},
        {"water_aspect_buff_aura", {40, 110, 255}},
        {"lightning_aspect_buff_aura", {255, 255, 90}},
        {"metal_aspect_buff_aura", {160, 160, 170}},
        {"fire_shield", {255, 120, 60}},
        {"lightning_storm", {220, 220, 255}},
        {"tornado", {180, 200, 180}},
        {"healing_wind", {120, 255, 140}},
        {"mondo_mana", {120, 120, 255}},
        {"onice", {200, 250, 255}},
        {"onfire", {255, 100, 0}},
        {"onlightning", {255, 255, 160}},
    };
    for (const auto& a : auras) fx.aura(a.file, a.colour);

    fx.blast("tidal_shift", {60, 160, 255});
    fx.blast("cold_snap", {210, 245, 255});
    fx.blast("explosion_test", {255, 200, 80});

    fx.raw("data/dynamic/bees.txt", ally(fx, "bee", {250, 210, 30}, 2, 8000, "ai_intercept"));
    fx.raw("data/dynamic/havocmonkey.txt", ally(fx, "havocmonkey", {140, 90, 50}, 4, 10000, "ai_intercept"));

    // The shield orbits the player and soaks up shots; the frame has it fire its own bolt.
    fx.still("shield", {120, 200, 255}, false);
    DefinitionText shield = DefinitionText::withTexture("shield");
    shield.set("hitpoints", 40)
        .set("diameter", 0.6)
        .set("collisionradius", 0.3)
        .set("ischild", 1)
        .set("ispersistentaoe", 1)
        .set("ai_move", "ai_nomove")
        .set("ai_close_attack", "ai_noattack");
    shield.line("noshadow");
    fx.raw("data/dynamic/shield.txt", shield);
    fx.still("shield_bolt", {120, 200, 255}, true);
    DefinitionText bolt = DefinitionText::withTexture("shield_bolt");
    bolt.set("isbullet", 1)
        .set("damagenpc", 3)
        .set("diameter", 0.25)
        .set("mass", 0.5)
        .set("collisionradius", 0.12)
        .set("friction", 0.0);
    bolt.line("noshadow");
    fx.raw("data/dynamic/shield_bolt.txt", bolt);

    // The familiar fights with the copies of the avatar's shots it fires, not by touch: a critter
    // that hurts by touch is a shot to the walls, and the first one it met would end it.
    fx.raw("data/dynamic/elemental_fury.txt", ally(fx, "elemental_fury", {255, 80, 200}, 0, 0.0, "ai_defplayer", 30));

    // Weapon and power-up pickups, by the rows they give.
    fx.pickup("data/static/278 - homing_pickup.txt", "pickup_homing", {255, 120, 200}, 27);
    fx.pickup("data/static/279 - rapid_pickup.txt", "pickup_rapid", {255, 60, 60}, 25);
    fx.pickup("data/static/280 - spread_pickup.txt", "pickup_spread", {255, 150, 40}, 26);
    fx.pickup("data/static/281 - laser_pickup.txt", "pickup_laser", {60, 255, 255}, 28);
    fx.pickup("data/static/282 - shield_pickup.txt", "pickup_shield", {120, 200, 255}, 29);
    fx.pickup("data/static/283 - familiar_pickup.txt", "pickup_familiar", {255, 80, 200}, 30);
    const int weaponRows[4] = {25, 26, 27, 28};
    const Rgb weaponColours[4] = {{255, 60, 60}, {255, 150, 40}, {255, 120, 200}, {60, 255, 255}};
    for (int k = 0; k < 4; ++k)
        fx.pickup("data/dynamic/weapon" + std::to_string(k + 1) + ".txt", "pickup_weapon" + std::to_string(k + 1),
                  weaponColours[k], weaponRows[k]);
}

namespace {

// A spell's icon for the HUD and the spell popup: a framed tile of the spell's colour with a ring
// whose gap points the way the first press of its combination goes, so that icons tell apart.
RgbaImage spellIcon(Rgb c, int gapQuarter) {
    RgbaImage img(kSize, kSize);
    img.fill(30, 30, 40);
    img.fillRect(2, 2, kSize - 2, kSize - 2, c.r / 2, c.g / 2, c.b / 2);
    const RgbaImage r = ring(c, gapQuarter, 4, false);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            if (r.at(x, y)[3] > 0) img.set(x, y, c.r, c.g, c.b);
    return img;
}

}  // namespace

SAMPLE_CARD_PART("spell icons", 23) {
    struct Icon {
        const char* name;
        Rgb colour;
    };
    const Icon icons[] = {
        {"spell_speedfreak", {250, 250, 90}},    {"spell_worldofhurt", {255, 60, 200}},
        {"spell_lockandload", {200, 200, 210}},  {"spell_surfsup", {40, 110, 255}},
        {"spell_greatballsoffire", {255, 90, 20}}, {"spell_icescream", {190, 240, 255}},
        {"spell_supersoaker", {60, 140, 255}},   {"spell_electroshock", {255, 255, 90}},
        {"spell_everyonelovesrayguns", {60, 255, 255}}, {"spell_frostbite", {150, 220, 255}},
        {"spell_stelmosfire", {120, 200, 255}},  {"spell_stormyweather", {120, 120, 200}},
        {"spell_itsatwister", {170, 170, 150}},  {"spell_slomo", {130, 90, 220}},
        {"spell_timelapse", {220, 150, 60}},     {"spell_supersizeme", {240, 120, 60}},
        {"spell_iluvbs", {250, 200, 40}},        {"spell_healingwind", {90, 230, 120}},
        {"spell_mondomana", {60, 90, 255}},      {"spell_apesofwrath", {150, 100, 60}},
        {"weapon_rapid", {255, 150, 40}},        {"weapon_spread", {255, 80, 80}},
        {"weapon_missile", {255, 120, 200}},     {"weapon_laser", {60, 255, 255}},
        {"powerup_shield", {120, 180, 255}},     {"powerup_familiar", {255, 220, 120}},
    };
    int n = 0;
    for (const Icon& icon : icons)
        ctx.card.writeBytes(std::string("data/textures/ui/spells/") + icon.name + ".dds",
                            writeDds(spellIcon(icon.colour, n++ % 4), DdsFormat::Argb4444));
}
