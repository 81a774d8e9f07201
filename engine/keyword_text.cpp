#include "engine/keyword_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/file_layer.h"

namespace {

KeywordStringAllocator gStringAllocator = nullptr;

constexpr char lowerAZ(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool isLetterAZ(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The C locale's white space, which atof and scanf skip: a value may start on the next line.
constexpr bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char upperAZ(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A definition is read with a hundred look-ups over the same text, so the candidates for the
// key's first letter are found with memchr (each case separately, each remembered until passed)
// and only they are compared in full, without regard to case.
size_t findFrom(std::string_view text, std::string_view key, size_t from) {
    if (key.empty() || text.size() < key.size() || from > text.size() - key.size()) return kKeyNotFound;
    const size_t last = text.size() - key.size();  // the last place a match can start
    const char lower = lowerAZ(key[0]);
    const char upper = upperAZ(lower);
    auto next = [&](char c, size_t at) -> size_t {
        const void* p = std::memchr(text.data() + at, c, last + 1 - at);
        return p ? static_cast<size_t>(static_cast<const char*>(p) - text.data()) : kKeyNotFound;
    };
    size_t atLower = next(lower, from);
    size_t atUpper = upper != lower ? next(upper, from) : kKeyNotFound;
    while (atLower != kKeyNotFound || atUpper != kKeyNotFound) {
        const size_t i = atLower < atUpper ? atLower : atUpper;
        size_t j = 1;
        while (j < key.size() && lowerAZ(text[i + j]) == lowerAZ(key[j])) ++j;
        if (j == key.size()) return i;
        if (i == last) break;
        if (i == atLower) atLower = next(lower, i + 1);
        else atUpper = next(upper, i + 1);
    }
    return kKeyNotFound;
}

// The value as a terminated copy for the C number readers. 255 characters hold any number the
// game's files write; the copy keeps strtod and strtol inside the text.
struct ValueCopy {
    char text[kKeyStringMax + 1] = {};
    explicit ValueCopy(std::string_view value) {
        size_t n = value.size() < kKeyStringMax ? value.size() : kKeyStringMax;
        std::memcpy(text, value.data(), n);
        text[n] = 0;
    }
};

std::string_view valueAt(std::string_view text, size_t at) { return text.substr(at); }

// Leading white space is skipped as atof does, even across line ends.
std::string_view skipBlanks(std::string_view v) {
    size_t i = 0;
    while (i < v.size() && isBlank(v[i])) ++i;
    return v.substr(i);
}

double readNumber(std::string_view value) {
    ValueCopy copy(skipBlanks(value));
    return std::strtod(copy.text, nullptr);
}

// atof gives a double; the game narrows it to float before fixedFromFloat. Out-of-range doubles
// become infinities explicitly (fixedFromFloat saturates them).
float narrowToFloat(double d) {
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Truncation toward zero, saturated to 32 bits (the device's float conversion saturates), NaN 0.
int32_t truncateToInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

template <typename T>
bool readWrappedInt(T& field, std::string_view key, std::string_view text) {
    auto v = readNumberKey(key, text);
    if (!v) return false;
    field = static_cast<T>(static_cast<uint32_t>(truncateToInt32(*v)));
    return true;
}

// The string value: up to the line feed or the end, less a trailing carriage return.
std::string_view stringValue(std::string_view text, size_t at) {
    std::string_view v = valueAt(text, at);
    size_t lf = v.find('\n');
    if (lf != std::string_view::npos) v = v.substr(0, lf);
    if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
    if (v.size() > kKeyStringMax) v = v.substr(0, kKeyStringMax);
    return v;
}

}  // namespace

size_t findKeyword(std::string_view text, std::string_view key) { return findFrom(text, key, 0); }

size_t getKeyValue(std::string_view key, std::string_view text) {
    if (key.empty()) return kKeyNotFound;
    // The key plus its blank, without building a string: the blank is matched separately.
    const bool hasBlank = key.back() == ' ';
    const size_t patternLength = key.size() + (hasBlank ? 0 : 1);
    size_t from = 0;
    for (;;) {
        size_t at = findFrom(text, key, from);
        if (at == kKeyNotFound) return kKeyNotFound;
        if (!hasBlank && (at + key.size() >= text.size() || text[at + key.size()] != ' ')) {
            from = at + 1;
            continue;
        }
        if (at > 0 && isLetterAZ(text[at - 1])) {
            from = at + 1;
            continue;
        }
        return at + patternLength;
    }
}

std::optional<double> readNumberKey(std::string_view key, std::string_view text) {
    size_t at = getKeyValue(key, text);
    if (at == kKeyNotFound) return std::nullopt;
    return readNumber(valueAt(text, at));
}

bool readFixedKey(Fixed& field, std::string_view key, std::string_view text) {
    auto v = readNumberKey(key, text);
    if (!v) return false;
    field = fixedFromFloat(narrowToFloat(*v));
    return true;
}

bool readIntKey(int32_t& field, std::string_view key, std::string_view text) {
    return readWrappedInt(field, key, text);
}
bool readIntKey(int16_t& field, std::string_view key, std::string_view text) {
    return readWrappedInt(field, key, text);
}
bool readIntKey(uint16_t& field, std::string_view key, std::string_view text) {
    return readWrappedInt(field, key, text);
}
bool readIntKey(uint8_t& field, std::string_view key, std::string_view text) {
    return readWrappedInt(field, key, text);
}

std::optional<bool> readFlagKey(std::string_view key, std::string_view text) {
    auto v = readNumberKey(key, text);
    if (!v) return std::nullopt;
    return *v != 0.0;
}

bool readColourKey(RgbaColor& colour, std::string_view key, std::string_view text) {
    size_t at = getKeyValue(key, text);
    if (at == kKeyNotFound) return false;
    ValueCopy copy(valueAt(text, at));
    const char* p = copy.text;
    long parts[3] = {};
    for (long& part : parts) {
        char* end = nullptr;
        part = std::strtol(p, &end, 10);  // skips leading white space like " %d"
        if (end == p) return false;
        p = end;
    }
    colour = RgbaColor{static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2]),
                       255};
    return true;
}

bool readStringKey(char* buffer, size_t bufferSize, std::string_view key, std::string_view text) {
    if (bufferSize == 0) return false;
    size_t at = getKeyValue(key, text);
    if (at == kKeyNotFound) return false;
    std::string_view v = stringValue(text, at);
    size_t n = v.size() < bufferSize - 1 ? v.size() : bufferSize - 1;
    std::memcpy(buffer, v.data(), n);
    buffer[n] = 0;
    return true;
}

bool readArenaString(char*& field, std::string_view key, std::string_view text) {
    size_t at = getKeyValue(key, text);
    if (at == kKeyNotFound) return false;
    std::string_view v = stringValue(text, at);
    if (!field || std::strlen(field) < v.size()) {
        void* block = gStringAllocator ? gStringAllocator(v.size() + 1) : allocFromArena(v.size() + 1);
        field = static_cast<char*>(block);
    }
    std::memcpy(field, v.data(), v.size());
    field[v.size()] = 0;
    return true;
}

void setKeywordStringAllocator(KeywordStringAllocator allocator) { gStringAllocator = allocator; }

bool readKeywordFile(const char* path, KeywordFileText& out) {
    out.length = 0;
    out.bytes[0] = 0;
    FileHandle* h = openFile(path, "r", true);
    if (!h) return false;
    size_t n = readFile(h, out.bytes, 1, kKeywordFileMax);
    closeFile(h);
    if (n > kKeywordFileMax) n = kKeywordFileMax;
    out.bytes[n] = 0;
    out.length = std::strlen(out.bytes);
    return true;
}
