/*
 * Turns DDS images into GL textures, keeping only the full-size level of each. An image comes
 * either from a file, through loadDdsImage, or from the next two entries of a packed library,
 * through readDdsFromLibrary; gPackedSource decides which. Both paths end in a DdsImage holding
 * DXT1 blocks or 16-bit texels already in GL's bit order. uploadPixelsFor then makes 8-bit
 * channels of them, and the current TextureUploader creates the texture. Pixels read from a file
 * belong to the image, those from a library do not, so each kind has its own release function.
 */
#include "engine/dds.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/file_layer.h"
#include "engine/sprite_batch.h"
#include "engine/texture_coverage.h"
#include "platform/exit_hook.h"
#include "platform/report.h"

namespace {

// Put together byte by byte, so the value is little-endian on any host and p needs no alignment.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Gives the value readU32 returns for the same four characters in file order. The step through
// uint8_t keeps a signed char from spreading its sign into the higher bytes.
constexpr uint32_t fourCc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// Offsets in the file: the surface description starts after the 4-byte magic.
constexpr size_t kFlags = 8, kHeight = 12, kWidth = 16, kDepth = 24, kPixelFlags = 80, kFourCc = 84,
                 kBitCount = 88, kRedMask = 92, kGreenMask = 96, kBlueMask = 100, kAlphaMask = 104, kCaps2 = 112;

constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kPixelAlpha = 0x1, kPixelFourCc = 0x4, kPixelRgb = 0x40;
constexpr uint32_t kCaps2Cubemap = 0x200, kCaps2Volume = 0x200000;

// Upload size limit of the device: larger images get a texture name and no image.
constexpr uint32_t kMaxUploadSize = 256;

// The size is tested first, so a buffer shorter than the magic is never compared.
bool hasDdsMagic(const uint8_t* bytes, size_t size) { return size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0; }

// A null name keeps the problem silent; the caller then has only the status.
void report(DdsStatus status, const char* name) {
    if (name && status != DdsStatus::Ok) reportFileProblem(name, ddsStatusMessage(status));
}

// The top bits are repeated in the low ones, so the full range is reached: 31 becomes 248 | 7 =
// 255, and 16 becomes 128 | 4 = 132. A plain shift would leave white at 248.
uint8_t expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t expand6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

struct Texel {
    uint8_t r, g, b, a;
};

Texel colourFrom565(uint16_t c) { return {expand5(c >> 11), expand6((c >> 5) & 0x3F), expand5(c & 0x1F), 255}; }

// Weighted mean, rounded down and opaque: 255 and 0 with weights 2 and 1 give 510 / 3 = 170.
Texel mix(const Texel& a, const Texel& b, int wa, int wb) {
    const int sum = wa + wb;
    return {static_cast<uint8_t>((wa * a.r + wb * b.r) / sum), static_cast<uint8_t>((wa * a.g + wb * b.g) / sum),
            static_cast<uint8_t>((wa * a.b + wb * b.b) / sum), 255};
}

class GlTextureUploader final : public TextureUploader {
public:
    // A texture made or deleted while sprites wait in a batch: they are drawn first, with the
    // textures they name.
    uint32_t createTexture(const DdsImage* image) override {
        flushSpriteBatch();
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        // GL's default minifying filter wants mipmaps. Only level 0 is uploaded, so with that
        // default the texture would be incomplete and not be drawn.
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Done before the image test, so a texture made without an image passes here too; GL may
        // hand out a name again once it has been deleted.
        forgetTextureCoverage(id);
        if (image) {
            // px may own the pixels or point into the image, so both must live until glTexImage2D
            // has copied them.
            const TexturePixels px = uploadPixelsFor(*image);
            noteTextureCoverage(id, opaqueTexRect(px), isOpaqueImage(px));
            // Rows of three-byte texels are not 4-byte aligned.
            GLint alignment = 4;
            // The alignment is global GL state, so it is put back after the upload. A two-texel
            // RGB row is 6 bytes; with alignment 4, GL would step 8 bytes to the next row.
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            glPixelStorei(GL_UNPACK_ALIGNMENT, px.format == GL_RGBA ? 4 : 1);
            // OpenGL ES 1 wants the internal format to equal the pixel format, hence px.format
            // twice.
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(px.format), static_cast<GLsizei>(px.width),
                         static_cast<GLsizei>(px.height), 0, px.format, px.type, px.data);
            glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        }
        return id;
    }
    void deleteTexture(uint32_t textureId) override {
        flushSpriteBatch();
        const GLuint id = textureId;
        glDeleteTextures(1, &id);
        forgetTextureCoverage(textureId);
    }
};

