#include "engine/sound.h"

#include "platform/path_resolver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/file_layer.h"
#include "engine/fixed.h"
#include "engine/globals.h"
#include "engine/sound_listener.h"
#include "platform/random.h"
#include "platform/registry_file.h"

int32_t gEffectsVolume = 13;

SoundSlot gSoundSlots[kSoundSlotCount];
SoundVariantSet* gSoundVariants = nullptr;

namespace {

constexpr Fixed kPanPerTile = 0.05_fx;
constexpr Fixed kPanLimit = 0.25_fx;
constexpr Fixed kPanCentre = 0.5_fx;
constexpr Fixed kFadePerSquaredTile = 0.036_fx;
constexpr int32_t kEffectsLevelMax = 13;
// Beyond this offset on either axis an effect is silent anyway (the fade reaches 0 at about
// 5.27 tiles), and squaring a larger one would wrap 16.16 and make a far effect loud.
constexpr Fixed kAudibleAxisLimit = 8.0_fx;

PlayerPositionSource gPlayerPositionSource = nullptr;

// The device kept its wave-out level itself, across runs of any program; here the registry file
// keeps it, beside the backlight, as the whole two-channel word.
constexpr const char* kVolumeKey = "ControlPanel\\Volume";
constexpr const char* kVolumeValue = "Volume";
bool gKeptVolumeTaken = false;

// The first look at the device's volume in a run takes the kept one into the kit: the UI reads
// it before the kit even opens.
void takeKeptVolume() {
    if (gKeptVolumeTaken) return;
    gKeptVolumeTaken = true;
    uint32_t word = 0;
    if (readRegistryDword(kVolumeKey, kVolumeValue, word)) soundKit().setMasterVolumeWord(word);
}

bool playerPosition(Vec3& out) {
    return gPlayerPositionSource ? gPlayerPositionSource(out) : soundPlayerPosition(out);
}

void clearSlot(SoundSlot& slot) {
    slot.sample = nullptr;
    slot.lastPlayMs = 0;
    slot.name = " ";
}

uint32_t gameClockMs() { return static_cast<uint32_t>(gGameClock); }
uint32_t msSinceLastPlay(const SoundSlot& slot) { return gameClockMs() - slot.lastPlayMs; }

// The effects level as a factor 0..1.0. Whole levels divided by 13 in 16.16, rounded toward zero.
Fixed effectsFactor() {
    const int32_t level = std::clamp(gEffectsVolume, 0, kEffectsLevelMax);
    return Fixed::fromRaw(level * 0x10000 / kEffectsLevelMax);
}

// 16.16 in 0..1.0 to the kit's 0..255.
int toKitLevel(Fixed f) { return static_cast<int>(fixedMulInt(f, 255).raw >> 16); }

std::string variantName(const std::string& base, int32_t variant) {
    char number[24];
    std::snprintf(number, sizeof number, "_%02d.wav", static_cast<int>(variant));
    return base + number;
}

SoundVariantSet* findVariantSet(const char* base) {
    for (SoundVariantSet* set = gSoundVariants; set; set = set->next)
        if (compareSoundNames(set->name.c_str(), base)) return set;
    return nullptr;
}

SoundVariantSet* recordVariantSet(const char* base) {
    auto* set = new SoundVariantSet;
    set->name = base ? base : "";
    while (isFilePresent(variantName(set->name, set->count + 1).c_str())) ++set->count;
    set->last = 1;
    set->next = gSoundVariants;
    gSoundVariants = set;
    return set;
}

int32_t drawVariant(int32_t count) { return gameRand() % count + 1; }

}  // namespace

void initSound() {
    // The device reset its wave-out level when the kit opened; the player's level is put back.
    takeKeptVolume();
    SoundKit& kit = soundKit();
    const uint32_t saved = kit.masterVolumeWord();
    kit.setMasterVolumeWord(0xFFFFFFFFu);
    kit.init(kSoundMixRate, kSoundChannelCount);  // a kit that fails to open leaves every call a no-op
    kit.setMasterVolumeWord(saved);
    for (SoundSlot& slot : gSoundSlots) {
        if (slot.sample) kit.free(slot.sample);
        clearSlot(slot);
    }
}

void closeSound() {
    SoundKit& kit = soundKit();
    kit.stopAll();
    for (SoundSlot& slot : gSoundSlots) {
        if (slot.sample) kit.free(slot.sample);
        clearSlot(slot);
    }
    kit.close();
    gKeptVolumeTaken = false;  // a later start reads the device's volume afresh
}

