// The sound kit on SDL2_mixer. Samples are Mix_Chunks; the kit keeps the ones it loaded so that
// close can free them and a stale or foreign handle is never handed to the mixer.
#include "platform/sound_kit.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int kMixerChunkBytes = 1024;   // about 46 ms at 22050 Hz

// 0..255 (the game's range) to SDL_mixer's 0..128.
int mixerLevel(int level) { return (std::clamp(level, 0, 255) * MIX_MAX_VOLUME + 127) / 255; }

class SdlSoundKit final : public SoundKit {
public:
    bool init(int rate, int channels) override {
        if (myOpen) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            myError = SDL_GetError();
            return false;
        }
        if (Mix_OpenAudio(rate, AUDIO_S16SYS, 2, kMixerChunkBytes) != 0) {
            myError = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(channels);
        myOpen = true;
        applyMasterVolume();
        return true;
    }

    SampleHandle load(const std::string& path) override {
        if (!myOpen) return nullptr;
        // The file is opened and closed here, not by the mixer: SDL_mixer leaves the file's
        // handle behind when it cannot tell the format, and a sound the game keeps asking for
        // would leak one each time.
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
        if (!file) {
            myError = SDL_GetError();
            return nullptr;
        }
        Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
        SDL_RWclose(file);
        if (!chunk) {
            myError = Mix_GetError();
            return nullptr;
        }
        myChunks.insert(chunk);
        return reinterpret_cast<SampleHandle>(chunk);
    }

    void free(SampleHandle sample) override {
        auto* chunk = reinterpret_cast<Mix_Chunk*>(sample);
        if (!myOpen || !myChunks.erase(chunk)) return;
        Mix_FreeChunk(chunk);  // halts the channels still playing it
    }

    int play(SampleHandle sample, int volume, int pan) override {
        auto* chunk = reinterpret_cast<Mix_Chunk*>(sample);
        if (!myOpen || !myChunks.contains(chunk)) return -1;
        int channel = Mix_GroupAvailable(-1);
        if (channel < 0) {
            // Every channel busy: the sound started longest ago gives way, as a player expects
            // the newest effect to be heard.
            channel = Mix_GroupOldest(-1);
            if (channel < 0) return -1;
            Mix_HaltChannel(channel);  // halting drops the channel's effects, so it comes before the pan
        }
        // Pan keeps the centre at full level on both sides: p = 128 plays like an unpanned
        // sound, p = 191 keeps the right side whole and halves the left.
        const int p = std::clamp(pan, 0, 255);
        const int left = std::min(255, 2 * (255 - p));
        const int right = std::min(255, 2 * p);
        Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
        Mix_Volume(channel, mixerLevel(volume));
        if (Mix_PlayChannel(channel, chunk, 0) < 0) {
            myError = Mix_GetError();
            return -1;
        }
        return channel;
    }

    void stopAll() override {
        if (myOpen) Mix_HaltChannel(-1);
    }

    void close() override {
        if (!myOpen) return;
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : myChunks) Mix_FreeChunk(chunk);
        myChunks.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        myOpen = false;
    }

    std::string lastError() const override { return myError; }

    uint32_t masterVolumeWord() const override { return myMasterWord; }

    void setMasterVolumeWord(uint32_t word) override {
        myMasterWord = word;
        applyMasterVolume();
    }

private:
    // Linux has no device-wide wave-out level: the left half of the word scales the mixer's
    // output (music has its own volume and is not touched).
    void applyMasterVolume() {
        if (!myOpen) return;
        const uint32_t left = myMasterWord & 0xFFFFu;
        Mix_MasterVolume(static_cast<int>((left * MIX_MAX_VOLUME + 0x7FFFu) / 0xFFFFu));
    }

    bool myOpen = false;
    uint32_t myMasterWord = 0xFFFFFFFFu;
    std::string myError;
    std::unordered_set<Mix_Chunk*> myChunks;
};

SdlSoundKit& sdlSoundKit() {
    static SdlSoundKit kit;
    return kit;
}

SoundKit* gInstalledKit = nullptr;

}  // namespace

SoundKit& soundKit() { return gInstalledKit ? *gInstalledKit : sdlSoundKit(); }

void setSoundKit(SoundKit* kit) { gInstalledKit = kit; }
