/*
 * Loads one packed texture library into memory and hands its entries out in file order, one for
 * each request. Opening reads the whole file, inflates it into the shared gLibrary, sets a cursor
 * at the start of the body and registers gEntrySource with the DDS reader, which then pulls
 * entries through it. The two parsing functions touch no shared state and only return a status;
 * the functions built on them turn a bad status into a fatal error. Opening, reading and closing
 * must come in that order, one library at a time.
 */
#include "engine/texture_library.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <string>

#include "engine/dds.h"
#include "engine/file_layer.h"
#include "platform/exit_hook.h"

namespace {

// Puts the word together byte by byte, low byte first, so it works at any alignment and on a host
// of either byte order. The bytes 2A 00 00 00 give 42.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The library open for reading. The body is the inflated stream, cut to what really came out of
// it: a stated length longer than the stream must not leave a tail of bytes nobody wrote.
struct OpenLibrary {
    std::string name;
    std::vector<uint8_t> body;
    // Points into body's storage, so body must not be resized or replaced while the library is
    // open.
    LibraryCursor cursor;
    bool open = false;
};
OpenLibrary gLibrary;

// With a cursor the message also gives a byte offset. nextLibraryEntry leaves the cursor alone on
// failure, so that offset is the start of the entry that was refused.
[[noreturn]] void libraryFatal(const char* name, LibraryStatus status, const LibraryCursor* cursor = nullptr) {
    if (cursor)
        fatalError("%s: %s (entry at byte %zu of %zu)", name, libraryStatusText(status), cursor->position,
                   cursor->length);
    fatalError("%s: %s", name, libraryStatusText(status));
}

// Hands the DDS reader the next entries while a library is open.
class LibraryEntrySource final : public PackedEntrySource {
public:
    const char* name() const override { return gLibrary.name.c_str(); }
    // Has no failure to report: readLibraryEntry ends in a fatal error when the entries run out or
    // one is broken.
    bool nextEntry(uint8_t*& data, uint32_t& length) override {
        data = readLibraryEntry(&length);
        return true;
    }
};
LibraryEntrySource gEntrySource;

}  // namespace

const char* libraryStatusText(LibraryStatus status) {
    switch (status) {
        case LibraryStatus::Ok: return "ok";
        case LibraryStatus::TooShort: return "library file is shorter than its 8-byte header";
        case LibraryStatus::BadVersion: return "versionCheck == 1";
        case LibraryStatus::TooLarge: return "libLength is more than a library can hold";
        case LibraryStatus::InflateFailed: return "!err";
        case LibraryStatus::NoBody: return "libLength > 0";
        case LibraryStatus::AtEnd: return "read past the end of the library";
        case LibraryStatus::TruncatedHeader: return "read past the end of the library: entry header cut short";
        case LibraryStatus::BadMarker: return "fortyTwo == 42";
        case LibraryStatus::BadLength: return "entry length is not a multiple of 4";
        case LibraryStatus::PastEnd: return "read past the end of the library: entry data cut short";
    }
    return "broken library";
}

LibraryStatus inflateLibrary(const uint8_t* bytes, size_t size, std::vector<uint8_t>& body) {
    body.clear();
    if (!bytes || size < kLibraryHeaderBytes) return LibraryStatus::TooShort;
    if (readU32(bytes) != kLibraryVersion) return LibraryStatus::BadVersion;
    const uint32_t stated = readU32(bytes + 4);
    const size_t streamSize = size - kLibraryHeaderBytes;
    // A stream of 10 bytes may state at most 10 * 1032 + 64 = 10384 bytes. The product is taken in
    // 64 bits.
    if (stated > kLibraryMaxLength || stated > streamSize * kDeflateMaxRatio + 64) return LibraryStatus::TooLarge;

    try {
        body.resize(stated);
    } catch (const std::bad_alloc&) {
        return LibraryStatus::TooLarge;
    }
    // Goes in as the room in body and comes back as the number of bytes written.
    uLongf got = stated;
    // A stream that inflates to more than the stated length fails here (Z_BUF_ERROR).
    const int err = uncompress(body.data(), &got, bytes + kLibraryHeaderBytes, static_cast<uLong>(streamSize));
    if (err != Z_OK) {
        body.clear();
        return LibraryStatus::InflateFailed;
    }
    body.resize(got);
    return LibraryStatus::Ok;
}

