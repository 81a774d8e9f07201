// What the scripted trigger kinds (bosses, traps, doors, lights, conversations, level changes and
// the one-off scripts) ask of other parts of the game: conversations, loading a level, blasts and
// kills, and sounds. The game's binding calls the real functions; tests install a recorder.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct Critter;

struct TriggerKindServices {
    virtual ~TriggerKindServices() = default;
    // startConversation (the conversation file, a name under the language's folder).
    virtual void startConversation(const char* file);
    // loadLevel on gWorld; nothing while there is no world.
    virtual void loadLevel(const char* mapPath);
    // explodeAtCritter: the effect or blast at the critter.
    virtual void explodeAtCritter(Critter* critter, Fixed radius, Fixed damage, Fixed force, const char* file);
    virtual void killCritter(Critter* critter, Critter* killer);
    // playSound and playSoundVariant with the flag arguments the kinds pass.
    virtual void playSound(const Vec3& position, const char* name, int unused1, int forced);
    virtual void playSoundVariant(const Vec3& position, const char* base);
};

TriggerKindServices& triggerKindServices();
// nullptr restores the game's binding.
void setTriggerKindServices(TriggerKindServices* services);
