/*
 * Drives the MP3 player against a recording driver and checks which bytes reach the device, and
 * when. A test writes a track to the test card, opens it, starts it with playMp3 and then plays
 * the device's part by setting moreWanted or status before calling updateMp3. The driver's call
 * list is the evidence: chunk sizes, chunk contents, start calls and volume words. Data goes out
 * in pieces of at most 8192 bytes, and the player's sent field holds the file position of the next
 * piece. The last test stands apart and uses the game's own device with no mixer open.
 */
#include "engine/music.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/card_root.h"
#include "tests/support/recording_mp3_driver.h"
#include "tests/support/unanswered_pipe.h"
#include "platform/exit_hook.h"
#include "platform/path_resolver.h"

namespace {

// The i / 251 term breaks the 256-byte period of i * 7. Without it the chunks at 0 and 8192 would
// be identical, and a piece sent from the wrong offset would pass unnoticed; with it, byte 8192 is
// 32 instead of 0. Different salts give files of equal size with different contents.
std::vector<uint8_t> numberedBytes(size_t size, uint8_t salt = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + salt);
    return bytes;
}

class Mp3PlayerTest : public ::testing::Test {
protected:
    // Writes data/Sounds/Music/<name> and gives the path the UI would pass (data root in front).
    std::string track(const std::string& name, const std::vector<uint8_t>& bytes) {
        card.card().writeBytes("data/Sounds/Music/" + name, bytes);
        return std::string(gDataRoot) + "data/Sounds/Music/" + name;
    }

    // Searches backwards, because a test may start several tracks and wants the latest. Gives an
    // empty vector if nothing was started.
    std::vector<uint8_t> lastStart() const {
        for (auto c = driver.calls.rbegin(); c != driver.calls.rend(); ++c)
            if (c->what == "start") return c->bytes;
        return {};
    }
    // What a start call must carry for a 20000-byte track written with this salt.
    static std::vector<uint8_t> firstChunk(uint8_t salt) {
        auto bytes = numberedBytes(20000, salt);
        return {bytes.begin(), bytes.begin() + kMp3ChunkBytes};
    }

    CardRootFixture card;
    RecordingMp3Driver driver;
    // Declared after driver, so it is destroyed first and the driver outlives its own
    // installation.
    ScopedMp3Driver installed{driver};
};

