// The MP3 device on libmpg123 and the SDL2_mixer kit, against SDL's dummy audio driver: the real
// decoder and mixer, no sound card.
#include "platform/mp3_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sound_kit.h"
#include "tools/writers/mpeg_audio_writer.h"

namespace {

// Each test starts with the default sound kit and MP3 driver and ends by closing the kit, so a
// mixer opened by one test is not still running in the next.
class SdlMp3DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 means do not overwrite: an audio driver already chosen in the environment
        // stays in force.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setSoundKit(nullptr);
        setMp3Driver(nullptr);
    }
    void TearDown() override { soundKit().close(); }

    // Polls the way the game's frames do, until finished or a generous deadline.
    static bool playsToTheEnd(Mp3Device& device, int& signals) {
        // A steady clock, so a change of the system time can neither cut the wait short nor
        // stretch it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (device.status() == kMp3StatusFinished) return true;
            // Taking the signal is what the caller's frame would do before feeding more. Here the
            // signals are merely counted and no data follows, so the device has to finish with
            // what it already has.
            if (device.takeMoreDataSignal()) ++signals;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(SdlMp3DeviceTest, CannotPlayBeforeTheSoundKitStarts) {
    std::unique_ptr<Mp3Device> device = mp3Driver().open();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->probe());
    const std::vector<uint8_t> bytes(100, 0);
    // Without a running kit these calls must be harmless, and status must stay at 0.
    device->start(bytes.data(), bytes.size());
    device->feed(bytes.data(), bytes.size());
    device->setVolume(0x34003400u);
    device->stop();
    EXPECT_EQ(device->status(), 0u);
}

TEST_F(SdlMp3DeviceTest, AShortTuneFedInTwoPiecesPlaysToItsEnd) {
    ASSERT_TRUE(soundKit().init(22050, 40)) << soundKit().lastError();
    const std::vector<uint8_t> tune = writeMpegTones({{{440.0, 0.15}, {660.0, 0.15}}}, 0.5);
    std::unique_ptr<Mp3Device> device = mp3Driver().open();
    ASSERT_TRUE(device && device->probe());
    device->setVolume(0x34003400u);
    // The cut is made by byte count, without regard to MPEG frame boundaries, so the decoder may
    // have to join a frame across the two pieces.
    const size_t half = tune.size() / 2;
    device->start(tune.data(), half);
    EXPECT_EQ(device->status(), 0u);
    device->feed(tune.data() + half, tune.size() - half);
    int signals = 0;
    EXPECT_TRUE(playsToTheEnd(*device, signals));
    EXPECT_GT(signals, 0);
}

TEST_F(SdlMp3DeviceTest, DamagedDataEndsInsteadOfStalling) {
    ASSERT_TRUE(soundKit().init(22050, 40)) << soundKit().lastError();
    std::vector<uint8_t> junk(20000);
    // A fixed formula gives the same junk on every run: 7, 138, then 269, which wraps to 13.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 131 + 7);
    std::unique_ptr<Mp3Device> device = mp3Driver().open();
    ASSERT_TRUE(device && device->probe());
    device->start(junk.data(), junk.size());
    int signals = 0;
    EXPECT_TRUE(playsToTheEnd(*device, signals));
}

}  // namespace
