// The MP3 device on libmpg123 and SDL2_mixer. Compressed data waits in the device's queue; the
// mixer's music hook (on the audio thread) feeds the decoder from it, converts the PCM to the
// mixer's format and scales it by the volume. The "more data" signal goes up whenever the queue
// runs below two chunks. Only one device plays at a time: the newest open one.
#include "platform/mp3_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

constexpr size_t kLowWaterBytes = 16384;   // two of the game's chunks
constexpr size_t kDecoderFeedBytes = 4096;
constexpr uint32_t kFullVolumeLevel = 52;  // the loudest level the game sends

std::mutex gAudioMutex;                    // guards every device's playback state
struct SdlMp3Device* gPlaying = nullptr;   // the device the music hook plays

void musicHook(void*, Uint8* stream, int length);

struct SdlMp3Device final : Mp3Device {
    SdlMp3Device() {
        if (Mix_QuerySpec(&myRate, &myFormat, &myChannels) == 0 || myFormat != AUDIO_S16SYS) return;
        static const bool initialised = mpg123_init() == MPG123_OK;
        if (!initialised) return;
        myDecoder = mpg123_new(nullptr, nullptr);
        if (!myDecoder) return;
        mpg123_param(myDecoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Any rate and channel count the file has, always as 16-bit samples; the audio stream
        // converts to the mixer's format.
        mpg123_format_none(myDecoder);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(myDecoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        myUsable = true;
        // Installed afresh for every device: the hook does not outlive a mixer that was closed.
        Mix_HookMusic(musicHook, nullptr);
    }

    ~SdlMp3Device() override {
        std::lock_guard lock(gAudioMutex);
        if (gPlaying == this) gPlaying = nullptr;
        if (myStream) SDL_FreeAudioStream(myStream);
        if (myDecoder) mpg123_delete(myDecoder);
    }

    bool probe() override { return myUsable; }

    void start(const uint8_t* data, size_t size) override {
        if (!myUsable) return;
        std::lock_guard lock(gAudioMutex);
        mpg123_close(myDecoder);
        mpg123_open_feed(myDecoder);
        if (myStream) SDL_AudioStreamClear(myStream);
        myQueue.assign(data, data + size);
        myStarted = true;
        myDrained = false;
        myMoreWanted = myQueue.size() < kLowWaterBytes;
        gPlaying = this;
    }

    void feed(const uint8_t* data, size_t size) override {
        if (!myUsable || size == 0) return;
        std::lock_guard lock(gAudioMutex);
        myQueue.insert(myQueue.end(), data, data + size);
        myDrained = false;
    }

    void stop() override {
        std::lock_guard lock(gAudioMutex);
        if (gPlaying == this) gPlaying = nullptr;
        myQueue.clear();
        myStarted = false;
    }

    uint32_t status() override {
        std::lock_guard lock(gAudioMutex);
        return myStarted && myDrained ? kMp3StatusFinished : 0;
    }

    bool takeMoreDataSignal() override {
        std::lock_guard lock(gAudioMutex);
        const bool wanted = myMoreWanted;
        myMoreWanted = false;
        return wanted;
    }

    void setVolume(uint32_t word) override {
        std::lock_guard lock(gAudioMutex);
        myGain = mp3VolumeGain(word);
    }

    // Audio thread, gAudioMutex held.
    void fill(Uint8* out, int length) {
        int written = 0;
        while (written < length) {
            if (myStream) {
                const int got = SDL_AudioStreamGet(myStream, out + written, length - written);
                if (got > 0) {
                    written += got;
                    continue;
                }
            }
            if (!decodeMore()) break;
        }
        if (written < length) {
            std::memset(out + written, 0, static_cast<size_t>(length - written));
            if (myQueue.empty()) myDrained = true;
        }
        if (myQueue.size() < kLowWaterBytes) myMoreWanted = true;
        auto* samples = reinterpret_cast<Sint16*>(out);
        for (int i = 0; i < written / 2; ++i) samples[i] = static_cast<Sint16>(samples[i] * myGain);
    }

private:
    // Decodes one step into the audio stream; false when nothing more can be had now.
    bool decodeMore() {
        unsigned char pcm[8192];
        for (int attempt = 0; attempt < 64; ++attempt) {
            size_t done = 0;
            const int result = mpg123_read(myDecoder, pcm, sizeof pcm, &done);
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(myDecoder, &rate, &channels, &encoding);
                if (myStream) SDL_FreeAudioStream(myStream);
                myStream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate),
                                              myFormat, static_cast<Uint8>(myChannels), myRate);
                if (!myStream) return false;
            }
            if (done > 0 && myStream) {
                SDL_AudioStreamPut(myStream, pcm, static_cast<int>(done));
                return true;
            }
            if (result == MPG123_NEED_MORE) {
                if (myQueue.empty()) {
                    if (myStream) SDL_AudioStreamFlush(myStream);
                    return myStream && SDL_AudioStreamAvailable(myStream) > 0;
                }
                const size_t n = std::min(kDecoderFeedBytes, myQueue.size());
                unsigned char input[kDecoderFeedBytes];
                std::copy_n(myQueue.begin(), n, input);
                myQueue.erase(myQueue.begin(), myQueue.begin() + static_cast<long>(n));
                mpg123_feed(myDecoder, input, n);
                continue;
            }
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                // Damaged data: what is queued is dropped, so the stream ends instead of stalling.
                myQueue.clear();
                return false;
            }
        }
        return false;
    }

    int myRate = 0;
    Uint16 myFormat = 0;
    int myChannels = 0;
    bool myUsable = false;
    mpg123_handle* myDecoder = nullptr;
    SDL_AudioStream* myStream = nullptr;
    std::deque<unsigned char> myQueue;
    bool myStarted = false;
    bool myDrained = false;
    bool myMoreWanted = false;
    float myGain = 1.0f;
};

void musicHook(void*, Uint8* stream, int length) {
    std::lock_guard lock(gAudioMutex);
    if (gPlaying)
        gPlaying->fill(stream, length);
    else
        std::memset(stream, 0, static_cast<size_t>(length));
}

struct SdlMp3Driver final : Mp3Driver {
    std::unique_ptr<Mp3Device> open() override { return std::make_unique<SdlMp3Device>(); }
};

SdlMp3Driver gSdlDriver;
Mp3Driver* gInstalledDriver = nullptr;

}  // namespace

Mp3Driver& mp3Driver() { return gInstalledDriver ? *gInstalledDriver : gSdlDriver; }

void setMp3Driver(Mp3Driver* driver) { gInstalledDriver = driver; }

float mp3VolumeGain(uint32_t word) {
    // The level sits in bits 8..16 (256 itself carries out of the low half).
    const uint32_t level = std::min((word >> 8) & 0x1FFu, kFullVolumeLevel);
    return static_cast<float>(level) / static_cast<float>(kFullVolumeLevel);
}
