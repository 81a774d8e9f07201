// DDS textures: the reader (DXT1 and the three 16-bit formats), the software DXT1 decoder and the
// upload to OpenGL ES. Parsing works on bytes so that it can be checked without files or GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixel formats as OpenGL ES names them. DXT1 keeps the RGBA token: index 3 of a three-colour
// block is transparent, and the sprites' alpha test relies on that.
inline constexpr uint32_t kGlCompressedRgbaDxt1 = 0x83F1;
inline constexpr uint32_t kGlUnsignedShort4444 = 0x8033;
inline constexpr uint32_t kGlUnsignedShort5551 = 0x8034;
inline constexpr uint32_t kGlUnsignedShort565 = 0x8363;
inline constexpr uint32_t kGlRgba = 0x1908;
inline constexpr uint32_t kGlRgb = 0x1907;

inline constexpr size_t kDdsMaxLevels = 96;
inline constexpr size_t kDdsFileHeaderBytes = 128;      // "DDS " and the 124-byte surface description
inline constexpr size_t kDdsLibraryRecordBytes = 808;   // the record as a packed library stores it
// No texture of the game comes near this; it bounds what a broken header can make us allocate.
inline constexpr uint32_t kDdsMaxDimension = 4096;

struct DdsImage {
    uint32_t width = 0, height = 0, depth = 1;
    uint32_t components = 0;   // 3 or 4
    uint32_t compressed = 0;   // 1 for DXT1
    uint32_t cubemap = 0, volume = 0;
    uint32_t mipCount = 1;     // only level 0 is ever kept
    uint32_t glFormat = 0;     // kGlCompressedRgbaDxt1 or the packed 16-bit pixel type
    uint32_t glPixelFormat = 0;  // kGlRgba or kGlRgb for 16-bit images
    uint8_t* levelData[kDdsMaxLevels] = {};
    uint32_t levelSize[kDdsMaxLevels] = {};
};

// Bytes of level 0: 8 per 4x4 block for DXT1, 2 per pixel otherwise.
uint32_t ddsLevel0Size(const DdsImage& image);

enum class DdsStatus {
    Ok,
    NotDds,               // magic is not "DDS "
    UnsupportedFourcc,    // a four-character code other than "DXT1"
    NotSupportedImage,    // not RGB, or 16-bit masks of no format we take
    UnsupportedBitdepth,  // RGB but not 16 bits a pixel
    BadSize,              // zero or over kDdsMaxDimension
    Truncated,            // header or level 0 shorter than they must be
};

// The message the reader writes to standard error for a status, with one %s for the file name.
const char* ddsStatusMessage(DdsStatus status);

// Reads the fields of a file's first kDdsFileHeaderBytes (size must be at least that) into image;
// levels are left empty.
DdsStatus parseDdsHeader(const uint8_t* bytes, size_t size, DdsImage& image);

// Turns level 0 as stored (little-endian ARGB words) into the order the upload takes: 4444
// rotated left by 4 bits (0xF123 -> 0x123F), 5551 by 1; 565 and DXT1 stay as they are.
void convertDdsPixels(DdsImage& image);

// A whole DDS file in memory to an image owning its level 0. Null and the status on a bad file;
// name is only for the message on standard error (null: no message).
DdsImage* parseDdsImage(const uint8_t* bytes, size_t size, const char* name, DdsStatus* status = nullptr);

// The software decoder: blocks of ((w + 3) / 4) x ((h + 3) / 4) x 8 bytes to w x h RGBA 8888 texels,
// rows top first. Four-colour blocks (c0 > c1) are opaque; three-colour blocks give index 3 as
// transparent black. Blocks on the right and bottom edges are cut to the image.
void decodeDxt1(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgbaOut);

DdsImage* loadDdsImage(const char* path);
void freeDdsImage(DdsImage* image);

// The packed texture library hands the reader its entries through this seam while one is open.
struct PackedEntrySource {
    virtual ~PackedEntrySource() = default;
    virtual const char* name() const = 0;
    // The next entry's bytes; false when the library has no more (the library says why, fatally).
    virtual bool nextEntry(uint8_t*& data, uint32_t& length) = 0;
};
// Installed by the library reader while a library is open for reading; null when none is.
void setPackedEntrySource(PackedEntrySource* source);
PackedEntrySource* packedEntrySource();

// The next two library entries: the 808-byte record and the pixels of level 0. The record is a
// copy; levelData[0] points into the library's buffer and stays owned by it (see freeLibraryDdsImage).
DdsImage* readDdsFromLibrary();
void freeLibraryDdsImage(DdsImage* image);

// An image's texels as GL takes them: DXT1 decoded to RGBA 8888, 16-bit words as they are.
struct TexturePixels {
    uint32_t width = 0, height = 0;
    uint32_t format = 0;  // GL_RGBA or GL_RGB (internal format equals format in GLES)
    uint32_t type = 0;    // GL_UNSIGNED_BYTE or the packed 16-bit type
    const uint8_t* data = nullptr;
    std::vector<uint8_t> decoded;  // holds the texels when data had to be decoded
};
TexturePixels texturePixelsFor(const DdsImage& image);

// Packed 16-bit texels widened to a byte a channel, as they are uploaded: Mesa's software
// rasteriser samples byte channels on a faster path than packed ones, which takes a tenth off a
// crowded frame, for twice the texture memory. Each channel is widened by repeating its high bits,
// as the rasteriser widens packed texels itself, so the picture is the same. RGB stays RGB, three
// bytes a texel, so that GL still takes alpha from the fragment. Texels already in bytes (decoded
// DXT1) are left as they are.
void widenPackedTexels(TexturePixels& px);
// What the upload hands GL for an image: its texels, widened.
TexturePixels uploadPixelsFor(const DdsImage& image);

// Where textures meet OpenGL ES: the one seam between the cache and GL, so that the cache can be
// exercised without a context.
struct TextureUploader {
    virtual ~TextureUploader() = default;
    // A new GL texture name with linear filters, bound; with level 0 of image when image is not null.
    virtual uint32_t createTexture(const DdsImage* image) = 0;
    virtual void deleteTexture(uint32_t textureId) = 0;
};
TextureUploader& textureUploader();
void setTextureUploader(TextureUploader* uploader);  // null goes back to OpenGL ES

// Loads and uploads a DDS file (or the open library's next image); the image's size goes to width
// and height. 0 when there is no image. Images over 256 pixels get a name with no image in it.
uint32_t loadDdsTexture(const char* path, uint32_t* width, uint32_t* height);
