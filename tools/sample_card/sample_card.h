// The sample card is written by small parts, one per kind of content; each registers itself with
// SAMPLE_CARD_PART so that adding a kind of content touches no shared list.
#pragma once

#include <filesystem>
#include <functional>

#include "tools/writers/card_writer.h"

struct SampleCardContext {
    CardWriter& card;
    std::filesystem::path sourceDir;  // tools/sample_card, for readable sources such as levels/
};

using SampleCardPart = std::function<void(SampleCardContext&)>;
int registerSampleCardPart(const char* name, int order, SampleCardPart part);

#define SAMPLE_CARD_CONCAT2(a, b) a##b
#define SAMPLE_CARD_CONCAT(a, b) SAMPLE_CARD_CONCAT2(a, b)
// order: parts run in ascending order (textures before the definitions that name them, and so on).
#define SAMPLE_CARD_PART(name, order)                                                              \
    static void SAMPLE_CARD_CONCAT(sampleCardPart_, __LINE__)(SampleCardContext&);                 \
    static const int SAMPLE_CARD_CONCAT(sampleCardReg_, __LINE__) =                                \
        registerSampleCardPart(name, order, SAMPLE_CARD_CONCAT(sampleCardPart_, __LINE__));        \
    static void SAMPLE_CARD_CONCAT(sampleCardPart_, __LINE__)(SampleCardContext & ctx)
