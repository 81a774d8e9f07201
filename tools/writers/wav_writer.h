// PCM WAV files for sound effects: 16-bit mono samples, synthesised from tones and noise bursts,
// so neither the sample card nor the tests need recorded audio.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/writers/card_writer.h"

inline constexpr int kWavDefaultRate = 22050;  // Hz, the mixer's rate

using PcmSamples = std::vector<int16_t>;

// A sine whose pitch glides from startHz to endHz, level 0..1.0, fading by
// exp(-decayPerSecond * t) with a 2 ms attack so it starts without a click.
PcmSamples toneBurst(int rate, int ms, double startHz, double endHz, double level, double decayPerSecond);
// White noise through a one-pole low-pass (smoothing 0..1, higher is duller), same envelope.
// The seed makes it repeatable.
PcmSamples noiseBurst(int rate, int ms, double level, double decayPerSecond, double smoothing, uint32_t seed);
// Adds src x gain into dst from offsetSamples on, growing dst as needed, saturating at 16 bits.
void mixInto(PcmSamples& dst, const PcmSamples& src, double gain = 1.0, size_t offsetSamples = 0);

// The whole RIFF file: "fmt " chunk (PCM, 1 channel, 16 bits) and "data" chunk.
std::vector<uint8_t> encodeWav(const PcmSamples& samples, int rate = kWavDefaultRate);
void writeWav(const CardWriter& card, std::string_view rel, const PcmSamples& samples, int rate = kWavDefaultRate);
