// The avatar and a plain monster as the sample card defines them, for fixtures that parse
// definitions themselves (the critter store fixture's animation() and define()): the texts of the
// definitions and of the animation files their "anim" lines load. The avatar's lower body stands,
// runs, fires, stands to shoot, dashes, dies and spawns; its child, the upper body, fires and
// spawns. The monster idles, runs, fires, strikes, gets hit, dies and spawns.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/writers/definition_writer.h"

struct CardCritter {
    DefinitionText text;
    // Animation file base names ("cad_run", loaded from data/dynamic/animDefs/cad_run.txt) and texts.
    std::vector<std::pair<std::string, DefinitionText>> animations;
};

namespace card_critters_detail {
struct Anim {
    const char* name;
    std::string file;
    int frames;
    double rate;
};
inline void addAnims(CardCritter& c, DefinitionText& def, const std::vector<Anim>& anims) {
    for (const Anim& a : anims) {
        def.anim(a.name, a.file);
        c.animations.emplace_back(
            a.file, DefinitionText::withTexture(a.file).set("framecount", a.frames).set("framerate", a.rate));
    }
}
}  // namespace card_critters_detail

inline constexpr const char* kCardAvatarFile = "data/dynamic/cadbury.txt";

inline CardCritter cardAvatar() {
    using card_critters_detail::addAnims;
    CardCritter c;
    DefinitionText body = DefinitionText::withTexture("cad_idle");
    body.set("hitpoints", 100)
        .set("mana", 100)
        .set("diameter", 0.9)
        .set("collisionradius", 0.45)
        .set("movespeed", 10.0);
    addAnims(c, body,
             {{"idle", "cad_stand", 4, 4.0},
              {"run", "cad_run", 8, 16.0},
              {"fire", "cad_lwalk1", 8, 16.0},
              {"still", "cad_shootstill", 1, 10.0},
              {"dash", "cad_dash", 4, 16.0},
              {"die", "cad_die", 8, 10.0},
              {"spawn", "cad_spawn", 6, 12.0}});
    DefinitionText top = DefinitionText::withTexture("cad_upper");
    top.set("diameter", 0.9);
    addAnims(c, top, {{"fire", "cad_ufire", 4, 20.0}, {"spawn", "cad_uspawn", 6, 12.0}});
    body.child(top);
    c.text = body;
    return c;
}

// A walking, biting monster of texture t.
inline CardCritter cardMonster(const std::string& t) {
    using card_critters_detail::addAnims;
    CardCritter c;
    DefinitionText def = DefinitionText::withTexture(t);
    def.set("hitpoints", 10)
        .set("diameter", 1.0)
        .set("collisionradius", 0.4)
        .set("ai_move", "ai_intercept")
        .set("ai_close_attack", "ai_melee")
        .set("damagepc", 8)
        .set("movespeed", 6.0);
    addAnims(c, def,
             {{"idle", t + "_idle", 2, 4.0},
              {"run", t + "_run", 4, 12.0},
              {"fire", t + "_fire", 3, 12.0},
              {"melee", t + "_melee", 3, 12.0},
              {"gethit", t + "_gethit", 2, 12.0},
              {"die", t + "_die", 4, 10.0},
              {"spawn", t + "_spawn", 3, 12.0}});
    c.text = def;
    return c;
}
