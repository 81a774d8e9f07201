/*
 * Checks how DDS files are read, refused, decoded and handed on as textures. The first tests work
 * on bytes in memory: they build a file with the writer helpers, parse it and compare the record,
 * the messages or the texels. The DdsFileTest cases then go through files on a card or through a
 * fake packed library, with a recording uploader showing what would reach the graphics side.
 * Broken files give null and a line on stderr, while broken library records are fatal. A library
 * source, once set, takes the place of files for loadDdsTexture, so it must be gone before a test
 * that reads from the card.
 */
#include "engine/dds.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "platform/exit_hook.h"
#include "tests/support/card_root.h"
#include "tests/support/recording_uploader.h"
#include "tools/writers/dds_writer.h"

namespace {

using Texel = std::array<uint8_t, 4>;

// Builds one 8-byte DXT1 block with the low byte first, so c0 = 0xF800 is stored as 00 F8. The
// colours come first and then 32 bits of indices, two for each of the 16 texels.
std::vector<uint8_t> block(uint16_t c0, uint16_t c1, uint32_t indices) {
    return {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8), static_cast<uint8_t>(indices), static_cast<uint8_t>(indices >> 8),
            static_cast<uint8_t>(indices >> 16), static_cast<uint8_t>(indices >> 24)};
}