TEST_F(Mp3PlayerTest, OnceFeedsTheFileInChunksAndClosesWhenTheDeviceIsDone) {
    const auto bytes = numberedBytes(20000);
    Mp3Player player;
    ASSERT_TRUE(openMp3File(player, track("level.mp3", bytes).c_str()));
    // Starting already sends two pieces, 8192 with the start and 8192 as a feed, which leaves
    // 20000 - 16384 = 3616 bytes for the first update.
    playMp3(player, 0);
    driver.moreWanted = true;
    updateMp3(player);
    driver.moreWanted = true;
    updateMp3(player);  // nothing left: no empty chunk goes out
    EXPECT_EQ(driver.chunkSizes(), (std::vector<size_t>{8192, 8192, 3616}));
    std::vector<uint8_t> streamed;
    for (const auto& c : driver.calls) streamed.insert(streamed.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(streamed, bytes);
    // Running out of data does not close the player: the device still has sound to play, and only
    // its finished status ends the track.
    EXPECT_TRUE(player.open);
    driver.status = kMp3StatusFinished;
    updateMp3(player);
    EXPECT_FALSE(player.open);
    EXPECT_TRUE(isMp3Finished(player));
    EXPECT_EQ(driver.liveDevices, 0);
}

TEST_F(Mp3PlayerTest, LoopWrapsTheLastPieceRoundToTheStart) {
    const auto bytes = numberedBytes(20000);
    Mp3Player player;
    ASSERT_TRUE(openMp3File(player, track("loop.mp3", bytes).c_str()));
    playMp3(player, 1);
    driver.moreWanted = true;
    updateMp3(player);
    ASSERT_EQ(driver.chunkSizes(), (std::vector<size_t>{8192, 8192, 8192}));
    // Refers into driver.calls, so it has to be read before the next updateMp3 adds a call and
    // possibly moves the list.
    const std::vector<uint8_t>& bounce = driver.calls.back().bytes;
    EXPECT_TRUE(std::equal(bounce.begin(), bounce.begin() + 3616, bytes.begin() + 16384));
    EXPECT_TRUE(std::equal(bounce.begin() + 3616, bounce.end(), bytes.begin()));
    // The third piece takes the last 3616 bytes and fills up with 8192 - 3616 = 4576 from the
    // start, so the next piece begins at 4576 and not at 0.
    EXPECT_EQ(player.sent, 4576u);
    driver.moreWanted = true;
    updateMp3(player);
    EXPECT_EQ(driver.calls.back().bytes, std::vector<uint8_t>(bytes.begin() + 4576, bytes.begin() + 4576 + 8192));
}

TEST_F(Mp3PlayerTest, ShortLoopRepeatsItsDataToFillAChunk) {
    const auto bytes = numberedBytes(3000);
    Mp3Player player;
    ASSERT_TRUE(openMp3File(player, track("jingle.mp3", bytes).c_str()));
    playMp3(player, 1);
    driver.moreWanted = true;
    updateMp3(player);
    // The start call carries the whole 3000-byte file. Pieces sent after it are filled to the full
    // 8192 by going round the data.
    ASSERT_EQ(driver.chunkSizes(), (std::vector<size_t>{3000, 8192}));
    const auto& chunk = driver.calls.back().bytes;
    for (size_t i = 0; i < chunk.size(); ++i) ASSERT_EQ(chunk[i], bytes[i % 3000]) << i;
    // Two full rounds use 6000 bytes, and the remaining 2192 are the position where the next piece
    // goes on.
    EXPECT_EQ(player.sent, 8192u % 3000u);
}

// The 5000 bytes fit into the start call, so nothing is left to feed, yet the player stays open
// until the device reports that it is done.
TEST_F(Mp3PlayerTest, ShortClipWithoutLoopPlaysUntilTheDeviceIsDone) {
    Mp3Player player;
    ASSERT_TRUE(openMp3File(player, track("voice.mp3", numberedBytes(5000)).c_str()));
    playMp3(player, 0);
    EXPECT_TRUE(player.open);
    driver.status = kMp3StatusFinished;
    updateMp3(player);
    EXPECT_FALSE(player.open);
}

// A finished status means the device used up its data before the next piece came. A looping track
// then goes through the full start sequence again instead of closing or going on from 16384.
TEST_F(Mp3PlayerTest, LoopThatRanDryStartsAgainFromTheTop) {
    const auto bytes = numberedBytes(20000);
    Mp3Player player;
    ASSERT_TRUE(openMp3File(player, track("loop.mp3", bytes).c_str()));
    playMp3(player, 1);  // start 8192, feed 8192: sent is 16384
    driver.status = kMp3StatusFinished;
    updateMp3(player);
    driver.status = 0;
    const size_t starts = driver.calls.size();
    // Guards the two indexings from the end below, which would otherwise reach before the list.
    ASSERT_GE(starts, 2u);
    EXPECT_EQ(driver.calls[starts - 2].what, "start");
    EXPECT_EQ(driver.calls[starts - 2].bytes, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8192));
    EXPECT_EQ(driver.calls[starts - 1].bytes, std::vector<uint8_t>(bytes.begin() + 8192, bytes.begin() + 16384));
}

TEST_F(Mp3PlayerTest, SamePathIsReadOnceByAPlayerAndAgainByANewOne) {
    const std::string path = track("theme.mp3", numberedBytes(20000, 1));
    Mp3Player first;
    ASSERT_TRUE(openMp3File(first, path.c_str()));
    // Closing ends playback but keeps the buffered file, so the next open of the same path by this
    // player does not read the card.
    closeMp3(first);
    track("theme.mp3", numberedBytes(20000, 2));  // the card's file changes behind the buffer
    ASSERT_TRUE(openMp3File(first, path.c_str()));
    playMp3(first, 0);
    EXPECT_EQ(lastStart(), firstChunk(1));
    closeMp3(first);
    Mp3Player second;  // a new player forgets what the buffers hold
    ASSERT_TRUE(openMp3File(second, path.c_str()));
    playMp3(second, 0);
    EXPECT_EQ(lastStart(), firstChunk(2));
}

