// MP3 bytes through the game's decoder device: the input is handed over as the music player does
// (a first chunk that starts the stream, then the rest as a further chunk) and the mixer's audio
// thread decodes it to the end. Damaged data must end the stream, never stall it: an input that
// has not finished playing within a few seconds counts as a hang.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include "fuzz/sound_fuzz.h"
#include "platform/mp3_device.h"

namespace {
std::unique_ptr<Mp3Device> gDevice;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    openFuzzMixer();
    gDevice = mp3Driver().open();
    if (!gDevice || !gDevice->probe()) {
        std::fprintf(stderr, "mp3: the decoder device does not open\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t first = size / 2;
    gDevice->setVolume(52u << 8 | 52u << 24);
    gDevice->start(data, first);
    gDevice->feed(data + first, size - first);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gDevice->status() != kMp3StatusFinished) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "mp3: the stream neither plays to its end nor stops\n");
            std::abort();
        }
        gDevice->takeMoreDataSignal();
        std::this_thread::yield();
    }
    gDevice->stop();
    return 0;
}