GlTextureUploader gGlUploader;
// Never null: setTextureUploader puts the GL uploader back when given null.
TextureUploader* gUploader = &gGlUploader;
PackedEntrySource* gPackedSource = nullptr;

}  // namespace

// DXT1 takes 8 bytes for each 4x4 block, part blocks counted whole; the other formats take 2 bytes
// a texel. 5x3 gives 2 * 1 * 8 = 16 bytes compressed and 30 uncompressed. Both callers here refuse
// sides above kDdsMaxDimension first.
uint32_t ddsLevel0Size(const DdsImage& image) {
    const uint64_t w = image.width, h = image.height;
    const uint64_t size = image.compressed ? ((w + 3) / 4) * ((h + 3) / 4) * 8 : w * h * 2;
    return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

const char* ddsStatusMessage(DdsStatus status) {
    switch (status) {
        case DdsStatus::Ok: return "";
        case DdsStatus::NotDds: return "not a DDS file";
        case DdsStatus::UnsupportedFourcc: return "Unsupported FOURCC code";
        case DdsStatus::NotSupportedImage: return "not a supported image";
        case DdsStatus::UnsupportedBitdepth: return "Unsupported bitdepth";
        case DdsStatus::BadSize: return "DDS width or height is 0 or above 4096";
        case DdsStatus::Truncated: return "DDS file is shorter than its header says";
    }
    return "unreadable DDS file";
}

// Looks at the header only; whether enough pixels follow is for the caller to check. The image is
// untouched when the magic is wrong or the header is short, and only partly filled after a later
// refusal, so its fields count only with Ok.
DdsStatus parseDdsHeader(const uint8_t* bytes, size_t size, DdsImage& image) {
    if (!hasDdsMagic(bytes, size)) return DdsStatus::NotDds;
    if (size < kDdsFileHeaderBytes) return DdsStatus::Truncated;
    image = DdsImage{};

    const uint32_t caps2 = readU32(bytes + kCaps2);
    const uint32_t headerDepth = readU32(bytes + kDepth);
    image.cubemap = (caps2 & kCaps2Cubemap) ? 1 : 0;
    image.volume = ((caps2 & kCaps2Volume) && headerDepth != 0) ? 1 : 0;

    const uint32_t pixelFlags = readU32(bytes + kPixelFlags);
    if (pixelFlags & kPixelFourCc) {
        if (readU32(bytes + kFourCc) != fourCc('D', 'X', 'T', '1')) return DdsStatus::UnsupportedFourcc;
        image.compressed = 1;
        image.components = 3;
        image.glFormat = kGlCompressedRgbaDxt1;
    } else {
        if (!(pixelFlags & kPixelRgb)) return DdsStatus::NotSupportedImage;
        if (readU32(bytes + kBitCount) != 16) return DdsStatus::UnsupportedBitdepth;
        const uint32_t r = readU32(bytes + kRedMask), g = readU32(bytes + kGreenMask), b = readU32(bytes + kBlueMask),
                       a = readU32(bytes + kAlphaMask);
        // All four masks must match exactly. Otherwise glFormat stays 0 from the reset above,
        // which the check after the branches turns into a refusal.
        if (pixelFlags & kPixelAlpha) {
            if (a == 0xF000 && r == 0x0F00 && g == 0x00F0 && b == 0x000F) {
                image.glFormat = kGlUnsignedShort4444;
            } else if (a == 0x8000 && r == 0x7C00 && g == 0x03E0 && b == 0x001F) {
                image.glFormat = kGlUnsignedShort5551;
            }
            image.components = 4;
            image.glPixelFormat = kGlRgba;
        } else {
            if (r == 0xF800 && g == 0x07E0 && b == 0x001F) image.glFormat = kGlUnsignedShort565;
            image.components = 3;
            image.glPixelFormat = kGlRgb;
        }
        // Other masks would reach the upload with no format at all: refuse them here.
        if (image.glFormat == 0) return DdsStatus::NotSupportedImage;
    }

    image.width = readU32(bytes + kWidth);
    image.height = readU32(bytes + kHeight);
    image.depth = (readU32(bytes + kFlags) & kFlagDepth) ? headerDepth : 1;
    // Smaller levels come after level 0 in a DDS file, so they can be left unread whatever the
    // header says.
    image.mipCount = 1;
    if (image.width == 0 || image.height == 0 || image.width > kDdsMaxDimension || image.height > kDdsMaxDimension)
        return DdsStatus::BadSize;
    // Needs compressed, width and height already set, and the sides already checked.
    image.levelSize[0] = ddsLevel0Size(image);
    return DdsStatus::Ok;
}

// DDS keeps alpha in the top bits, GL's packed types in the lowest, so each word is rotated left
// by the width of alpha: 4-4-4-4 turns 0xF123 into 0x123F, 5-5-5-1 turns 0x8000 into 0x0001. 5-6-5
// already agrees. Run it once per image: a second pass would rotate the channels again.
void convertDdsPixels(DdsImage& image) {
    uint8_t* p = image.levelData[0];
    if (!p || image.compressed) return;
    const unsigned rotate = image.glFormat == kGlUnsignedShort4444 ? 4 : image.glFormat == kGlUnsignedShort5551 ? 1 : 0;
    const uint32_t n = image.levelSize[0] / 2;
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t v = readU16(p + 2 * i);
        if (rotate) v = static_cast<uint16_t>((v << rotate) | (v >> (16 - rotate)));
        std::memcpy(p + 2 * i, &v, 2);  // native order, as GL takes unsigned shorts
    }
}

