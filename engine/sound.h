// Sound effects: WAV samples named relative to the data root, a cache of 40 loaded samples reused
// by age, stereo placement from the player and fading with the distance to the camera focus, a
// one-second guard against restarting a sample, random numbered variants of a base name, and the
// device's master volume.
#pragma once

#include <cstdint>
#include <string>

#include "engine/vec.h"
#include "platform/sound_kit.h"

inline constexpr int kSoundSlotCount = 40;
inline constexpr int kSoundMixRate = 22050;     // Hz
inline constexpr int kSoundChannelCount = 40;
inline constexpr uint32_t kSoundRetriggerMs = 1000;

struct SoundSlot {
    SampleHandle sample = nullptr;   // nullptr while the slot is free
    uint32_t lastPlayMs = 0;         // gGameClock when last started or loaded
    std::string name = " ";          // the name the sample was asked for; " " when free
};

// One base name's numbered variants "<name>_01.wav", "<name>_02.wav", ... Recorded once per base
// name for the whole run, newest first.
struct SoundVariantSet {
    std::string name;                // base name: no variant number, no ".wav"
    int32_t count = 0;               // variants present without a gap from _01
    int32_t last = 1;                // the variant played last
    SoundVariantSet* next = nullptr;
};

extern SoundSlot gSoundSlots[kSoundSlotCount];
// The effects level of the device settings, 0..13 (13 at start); effects are scaled by it.
extern int32_t gEffectsVolume;
extern SoundVariantSet* gSoundVariants;

// Once, from the one-time resource load: opens the sound kit and clears the slots.
void initSound();
// At quit: stops everything, frees the cached samples and closes the kit.
void closeSound();

// Plays name (relative to the data root) at a world position. The sample restarts within a
// second of its last start only when forced. unused1 and unused2 play no part.
void playSound(const Vec3& position, const char* name, int unused1 = 0, int forced = 0, int unused2 = 0);
// Plays a random variant of base, never the one played last time.
void playSoundVariant(const Vec3& position, const char* base, int unused1 = 0, int forced = 0, int unused2 = 0);
// Counts and records base's variants ahead of use; loads nothing.
void registerSoundVariants(const char* base);

// Exact, case-sensitive; a null name counts as "".
bool compareSoundNames(const char* a, const char* b);
int findSoundSlot(const char* name);   // -1 when no slot holds name
int takeSoundSlot();                   // a free slot, else the one played longest ago (its sample freed)
void storeSoundSlot(SampleHandle sample, const char* name);
SampleHandle loadSoundSample(const char* name);   // nullptr when it cannot be loaded
void stopAllSounds();

// The master volume level 0..65535 (the left half of the device word); setting puts the same
// level in both halves.
uint32_t getMasterVolume();
void setMasterVolume(uint32_t level);

// Where the player stands, for the stereo placement. The game's source asks the critter store;
// tests set their own. nullptr restores the game's.
using PlayerPositionSource = bool (*)(Vec3& out);
void setPlayerPositionSource(PlayerPositionSource source);

// Forgets every recorded variant set, so a test can count variants on a fresh card.
void forgetSoundVariantsForTests();
