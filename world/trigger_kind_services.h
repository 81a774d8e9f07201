// What the scripted trigger kinds (bosses, traps, doors, lights, conversations, level changes and
// the one-off scripts) ask of the parts that run whole screens: conversations and loading a level.
// The game's binding calls the real functions; tests install a recorder. Blasts, kills and sounds
// the kinds call directly, as every other caller of combat and sound does.
#pragma once

struct TriggerKindServices {
    virtual ~TriggerKindServices() = default;
    // startConversation (the conversation file, a name under the language's folder).
    virtual void startConversation(const char* file);
    // loadLevel on gWorld; nothing while there is no world.
    virtual void loadLevel(const char* mapPath);
};

TriggerKindServices& triggerKindServices();
// nullptr restores the game's binding.
void setTriggerKindServices(TriggerKindServices* services);
