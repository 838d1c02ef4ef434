// Checks a capture of pctune's sound (raw 16-bit mono samples at 48 kHz)
// against the tones and pauses a tune should give.
//
// usage: sound_capture CAPTURE DIVISOR:TICKS...
//   Each DIVISOR:TICKS is a tone held that many ticks, or with divisor 0 a
//   pause between two tones. Every tone must have the timer's frequency
//   for its divisor within 0.5 %, every tone and pause its ticks' length
//   within 2 ms, and the capture must end in silence. Blips shorter than
//   any token (the speaker check's beep) are left out.
// usage: sound_capture CAPTURE --ends-silent
//   Only that the capture holds a tone and ends in silence.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/raw_samples.h"
#include "support/tone_segments.h"

namespace {

constexpr double rate = 48000;
constexpr double amplitude = 8000;
constexpr double tick_seconds = 65536.0 / 1193180.0;
constexpr double shortest_token = 0.005;  // seconds: well under a tick
constexpr double length_tolerance = 0.002;
constexpr double frequency_tolerance = 0.005;

struct Expected {
    long divisor;
    long ticks;
};

bool ends_silent(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t last = 240;  // 5 ms
    if (samples.size() < last) return false;
    return std::all_of(samples.end() - last, samples.end(),
                       [](std::int16_t s) { return std::abs(s) < amplitude / 16; });
}

bool check_length(const char* what, std::size_t index, double seconds, long ticks) {
    double expected = static_cast<double>(ticks) * tick_seconds;
    bool good = std::abs(seconds - expected) <= length_tolerance;
    std::printf("%s %zu: %.2f ms, %ld ticks are %.2f ms%s\n", what, index, seconds * 1000, ticks, expected * 1000,
                good ? "" : "  <- WRONG LENGTH");
    return good;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sound_capture CAPTURE (DIVISOR:TICKS... | --ends-silent)\n");
        return 2;
    }
    std::vector<std::int16_t> samples = read_raw_samples(argv[1]);
    std::vector<ToneSegment> tones;
    for (const ToneSegment& tone : find_tones(samples, amplitude)) {
        if (tone.end - tone.start >= shortest_token * rate) tones.push_back(tone);
    }
    bool good = ends_silent(samples);
    std::printf("%zu samples, %zu tones, %s\n", samples.size(), tones.size(),
                good ? "ending in silence" : "NOT ENDING IN SILENCE");
    if (std::string(argv[2]) == "--ends-silent") return good && !tones.empty() ? 0 : 1;

    std::vector<Expected> expected;
    for (int i = 2; i < argc; ++i) {
        char* rest = nullptr;
        long divisor = std::strtol(argv[i], &rest, 10);
        if (*rest != ':') {
            std::fprintf(stderr, "not DIVISOR:TICKS: %s\n", argv[i]);
            return 2;
        }
        expected.push_back({divisor, std::strtol(rest + 1, nullptr, 10)});
    }
    std::size_t tone_count = static_cast<std::size_t>(
        std::count_if(expected.begin(), expected.end(), [](const Expected& e) { return e.divisor != 0; }));
    if (tones.size() != tone_count) {
        std::printf("expected %zu tones\n", tone_count);
        good = false;
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < expected.size() && next < tones.size(); ++i) {
        const Expected& e = expected[i];
        if (e.divisor == 0) {
            // A pause lies between the tone before it and the next one.
            if (next == 0) continue;
            good &= check_length("pause", i + 1, (tones[next].start - tones[next - 1].end) / rate, e.ticks);
            continue;
        }
        const ToneSegment& tone = tones[next++];
        double hertz = tone.frequency * rate;
        double wanted = 1193180.0 / static_cast<double>(e.divisor);
        bool in_tune = std::abs(hertz - wanted) <= wanted * frequency_tolerance;
        std::printf("tone %zu at %.4f s: %.2f Hz, divisor %ld gives %.2f Hz%s\n", i + 1, tone.start / rate, hertz,
                    e.divisor, wanted, in_tune ? "" : "  <- WRONG FREQUENCY");
        good &= in_tune;
        good &= check_length("tone", i + 1, (tone.end - tone.start) / rate, e.ticks);
    }
    std::printf("%s\n", good ? "capture as expected" : "CAPTURE NOT AS EXPECTED");
    return good ? 0 : 1;
}
