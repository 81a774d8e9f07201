// The MP3 decoder device. The game hands it compressed MP3 data in chunks: a first chunk starts
// playback, further chunks follow whenever the device signals that it wants more, and a status
// query says when everything handed over has been played. libmpg123 in feed mode decodes, and the
// sound kit's mixer plays the result through SDL2_mixer's music hook. Tests install a recorder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

inline constexpr uint32_t kMp3StatusFinished = 7;

// One open device; destroying it closes it (playback ends at once).
struct Mp3Device {
    virtual ~Mp3Device() = default;
    // False when the device cannot play (the mixer is not open, no decoder).
    virtual bool probe() = 0;
    // Drops whatever was queued and starts a new stream with its first bytes.
    virtual void start(const uint8_t* data, size_t size) = 0;
    // The stream's next bytes.
    virtual void feed(const uint8_t* data, size_t size) = 0;
    virtual void stop() = 0;
    // kMp3StatusFinished once every byte handed over has been played; 0 before.
    virtual uint32_t status() = 0;
    // The device's auto-reset "more data" signal, waited for without blocking: true once per
    // signal.
    virtual bool takeMoreDataSignal() = 0;
    // (v << 8) | (v << 24) with v = 0..256; the game's loudest setting, 52, plays at full level.
    virtual void setVolume(uint32_t word) = 0;
};

struct Mp3Driver {
    virtual ~Mp3Driver() = default;
    // Null when the device cannot be opened.
    virtual std::unique_ptr<Mp3Device> open() = 0;
};

Mp3Driver& mp3Driver();              // the one in use: libmpg123 + SDL2_mixer in the game
void setMp3Driver(Mp3Driver* driver); // nullptr restores the game's

// The gain 0..1 a volume word stands for.
float mp3VolumeGain(uint32_t word);
