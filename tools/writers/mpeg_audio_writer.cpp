#include "tools/writers/mpeg_audio_writer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kSubbands = 32;
constexpr int kSamplesPerBand = 12;                          // per frame
constexpr double kBandWidthHz = kMpegToneRate / 64.0;        // 500 Hz
constexpr double kBandRateHz = kMpegToneRate / 32.0;         // subband samples per second
constexpr int kSampleBits = 8;
constexpr double kAttackSeconds = 0.01;
constexpr double kReleaseSeconds = 0.03;

struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 0;
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1u) bytes.back() |= static_cast<uint8_t>(0x80u >> (used % 8));
            ++used;
        }
    }
};

// A voice's state as the frames go by.
struct Voice {
    const std::vector<ToneNote>* notes;
    size_t note = 0;
    double noteTime = 0;   // seconds into the current note
    double phase = 0;
};

// Where a tone lands: the band holding it and the frequency inside the band's own signal (odd
// bands come out of the filter bank mirrored).
void bandOf(double hz, int& band, double& inBand) {
    band = std::clamp(static_cast<int>(hz / kBandWidthHz), 0, kSubbands - 1);
    inBand = band % 2 == 0 ? hz - band * kBandWidthHz : (band + 1) * kBandWidthHz - hz;
}

double envelope(double t, double length) {
    const double attack = std::min(1.0, t / kAttackSeconds);
    const double release = std::clamp((length - t) / kReleaseSeconds, 0.0, 1.0);
    return attack * release * (0.4 + 0.6 * std::exp(-3.0 * t));
}

}  // namespace

std::vector<uint8_t> writeMpegTones(const std::vector<std::vector<ToneNote>>& voices, double amplitude) {
    double longest = 0;
    for (const auto& v : voices) {
        double total = 0;
        for (const ToneNote& n : v) total += n.seconds;
        longest = std::max(longest, total);
    }
    const int frames = static_cast<int>(std::ceil(longest * kMpegToneRate / kMpegToneFrameSamples));
    std::vector<Voice> state;
    for (const auto& v : voices) state.push_back({&v});
    std::vector<uint8_t> out;
    const double step = 1.0 / kBandRateHz;
    for (int frame = 0; frame < frames; ++frame) {
        std::array<std::array<double, kSamplesPerBand>, kSubbands> bands{};
        std::array<bool, kSubbands> used{};
        for (Voice& v : state) {
            for (int m = 0; m < kSamplesPerBand; ++m) {
                while (v.note < v.notes->size() && v.noteTime >= (*v.notes)[v.note].seconds) {
                    v.noteTime -= (*v.notes)[v.note].seconds;
                    ++v.note;
                }
                if (v.note >= v.notes->size()) break;
                const ToneNote& n = (*v.notes)[v.note];
                if (n.frequencyHz > 0) {
                    int band = 0;
                    double inBand = 0;
                    bandOf(n.frequencyHz, band, inBand);
                    bands[band][m] += amplitude * envelope(v.noteTime, n.seconds) * std::cos(v.phase);
                    used[band] = true;
                    v.phase = std::fmod(v.phase + 2.0 * M_PI * inBand * step, 2.0 * M_PI);
                }
                v.noteTime += step;
            }
        }
        BitWriter bits;
        // Sync, MPEG-1, Layer I, no CRC; 32 kbit/s, 32 kHz, no padding; mono.
        bits.put(0xFFFF, 16);
        bits.put(0x18, 8);
        bits.put(0xC0, 8);
        // Two bands at most fit the frame's 48 bytes; quieter extra voices would be dropped.
        int sounding = 0;
        std::array<bool, kSubbands> coded{};
        for (int b = 0; b < kSubbands; ++b) {
            coded[b] = used[b] && sounding < 2;
            if (coded[b]) ++sounding;
            bits.put(coded[b] ? kSampleBits - 1 : 0, 4);
        }
        std::array<double, kSubbands> scale{};
        for (int b = 0; b < kSubbands; ++b) {
            if (!coded[b]) continue;
            double peak = 1e-9;
            for (double x : bands[b]) peak = std::max(peak, std::fabs(x));
            int index = 0;  // scale factor 2^(1 - index / 3), the smallest that holds the peak
            while (index < 62 && 2.0 * std::pow(2.0, -(index + 1) / 3.0) >= peak) ++index;
            scale[b] = 2.0 * std::pow(2.0, -index / 3.0);
            bits.put(static_cast<uint32_t>(index), 6);
        }
        for (int m = 0; m < kSamplesPerBand; ++m) {
            for (int b = 0; b < kSubbands; ++b) {
                if (!coded[b]) continue;
                // The decoder's dequantisation, inverted: its fraction has the top bit flipped.
                const double fraction = bands[b][m] / scale[b] * 255.0 / 256.0 - 1.0 / 128.0;
                const int code = std::clamp(static_cast<int>(std::lround(fraction * 128.0)), -128, 127);
                bits.put(static_cast<uint32_t>(code & 0xFF) ^ 0x80u, kSampleBits);
            }
        }
        while (bits.used < kMpegToneFrameBytes * 8) bits.put(0, 1);
        out.insert(out.end(), bits.bytes.begin(), bits.bytes.end());
    }
    return out;
}
