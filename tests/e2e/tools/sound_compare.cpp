// Compares a capture of pctune's live sound (raw 16-bit mono samples at
// 48 kHz) with the same tune rendered by pctune-play (a WAV file, which
// starts on tick 0).
//
// usage: sound_compare CAPTURE RENDERED.wav
//   The first tone of each is aligned, to a fraction of a sample. Then the
//   rendering is taken a tick, a token, at a time: a pause must be silent
//   in the capture too, and a tone, aligned by itself, must match the
//   capture sample for sample, within 1 % of the swing. How far a tone
//   after a pause had to be moved is the live program's timing jitter;
//   where a tone runs into another, the move also holds the wait for the
//   old wave's next edge, at which the timer takes a new divisor. Either
//   must stay within a generous 10 ms. The figures are printed.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "support/raw_samples.h"
#include "support/tone_segments.h"

namespace {

constexpr double rate = 48000;
constexpr double amplitude = 8000;
constexpr double shortest_token = 0.005;  // seconds: the speaker check's beep is shorter
// Generous: the live program's jitter is some microseconds, but a machine
// busy with other work may hold it up for milliseconds.
constexpr double jitter_limit = 0.010 * rate;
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

// A sound moved by a fraction of a sample: both sounds are band-limited,
// so a windowed sinc brings one onto the other's sample grid. The weights
// are the same for every sample, so they are worked out once.
class Shifted {
public:
    Shifted(const std::vector<std::int16_t>& samples, double shift)
        : samples_(samples), whole_(static_cast<long>(std::floor(shift))) {
        double fraction = shift - std::floor(shift);
        for (int i = 0; i < 2 * half_taps; ++i) {
            double x = fraction - (i - half_taps + 1);
            double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            weights_[static_cast<std::size_t>(i)] = sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * x / half_taps));
        }
    }

    // Whether sample n of the moved sound has all it is made of.
    bool covers(long n) const {
        return n + whole_ - half_taps >= 0 && n + whole_ + half_taps < static_cast<long>(samples_.size());
    }
    double operator[](long n) const {
        double sum = 0;
        long first = n + whole_ - half_taps + 1;
        for (int i = 0; i < 2 * half_taps; ++i) {
            sum += samples_[static_cast<std::size_t>(first + i)] * weights_[static_cast<std::size_t>(i)];
        }
        return sum;
    }

private:
    const std::vector<std::int16_t>& samples_;
    long whole_;
    double weights_[2 * half_taps] = {};
};

// How far the rendered sound in [from, to) is from the live one, moved by
// shift (a rendered sample stands at live sample + shift).
struct Match {
    long compared = 0;
    long off = 0;  // beyond the tolerance
    double worst = 0;
};

// The differences of the moved live sound from the rendered one over a
// stretch, every stride-th sample. Their mean is taken away: the DC
// remover leaves a slowly fading offset after each change, which depends
// on where in the wave the change fell.
std::vector<double> differences(const std::vector<std::int16_t>& live, const std::vector<std::int16_t>& rendered,
                                double shift, long from, long to, long stride) {
    Shifted moved(live, shift);
    std::vector<double> result;
    double sum = 0;
    for (long n = from; n < to; n += stride) {
        if (!moved.covers(n)) continue;
        result.push_back(moved[n] - rendered[static_cast<std::size_t>(n)]);
        sum += result.back();
    }
    if (!result.empty()) {
        double mean = sum / static_cast<double>(result.size());
        for (double& difference : result) difference -= mean;
    }
    return result;
}

Match compare(const std::vector<std::int16_t>& live, const std::vector<std::int16_t>& rendered, double shift, long from,
              long to) {
    Match match;
    for (double difference : differences(live, rendered, shift, from, to, 1)) {
        ++match.compared;
        if (std::abs(difference) > sample_tolerance) ++match.off;
        match.worst = std::max(match.worst, std::abs(difference));
    }
    return match;
}

double squared_error(const std::vector<std::int16_t>& live, const std::vector<std::int16_t>& rendered, double shift,
                     long from, long to) {
    double error = 0;
    for (double difference : differences(live, rendered, shift, from, to, 4)) error += difference * difference;
    return error;
}

double refined(const std::vector<std::int16_t>& live, const std::vector<std::int16_t>& rendered, double shift,
               long from, long to, double& error) {
    error = squared_error(live, rendered, shift, from, to);
    for (double step : {0.1, 0.01, 0.001}) {
        double centre = shift;
        for (int i = -10; i <= 10; ++i) {
            double candidate = centre + i * step;
            double candidate_error = squared_error(live, rendered, candidate, from, to);
            if (candidate_error < error) {
                error = candidate_error;
                shift = candidate;
            }
        }
    }
    return shift;
}

