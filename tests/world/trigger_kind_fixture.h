// Shared set-up of the scripted trigger kinds' tests: a TestWorld, an avatar, definitions
// registered under their paths (the card holds no files), the kinds under test registered by hand, timed
// tile re-fires routed to the tile's registered kind, a recorder in place of conversations and
// level loads. Blasts and kills are the game's own, on the card's teleport and dust effects; sounds
// go through the game's sound layer to a recording kit, with two variants of each on the card.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "critters/critter.h"
#include "critters/damage.h"
#include "critters/projectiles.h"
#include "critters/critter_store.h"
#include "engine/critter_def.h"
#include "engine/definition_registry.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/sound.h"
#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tests/support/combat_content.h"
#include "tests/support/critter_helpers.h"
#include "tests/support/recording_sound_kit.h"
#include "tests/support/world_fixture.h"
#include "tools/writers/wav_writer.h"
#include "world/level_services.h"
#include "engine/timed_events.h"
#include "world/trigger_fire.h"
#include "world/trigger_kind_services.h"
#include "world/trigger_registry.h"

struct RecordingTriggerKindServices : TriggerKindServices {
    std::vector<std::string> conversations;
    std::vector<std::string> levels;

    void startConversation(const char* file) override { conversations.emplace_back(file); }
    void loadLevel(const char* mapPath) override { levels.emplace_back(mapPath); }
};

// The effects and sounds the kinds name.
inline constexpr const char* kTeleportEffectFile = "data/dynamic/teleport2.txt";
inline constexpr const char* kDustEffectFile = "data/dynamic/blood_dust.txt";
inline constexpr const char* kSoundTriggerWav = "data/Sounds/Conversations/pervis_damage_half1.wav";
inline constexpr const char* kKindSoundBases[] = {"data/Sounds/SoundEffects/door_open_close",
                                                  "data/Sounds/SoundEffects/all_generators_destroyed"};

class TriggerKindTest : public ::testing::Test {
protected:
    void SetUp() override {
        setExitThrowsForTests(true);
        removeAllCritters();
        clearTimedEvents();
        installTimedTriggerRefires();
        clearDefinitionRegistry();
        clearTriggerDefs();
        savedPrecache = definitionRegistryServices().precacheSprite;
        definitionRegistryServices().precacheSprite = [](SpriteDef*) {};
        setTriggerKindServices(&services);
        content.effect(kTeleportEffectFile);
        content.effect(kDustEffectFile);
        const PcmSamples tone = toneBurst(kWavDefaultRate, 20, 440.0, 440.0, 0.5, 0.0);
        for (const char* base : kKindSoundBases)
            for (const char* n : {"_01.wav", "_02.wav"}) writeWav(card.card(), std::string(base) + n, tone);
        writeWav(card.card(), kSoundTriggerWav, tone);
        forgetSoundVariantsForTests();
        initSound();
        // A timed re-fire or a step reaches the tile's registered kind, as the firing walk would;
        // a step reaches sources only.
        gFireTriggerAtHook = [](int x, int y, Critter* who, int event) {
            if (!gWorld || !isInsideMap(x, y)) return;
            const MapTile& t = gWorld->rows[x][y];
            const TriggerDef* def = getTriggerDef(t.triggerId);
            if (!def || !def->handler || (event == kTriggerEntered && !def->bSource)) return;
            def->handler(def->id, t.triggerGroup, x, y, who, event);
        };
        gFramePassesAborted = 0;
        gWorldRebuildRequest = 0;
        gCheckpointActive = 0;

        avatarDef = makeDef("data/dynamic/avatar.txt");
        gPlayer = spawnCritterFromDef(avatarDef);
        placeCritterXY(gPlayer, 150.5_fx, 150.5_fx);
        gCameraFocus = gPlayer->myPos;  // sounds at the avatar are heard in full
    }
    void TearDown() override {
        closeSound();
        forgetSoundVariantsForTests();
        clearLightFlashes();
        gGameClock = 0;
        gCameraFocus = {};
        removeAllCritters();
        forgetPooledCritters();
        clearTimedEvents();
        setTriggerRefires(nullptr, nullptr);
        clearDefinitionRegistry();
        clearTriggerDefs();
        definitionRegistryServices().precacheSprite = savedPrecache;
        setTriggerKindServices(nullptr);
        gFireTriggerAtHook = nullptr;
        gFireTriggerGroupHook = nullptr;
    }

