// A flat-world AI fixture on which the game's own combat runs: the shots and effects the
// behaviours name are defined as the card defines them, the player can take a good many hits,
// the camera looks at (20, 20),
// sounds go through the game's sound layer to a recording kit (two variants of each base on a
// temp card), and a frame loop runs the timed events, the AI tick and the animations of one
// critter as the game frame does. After each frame the shots that came into play are written
// down with the game clock they came at; the shots of one frame in order of heading, then of
// file, then of where they stand (y, then x), since the critter list keeps the draw order only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "critters/animation.h"
#include "critters/attack_behaviours.h"
#include "engine/lighting.h"
#include "engine/sound.h"
#include "tests/critters/ai_fixture.h"
#include "tests/support/combat_content.h"
#include "tests/support/recording_sound_kit.h"
#include "tools/writers/wav_writer.h"

struct CombatRecord {
    // A shot as it came into play: its heading, speed and life as fired, and where it stood
    // from its owner (the muzzle offset plus the part of its velocity the owner's offset
    // distance adds, at most 0.4 a side).
    struct Shot {
        Critter* critter;
        const Critter* owner;
        std::string file;
        float heading, speed;
        int32_t lifeMs;
        float x, y, z;
        int32_t at;  // gGameClock
    };
    std::vector<Shot> shots;
};

// The sound bases the behaviours under test name; each has two variants on the card.
inline constexpr const char* kCombatSoundBases[] = {
    "data/sounds/punch", "data/sounds/zap",  "data/sounds/hiss", "data/sounds/thud", "data/sounds/snort",
    "data/Sounds/SoundEffects/swinging_door", "data/Sounds/SoundEffects/forceshield",
};
// The shot and effect files they fire and blast.
inline constexpr const char* kCombatShotFiles[] = {
    "data/dynamic/bolt.txt", "data/dynamic/rocket.txt", "data/dynamic/left.txt",
    "data/dynamic/right.txt", "data/dynamic/snowball.txt",
};
inline constexpr const char* kCombatEffectFiles[] = {"data/dynamic/explosion_test.txt", "data/dynamic/splash.txt"};
inline constexpr int kCombatPlayerHitpoints = 1000;

