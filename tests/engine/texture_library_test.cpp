/*
 * Library files are built byte by byte, written to the fixture's card and read back, either entry
 * by entry or through the texture cache, which draws its images from whichever library is open.
 * Library, cache and uploader are global state, so the fixture undoes it after each test. Fatal
 * errors are turned into exceptions for the length of one call, which lets the malformed files be
 * told apart by message. Entries come out in file order, so the reads in a test must follow the
 * order in which the file was packed.
 */
#include "engine/texture_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/dds.h"
#include "engine/texture_cache.h"
#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tools/writers/dds_writer.h"
#include "tools/writers/library_writer.h"

namespace {

constexpr const char* kLib = "data/libraries/test.ruxlib";

// Little-endian whatever the host: word(1234) gives D2 04 00 00.
std::vector<uint8_t> word(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

std::vector<uint8_t> concat(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Keeps the pixels each upload was given, as GL would receive them.
class PixelUploader final : public TextureUploader {
public:
    PixelUploader() { setTextureUploader(this); }
    ~PixelUploader() override { setTextureUploader(nullptr); }
    // A null image still adds an empty element to pixels but none to sizes, so the two lists share
    // indices only while every upload has an image.
    uint32_t createTexture(const DdsImage* image) override {
        std::vector<uint16_t> words;
        if (image) {
            const TexturePixels px = texturePixelsFor(*image);
            words.resize(static_cast<size_t>(px.width) * px.height);
            std::memcpy(words.data(), px.data, words.size() * 2);
            sizes.push_back({image->width, image->height});
        }
        pixels.push_back(words);
        // Incremented before use, so the first texture gets id 1 rather than 0.
        return ++myNext;
    }
    void deleteTexture(uint32_t) override {}
    std::vector<std::vector<uint16_t>> pixels;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;

private:
    uint32_t myNext = 0;
};

class TextureLibraryTest : public testing::Test {
protected:
    CardRootFixture root;
    PixelUploader uploader;

    // Runs before the members are destroyed, so the uploader is still registered while the cached
    // textures are released.
    void TearDown() override {
        setExitThrowsForTests(false);
        // Closing with no library open is itself fatal, hence the check.
        if (isLibraryOpenForReading()) closeLibraryForReading();
        // Takes the head afresh each time instead of following links, so no entry has to survive
        // its own release.
        while (gTextureCache) {
            uint32_t id = gTextureCache->textureId;
            releaseTexture(&id);
        }
        gTextureCount = 0;
    }
    void write(const std::vector<uint8_t>& file) { root.card().writeBytes(kLib, file); }
    // Returns the fatal error's text, or a placeholder that matches no expected message, so a run
    // that ends normally fails the caller's search. An exception of another type skips the reset
    // below; TearDown then does it.
    std::string fatalOf(const std::function<void()>& run) {
        setExitThrowsForTests(true);
        std::string message = "(no fatal error)";
        try {
            run();
        } catch (const ExitRequested& e) {
            message = e.what();
        }
        setExitThrowsForTests(false);
        return message;
    }
};

}  // namespace

TEST_F(TextureLibraryTest, RoundTripThroughTheTextureCache) {
    // 4444 words as the file stores them (ARGB) reach GL rotated to RGBA, the way a loose file would.
    const std::vector<uint8_t> first = ddsFromWords(DdsFormat::Argb4444, 2, 1, {0xF123, 0x8456});
    const std::vector<uint8_t> second = ddsFromWords(DdsFormat::Rgb565, 1, 1, {0xF800});  // 2 bytes, padded
    write(writeSpriteLibrary(3, {first, second}));

    ASSERT_TRUE(openLibraryForReading(kLib));
    EXPECT_TRUE(isLibraryOpenForReading());
    EXPECT_FALSE(isLibraryOpenForWriting());
    uint32_t length = 0;
    // The leading word must be consumed first: the loads below take whatever entry comes next.
    const uint8_t* step = readLibraryEntry(&length);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(step[0], 3);
    // The names play no part while a library is open: the next entries are the images.
    const uint32_t a = loadTexture("data/whatever", false);
    const uint32_t b = loadTexture("data/other", false);
    EXPECT_NE(a, b);
    // A cache hit takes nothing from the library.
    EXPECT_EQ(loadTexture("data/whatever", false), a);
    closeLibraryForReading();
    EXPECT_FALSE(isLibraryOpenForReading());
    // Closing has to withdraw the source too, or the cache would still be pointed at a closed
    // library.
    EXPECT_EQ(packedEntrySource(), nullptr);

    // Three loads but two uploads: the repeated name was served from the cache.
    ASSERT_EQ(uploader.pixels.size(), 2u);
    // Each word turns left by one nibble, moving alpha from the top to the bottom: F123 becomes
    // 123F. The 565 word below passes unchanged, and its padding is not uploaded.
    EXPECT_EQ(uploader.pixels[0], (std::vector<uint16_t>{0x123F, 0x4568}));
    EXPECT_EQ(uploader.pixels[1], (std::vector<uint16_t>{0xF800}));
    EXPECT_EQ(uploader.sizes[1], (std::pair<uint32_t, uint32_t>{1, 1}));
}

TEST_F(TextureLibraryTest, MissingOrEmptyFileIsNoLibrary) {
    EXPECT_FALSE(openLibraryForReading(kLib));
    write({});
    EXPECT_FALSE(openLibraryForReading(kLib));
    EXPECT_FALSE(isLibraryOpenForReading());
    // Neither refused open may leave a file handle behind.
    EXPECT_EQ(gOpenFiles, nullptr);
}

TEST_F(TextureLibraryTest, BodyEndsWhereTheStreamEnds) {
    // The header claims more than the stream holds: the end is the real end, not unwritten bytes.
    const std::vector<uint8_t> body = libraryEntryBytes(word(7));
    // The entry takes 12 bytes, an 8-byte header and one word, against the 4000 stated.
    write(packLibrary(body, 1, 4000));
    ASSERT_TRUE(openLibraryForReading(kLib));
    uint32_t length = 0;
    readLibraryEntry(&length);
    EXPECT_EQ(length, 4u);
    const std::string message = fatalOf([] { readLibraryEntry(nullptr); });
    EXPECT_NE(message.find("read past the end"), std::string::npos) << message;
}

TEST_F(TextureLibraryTest, BrokenLibrariesAreFatal) {
    const std::vector<uint8_t> oneEntry = libraryEntryBytes(word(0));
    std::vector<uint8_t> truncatedStream = packLibrary(oneEntry);
    // A zlib stream ends in a four-byte checksum, so losing three bytes leaves it incomplete.
    truncatedStream.resize(truncatedStream.size() - 3);
    std::vector<uint8_t> raggedLength = libraryEntryBytes(std::vector<uint8_t>(8, 0));
    // Byte 4 is the low byte of the length, after the marker word. Six still lies within the eight
    // data bytes present, so the whole-words check is what fails, not the one for cut data.
    raggedLength[4] = 6;

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        // Counts the read that is meant to fail; 0 means the open itself must fail.
        int reads;  // entries read after the open
        const char* message;
    };
    // The two oversized cases differ in kind. Deflate expands at most about 1032 to 1, so 16 bytes
    // can't yield 50 MiB, while 128 KiB could yield about 129 MiB, so 70 MiB has to be refused by
    // size alone. In the cut entries, a second header has 4 of its 8 bytes, and a stated 16 bytes
    // of data has 4.
    const std::vector<Case> cases = {
        {"version 2", packLibrary(oneEntry, 2), 0, "versionCheck == 1"},
        {"shorter than the header", {1, 0, 0, 0, 8}, 0, "shorter than its 8-byte header"},
        {"inflates past its stated length", packLibrary(oneEntry, 1, 11), 0, "!err"},
        {"stream cut short", truncatedStream, 0, "!err"},
        {"not a zlib stream", concat({word(1), word(8), std::vector<uint8_t>(8, 0x55)}), 0, "!err"},
        {"states more than a stream can hold", concat({word(1), word(50u << 20), std::vector<uint8_t>(16, 0)}), 0,
         "more than a library can hold"},
        {"states more than any library", concat({word(1), word(70u << 20), std::vector<uint8_t>(128 << 10, 0)}), 0,
         "more than a library can hold"},
        {"marker 41", packLibrary(libraryEntryBytes(word(0).data(), 4, 41)), 1, "fortyTwo == 42"},
        {"read past the end", packLibrary(oneEntry), 2, "read past the end of the library"},
        {"entry header cut", packLibrary(concat({oneEntry, word(42)})), 2, "entry header cut short"},
        {"entry data cut", packLibrary(concat({word(42), word(16), word(0)})), 1, "entry data cut short"},
        {"length not in whole words", packLibrary(raggedLength), 1, "not a multiple of 4"},
        {"empty body", packLibrary({}), 1, "libLength > 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.file);
        const std::string message = fatalOf([&] {
            // A plain refusal is not enough here: returning leaves the placeholder message, and
            // the case fails.
            if (!openLibraryForReading(kLib)) return;
            for (int i = 0; i < c.reads; ++i) readLibraryEntry(nullptr);
        });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find(kLib), std::string::npos) << message;
        // A failed read can leave the library open, and the next case's open would then die on
        // that instead of on its own fault.
        if (isLibraryOpenForReading()) closeLibraryForReading();
    }
}

TEST_F(TextureLibraryTest, OneLibraryAtATime) {
    write(packLibrary(libraryEntryBytes(word(0))));
    ASSERT_TRUE(openLibraryForReading(kLib));
    std::string message = fatalOf([] { openLibraryForReading(kLib); });
    EXPECT_NE(message.find("!isLibraryOpenForReading()"), std::string::npos) << message;
    EXPECT_TRUE(isLibraryOpenForReading());  // the first one is still good
    closeLibraryForReading();

    message = fatalOf([] { closeLibraryForReading(); });
    EXPECT_NE(message.find("isLibraryOpenForReading()"), std::string::npos) << message;
    message = fatalOf([] { readLibraryEntry(nullptr); });
    EXPECT_NE(message.find("isLibraryOpenForReading()"), std::string::npos) << message;
}

TEST_F(TextureLibraryTest, VersionedValue) {
    // The layout is a version word followed by the value. A missing file reads as 0, while a wrong
    // version is fatal.
    root.card().writeBytes("data/value.bin", concat({word(1), word(1234)}));
    root.card().writeBytes("data/old.bin", concat({word(2), word(1234)}));
    EXPECT_EQ(readVersionedValue("data/value.bin"), 1234u);
    EXPECT_EQ(readVersionedValue("data/none.bin"), 0u);
    const std::string message = fatalOf([] { readVersionedValue("data/old.bin"); });
    EXPECT_NE(message.find("data/old.bin: versionCheck == 1"), std::string::npos) << message;
}
