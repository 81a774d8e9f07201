// MPEG-1 Layer I audio, which every MP3 decoder plays: tones synthesised straight into the
// filter bank's subbands (one band per sounding voice), 32 kHz mono at 32 kbit/s. Enough for the
// sample card's jingles without an encoder.
#pragma once

#include <cstdint>
#include <vector>

struct ToneNote {
    double frequencyHz;  // 0: a rest
    double seconds;
};

// Each voice plays its notes one after the other; the file lasts as long as the longest voice.
// amplitude: 0..1 of full scale for each voice.
std::vector<uint8_t> writeMpegTones(const std::vector<std::vector<ToneNote>>& voices, double amplitude);

inline constexpr int kMpegToneRate = 32000;          // Hz
inline constexpr int kMpegToneFrameBytes = 48;
inline constexpr int kMpegToneFrameSamples = 384;