class CombatFixture : public AiFixture {
protected:
    void SetUp() override {
        AiFixture::SetUp();
        myWorld.fill(defaultMapTile());
        record = CombatRecord{};
        mySeen.clear();
        clearLightFlashes();
        for (const char* file : kCombatShotFiles) content.shot(file);
        for (const char* file : kCombatEffectFiles) content.effect(file);
        const PcmSamples tone = toneBurst(kWavDefaultRate, 20, 440.0, 440.0, 0.5, 0.0);
        for (const char* base : kCombatSoundBases)
            for (const char* n : {"_01.wav", "_02.wav"}) writeWav(card.card(), std::string(base) + n, tone);
        forgetSoundVariantsForTests();
        ears.kit.plays.clear();
        initSound();
        gCameraFocus = {20_fx, 20_fx, fixedZero};  // where the attackers stand: heard in full
    }
    void TearDown() override {
        closeSound();
        forgetSoundVariantsForTests();
        clearLightFlashes();
        gCameraFocus = {};
        AiFixture::TearDown();
        content.forget();
    }

public:
    // The frame's order for one critter: the clock, the timed events, the AI tick, the animations.
    void frame(Critter* c, int32_t ms) {
        gGameClock += ms;
        tickTimedEvents(ms);
        runCritterAI(c, ms);
        advanceCritterAnimations(c, ms);
        seeShots();
    }
    // One decision's worth of game time in one frame.
    void decide(Critter* c) { frame(c, kAiDecisionMs); }
    void decide(Critter* c, int n) {
        for (int i = 0; i < n; ++i) decide(c);
    }
    // ms of play in 10 ms frames.
    void play(Critter* c, int32_t ms) {
        for (int32_t t = 0; t < ms; t += 10) frame(c, 10);
    }
    // Writes down the shots that came into play since the last look.
    void seeShots() {
        std::vector<Critter*> fresh;
        for (Critter* p = gLiveCritterList; p; p = p->next)
            if (p->firedBy && p->def && p->def->isbullet && !mySeen.contains(p)) fresh.push_back(p);
        std::sort(fresh.begin(), fresh.end(), [](const Critter* a, const Critter* b) {
            const std::string fa = a->def->name ? a->def->name : "", fb = b->def->name ? b->def->name : "";
            return std::tie(a->facing.raw, fa, a->myPos.y.raw, a->myPos.x.raw) <
                   std::tie(b->facing.raw, fb, b->myPos.y.raw, b->myPos.x.raw);
        });
        for (Critter* p : fresh) {
            mySeen.insert(p);
            const Critter* o = p->firedBy;
            const Vec3 own = vec3Add(o->velocity, o->steerVelocity);
            const float vx = toFloat(p->velocity.x - own.x), vy = toFloat(p->velocity.y - own.y);
            record.shots.push_back({p, o, p->def->name ? p->def->name : "", toFloat(p->facing),
                                    std::sqrt(vx * vx + vy * vy), fixedToInt(p->lifeTimer),
                                    toFloat(p->myPos.x - o->myPos.x), toFloat(p->myPos.y - o->myPos.y),
                                    toFloat(p->myPos.z - o->myPos.z), gGameClock});
        }
    }
    // The sound bases heard, in order, in lower case: the card's folders answer to any case, so
    // a path is spelt as the first file written under it was.
    std::vector<std::string> heard() const {
        std::vector<std::string> out;
        const std::string root = gDataRoot;
        for (const auto& p : ears.kit.plays) {
            std::string base = p.path.substr(p.path.starts_with(root) ? root.size() : 0);
            if (base.ends_with(".wav") && base.size() > 7 && base[base.size() - 7] == '_')
                base.resize(base.size() - 7);
            lowerCaseAZ(base);
            out.push_back(base);
        }
        return out;
    }
    // Plays of base's variants.
    int plays(const char* base) const {
        std::string key = base;
        lowerCaseAZ(key);
        const std::vector<std::string> all = heard();
        return static_cast<int>(std::count(all.begin(), all.end(), key));
    }
    // Hit points the critter has lost since it came into play.
    static float lostHitpoints(const Critter* c) {
        return static_cast<float>(c->def->hitpoints) - toFloat(c->hitpoints);
    }
    // The effect critters of file in play, oldest first.
    static std::vector<Critter*> effectsOf(const char* file) { return CombatContent::liveOf(file); }

    // A player who can take many hits.
    Critter* makePlayer(Fixed x, Fixed y) {
        CritterDef* def = makeDef(kAiNoMove);
        def->hitpoints = kCombatPlayerHitpoints;
        def->armor = 100;
        gPlayer = spawnAt(def, x, y);
        return gPlayer;
    }
    // Both attack slots, so the behaviour runs at any distance.
    static void attackWith(CritterDef& d, AiId id) {
        d.ai_close_attack = id;
        d.ai_range_attack = id;
    }
    // The drawn and the target facing both at `radians`.
    static void faceNow(Critter* c, Fixed radians) {
        c->facing = radians;
        c->aim = radians;
        c->lowerLayer.heading = radians;
        c->upperLayer.heading = radians;
    }
    // An upper layer (a child definition with a default sprite) for def.
    CritterDef* addUpperLayer(CritterDef* def) {
        CritterDef* child = makeDef(kAiNoMove);
        child->mainSprite = addAnimation(child, "default");
        def->child = child;
        return child;
    }

    CombatRecord record;
    CombatContent content;
    ScopedRecordingSoundKit ears;

private:
    std::set<const Critter*> mySeen;
};

// The heading that looks along (dx, dy), as a float.
inline float headingAlong(float dx, float dy) {
    return static_cast<float>(-0.78539816 - std::atan2(static_cast<double>(dx), static_cast<double>(dy)));
}