// Copies the pixels, so bytes may go away afterwards. The result is released with freeDdsImage; on
// failure it is null and the reason is in status, if one was given.
DdsImage* parseDdsImage(const uint8_t* bytes, size_t size, const char* name, DdsStatus* status) {
    auto* image = new DdsImage;
    DdsStatus s = parseDdsHeader(bytes, size, *image);
    // The subtraction cannot wrap, as Ok means that size covers the whole header. Bytes beyond
    // level 0 are ignored.
    if (s == DdsStatus::Ok && size - kDdsFileHeaderBytes < image->levelSize[0]) s = DdsStatus::Truncated;
    if (status) *status = s;
    if (s != DdsStatus::Ok) {
        report(s, name);
        delete image;
        return nullptr;
    }
    image->levelData[0] = new uint8_t[image->levelSize[0]];
    std::memcpy(image->levelData[0], bytes + kDdsFileHeaderBytes, image->levelSize[0]);
    convertDdsPixels(*image);
    return image;
}

// blocks must hold 8 bytes for every started 4x4 block, and rgbaOut width * height * 4 bytes. A
// block is two 5-6-5 colours followed by sixteen 2-bit palette indices, row by row from the lowest
// bits.
void decodeDxt1(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgbaOut) {
    const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            const uint8_t* block = blocks + (static_cast<size_t>(by) * blocksWide + bx) * 8;
            const uint16_t c0 = readU16(block), c1 = readU16(block + 2);
            const uint32_t indices = readU32(block + 4);
            Texel palette[4];
            palette[0] = colourFrom565(c0);
            palette[1] = colourFrom565(c1);
            // The order of the two raw words selects the mode. With 0xF800 (red) first and 0x001F
            // (blue) second, entry 2 is (170, 0, 85) and entry 3 (85, 0, 170). The other way
            // round, entry 2 is the midpoint (127, 0, 127) and entry 3 is fully transparent.
            if (c0 > c1) {
                palette[2] = mix(palette[0], palette[1], 2, 1);
                palette[3] = mix(palette[0], palette[1], 1, 2);
            } else {
                palette[2] = mix(palette[0], palette[1], 1, 1);
                palette[3] = {0, 0, 0, 0};
            }
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Blocks at the right and bottom may reach past the image. At width 5 the second
                // block gives only its first column; writing the rest would spill into the next
                // row or past the buffer.
                if (x >= width || y >= height) continue;
                const Texel& t = palette[(indices >> (2 * i)) & 3];
                uint8_t* out = rgbaOut + (static_cast<size_t>(y) * width + x) * 4;
                out[0] = t.r;
                out[1] = t.g;
                out[2] = t.b;
                out[3] = t.a;
            }
        }
    }
}

