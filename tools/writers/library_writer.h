// Writes packed texture libraries (".ruxlib") the way the game reads them: a version word, the
// inflated length, then one zlib stream of {42, length, data} entries. A sprite library holds its
// frame step and then, for every texture its precache loads, a DDS record and the level-0 pixels.
// The pieces are open so that tests can build libraries broken on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One entry: marker 42, the data's length, the data padded with zeros to whole words (the reader
// steps over data in words).
std::vector<uint8_t> libraryEntryBytes(const void* data, size_t length, uint32_t marker = 42);
inline std::vector<uint8_t> libraryEntryBytes(const std::vector<uint8_t>& data) {
    return libraryEntryBytes(data.data(), data.size());
}

// A DDS file as a library stores it: the 808-byte record (level pointers zero, the first level size
// the byte length of the pixels) and the pixels of level 0 in upload order (16-bit words rotated to
// RGBA, DXT1 blocks as they are). Throws std::invalid_argument when the file does not read.
struct LibraryImage {
    std::vector<uint8_t> record;
    std::vector<uint8_t> pixels;
};
LibraryImage libraryImageFromDds(const std::vector<uint8_t>& ddsFile);

// The file: header and the compressed body. statedLength defaults to the body's real length.
std::vector<uint8_t> packLibrary(const std::vector<uint8_t>& body, uint32_t version = 1,
                                 std::optional<uint32_t> statedLength = std::nullopt);

class LibraryWriter {
public:
    void addEntry(const std::vector<uint8_t>& data);
    void addFrameStep(uint32_t frameStep);
    // The record and the pixels of one DDS file: two entries.
    void addImage(const std::vector<uint8_t>& ddsFile);
    const std::vector<uint8_t>& body() const { return myBody; }
    std::vector<uint8_t> finish() const { return packLibrary(myBody); }

private:
    std::vector<uint8_t> myBody;
};

// A sprite's whole library: the frame step, then the images in the order the precache asks for them
// (frame by frame, direction by direction, only frames that are multiples of the step).
std::vector<uint8_t> writeSpriteLibrary(uint32_t frameStep, const std::vector<std::vector<uint8_t>>& ddsFiles);
