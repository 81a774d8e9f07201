// Keyword texts: critter and animation definitions, level settings. A text is searched as a whole,
// not line by line; a value key is a case-insensitive substring that does not follow a letter,
// followed by a blank and its value. Every read here stays inside the text and inside its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/fixed.h"
#include "engine/vec.h"

inline constexpr size_t kKeyNotFound = std::string_view::npos;
// Definition files and level settings are read in one go of at most this many bytes.
inline constexpr size_t kKeywordFileMax = 4095;
// String values are cut to this many characters (they were read into 256-byte buffers).
inline constexpr size_t kKeyStringMax = 255;

// Offset of the first place where key occurs in text, or kKeyNotFound. Letters A to Z compare as
// lower case, every other byte as it is. An empty text or an empty key finds nothing.
size_t findKeyword(std::string_view text, std::string_view key);

// Offset of the value of key: the first occurrence of key plus one blank (none is added when the
// key already ends in one) whose preceding character is not a letter; the value starts after the
// blank. kKeyNotFound when there is none.
size_t getKeyValue(std::string_view key, std::string_view text);

// The number at the value of key, read as atof would ("1.5", " -2", "3e2", garbage reads as 0), or
// nothing when the key is absent.
std::optional<double> readNumberKey(std::string_view key, std::string_view text);

// Typed reads. Each leaves the field untouched when the key is absent and returns whether it was
// there. Fixed values go through a float and fixedFromFloat; integers are truncated toward zero
// (saturated to the 32-bit range, as the device's conversion does) and wrap to the field's width.
bool readFixedKey(Fixed& field, std::string_view key, std::string_view text);
bool readIntKey(int32_t& field, std::string_view key, std::string_view text);
bool readIntKey(int16_t& field, std::string_view key, std::string_view text);
bool readIntKey(uint16_t& field, std::string_view key, std::string_view text);
bool readIntKey(uint8_t& field, std::string_view key, std::string_view text);
// A flag is set by any value other than 0 and cleared by 0.
std::optional<bool> readFlagKey(std::string_view key, std::string_view text);

// Three integers after the key, stored as (r, g, b, 255). With fewer than three numbers the colour
// is left as it was and false is returned.
bool readColourKey(RgbaColor& colour, std::string_view key, std::string_view text);

// The characters from the value up to the line feed (or the end of the text), without the
// carriage return of a CRLF line end, at most kKeyStringMax of them, terminated. An absent key
// leaves the buffer unchanged. bufferSize counts the terminator; a value longer than the buffer
// is cut.
bool readStringKey(char* buffer, size_t bufferSize, std::string_view key, std::string_view text);
template <size_t N>
bool readStringKey(char (&buffer)[N], std::string_view key, std::string_view text) {
    return readStringKey(buffer, N, key, text);
}

// The same string, kept for the whole run in the string arena; field points to it. A field that
// already holds a string long enough is overwritten in place, a shorter one is left and a new
// block taken (the arena never frees, and a block must never be written past its end).
bool readArenaString(char*& field, std::string_view key, std::string_view text);

// Where readArenaString takes its blocks: the string arena in the game. The fuzzers parse far more
// texts than the 3,000,000-byte arena holds, so they hand in a pool they can empty.
using KeywordStringAllocator = void* (*)(size_t size);
void setKeywordStringAllocator(KeywordStringAllocator allocator);  // null restores the arena

// The text of a whole keyword file: at most kKeywordFileMax bytes, terminated; view() stops at the
// first 0 byte, as the game's string functions do.
struct KeywordFileText {
    char bytes[kKeywordFileMax + 1] = {};
    size_t length = 0;
    std::string_view view() const { return std::string_view(bytes, length); }
};
// Reads path (relative to the data root) through the file layer, waiting for the card. false when
// the file cannot be opened.
bool readKeywordFile(const char* path, KeywordFileText& out);
