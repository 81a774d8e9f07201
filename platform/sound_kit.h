// The sound kit: WAV samples loaded whole and played on free mixer channels, a stop for every
// channel, and the device-wide master volume word. SDL2_mixer in the game; tests install a
// recorder. Every call made before init (or after close) is a harmless no-op.
#pragma once

#include <cstdint>
#include <string>

struct SoundSample;                    // opaque: what the kit loaded
using SampleHandle = SoundSample*;     // nullptr = no sample

struct SoundKit {
    virtual ~SoundKit() = default;
    // Opens the mixer at rate Hz with that many channels. False (and lastError) on failure.
    virtual bool init(int rate, int channels) = 0;
    // path is a real file system path. nullptr when the file cannot be read as a sample.
    virtual SampleHandle load(const std::string& path) = 0;
    // Stops every channel playing the sample, then frees it. Unknown handles are ignored.
    virtual void free(SampleHandle sample) = 0;
    // Plays on a free channel; volume and pan (0..255 each, pan 0 left, 128 centre, 255 right)
    // are set before the sound starts. Returns the channel, or -1.
    virtual int play(SampleHandle sample, int volume, int pan) = 0;
    virtual void stopAll() = 0;
    // Stops everything, frees every sample still loaded and closes the mixer.
    virtual void close() = 0;
    virtual std::string lastError() const = 0;
    // The two-channel volume word: left level in the low 16 bits, right in the high 16 bits.
    // Kept while the kit is closed and applied when it opens.
    virtual uint32_t masterVolumeWord() const = 0;
    virtual void setMasterVolumeWord(uint32_t word) = 0;
};

SoundKit& soundKit();              // the one in use: SDL2_mixer in the game, a recorder in tests
void setSoundKit(SoundKit* kit);   // nullptr restores the SDL2_mixer kit
