/*
 * Synthesises short mono effects and wraps them as WAV bytes. Tone and noise bursts share the
 * sample count, envelope and rounding helpers and return plain sample vectors, which can be
 * layered with mixInto before encodeWav puts the header in front. Nothing is kept between calls,
 * so equal arguments give equal samples.
 */
#include "tools/writers/wav_writer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kAttackSeconds = 0.002;

int16_t toSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

double envelope(double t, double decayPerSecond) {
    const double attack = std::min(1.0, t / kAttackSeconds);
    return attack * std::exp(-decayPerSecond * t);
}

// Multiplies before dividing and drops the fraction: 10 ms at 22050 Hz is 220 samples. A negative
// rate or length counts as 0, which gives an empty burst.
size_t sampleCount(int rate, int ms) { return static_cast<size_t>(std::max(0, rate) * std::max(0, ms) / 1000); }

void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

PcmSamples toneBurst(int rate, int ms, double startHz, double endHz, double level, double decayPerSecond) {
    const size_t n = sampleCount(rate, ms);
    PcmSamples out(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = startHz + (endHz - startHz) * static_cast<double>(i) / static_cast<double>(n);
        out[i] = toSample(level * envelope(t, decayPerSecond) * std::sin(phase));
        // Phase is summed sample by sample because the pitch changes; this keeps the wave
        // continuous while each step advances by the current frequency.
        phase += kTwoPi * hz / rate;
    }
    return out;
}

PcmSamples noiseBurst(int rate, int ms, double level, double decayPerSecond, double smoothing, uint32_t seed) {
    const size_t n = sampleCount(rate, ms);
    PcmSamples out(n);
    // Xorshift would stay at 0 for ever, so seed 0 is replaced and sounds the same as seed 1.
    uint32_t state = seed ? seed : 1;
    double filtered = 0.0;
    // Kept below 1 because the gain divides by 1 - keep; at 0.99 the gain is already about 14.1.
    const double keep = std::clamp(smoothing, 0.0, 0.99);
    // The filter keeps (1 - k) / (1 + k) of the noise power; the gain gives it back.
    const double gain = std::sqrt((1.0 + keep) / (1.0 - keep));
    for (size_t i = 0; i < n; ++i) {
        state ^= state << 13;  // xorshift32
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to -1..1: 2147483648 becomes 0.
        const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
        filtered = keep * filtered + (1.0 - keep) * white;
        out[i] = toSample(level * gain * envelope(static_cast<double>(i) / rate, decayPerSecond) * filtered);
    }
    return out;
}

void mixInto(PcmSamples& dst, const PcmSamples& src, double gain, size_t offsetSamples) {
    // An offset beyond the end of dst leaves a gap of silence, since new samples start at 0.
    if (dst.size() < offsetSamples + src.size()) dst.resize(offsetSamples + src.size(), 0);
    for (size_t i = 0; i < src.size(); ++i) {
        // Summed as a double so that clamping comes before narrowing: 30000 + 10000 ends as 32767
        // instead of wrapping.
        const double sum = dst[offsetSamples + i] + gain * src[i];
        dst[offsetSamples + i] = static_cast<int16_t>(std::lround(std::clamp(sum, -32768.0, 32767.0)));
    }
}

std::vector<uint8_t> encodeWav(const PcmSamples& samples, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, so it is the 44-byte header less 8,
    // plus the data.
    putU32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1);                                // PCM
    putU16(out, 1);                                // mono
    putU32(out, static_cast<uint32_t>(rate));
    putU32(out, static_cast<uint32_t>(rate) * 2);  // bytes per second
    putU16(out, 2);                                // block align
    putU16(out, 16);                               // bits per sample
    putTag(out, "data");
    putU32(out, dataBytes);
    for (int16_t s : samples) putU16(out, static_cast<uint16_t>(s));
    return out;
}

void writeWav(const CardWriter& card, std::string_view rel, const PcmSamples& samples, int rate) {
    card.writeBytes(rel, encodeWav(samples, rate));
}