// The shift within reach of the estimate that lines the stretch up, to a
// thousandth of a sample. A steady wave lines up as well a period further,
// so the nearest shift that fits wins; with none that fits, the best.
double best_shift(const std::vector<std::int16_t>& live, const std::vector<std::int16_t>& rendered, double estimate,
                  double reach, long from, long to) {
    std::vector<double> shifts;
    std::vector<double> errors;
    const double lowest = std::round(estimate - reach);
    for (long step = 0; lowest + static_cast<double>(step) <= estimate + reach; ++step) {
        const double shift = lowest + static_cast<double>(step);
        shifts.push_back(shift);
        errors.push_back(squared_error(live, rendered, shift, from, to));
    }
    std::vector<double> candidates;
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        if ((i == 0 || errors[i] <= errors[i - 1]) && (i + 1 == shifts.size() || errors[i] <= errors[i + 1])) {
            candidates.push_back(shifts[i]);
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [&](double a, double b) { return std::abs(a - estimate) < std::abs(b - estimate); });
    // A fit leaves no more than noise: a fifth of the tolerance on average.
    const double fits = std::pow(sample_tolerance / 5, 2) * static_cast<double>(to - from) / 4;
    double best = estimate;
    double least = INFINITY;
    for (double candidate : candidates) {
        double error = 0;
        double shift = refined(live, rendered, candidate, from, to, error);
        if (error <= fits) return shift;
        if (error < least) {
            least = error;
            best = shift;
        }
    }
    return best;
}

bool silent(const std::vector<std::int16_t>& samples, long from, long to) {
    for (long n = std::max(from, 0l); n < std::min(to, static_cast<long>(samples.size())); ++n) {
        if (std::abs(samples[static_cast<std::size_t>(n)]) >= amplitude / 16) return false;
    }
    return true;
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

    // The first tone's start, to a fraction of a sample.
    auto first_from = static_cast<long>(rendered_tones[0].start) + half_taps;
    double first =
        best_shift(live, rendered, live_tones[0].start - rendered_tones[0].start, 2, first_from, first_from + 2400);
    bool good = true;
    double worst_jitter = 0;  // where a tone starts after a pause
    double worst_change = 0;  // where a tone goes on, as itself or another
    long compared = 0, off = 0, tokens = 0;
    const double tick = 65536.0 / 1193180.0 * rate;
    // The middle half of each token is compared: the changes at its ends
    // land as late as the live program's jitter makes them, and the timer
    // takes a new divisor only at the old wave's next edge.
    const auto margin = static_cast<long>(tick / 4);
    bool sounding = false;
    double last_shift = first;
    for (long k = 0; static_cast<double>(k + 1) * tick <= static_cast<double>(rendered.size()); ++k) {
        auto from = static_cast<long>(std::ceil(static_cast<double>(k) * tick));
        auto to = static_cast<long>(static_cast<double>(k + 1) * tick);
        ++tokens;
        if (silent(rendered, from + margin, to - margin)) {
            auto moved = static_cast<long>(first);
            if (!silent(live, from + margin + moved, to - margin + moved)) {
                std::printf("token %ld: a pause, but the capture sounds  <- DIFFERENT\n", k + 1);
                good = false;
            }
            sounding = false;
            continue;
        }
        double estimate = sounding ? last_shift : first;
        double shift = best_shift(live, rendered, estimate, jitter_limit, from + margin, to - margin);
        double moved = shift - estimate;
        if (sounding) {
            worst_change = std::max(worst_change, std::abs(moved));
        } else {
            worst_jitter = std::max(worst_jitter, std::abs(moved));
        }
        Match match = compare(live, rendered, shift, from + margin, to - margin);
        compared += match.compared;
        off += match.off;
        bool matches = match.off == 0 && std::abs(moved) <= jitter_limit;
        if (!matches || std::abs(moved) > 2) {
            std::printf("token %ld: moved %+.3f samples (%+.1f us), %ld of %ld samples beyond 1 %%, worst %.0f%s\n",
                        k + 1, moved, moved / rate * 1e6, match.off, match.compared, match.worst,
                        matches ? "" : "  <- DIFFERENT");
        }
        good &= matches;
        sounding = true;
        last_shift = shift;
    }
    std::printf("%ld tokens, %ld of %ld samples beyond 1 %% of the swing\n", tokens, off, compared);
    std::printf("tones after a pause: the largest jitter %.3f samples (%.1f us)\n", worst_jitter,
                worst_jitter / rate * 1e6);
    // A tone that goes on moves only when it changes to another divisor,
    // which the timer takes at the old wave's next edge.
    std::printf("tones after a tone: the largest move %.3f samples (%.1f us)\n", worst_change,
                worst_change / rate * 1e6);
    std::printf("%s\n", good ? "the sounds match" : "THE SOUNDS DIFFER");
    return good ? 0 : 1;
}
