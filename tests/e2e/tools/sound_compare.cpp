// Compares a capture of pctune's live sound (raw 16-bit mono samples at
// 48 kHz) with the same tune rendered by pctune-play (a WAV file).
//
// usage: sound_compare CAPTURE RENDERED.wav
//   The first tone of each is aligned, to a fraction of a sample. Then
//   every tone must start where the rendering has it, give or take the
//   live program's timing jitter (at most 2 ms), and, aligned by its own
//   start, match the rendering sample for sample: within 1 % of the swing
//   for all but a few samples around where a tone runs into the next one.
//   The figures measured are printed.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "host/raw_samples.h"
#include "host/tone_segments.h"

namespace {

constexpr double rate = 48000;
constexpr double amplitude = 8000;
constexpr double shortest_token = 0.005;  // seconds: the speaker check's beep is shorter
constexpr double jitter_limit = 0.002 * rate;
constexpr double sample_tolerance = amplitude * 0.01;
constexpr int half_taps = 32;

std::vector<std::int16_t> read_wav(const char* path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr || info.channels != 1 || info.samplerate != rate) return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
    sf_read_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

std::vector<ToneSegment> tones_of(const std::vector<std::int16_t>& samples) {
    std::vector<ToneSegment> tones;
    for (const ToneSegment& tone : find_tones(samples, amplitude)) {
        if (tone.end - tone.start >= shortest_token * rate) tones.push_back(tone);
    }
    return tones;
}

// The rendered sound at a moment between its samples: both are band-
// limited, so a windowed sinc brings one onto the other's sample grid.
double at(const std::vector<std::int16_t>& samples, double t) {
    auto centre = static_cast<long>(std::floor(t));
    double sum = 0;
    for (long k = centre - half_taps + 1; k <= centre + half_taps; ++k) {
        if (k < 0 || k >= static_cast<long>(samples.size())) continue;
        double x = t - static_cast<double>(k);
        double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / half_taps);
        sum += samples[static_cast<std::size_t>(k)] * sinc * window;
    }
    return sum;
}

struct Match {
    double shift = 0;  // rendered sample = live sample - shift
    long compared = 0;
    long off = 0;      // beyond the tolerance
    double worst = 0;
};

Match compare(const std::vector<std::int16_t>& live, const std::vector<std::int16_t>& rendered, double shift,
              double from, double to) {
    Match match{shift};
    for (auto n = static_cast<long>(from) + half_taps; n < static_cast<long>(to) - half_taps; ++n) {
        if (n < 0 || n >= static_cast<long>(live.size())) continue;
        double difference = std::abs(live[static_cast<std::size_t>(n)] - at(rendered, static_cast<double>(n) - shift));
        ++match.compared;
        if (difference > sample_tolerance) ++match.off;
        match.worst = std::max(match.worst, difference);
    }
    return match;
}

// The shift that lines the rendered tone up with the live one best, near
// the estimate, over the tone's first stretch.
double best_shift(const std::vector<std::int16_t>& live, const std::vector<std::int16_t>& rendered, double estimate,
                  double from) {
    double best = estimate;
    double least = INFINITY;
    for (double step : {0.1, 0.01, 0.001}) {
        double centre = best;
        for (int i = -10; i <= 10; ++i) {
            double shift = centre + i * step;
            double error = 0;
            for (long n = static_cast<long>(from) + half_taps; n < static_cast<long>(from) + 2400; n += 3) {
                if (n < 0 || n >= static_cast<long>(live.size())) continue;
                double d = live[static_cast<std::size_t>(n)] - at(rendered, static_cast<double>(n) - shift);
                error += d * d;
            }
            if (error < least) {
                least = error;
                best = shift;
            }
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound_compare CAPTURE RENDERED.wav\n");
        return 2;
    }
    std::vector<std::int16_t> live = read_raw_samples(argv[1]);
    std::vector<std::int16_t> rendered = read_wav(argv[2]);
    std::vector<ToneSegment> live_tones = tones_of(live);
    std::vector<ToneSegment> rendered_tones = tones_of(rendered);
    std::printf("live: %zu samples, %zu tones; rendered: %zu samples, %zu tones\n", live.size(), live_tones.size(),
                rendered.size(), rendered_tones.size());
    if (live_tones.empty() || live_tones.size() != rendered_tones.size()) {
        std::printf("THE TONES DIFFER\n");
        return 1;
    }

    bool good = true;
    double first = best_shift(live, rendered, live_tones[0].start - rendered_tones[0].start, live_tones[0].start);
    double worst_jitter = 0;
    long compared = 0, off = 0;
    for (std::size_t i = 0; i < live_tones.size(); ++i) {
        const ToneSegment& tone = live_tones[i];
        double estimate = tone.start - rendered_tones[i].start;
        double shift = i == 0 ? first : best_shift(live, rendered, estimate, tone.start);
        double jitter = shift - first;
        worst_jitter = std::max(worst_jitter, std::abs(jitter));
        Match match = compare(live, rendered, shift, tone.start, tone.end);
        compared += match.compared;
        off += match.off;
        // Where a tone runs into the next without a pause, the jitter may
        // move the change to the wave's next edge; a few periods may differ.
        bool matches = match.off <= 200;
        bool on_time = std::abs(jitter) <= jitter_limit;
        std::printf("tone %zu: jitter %+.3f samples (%+.1f us), %ld of %ld samples beyond 1 %%, worst %.0f%s\n", i + 1,
                    jitter, jitter / rate * 1e6, match.off, match.compared, match.worst,
                    matches && on_time ? "" : "  <- DIFFERENT");
        good &= matches && on_time;
    }
    std::printf("largest jitter %.3f samples (%.1f us); %ld of %ld samples beyond 1 %% of the swing\n", worst_jitter,
                worst_jitter / rate * 1e6, off, compared);
    std::printf("%s\n", good ? "the sounds match" : "THE SOUNDS DIFFER");
    return good ? 0 : 1;
}
