// Shots and effects shaped like the sample card's, parsed from definition texts and registered
// under their (lower-case) paths, so that the game's own fireProjectile, explodeAtCritter and
// spawnExplosion make real critters of them; and the ways a test reads back what combat made.
// The definitions are freed when the object goes, and the registry is emptied then, so that
// nothing is left pointing at them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/sprite_def.h"
#include "tools/writers/definition_writer.h"

class CombatContent {
public:
    CombatContent() = default;
    CombatContent(const CombatContent&) = delete;
    CombatContent& operator=(const CombatContent&) = delete;
    ~CombatContent() { forget(); }

    // A splat or flash as the card has them: one "spawn" animation that removes it when done.
    CritterDef* effect(const std::string& path) {
        const std::string t = baseOf(path);
        animation(t + "_anim", effectAnimationText(t));
        return define(path, effectText(t));
    }
    // A monster's shot as the card has them.
    CritterDef* shot(const std::string& path) { return define(path, monsterShotText(baseOf(path))); }

    // The texts of those, for fixtures that parse definitions themselves. An effect's "spawn"
    // line loads the animation file "<texture>_anim".
    static DefinitionText effectText(const std::string& texture) {
        return DefinitionText::withTexture(texture)
            .set("diameter", 1.0)
            .set("hitpoints", 1)
            .set("ai_move", "ai_nomove")
            .set("ai_close_attack", "ai_noattack")
            .line("noshadow")
            .anim("spawn", texture + "_anim");
    }
    static DefinitionText effectAnimationText(const std::string& texture) {
        return DefinitionText::withTexture(texture + "_anim")
            .set("framecount", 4)
            .set("framerate", 18)
            .line("DeleteCritterOnAnimComplete 1");
    }
    // Flies straight, hurts the avatar, flashes where it hits.
    static DefinitionText monsterShotText(const std::string& texture) {
        return DefinitionText::withTexture(texture)
            .set("isbullet", 1)
            .set("damagepc", 5)
            .set("diameter", 0.35)
            .set("mass", 0.5)
            .set("collisionradius", 0.17)
            .set("animOnHit", "data/dynamic/flash_red.txt")
            .set("sizeOfAnimOnHit", 0.4)
            .line("noshadow");
    }
    // The avatar's: hurts the monsters, flashes purple where it hits.
    static DefinitionText playerShotText(const std::string& texture) {
        return DefinitionText::withTexture(texture)
            .set("isbullet", 1)
            .set("damagenpc", 4)
            .set("diameter", 0.35)
            .set("mass", 0.5)
            .set("collisionradius", 0.17)
            .set("animOnHit", "data/dynamic/flash_purple.txt")
            .line("noshadow");
    }
    // The texture a definition file's name gives: "data/dynamic/bolt.txt" is "bolt".
    static std::string baseOf(const std::string& path) {
        const size_t slash = path.find_last_of('/');
        std::string b = path.substr(slash == std::string::npos ? 0 : slash + 1);
        if (b.size() > 4 && b.ends_with(".txt")) b.resize(b.size() - 4);
        lowerCaseAZ(b);
        return b;
    }

    // Any definition text, registered under path.
    CritterDef* define(const std::string& path, const DefinitionText& text) {
        std::string key = path;
        lowerCaseAZ(key);
        AnimationLoader loader = [this](const char* name, const char* file, SpriteDef* parent,
                                        CritterDef* owner) -> SpriteDef* {
            std::string k = file;
            lowerCaseAZ(k);
            auto it = myAnimations.find(k);
            if (it == myAnimations.end()) return nullptr;
            auto sprite = std::make_unique<SpriteDef>();
            parseSpriteDef(sprite.get(), name, it->second, parent, owner);
            return sprite.release();
        };
        CritterDef* def = parseCritterDef(new CritterDef, text.text(), key.c_str(), loader);
        registerCritterDef(key.c_str(), def);
        myDefs.push_back(def);
        return def;
    }
    // An animation file "data/dynamic/animDefs/<file>.txt" that "anim NAME file" lines load.
    void animation(const std::string& file, const DefinitionText& text) {
        std::string key = "data/dynamic/animdefs/" + file + ".txt";
        lowerCaseAZ(key);
        myAnimations[key] = text.text();
    }

    // The live critters of the definition registered under path, in the list's order (the draw
    // order, which is not the order they came in).
    static std::vector<Critter*> liveOf(const std::string& path) {
        std::string key = path;
        lowerCaseAZ(key);
        const CritterDef* def = findCritterDef(key.c_str());
        std::vector<Critter*> out;
        for (Critter* c = gLiveCritterList; c; c = c->next)
            if (def && c->def == def) out.push_back(c);
        return out;
    }

    // Unregisters and frees every definition made here that is still in gSpriteSets (a critter
    // store fixture frees the whole list itself at its end).
    void forget() {
        if (myDefs.empty()) return;
        clearDefinitionRegistry();
        for (CritterDef* def : myDefs) {
            for (CritterDef** link = &gSpriteSets; *link; link = &(*link)->nextSpriteSet)
                if (*link == def) {
                    *link = def->nextSpriteSet;
                    deleteSpriteSet(def);
                    delete def;
                    break;
                }
        }
        myDefs.clear();
    }

private:
    std::vector<CritterDef*> myDefs;
    std::map<std::string, std::string> myAnimations;
};
