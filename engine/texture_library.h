// Packed texture libraries (".ruxlib"): every texture of one sprite's animation in one zlib stream,
// read back strictly in the order the sprite's precache asks for them. No index, no names.
//
// File: u32 version (1), u32 inflated length, then one zlib stream. Inflated body: entries
// {u32 42, u32 length, length data bytes}, one after another. A sprite library starts with a
// 4-byte frame step, then a DDS record (808 bytes) and its level-0 pixels for each cache miss.
//
// The parsing below works on bytes and reports a status, so that it can be fuzzed; the game's
// reader on top of it turns any broken check into a fatal error naming the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kLibraryVersion = 1;
inline constexpr uint32_t kLibraryEntryMarker = 42;
inline constexpr size_t kLibraryHeaderBytes = 8;
inline constexpr size_t kLibraryEntryHeaderBytes = 8;
// 255 frames of 256 x 256 16-bit pixels are about 33 MB; nothing the game packs comes near this.
inline constexpr uint32_t kLibraryMaxLength = 64u << 20;
// Deflate cannot do better than about 1032 to 1: a header claiming more than that of its stream
// is lying, and is refused before anything is allocated for it.
inline constexpr uint64_t kDeflateMaxRatio = 1032;

enum class LibraryStatus {
    Ok,
    TooShort,         // no room for the 8-byte header
    BadVersion,       // version word other than 1
    TooLarge,         // inflated length over the limit, or more than the stream could hold
    InflateFailed,    // zlib refused the stream, or it inflates past the stated length
    NoBody,           // stated length 0
    AtEnd,            // an entry asked for where the body has ended
    TruncatedHeader,  // fewer than 8 bytes left for an entry's header
    BadMarker,        // an entry's first word is not 42
    BadLength,        // an entry's length is not a whole number of words
    PastEnd,          // an entry's data runs past the end of the body
};

// The fatal message for a status: the library reader's own check where it has one.
const char* libraryStatusText(LibraryStatus status);

// Reads the header of a whole library file and inflates its body into body, whose size is the
// real inflated length (at most the stated one). Nothing is trusted: every length is checked.
LibraryStatus inflateLibrary(const uint8_t* bytes, size_t size, std::vector<uint8_t>& body);

// Walks the entries of an inflated body in order.
struct LibraryCursor {
    const uint8_t* body = nullptr;
    size_t length = 0;  // the real inflated length: the end of the body
    size_t position = 0;
};
// The next entry's data (pointing into the body) and length, and the cursor past it.
LibraryStatus nextLibraryEntry(LibraryCursor& cursor, const uint8_t*& data, uint32_t& length);

// The game's one library open for reading. name is relative to the data root. false for a missing
// or empty file (the caller then loads the textures from their own files); a broken library, or a
// second one while one is open, is fatal. While it is open every texture-cache miss takes its image
// from the next entries.
bool openLibraryForReading(const char* name);
// The next entry's data, valid until the library closes; its length through outLength when that is
// not null. Fatal when no library is open or the entry is broken or past the end.
uint8_t* readLibraryEntry(uint32_t* outLength);
void closeLibraryForReading();  // fatal when none is open
bool isLibraryOpenForReading();

// The game never writes libraries (tools/writers/library_writer.h does); these do nothing.
bool isLibraryOpenForWriting();
bool openLibraryForWriting(const char* name);
void writeLibraryEntry(const void* data, uint32_t length);
void closeLibraryForWriting();

// An 8-byte file {u32 version 1, u32 value}: the value. Fatal on another version; 0 when the file is
// missing or short. Nothing in the game calls it.
uint32_t readVersionedValue(const char* name);