// The third case opens the device and then fails the probe, so the open must give the device back.
// The driver's call list grows across the cases, which lets one check at the end cover all of
// them.
TEST_F(Mp3PlayerTest, FailedOpensLeaveThePlayerClosed) {
    struct Case {
        const char* name;
        bool fileExists;
        bool opens;
        bool probes;
    };
    const std::vector<Case> cases = {
        {"missing file", false, true, true},
        {"device will not open", true, false, true},
        {"device cannot play", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.opens = c.opens;
        driver.probes = c.probes;
        const std::string path = c.fileExists ? track("a.mp3", numberedBytes(100))
                                              : std::string(gDataRoot) + "data/Sounds/Music/none.mp3";
        Mp3Player player;
        EXPECT_FALSE(openMp3File(player, path.c_str()));
        EXPECT_FALSE(player.open);
        EXPECT_EQ(driver.liveDevices, 0);
        // Everything else is harmless on a closed player.
        playMp3(player, 1);
        updateMp3(player);
        setMp3Volume(player, 52);
        stopMp3(player);
        EXPECT_FALSE(closeMp3(player));
    }
    EXPECT_EQ(driver.chunkSizes().size(), 0u);
}

TEST_F(Mp3PlayerTest, AFolderAPipeOrALinkOffTheCardNamedLikeATrackIsNoTrack) {
    namespace fs = std::filesystem;
    const fs::path music = card.card().dataRoot() / "data/Sounds/Music";
    fs::create_directories(music / "Folder.mp3");
    ASSERT_TRUE(makeUnansweredPipe(music / "Pipe.mp3"));
    TempCard elsewhere(false);
    std::ofstream(elsewhere.root() / "other.mp3") << std::string(100, 'x');
    fs::create_symlink(elsewhere.root() / "other.mp3", music / "Away.mp3");
    // The entries were made directly on disk, so path lookups remembered from before must be
    // dropped for them to be seen.
    dropPathCache();
    setExitThrowsForTests(true);  // a folder's size once made this a fatal "too large"
    for (const char* name : {"Folder.mp3", "Pipe.mp3", "Away.mp3"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(gDataRoot) + "data/Sounds/Music/" + name;
        Mp3Player player;
        // Opening a pipe for reading waits until somebody writes to it. The wrapper keeps a wrong
        // open from hanging the whole test run.
        EXPECT_TRUE(runWithoutBlocking(music / "Pipe.mp3", [&] { EXPECT_FALSE(openMp3File(player, path.c_str())); }));
        EXPECT_FALSE(player.open);
    }
    setExitThrowsForTests(false);
    EXPECT_EQ(driver.liveDevices, 0);
    // The card's own tracks still play.
    Mp3Player player;
    EXPECT_TRUE(openMp3File(player, track("Real.mp3", numberedBytes(100)).c_str()));
}

TEST_F(Mp3PlayerTest, NamesAreFoundWhateverTheirCaseAndSeparators) {
    track("Main_Theme.mp3", numberedBytes(100));
    Mp3Player player;
    const std::string asked = std::string(gDataRoot) + "DATA\\sounds\\music\\main_theme.MP3";
    EXPECT_TRUE(openMp3File(player, asked.c_str()));
}

TEST_F(Mp3PlayerTest, VolumeWordCarriesTheLevelInBothBytes) {
    Mp3Player player;
    ASSERT_TRUE(openMp3File(player, track("a.mp3", numberedBytes(100)).c_str()));
    // 52 is 0x34 and gives 0x3400 in each half. 300 gives the word 0x00010000, which is 256 << 8;
    // a second copy at bit 24 would fall outside 32 bits.
    for (int v : {52, 0, 300}) setMp3Volume(player, v);
    std::vector<uint32_t> words;
    for (const auto& c : driver.calls)
        if (c.what == "volume") words.push_back(c.word);
    EXPECT_EQ(words, (std::vector<uint32_t>{0x34003400u, 0u, 0x00010000u}));
    EXPECT_FLOAT_EQ(mp3VolumeGain(0x34003400u), 1.0f);
    EXPECT_FLOAT_EQ(mp3VolumeGain(0x1A001A00u), 0.5f);
    // The gain is the level over 52, held at 1.0: 26 gives 0.5. This word has an empty lower half
    // and must still count as full volume.
    EXPECT_FLOAT_EQ(mp3VolumeGain(0x00010000u), 1.0f);
}

TEST_F(Mp3PlayerTest, FileTooLargeForTheBufferIsFatal) {
    // Exactly the buffer's size is already too much; a track has to be smaller than that.
    const std::string path = track("huge.mp3", std::vector<uint8_t>(kMp3LargeBufferBytes, 0));
    setExitThrowsForTests(true);
    Mp3Player player;
    try {
        openMp3File(player, path.c_str());
        ADD_FAILURE() << "no fatal error";
    } catch (const ExitRequested& e) {
        EXPECT_NE(std::string(e.what()).find("mp3 is to large"), std::string::npos);
    }
    setExitThrowsForTests(false);
}

// Uses plain TEST, without the fixture, so no recording driver is installed.
TEST(Mp3PlayerWithoutSound, NothingPlaysBeforeTheSoundKitStarts) {
    // The game's own device: with no mixer open it cannot play, and nothing breaks.
    Mp3Player player;
    std::vector<uint8_t> bytes(100, 0);
    EXPECT_FALSE(openMp3Memory(player, bytes.data(), 100));
    playMp3(player, 1);
    updateMp3(player);
    setMp3Volume(player, 52);
    stopMp3(player);
    EXPECT_FALSE(closeMp3(player));
}

}  // namespace