LibraryStatus nextLibraryEntry(LibraryCursor& cursor, const uint8_t*& data, uint32_t& length) {
    // Must come before the end test: an empty body has position 0 and length 0, and would
    // otherwise be reported as AtEnd.
    if (cursor.length == 0) return LibraryStatus::NoBody;
    if (cursor.position >= cursor.length) return LibraryStatus::AtEnd;
    const size_t left = cursor.length - cursor.position;
    if (left < kLibraryEntryHeaderBytes) return LibraryStatus::TruncatedHeader;
    const uint8_t* entry = cursor.body + cursor.position;
    if (readU32(entry) != kLibraryEntryMarker) return LibraryStatus::BadMarker;
    const uint32_t n = readU32(entry + 4);
    // The reader steps over the data in whole words: a ragged length would make the next header
    // start inside this entry's data.
    if (n % 4 != 0) return LibraryStatus::BadLength;
    // left is at least 8 here, so the subtraction cannot wrap, and n is never added to anything
    // before it is checked. With 24 bytes left, n may be at most 16.
    if (n > left - kLibraryEntryHeaderBytes) return LibraryStatus::PastEnd;
    data = entry + kLibraryEntryHeaderBytes;
    length = n;
    // Moves only on success: an entry with 16 data bytes at position 0 leaves the cursor at 24.
    cursor.position += kLibraryEntryHeaderBytes + n;
    return LibraryStatus::Ok;
}

bool openLibraryForReading(const char* name) {
    if (isLibraryOpenForReading()) fatalError("%s: !isLibraryOpenForReading()", name ? name : "(null)");
    FileHandle* file = openFile(name, "rb", false);
    if (!file) return false;
    const uint32_t size = getFileSize(name);
    if (size == 0) {
        closeFile(file);
        return false;
    }
    std::vector<uint8_t> bytes(size);
    const size_t got = readFile(file, bytes.data(), 1, size);
    closeFile(file);
    // After a short read the parser must see the real byte count, not zero-filled padding.
    bytes.resize(got);

    std::vector<uint8_t> body;
    const LibraryStatus status = inflateLibrary(bytes.data(), bytes.size(), body);
    // The version is tested only once 8 bytes are known to be there, so reading the word again is
    // within bounds.
    if (status == LibraryStatus::BadVersion) fatalError("%s: versionCheck == 1 (version %u)", name, readU32(bytes.data()));
    if (status != LibraryStatus::Ok) libraryFatal(name, status);

    gLibrary.name = name;
    gLibrary.body = std::move(body);
    // Set after the move, so that it points into the body gLibrary now owns and not into the local
    // one.
    gLibrary.cursor = LibraryCursor{gLibrary.body.data(), gLibrary.body.size(), 0};
    gLibrary.open = true;
    setPackedEntrySource(&gEntrySource);
    return true;
}

uint8_t* readLibraryEntry(uint32_t* outLength) {
    if (!isLibraryOpenForReading()) fatalError("readLibraryEntry: isLibraryOpenForReading()");
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    const LibraryStatus status = nextLibraryEntry(gLibrary.cursor, data, length);
    if (status != LibraryStatus::Ok) libraryFatal(gLibrary.name.c_str(), status, &gLibrary.cursor);
    if (outLength) *outLength = length;
    // The entries are used in place; the DDS reader reads them, never writes.
    return const_cast<uint8_t*>(data);
}

void closeLibraryForReading() {
    if (!isLibraryOpenForReading()) fatalError("closeLibraryForReading: isLibraryOpenForReading()");
    setPackedEntrySource(nullptr);
    gLibrary.open = false;
    gLibrary.name.clear();
    gLibrary.body = {};
    gLibrary.cursor = {};
}

bool isLibraryOpenForReading() { return gLibrary.open; }

bool isLibraryOpenForWriting() { return false; }
bool openLibraryForWriting(const char*) { return false; }
void writeLibraryEntry(const void*, uint32_t) {}
void closeLibraryForWriting() {}

uint32_t readVersionedValue(const char* name) {
    FileHandle* file = openFile(name, "rb", false);
    if (!file) return 0;
    uint8_t word[8] = {};
    const size_t got = readFile(file, word, 1, sizeof word);
    closeFile(file);
    // The caller cannot tell a missing or short file from one that stores 0.
    if (got < sizeof word) return 0;
    if (readU32(word) != kLibraryVersion) fatalError("%s: versionCheck == 1 (version %u)", name, readU32(word));
    return readU32(word + 4);
}