// A file that cannot be opened gives null without a report from here; a bad one is reported under
// its path.
DdsImage* loadDdsImage(const char* path) {
    FileHandle* file = openFile(path, "rb", false);
    if (!file) return nullptr;
    // The size is known before reading, so that a short file is refused instead of being read
    // into a wait for the card.
    const uint32_t fileSize = getFileSize(path);
    uint8_t header[kDdsFileHeaderBytes] = {};
    // The magic is read alone, so a file of another kind is refused before the rest of a header is
    // asked for.
    size_t got = readFile(file, header, 1, 4);
    auto* image = new DdsImage;
    DdsStatus status = DdsStatus::NotDds;
    if (hasDdsMagic(header, got)) {
        got += readFile(file, header + 4, 1, kDdsFileHeaderBytes - 4);
        status = parseDdsHeader(header, got, *image);
    }
    if (status == DdsStatus::Ok) {
        const uint32_t size = image->levelSize[0];
        // The first test keeps the subtraction in the second from wrapping.
        if (fileSize < kDdsFileHeaderBytes || fileSize - kDdsFileHeaderBytes < size) {
            status = DdsStatus::Truncated;
        } else {
            image->levelData[0] = new uint8_t[size];
            if (readFile(file, image->levelData[0], 1, size) != size) status = DdsStatus::Truncated;
        }
    }
    closeFile(file);
    if (status != DdsStatus::Ok) {
        report(status, path);
        // Also releases pixels that were only partly read.
        freeDdsImage(image);
        return nullptr;
    }
    convertDdsPixels(*image);
    return image;
}

// Only for images whose levels came from new[]; a library image goes to freeLibraryDdsImage. Null
// is accepted.
void freeDdsImage(DdsImage* image) {
    if (!image) return;
    for (uint8_t*& level : image->levelData) {
        delete[] level;
        level = nullptr;
    }
    delete image;
}

// The source is kept as a bare pointer and must outlive its use here. Null switches loading back
// to files.
void setPackedEntrySource(PackedEntrySource* source) { gPackedSource = source; }
PackedEntrySource* packedEntrySource() { return gPackedSource; }