// Rows are stored one after another with four bytes a texel: in an image 6 wide, texel (5, 2)
// begins at (2 x 6 + 5) x 4 = 68. The caller keeps x and y inside the image, as nothing is checked
// here.
Texel texelAt(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = &rgba[(y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

uint16_t word(const DdsImage& image, size_t i) {
    uint16_t v;
    // Copies instead of casting the pointer, so the bytes need no particular alignment; i counts
    // words, hence the 2.
    std::memcpy(&v, image.levelData[0] + 2 * i, 2);
    return v;
}

// Images must go back through freeDdsImage, so a plain unique_ptr with its default delete would
// not do.
struct ImageDeleter {
    void operator()(DdsImage* image) const { freeDdsImage(image); }
};
using ImagePtr = std::unique_ptr<DdsImage, ImageDeleter>;

// Takes ownership of the result, which is null for a refused file. The name t.dds is what the
// expected messages below begin with.
ImagePtr parse(const std::vector<uint8_t>& bytes, DdsStatus* status = nullptr) {
    return ImagePtr(parseDdsImage(bytes.data(), bytes.size(), "t.dds", status));
}

}  // namespace

// Index 0xE4 a row gives texel x the palette entry x, so each row shows the whole palette.
TEST(Dxt1Decode, PalettesOfBothBlockKindsAsComputedByHand) {
    struct Case {
        const char* what;
        uint16_t c0, c1;
        std::array<Texel, 4> palette;
    };
    // The order of the end colours picks the kind of block: c0 above c1 gives two thirds colours,
    // otherwise there is one halfway colour and index 3 is transparent black. Divisions drop the
    // fraction: 255 / 2 gives 127, and for green 130 x 2 / 3 gives 86 and 130 / 3 gives 43.
    const std::vector<Case> cases = {
        {"four colours: red over blue, thirds", 0xF800, 0x001F,
         {{{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}}},
        {"three colours: blue under red, half, transparent black", 0x001F, 0xF800,
         {{{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}}},
        // 16 of 31 expands to 132, 32 of 63 to 130: the low bits repeat the high ones.
        {"five and six bit expansion, thirds toward black", 0x8410, 0x0000,
         {{{132, 130, 132, 255}, {0, 0, 0, 255}, {88, 86, 88, 255}, {44, 43, 44, 255}}}},
        {"equal end colours are a three-colour block", 0x07E0, 0x07E0,
         {{{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer starts out as 0xAA, a value found in no expected colour, so a texel the
        // decoder skips is noticed.
        std::vector<uint8_t> rgba(4 * 4 * 4, 0xAA);
        decodeDxt1(block(c.c0, c.c1, 0xE4E4E4E4).data(), 4, 4, rgba.data());
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(texelAt(rgba, 4, x, y), c.palette[x]) << x << "," << y;
    }
}

TEST(Dxt1Decode, TexelOrderAndCutEdgeBlocks) {
    // Texel i = y * 4 + x takes bits 2i and 2i + 1: only (1, 2) of the first block is index 1 (white).
    // The second block is cut to the 6 x 3 image: its texel (5, 2) is index 3 (transparent).
    std::vector<uint8_t> blocks = block(0x0000, 0xFFFF, 1u << 18);
    // Texel (5, 2) of the image is (1, 2) inside this block, as the block starts at x = 4. Its
    // index sits at bit 2 x (2 x 4 + 1) = 18, the same place as in the first block.
    const std::vector<uint8_t> second = block(0x0000, 0xFFFF, 3u << (2 * (2 * 4 + 1)));
    blocks.insert(blocks.end(), second.begin(), second.end());
    // Sized for 6 x 3 exactly, though two blocks hold 8 x 4 texels, so the decoder has to leave
    // out the two columns and the row beyond the edge.
    std::vector<uint8_t> rgba(6 * 3 * 4, 0xAA);
    decodeDxt1(blocks.data(), 6, 3, rgba.data());
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 6; ++x) {
            // All other indices are 0, and colour 0 is opaque black.
            Texel want{0, 0, 0, 255};
            if (x == 1 && y == 2) want = {255, 255, 255, 255};
            if (x == 5 && y == 2) want = {0, 0, 0, 0};
            EXPECT_EQ(texelAt(rgba, 6, x, y), want) << x << "," << y;
        }
    }
}

TEST(DdsHeader, AcceptedFormatsAndRefusals) {
    struct Case {
        const char* what;
        // Fills a whole header and may then alter it. The base lambdas below assign all of the
        // header, so they must run before a case changes single fields.
        std::function<void(DdsHeaderFields&)> change;
        size_t levelBytes;  // bytes of level 0 actually present
        DdsStatus status;
        const char* message;
    };
    const auto dxt1 = [](DdsHeaderFields& h) { h = ddsHeaderFor(DdsFormat::Dxt1, 64, 32); };
    const auto argb4444 = [](DdsHeaderFields& h) { h = ddsHeaderFor(DdsFormat::Argb4444, 8, 4); };
    const auto rgb565 = [](DdsHeaderFields& h) { h = ddsHeaderFor(DdsFormat::Rgb565, 8, 4); };
    // Most refusals supply as many bytes as the unaltered header needs, so that the changed field
    // is to blame: 64 x 32 in DXT1 is 16 x 8 blocks of 8 bytes, or 1024, and 8 x 4 words are 64
    // bytes. The huge height gives BadSize and not Truncated, so the size limit is checked before
    // the length.
    const std::vector<Case> cases = {
        {"64 x 32 DXT1: 1024 bytes", dxt1, 1024, DdsStatus::Ok, ""},
        {"DXT1 one byte short", dxt1, 1023, DdsStatus::Truncated, "zelqorin: t.dds: DDS file is shorter than its header says\n"},
        {"DXT5", [&](DdsHeaderFields& h) { dxt1(h); h.fourCc = 0x35545844; }, 1024, DdsStatus::UnsupportedFourcc,
         "zelqorin: t.dds: Unsupported FOURCC code\n"},
        {"neither four-character code nor RGB",
         [&](DdsHeaderFields& h) { argb4444(h); h.pixelFlags = 0x1; }, 64, DdsStatus::NotSupportedImage,
         "zelqorin: t.dds: not a supported image\n"},
        {"24-bit RGB", [&](DdsHeaderFields& h) { rgb565(h); h.bitCount = 24; }, 96, DdsStatus::UnsupportedBitdepth,
         "zelqorin: t.dds: Unsupported bitdepth\n"},
        {"16-bit 555 without alpha", [&](DdsHeaderFields& h) { rgb565(h); h.redMask = 0x7C00; h.greenMask = 0x03E0; },
         64, DdsStatus::NotSupportedImage, "zelqorin: t.dds: not a supported image\n"},
        {"565 masks with the alpha flag", [&](DdsHeaderFields& h) { rgb565(h); h.pixelFlags = 0x41; }, 64,
         DdsStatus::NotSupportedImage, "zelqorin: t.dds: not a supported image\n"},
        {"width 0", [&](DdsHeaderFields& h) { rgb565(h); h.width = 0; }, 64, DdsStatus::BadSize,
         "zelqorin: t.dds: DDS width or height is 0 or above 4096\n"},
        {"height beyond any texture", [&](DdsHeaderFields& h) { dxt1(h); h.height = 0x40000000; }, 1024,
         DdsStatus::BadSize, "zelqorin: t.dds: DDS width or height is 0 or above 4096\n"},
        {"16-bit pixels one byte short", argb4444, 63, DdsStatus::Truncated,
         "zelqorin: t.dds: DDS file is shorter than its header says\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DdsHeaderFields h;
        c.change(h);
        testing::internal::CaptureStderr();
        DdsStatus status = DdsStatus::Ok;
        ImagePtr image = parse(ddsFileBytes(h, std::vector<uint8_t>(c.levelBytes, 0)), &status);
        // An accepted file has an empty expected message, so it must print nothing at all.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(status, c.status);
        // The pointer and the status must agree: null goes with each refusal and with no success.
        EXPECT_EQ(image != nullptr, c.status == DdsStatus::Ok);
    }

    // The fourth letter is wrong and the data is too short as well. The message is about the first
    // fault, so the signature is checked before the length.
    const std::vector<uint8_t> notDds = {'D', 'D', 'S', '_', 0, 0, 0, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(notDds), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zelqorin: t.dds: not a DDS file\n");
}

TEST(DdsHeader, RecordFieldsOfEachFormat) {
    struct Case {
        DdsFormat format;
        uint32_t components, compressed, glFormat, glPixelFormat, levelSize;
    };
    // DXT1 sizes round up to whole blocks: 6 x 5 takes 2 x 2 blocks of 8 bytes, or 32, while the
    // 16-bit formats take 6 x 5 x 2 = 60. For packed words glFormat holds the texel type and
    // glPixelFormat the channel order; for DXT1 the second one is 0.
    const std::vector<Case> cases = {
        {DdsFormat::Dxt1, 3, 1, kGlCompressedRgbaDxt1, 0, 2 * 2 * 8},
        {DdsFormat::Argb4444, 4, 0, kGlUnsignedShort4444, kGlRgba, 6 * 5 * 2},
        {DdsFormat::Argb1555, 4, 0, kGlUnsignedShort5551, kGlRgba, 6 * 5 * 2},
        {DdsFormat::Rgb565, 3, 0, kGlUnsignedShort565, kGlRgb, 6 * 5 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        ImagePtr image = parse(writeDds(RgbaImage(6, 5), c.format));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 6u);
        EXPECT_EQ(image->height, 5u);
        EXPECT_EQ(image->depth, 1u);
        EXPECT_EQ(image->mipCount, 1u);
        EXPECT_EQ(image->components, c.components);
        EXPECT_EQ(image->compressed, c.compressed);
        EXPECT_EQ(image->glFormat, c.glFormat);
        EXPECT_EQ(image->glPixelFormat, c.glPixelFormat);
        EXPECT_EQ(image->levelSize[0], c.levelSize);
    }

    // The depth only counts with its flag; caps2 carries the cube-map and volume flags.
    DdsHeaderFields h = ddsHeaderFor(DdsFormat::Rgb565, 2, 2);
    // Without the depth flag this 4 is ignored and the record says 1.
    h.depth = 4;
    h.caps2 = 0x200 | 0x200000;
    ImagePtr flat = parse(ddsFileBytes(h, std::vector<uint8_t>(8)));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->depth, 1u);
    EXPECT_EQ(flat->cubemap, 1u);
    EXPECT_EQ(flat->volume, 1u);
    // With the flag set the header's depth counts, even when it is 0. The volume flag is still in
    // caps2, yet the record's volume becomes 0, so that field depends on the depth too.
    h.flags |= 0x800000;
    h.caps2 = 0x200000;
    h.depth = 0;
    ImagePtr noDepth = parse(ddsFileBytes(h, std::vector<uint8_t>(8)));
    ASSERT_NE(noDepth, nullptr);
    EXPECT_EQ(noDepth->depth, 0u);
    EXPECT_EQ(noDepth->volume, 0u);
    EXPECT_EQ(noDepth->cubemap, 0u);
}

TEST(DdsPixels, ArgbWordsTurnToRgbaOrder) {
    struct Case {
        DdsFormat format;
        uint16_t stored, loaded;
    };
    // Alpha moves from the top of the word to the bottom and the colours shift up: 0xF123 becomes
    // 0x123F, and 0x7C00 with alpha 0 becomes 0xF800. Words in 565 have no alpha and stay as they
    // are.
    const std::vector<Case> cases = {
        {DdsFormat::Argb4444, 0xF123, 0x123F},
        {DdsFormat::Argb4444, 0x0FFF, 0xFFF0},
        {DdsFormat::Argb1555, 0x8001, 0x0003},  // alpha to the low bit
        {DdsFormat::Argb1555, 0x7C00, 0xF800},
        {DdsFormat::Rgb565, 0xF123, 0xF123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ImagePtr image = parse(ddsFromWords(c.format, 2, 1, {c.stored, 0}));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(word(*image, 0), c.loaded);
        // The neighbouring word was 0 and must stay so, which shows that bits do not spill from
        // one texel into the next.
        EXPECT_EQ(word(*image, 1), 0);
    }
}

TEST(DdsPixels, AnImagesTexelsAreDecodedDxt1OrItsOwnWords) {
    // 0x55555555 is index 1 for all 16 texels, so the whole block takes the second colour, blue.
    ImagePtr dxt1 = parse(ddsFromDxt1Blocks(4, 4, block(0xF800, 0x001F, 0x55555555)));
    ASSERT_NE(dxt1, nullptr);
    const TexturePixels px = texturePixelsFor(*dxt1);
    EXPECT_EQ(px.format, static_cast<uint32_t>(kGlRgba));
    EXPECT_EQ(px.type, 0x1401u);  // GL_UNSIGNED_BYTE
    ASSERT_EQ(px.decoded.size(), 64u);
    EXPECT_EQ(texelAt(px.decoded, 4, 3, 3), (Texel{0, 0, 255, 255}));

    ImagePtr words = parse(ddsFromWords(DdsFormat::Argb1555, 1, 1, {0xFFFF}));
    ASSERT_NE(words, nullptr);
    const TexturePixels raw = texturePixelsFor(*words);
    EXPECT_EQ(raw.format, kGlRgba);
    EXPECT_EQ(raw.type, kGlUnsignedShort5551);
    // Packed words are not copied: data points into the image itself, so the image must stay alive
    // as long as these pixels are in use.
    EXPECT_EQ(raw.data, words->levelData[0]);
}

TEST(DdsPixels, PackedTexelsWidenToAByteAChannelByRepeatingTheirHighBits) {
    struct Case {
        DdsFormat format;
        uint16_t stored;
        std::vector<uint8_t> widened;
    };
    // In 0x1F0A the nibbles are alpha 1, red F, green 0 and blue A; each is doubled and alpha goes
    // last, giving FF 00 AA 11. In 0x0820 red is 00001 and green 000001, which widen to 08 and 04
    // because green has six bits.
    const Case cases[] = {
        {DdsFormat::Argb4444, 0x1F0A, {0xFF, 0x00, 0xAA, 0x11}},
        {DdsFormat::Argb1555, 0x8421, {0x08, 0x08, 0x08, 0xFF}},  // 00001 in each colour: 00001000
        {DdsFormat::Argb1555, 0x7FFF, {0xFF, 0xFF, 0xFF, 0x00}},
        {DdsFormat::Rgb565, 0x0820, {0x08, 0x04, 0x00}},  // RGB stays three bytes a texel
        {DdsFormat::Rgb565, 0xFFFF, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ImagePtr image = parse(ddsFromWords(c.format, 1, 1, {c.stored}));
        ASSERT_NE(image, nullptr);
        TexturePixels px = texturePixelsFor(*image);
        // Saved beforehand because widening works in place: the texel type changes to bytes, but
        // the channel order must not.
        const uint32_t format = px.format;
        widenPackedTexels(px);
        EXPECT_EQ(px.format, format);
        EXPECT_EQ(px.type, 0x1401u);  // GL_UNSIGNED_BYTE
        // Reads through data, not decoded, so a pointer still aimed at the packed words would be
        // caught here.
        EXPECT_EQ(std::vector<uint8_t>(px.data, px.data + c.widened.size()), c.widened);
        EXPECT_EQ(px.decoded.size(), c.widened.size());
    }

    // Decoded DXT1 is in bytes already.
    ImagePtr dxt1 = parse(ddsFromDxt1Blocks(4, 4, block(0xF800, 0x001F, 0x55555555)));
    ASSERT_NE(dxt1, nullptr);
    TexturePixels px = texturePixelsFor(*dxt1);
    // A copy, since comparing the buffer with itself after the call would prove nothing.
    const std::vector<uint8_t> before = px.decoded;
    widenPackedTexels(px);
    EXPECT_EQ(px.decoded, before);
    EXPECT_EQ(px.data, px.decoded.data());
}

class DdsFileTest : public testing::Test {
protected:
    CardRootFixture root;
    RecordingUploader uploader;
};

TEST_F(DdsFileTest, ReadsThroughTheFileLayer) {
    root.card().writeBytes("data/textures/a.dds", ddsFromWords(DdsFormat::Argb4444, 1, 1, {0xF123}));
    // Declares 2 x 2 texels, which need 8 bytes, but brings three words, or 6 bytes.
    root.card().writeBytes("data/textures/short.dds", ddsFromWords(DdsFormat::Argb4444, 2, 2, {1, 2, 3}));
    // The signature is right but the header ends after one more byte, so this counts as a short
    // file and not as a foreign one.
    root.card().writeBytes("data/textures/tiny.dds", {'D', 'D', 'S', ' ', 1});

    ImagePtr image(loadDdsImage("data/textures/a.dds"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(word(*image, 0), 0x123F);

    testing::internal::CaptureStderr();
    EXPECT_EQ(loadDdsImage("data/textures/missing.dds"), nullptr);
    EXPECT_EQ(loadDdsImage("data/textures/short.dds"), nullptr);
    EXPECT_EQ(loadDdsImage("data/textures/tiny.dds"), nullptr);
    // There is no line for missing.dds: a file that is not there gives null silently, and only
    // unusable ones are reported.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zelqorin: data/textures/short.dds: DDS file is shorter than its header says\n"
              "zelqorin: data/textures/tiny.dds: DDS file is shorter than its header says\n");
    // The refused files must be closed as well, not just the one that loaded.
    EXPECT_EQ(gOpenFiles, nullptr);
}

TEST_F(DdsFileTest, ImagesOver256PixelsGetANameWithoutAnImage) {
    struct Case {
        uint32_t width, height;
        bool withImage;
    };
    // The limit holds for each side alone, so 257 x 4 is over it in spite of its small area, while
    // 256 x 256 still passes.
    const std::vector<Case> cases = {{256, 256, true}, {512, 512, false}, {257, 4, false}, {4, 257, false},
                                     {64, 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        root.card().writeBytes("data/t.dds", writeDds(RgbaImage(c.width, c.height), DdsFormat::Dxt1));
        // The recorder keeps adding up over the rounds, so it is emptied to make the count below
        // belong to this image.
        uploader.uploads.clear();
        uint32_t w = 0, h = 0;
        const uint32_t id = loadDdsTexture("data/t.dds", &w, &h);
        // An oversized image still gets a usable id and reports its true size; it is just uploaded
        // without pixels.
        EXPECT_NE(id, 0u);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        ASSERT_EQ(uploader.uploads.size(), 1u);
        EXPECT_EQ(uploader.uploads[0].withImage, c.withImage);
    }
    // A missing file gives id 0, and the size pointers may be null. The upload count stays at the
    // 1 left by the last round.
    EXPECT_EQ(loadDdsTexture("data/none.dds", nullptr, nullptr), 0u);
    EXPECT_EQ(uploader.uploads.size(), 1u);
}

namespace {
// A packed library as the reader sees it: entries in order.
class FakeLibrary final : public PackedEntrySource {
public:
    // Building the object makes it the current source and destroying it clears that, so its scope
    // decides how long the loader reads from a library. Do not let two of them overlap, as the end
    // of one would unset the other.
    explicit FakeLibrary(std::vector<std::vector<uint8_t>> entries) : myEntries(std::move(entries)) {
        setPackedEntrySource(this);
    }
    ~FakeLibrary() override { setPackedEntrySource(nullptr); }
    const char* name() const override { return "data/libraries/test.ruxlib"; }
    // Lends a pointer into the stored entry, valid while this object lives. At the end it returns
    // false and leaves both outputs untouched.
    bool nextEntry(uint8_t*& data, uint32_t& length) override {
        if (myNext >= myEntries.size()) return false;
        data = myEntries[myNext].data();
        length = static_cast<uint32_t>(myEntries[myNext].size());
        ++myNext;
        return true;
    }

private:
    std::vector<std::vector<uint8_t>> myEntries;
    // Moves forward only, so a record and its pixels must be listed side by side, and a fresh
    // object is needed to start again.
    size_t myNext = 0;
};

std::vector<uint8_t> libraryRecord(uint32_t width, uint32_t height, uint32_t glFormat, uint32_t glPixelFormat,
                                   uint32_t levelSize) {
    // Bytes not set below stay 0. The offsets are fixed positions in the 808-byte record, and put
    // copies four bytes in the machine's own byte order.
    std::vector<uint8_t> r(kDdsLibraryRecordBytes, 0);
    const auto put = [&](size_t at, uint32_t v) { std::memcpy(&r[at], &v, 4); };
    put(0, width);
    put(4, height);
    put(8, 1);
    put(12, glPixelFormat == kGlRgba ? 4 : 3);
    put(16, glFormat == kGlCompressedRgbaDxt1 ? 1 : 0);
    put(28, 5);  // the writer's mip count: replaced by 1
    put(32, glFormat);
    put(36, glPixelFormat);
    put(40, 0xDEADBEEF);  // a level pointer of the writer's process
    put(424, levelSize);
    return r;
}
}  // namespace

TEST_F(DdsFileTest, LibraryImagesComeFromTheNextTwoEntries) {
    // The first entry is the record and the second its pixels: 2 x 1 texels of 16 bits make the 4
    // bytes that the record announces.
    FakeLibrary library({libraryRecord(2, 1, kGlUnsignedShort565, kGlRgb, 4), {0x1F, 0x00, 0x00, 0xF8}});
    uint32_t w = 0, h = 0;
    EXPECT_NE(loadDdsTexture("ignored while a library is open", &w, &h), 0u);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 1u);
    ASSERT_EQ(uploader.uploads.size(), 1u);
    EXPECT_TRUE(uploader.uploads[0].withImage);
    EXPECT_EQ(uploader.uploads[0].glFormat, kGlUnsignedShort565);
}

TEST_F(DdsFileTest, BrokenLibraryRecordsAreFatal) {
    // This fixture does not switch the setting itself, so the test does so here and undoes it
    // after the loop.
    setExitThrowsForTests(true);
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> entries;
        const char* message;
    };
    // Each case breaks one step of the load. A 4 x 4 image of 16-bit texels needs 32 bytes, so 30
    // is too few. In the next case the record is consistent at 8 bytes but its entry holds 2, and
    // in the last one there is no second entry.
    const std::vector<Case> cases = {
        {"short record", {std::vector<uint8_t>(807), {}}, "texture record is 807 bytes, not 808"},
        {"unknown format", {libraryRecord(2, 2, 0x1401, kGlRgba, 16), {}}, "unknown pixel format"},
        {"too few pixels for its size", {libraryRecord(4, 4, kGlUnsignedShort565, kGlRgb, 30), {}},
         "gives 30 bytes of pixels"},
        {"pixel entry shorter than its record", {libraryRecord(2, 2, kGlUnsignedShort4444, kGlRgba, 8), {1, 2}},
         "pixel entry is 2 bytes"},
        {"no pixel entry", {libraryRecord(4, 4, kGlCompressedRgbaDxt1, 0, 8)}, "without its pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so reading starts at the first entry and the source is unset
        // again before the next case.
        FakeLibrary library(c.entries);
        try {
            loadDdsTexture("x", nullptr, nullptr);
            ADD_FAILURE() << "no fatal error";
        } catch (const ExitRequested& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The message must name the library and not the path passed in, since the path plays
            // no part while a library is open.
            EXPECT_NE(std::string(e.what()).find("data/libraries/test.ruxlib"), std::string::npos) << e.what();
        }
    }
    setExitThrowsForTests(false);
    // The records must be refused before anything is uploaded.
    EXPECT_TRUE(uploader.uploads.empty());
}
