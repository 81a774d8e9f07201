// The SDL2_mixer kit against SDL's dummy audio driver: no sound card, but the real mixer.
#include "platform/sound_kit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/writers/card_writer.h"
#include "tools/writers/wav_writer.h"

namespace {

class SdlSoundKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setSoundKit(nullptr);
        writeWav(card.writer(), "data/beep.wav", toneBurst(kWavDefaultRate, 200, 440.0, 440.0, 0.5, 0.0));
        card.writer().writeText("data/not_a_wave.wav", "RIFF but not really");
        // No format the mixer knows: it gave up on such a file without closing it (a leak the
        // sanitizer build shows).
        card.writer().writeBytes("data/unknown.wav", {0x72, 0x49, 0xE5, 0x46, 0x16, 0xFD, 0xB1, 0x10, 0xE0});
    }
    void TearDown() override {
        soundKit().close();
        soundKit().setMasterVolumeWord(0xFFFFFFFFu);
    }

    std::string path(const char* rel) { return (card.writer().dataRoot() / rel).string(); }

    TempCard card;
};

TEST_F(SdlSoundKitTest, EverythingBeforeInitIsANoOp) {
    SoundKit& kit = soundKit();
    EXPECT_EQ(kit.load(path("data/beep.wav")), nullptr);
    EXPECT_EQ(kit.play(nullptr, 255, 128), -1);
    kit.stopAll();
    kit.free(nullptr);
    kit.close();
    kit.setMasterVolumeWord(0x12345678u);
    EXPECT_EQ(kit.masterVolumeWord(), 0x12345678u);
}

TEST_F(SdlSoundKitTest, OpensLoadsAndPlaysAGeneratedWave) {
    SoundKit& kit = soundKit();
    ASSERT_TRUE(kit.init(22050, 40)) << kit.lastError();
    SampleHandle beep = kit.load(path("data/beep.wav"));
    ASSERT_NE(beep, nullptr) << kit.lastError();

    const int channel = kit.play(beep, 172, 165);
    EXPECT_GE(channel, 0);
    EXPECT_LT(channel, 40);

    // Forty channels busy: the next sound still gets one, taken from the oldest.
    std::set<int> channels{channel};
    for (int i = 0; i < 40; ++i) {
        const int c = kit.play(beep, 255, 128);
        ASSERT_GE(c, 0) << "play " << i;
        channels.insert(c);
    }
    EXPECT_EQ(channels.size(), 40u);

    kit.stopAll();
    kit.free(beep);
    EXPECT_EQ(kit.play(beep, 255, 128), -1);  // a freed sample is never handed to the mixer again
    kit.free(beep);                           // and freeing twice is harmless
}

TEST_F(SdlSoundKitTest, BadFilesLoadNothingAndSayWhy) {
    SoundKit& kit = soundKit();
    ASSERT_TRUE(kit.init(22050, 40)) << kit.lastError();
    for (const char* rel : {"data/missing.wav", "data/not_a_wave.wav", "data/unknown.wav"}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(kit.load(path(rel)), nullptr);
        EXPECT_FALSE(kit.lastError().empty());
    }
    int foreign = 0;
    EXPECT_EQ(kit.play(reinterpret_cast<SampleHandle>(&foreign), 255, 128), -1);
}

TEST_F(SdlSoundKitTest, CloseFreesEverythingAndTheKitOpensAgain) {
    SoundKit& kit = soundKit();
    ASSERT_TRUE(kit.init(22050, 40)) << kit.lastError();
    kit.setMasterVolumeWord(0x13B113B1u);
    SampleHandle beep = kit.load(path("data/beep.wav"));
    ASSERT_NE(beep, nullptr);
    kit.play(beep, 255, 128);
    kit.close();
    EXPECT_EQ(kit.play(beep, 255, 128), -1);
    EXPECT_EQ(kit.load(path("data/beep.wav")), nullptr);
    EXPECT_EQ(kit.masterVolumeWord(), 0x13B113B1u);  // kept for the next open

    ASSERT_TRUE(kit.init(22050, 40)) << kit.lastError();
    SampleHandle again = kit.load(path("data/beep.wav"));
    ASSERT_NE(again, nullptr);
    EXPECT_GE(kit.play(again, 255, 128), 0);
}

// The disk driver writes the mixed output to a file in real time: what a listener would hear.
TEST_F(SdlSoundKitTest, PanAndVolumeAreInPlaceFromTheFirstSample) {
    const std::string outFile = path("mixed.raw");
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string previousDriver = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outFile.c_str(), 1);
    SoundKit& kit = soundKit();
    const bool opened = kit.init(22050, 40);
    if (previous) setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(opened) << kit.lastError();

    SampleHandle beep = kit.load(path("data/beep.wav"));
    ASSERT_NE(beep, nullptr);
    ASSERT_GE(kit.play(beep, 255, 0), 0);  // hard left
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    kit.close();

    std::ifstream in(outFile, std::ios::binary);
    std::vector<int16_t> pcm;
    int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) pcm.insert(pcm.end(), frame, frame + 2);
    ASSERT_GT(pcm.size(), 2000u);
    int64_t left = 0;
    int64_t right = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        left += pcm[i] < 0 ? -pcm[i] : pcm[i];
        right += pcm[i + 1] < 0 ? -pcm[i + 1] : pcm[i + 1];
    }
    EXPECT_GT(left, 0);
    EXPECT_EQ(right, 0);
}

}  // namespace
