// The localised text files over arbitrary bytes, cut as the game reads each (terminated at its
// byte limit): every table entry must stay terminated inside its entry, the credit count inside
// its table, and nothing may be read past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/localised_texts.h"

namespace {

template <size_t N, size_t M>
void checkTable(const char (&table)[N][M]) {
    for (size_t i = 0; i < N; ++i)
        if (strnlen(table[i], M) == M) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the file; the rest is its text, in an exact-size terminated copy.
    const auto file = static_cast<LocalisedFile>(data[0] % 6);
    const size_t length = size - 1 < 4095 ? size - 1 : 4095;
    char* text = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(text, data + 1, length);
    text[length] = '\0';
    applyLocalisedText(file, text);
    checkTable(gMenuText);
    checkTable(gLocalisedCreditLines);
    checkTable(gSpellTexts);
    checkTable(gLevelNames);
    checkTable(gSdCardTexts);
    checkTable(gQuitTexts);
    if (gLocalisedCreditCount < 0 || gLocalisedCreditCount > kCreditLineCount) std::abort();
    std::free(text);
    return 0;
}