// Takes two entries in turn, the record and then its pixels. Nothing is looked up by name, so
// textures must be asked for in the order the library stores them. Null means only that no source
// is set; every mismatch is fatal.
DdsImage* readDdsFromLibrary() {
    PackedEntrySource* source = gPackedSource;
    if (!source) return nullptr;
    const char* name = source->name();
    uint8_t* bytes = nullptr;
    uint32_t recordLength = 0;
    if (!source->nextEntry(bytes, recordLength)) fatalError("%s: no texture record where one was expected", name);
    if (recordLength < kDdsLibraryRecordBytes)
        fatalError("%s: texture record is %u bytes, not %zu", name, recordLength, kDdsLibraryRecordBytes);

    // Checked whole before anything is made: the fatal errors leave nothing behind.
    DdsImage record{};
    DdsImage* image = &record;
    image->width = readU32(bytes + 0);
    image->height = readU32(bytes + 4);
    image->depth = readU32(bytes + 8);
    image->components = readU32(bytes + 12);
    image->compressed = readU32(bytes + 16);
    image->cubemap = readU32(bytes + 20);
    image->volume = readU32(bytes + 24);
    image->glFormat = readU32(bytes + 32);
    image->glPixelFormat = readU32(bytes + 36);
    // Words 40..423 held the writer's level pointers: meaningless here.
    image->levelSize[0] = readU32(bytes + 424);
    image->mipCount = 1;

    // These are the same format pairs parseDdsHeader can produce. Later steps pass them on without
    // another check.
    const bool knownFormat =
        (image->compressed == 1 && image->glFormat == kGlCompressedRgbaDxt1) ||
        (image->compressed == 0 && image->glPixelFormat == kGlRgba &&
         (image->glFormat == kGlUnsignedShort4444 || image->glFormat == kGlUnsignedShort5551)) ||
        (image->compressed == 0 && image->glPixelFormat == kGlRgb && image->glFormat == kGlUnsignedShort565);
    if (!knownFormat) fatalError("%s: texture record has an unknown pixel format 0x%X", name, image->glFormat);
    if (image->width == 0 || image->height == 0 || image->width > kDdsMaxDimension ||
        image->height > kDdsMaxDimension)
        fatalError("%s: texture record size %ux%u is out of range", name, image->width, image->height);
    const uint32_t need = ddsLevel0Size(*image);
    // More bytes than needed are accepted, fewer are not, since the decoder goes by width and
    // height: 64x64 in DXT1 reads 16 * 16 * 8 = 2048 bytes.
    if (image->levelSize[0] < need)
        fatalError("%s: texture record gives %u bytes of pixels, %ux%u needs %u", name, image->levelSize[0],
                   image->width, image->height, need);

    uint8_t* pixels = nullptr;
    uint32_t pixelLength = 0;
    // Every field of the record has been copied out by now; bytes is not read again after the
    // source moves on.
    if (!source->nextEntry(pixels, pixelLength)) fatalError("%s: texture record without its pixels", name);
    if (pixelLength < image->levelSize[0])
        fatalError("%s: pixel entry is %u bytes, its record says %u", name, pixelLength, image->levelSize[0]);
    // The library stores the pixels already in upload order.
    image->levelData[0] = pixels;
    // The copy takes over the pixel pointer, not the pixels.
    return new DdsImage(record);
}

// Leaves the pixels alone: they came from the source and not from new[].
void freeLibraryDdsImage(DdsImage* image) { delete image; }

// DXT1 is decoded into px's own buffer, so the device need not support it. Other formats are only
// pointed to, and the image must then outlive px. For those, glFormat holds the GL type and
// glPixelFormat the GL format.
TexturePixels texturePixelsFor(const DdsImage& image) {
    TexturePixels px;
    px.width = image.width;
    px.height = image.height;
    if (image.compressed) {
        px.format = GL_RGBA;
        px.type = GL_UNSIGNED_BYTE;
        px.decoded.resize(static_cast<size_t>(image.width) * image.height * 4);
        decodeDxt1(image.levelData[0], image.width, image.height, px.decoded.data());
        px.data = px.decoded.data();
    } else {
        px.format = image.glPixelFormat;
        px.type = image.glFormat;
        px.data = image.levelData[0];
    }
    return px;
}

namespace {
// Every texel of a packed type through widen(word, out), channels bytes a texel out. One loop per
// type, so that the compiler can vectorise each.
template <size_t kChannels, typename Widen>
void widenEach(const uint8_t* words, size_t count, uint8_t* out, Widen widen) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = words[2 * i] | words[2 * i + 1] << 8;
        widen(v, out + kChannels * i);
    }
}
}  // namespace