    // A definition registered under path (any case: the registry keys on lower case).
    CritterDef* makeDef(const std::string& path) {
        auto def = std::make_unique<CritterDef>();
        setCritterDefDefaults(def.get());
        names.push_back(std::make_unique<std::string>(path));
        for (char& c : *names.back())
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        def->name = names.back()->data();
        def->mass = fixedOne;
        def->ai_move = kAiNoMove;
        registerCritterDef(def->name, def.get());
        defs.push_back(std::move(def));
        return defs.back().get();
    }
    // A live critter of def standing at (x, y); its spawn tile is (x + 0.5, y + 0.5) truncated.
    static Critter* placeAt(CritterDef* def, Fixed x, Fixed y) {
        Critter* cr = spawnCritterFromDef(def);
        placeCritterXY(cr, x, y);
        return cr;
    }
    static int liveCountOf(const CritterDef* def) {
        int n = 0;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) n += cr->def == def;
        return n;
    }
    static Critter* firstOf(const CritterDef* def) {
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (cr->def == def) return cr;
        return nullptr;
    }
    void putKind(int x, int y, uint16_t id, uint8_t group) {
        world.tile(x, y).triggerId = id;
        world.tile(x, y).triggerGroup = group;
    }
    static void target(uint16_t id, TriggerHandler handler) {
        defineTargetTrigger(id, "T", "target", handler, triggerColour(0, 0, 127));
    }
    static void source(uint16_t id, TriggerHandler handler) {
        defineSourceTrigger(id, "S", "source", handler, triggerColour(127, 0, 0));
    }
    // Plays of the sound name, or of any variant of the base name.
    int plays(const char* name) const {
        const std::string path = std::string(gDataRoot) + name;
        return static_cast<int>(std::count_if(ears.kit.plays.begin(), ears.kit.plays.end(),
                                              [&](const auto& p) { return p.path.starts_with(path); }));
    }
    // Whether the last play of name came at the volume and pan that a sound at position has now
    // (a forced play of another sample there is the measure; it is not kept).
    bool lastHeardAt(const char* name, const Vec3& position) {
        const std::string path = std::string(gDataRoot) + name;
        auto& plays = ears.kit.plays;
        auto last = std::find_if(plays.rbegin(), plays.rend(), [&](const auto& p) { return p.path.starts_with(path); });
        if (last == plays.rend()) return false;
        const RecordingSoundKit::Play heard = *last;
        const size_t before = plays.size();
        playSound(position, kSoundTriggerWav, 0, 1);
        if (plays.size() != before + 1) return false;
        const RecordingSoundKit::Play measure = plays.back();
        plays.pop_back();
        return heard.volume == measure.volume && heard.pan == measure.pan;
    }
    // Forgets what was heard; the game clock moves on past the sound layer's one-second guard, so
    // a sample heard before may be heard again.
    void freshEars() {
        ears.kit.plays.clear();
        gGameClock += 2000;
    }
    // The live critters that killCritter has taken (counting down their death).
    static std::vector<Critter*> dying() {
        std::vector<Critter*> out;
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next)
            if (cr->bDying) out.push_back(cr);
        return out;
    }
    // Whether one of the critters stands at (x, y).
    static bool oneStandsAt(const std::vector<Critter*>& critters, Fixed x, Fixed y) {
        return std::any_of(critters.begin(), critters.end(),
                           [&](const Critter* c) { return c->myPos.x == x && c->myPos.y == y; });
    }
    // The effect critters of file standing in play.
    static std::vector<Critter*> effectsOf(const char* file) { return CombatContent::liveOf(file); }

    // Game time in 1 ms ticks, so every event runs in the millisecond it falls due.
    static void advance(int ms) {
        for (int i = 0; i < ms; ++i) tickTimedEvents(1);
    }

    CardRootFixture card;  // a card is in: a definition file it lacks is simply missing
    TestWorld world;
    RecordingTriggerKindServices services;
    CombatContent content;
    ScopedRecordingSoundKit ears;
    CritterDef* avatarDef = nullptr;
    std::vector<std::unique_ptr<CritterDef>> defs;
    std::vector<std::unique_ptr<std::string>> names;
    std::function<void(SpriteDef*)> savedPrecache;
};
