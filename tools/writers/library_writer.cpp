/*
 * Builds packed texture libraries in memory. LibraryWriter appends entries to one uncompressed
 * body, and packLibrary compresses that body once, behind an 8-byte header. An image goes through
 * the DDS parser first and is stored as two entries, its record and then its pixels. Entries carry
 * no names, so the order of the calls is the order a reader finds them in.
 */
#include "tools/writers/library_writer.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/dds.h"

namespace {
void appendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites in place, where appendU32 grows the vector; the four bytes must exist.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> libraryEntryBytes(const void* data, size_t length, uint32_t marker) {
    // Rounded up to a multiple of 4: 5 becomes 8, 4 stays 4. The length word holds this padded
    // size, not the length passed in.
    const size_t padded = (length + 3) & ~size_t{3};
    std::vector<uint8_t> out;
    out.reserve(8 + padded);
    appendU32(out, marker);
    appendU32(out, static_cast<uint32_t>(padded));
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Skipped for empty data, whose pointer may be null.
    if (length) out.insert(out.end(), bytes, bytes + length);
    out.resize(8 + padded, 0);
    return out;
}

LibraryImage libraryImageFromDds(const std::vector<uint8_t>& ddsFile) {
    DdsStatus status = DdsStatus::Ok;
    DdsImage* image = parseDdsImage(ddsFile.data(), ddsFile.size(), nullptr, &status);
    if (!image)
        throw std::invalid_argument(std::string("not a DDS image the game reads: ") +
                                    ddsStatusMessage(status));
    LibraryImage out;
    // Filled with zeros, so the parts not set below have a fixed content.
    out.record.assign(kDdsLibraryRecordBytes, 0);
    putU32(out.record, 0, image->width);
    putU32(out.record, 4, image->height);
    putU32(out.record, 8, image->depth);
    putU32(out.record, 12, image->components);
    putU32(out.record, 16, image->compressed);
    putU32(out.record, 20, image->cubemap);
    putU32(out.record, 24, image->volume);
    putU32(out.record, 28, image->mipCount);
    putU32(out.record, 32, image->glFormat);
    putU32(out.record, 36, image->glPixelFormat);
    // 40..423: the level pointers of the writing process, meaningless to a reader.
    putU32(out.record, 424, image->levelSize[0]);
    // Already rotated to upload order by the reader: stored as the game's memory held them.
    out.pixels.assign(image->levelData[0], image->levelData[0] + image->levelSize[0]);
    // Must come after the pixels are copied, as levelData belongs to the image.
    freeDdsImage(image);
    return out;
}

std::vector<uint8_t> packLibrary(const std::vector<uint8_t>& body, uint32_t version,
                                 std::optional<uint32_t> statedLength) {
    // packedSize goes into compress2 as the room available and comes back as the size used, which
    // the final resize cuts the file to.
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::vector<uint8_t> out(8 + packedSize);
    putU32(out, 0, version);
    // A stated length replaces the real one in the header alone; the whole body is compressed
    // either way.
    putU32(out, 4, statedLength.value_or(static_cast<uint32_t>(body.size())));
    if (compress2(out.data() + 8, &packedSize, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress a library body");
    out.resize(8 + packedSize);
    return out;
}

void LibraryWriter::addEntry(const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> entry = libraryEntryBytes(data);
    myBody.insert(myBody.end(), entry.begin(), entry.end());
}

void LibraryWriter::addFrameStep(uint32_t frameStep) {
    std::vector<uint8_t> word;
    appendU32(word, frameStep);
    addEntry(word);
}

void LibraryWriter::addImage(const std::vector<uint8_t>& ddsFile) {
    // Parsed before anything is added, so a file that throws leaves the body unchanged.
    const LibraryImage image = libraryImageFromDds(ddsFile);
    addEntry(image.record);
    addEntry(image.pixels);
}

std::vector<uint8_t> writeSpriteLibrary(uint32_t frameStep, const std::vector<std::vector<uint8_t>>& ddsFiles) {
    LibraryWriter writer;
    writer.addFrameStep(frameStep);
    for (const auto& file : ddsFiles) writer.addImage(file);
    return writer.finish();
}