// Gives every channel a byte of its own and replaces the packed data in px. Pixels that are bytes
// already, or missing, stay as they are. Afterwards px no longer points into the image.
void widenPackedTexels(TexturePixels& px) {
    if (px.type == GL_UNSIGNED_BYTE || !px.data) return;
    const size_t count = static_cast<size_t>(px.width) * px.height;
    const bool rgba = px.format == GL_RGBA;
    std::vector<uint8_t> wide(count * (rgba ? 4 : 3));
    if (px.type == GL_UNSIGNED_SHORT_4_4_4_4) {
        widenEach<4>(px.data, count, wide.data(), [](uint32_t v, uint8_t* o) {
            // Times 17 repeats the four bits: 0x8 becomes 136 = 0x88, and 0xF becomes 255.
            o[0] = static_cast<uint8_t>((v >> 12) * 17);
            o[1] = static_cast<uint8_t>((v >> 8 & 0xF) * 17);
            o[2] = static_cast<uint8_t>((v >> 4 & 0xF) * 17);
            o[3] = static_cast<uint8_t>((v & 0xF) * 17);
        });
    } else if (px.type == GL_UNSIGNED_SHORT_5_5_5_1) {
        widenEach<4>(px.data, count, wide.data(), [](uint32_t v, uint8_t* o) {
            o[0] = expand5(v >> 11);
            o[1] = expand5(v >> 6 & 0x1F);
            o[2] = expand5(v >> 1 & 0x1F);
            // Spreads the single alpha bit without a branch: 0 - 1 wraps to all ones and is cut to
            // 255, while 0 stays 0.
            o[3] = static_cast<uint8_t>(0u - (v & 1));
        });
    } else if (rgba) {  // 5-6-5 never comes as RGBA from a file; widened all the same
        widenEach<4>(px.data, count, wide.data(), [](uint32_t v, uint8_t* o) {
            o[0] = expand5(v >> 11);
            o[1] = expand6(v >> 5 & 0x3F);
            o[2] = expand5(v & 0x1F);
            o[3] = 255;
        });
    } else {
        widenEach<3>(px.data, count, wide.data(), [](uint32_t v, uint8_t* o) {
            o[0] = expand5(v >> 11);
            o[1] = expand6(v >> 5 & 0x3F);
            o[2] = expand5(v & 0x1F);
        });
    }
    px.decoded = std::move(wide);
    // Set after the move, because data has to point into the buffer px now owns.
    px.data = px.decoded.data();
    px.type = GL_UNSIGNED_BYTE;
}

TexturePixels uploadPixelsFor(const DdsImage& image) {
    TexturePixels px = texturePixelsFor(image);
    widenPackedTexels(px);
    return px;
}

TextureUploader& textureUploader() { return *gUploader; }
// The uploader is not owned; one set here must stay alive until it is replaced.
void setTextureUploader(TextureUploader* uploader) { gUploader = uploader ? uploader : &gGlUploader; }

// While a packed source is set, path is not used at all. Returns 0 when there is no image, leaving
// width and height unwritten; otherwise they get the image's full size, even if the texture goes
// up empty.
uint32_t loadDdsTexture(const char* path, uint32_t* width, uint32_t* height) {
    const bool fromLibrary = gPackedSource != nullptr;
    DdsImage* image = fromLibrary ? readDdsFromLibrary() : loadDdsImage(path);
    if (!image) return 0;
    if (width) *width = image->width;
    if (height) *height = image->height;

    // Big images would go up at a smaller level; only level 0 is ever kept, so they go up empty.
    uint32_t level = 0, w = image->width, h = image->height;
    // Both sides are halved until neither is above 256: 512x64 takes one step to 256x32 and ends
    // at level 1, while 256x256 stays at level 0.
    while (w > kMaxUploadSize || h >= kMaxUploadSize + 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++level;
    }
    // The count is tested before levelData is indexed. As mipCount is 1 on both loading paths, any
    // level above 0 gives a texture name without pixels.
    const bool levelExists = level < image->mipCount && image->levelData[level] != nullptr;
    const uint32_t textureId = textureUploader().createTexture(levelExists ? image : nullptr);

    // Released only now, since the upload may read straight from the image's pixels.
    if (fromLibrary) freeLibraryDdsImage(image);
    else freeDdsImage(image);
    return textureId;
}