bool compareSoundNames(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

int findSoundSlot(const char* name) {
    for (int i = 0; i < kSoundSlotCount; ++i)
        if (compareSoundNames(gSoundSlots[i].name.c_str(), name)) return i;
    return -1;
}

int takeSoundSlot() {
    for (int i = 0; i < kSoundSlotCount; ++i)
        if (!gSoundSlots[i].sample) return i;
    int oldest = 0;
    for (int i = 1; i < kSoundSlotCount; ++i)
        if (msSinceLastPlay(gSoundSlots[i]) > msSinceLastPlay(gSoundSlots[oldest])) oldest = i;
    soundKit().free(gSoundSlots[oldest].sample);
    gSoundSlots[oldest].sample = nullptr;
    return oldest;
}

void storeSoundSlot(SampleHandle sample, const char* name) {
    SoundSlot& slot = gSoundSlots[takeSoundSlot()];
    slot.sample = sample;
    slot.lastPlayMs = gameClockMs();
    slot.name = name ? name : "";
}

SampleHandle loadSoundSample(const char* name) {
    const ResolvedPath found = resolveContentPath(gDataRoot, name ? name : "");
    // The kit opens what it is given as it likes: a pipe must never reach it.
    if (found.status == ResolveStatus::Found)
        return isPlainContentFile(found.path) ? soundKit().load(found.path) : SampleHandle{};
    if (found.status != ResolveStatus::Missing) return {};  // a name that would leave the data root
    noteMissingName(name);
    // Missing: the kit is still asked, so it reports the failure as it does for any bad sample.
    return soundKit().load(std::string(gDataRoot) + (name ? name : ""));
}

void playSound(const Vec3& position, const char* name, int, int forced, int) {
    if (!name || !*name) return;

    Vec3 player;
    const Fixed ref = playerPosition(player) ? player.x : gCameraFocus.x;
    const Fixed p = std::clamp(fixedMul(kPanPerTile, position.x - ref), -kPanLimit, kPanLimit);
    const Fixed pan = kPanCentre + p;

    const Fixed dx = position.x - gCameraFocus.x;
    const Fixed dy = position.y - gCameraFocus.y;
    if (fixedAbs(dx) > kAudibleAxisLimit || fixedAbs(dy) > kAudibleAxisLimit) return;
    const Fixed d2 = fixedSquare(dx) + fixedSquare(dy);
    Fixed v = fixedOne - fixedMul(kFadePerSquaredTile, d2);
    if (v.raw <= 0) return;
    v = std::min(v, fixedOne);

    SampleHandle sample = nullptr;
    const int index = findSoundSlot(name);
    if (index >= 0 && gSoundSlots[index].sample) {
        SoundSlot& slot = gSoundSlots[index];
        if (msSinceLastPlay(slot) < kSoundRetriggerMs && !forced) return;
        slot.lastPlayMs = gameClockMs();
        sample = slot.sample;
    } else {
        sample = loadSoundSample(name);
        if (!sample) return;  // tried again at the next use
        storeSoundSlot(sample, name);
    }

    soundKit().play(sample, toKitLevel(fixedMul(effectsFactor(), v)), toKitLevel(pan));
}

void playSoundVariant(const Vec3& position, const char* base, int, int forced, int) {
    if (!base) return;
    SoundVariantSet* set = findVariantSet(base);
    int32_t variant = 1;
    if (set) {
        if (set->count == 0) {
            noteMissingName(variantName(set->name, 1).c_str());
            return;
        }
        if (set->count > 1) {
            do variant = drawVariant(set->count);
            while (variant == set->last);
        }
    } else {
        set = recordVariantSet(base);
        if (set->count == 0) {
            noteMissingName(variantName(set->name, 1).c_str());
            return;
        }
        // A fresh set may repeat variant 1: nothing has played yet.
        if (set->count > 1) variant = drawVariant(set->count);
    }
    set->last = variant;
    playSound(position, variantName(set->name, variant).c_str(), 1, forced, 0);
}

void registerSoundVariants(const char* base) {
    if (!base || !*base || findVariantSet(base)) return;
    recordVariantSet(base);
}

void stopAllSounds() { soundKit().stopAll(); }

uint32_t getMasterVolume() {
    takeKeptVolume();
    return soundKit().masterVolumeWord() & 0xFFFFu;
}

void setMasterVolume(uint32_t level) {
    const uint32_t v = std::min(level, 0xFFFFu);
    const uint32_t word = v | (v << 16);
    gKeptVolumeTaken = true;  // this one is kept now
    soundKit().setMasterVolumeWord(word);
    writeRegistryDword(kVolumeKey, kVolumeValue, word);
}

void setPlayerPositionSource(PlayerPositionSource source) { gPlayerPositionSource = source; }

void forgetSoundVariantsForTests() {
    while (gSoundVariants) {
        SoundVariantSet* set = gSoundVariants;
        gSoundVariants = set->next;
        delete set;
    }
}
